// The sales map of the busiest month of a demo database made to hold about
// N map rows (a 6,000-document demo whose busiest month's invoices are
// copied under new numbers until the map has N rows): the extraction (work
// table rebuilt, map read) and the .xls export, by each path:
//
//   memoria  the whole map in a RecordSet, the workbook built in memory
//            (XlsWriter of the tests' support), as the program did before it streamed;
//   cli      `zunedi-cli export zeradazaru`: rows from the database straight
//            into the file (XlsStreamWriter);
//   ecra     the screen: rows into a compact table, shown in the grid
//            (offscreen), the grid exported to .xls.
//
// Each path and size runs in a process of its own, so that its peak memory
// (VmHWM) is its own; the ratio of peak memory between the largest and the
// smallest map follows. Statements per extraction are printed too.
// Run: bench_zeradazaru [--linhas N[,N...]] [--dir DIR] [--modo memoria|cli|ecra] [--runs N]
// (default 40000,400000; DIR keeps the demos for the next run; with
// --modo, one measurement in this process on DIR). Not part of the test suite.

#include "core/demo/demodatabase.h"
#include "core/edi/zeradazaru.h"
#include "core/platform/db.h"
#include "core/platform/tabelacompacta.h"
#include "core/platform/xlswriter.h"
#include "gui/widgets/grelha.h"
#include "support/xlsmemoria.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace zunedi;
using testes::XlsWriter;

namespace {

long picoKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)"))
                                          .match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

const QString LinhasDoMapa = QStringLiteral(
    " FROM DOCGCLIN L INNER JOIN DOCGCCAB C ON L.TPDOCUM = C.TPDOC AND L.SERIE = C.SERIE"
    " AND L.NNUMDOC = C.NNUMDOC AND L.ANO = C.ANO"
    " WHERE C.AREAG = 4 AND C.TPOPER = 2 AND C.NATCONTA = 1 AND C.TPTERC = 2");

// The month with the most invoice lines of the map's kind, and how many.
QPair<QDate, int> mesMaisCheio(Db &db)
{
    const RecordSet meses =
        db.query(QStringLiteral("SELECT substr(C.DATA, 1, 7), COUNT(*)") + LinhasDoMapa +
                 QStringLiteral(" GROUP BY substr(C.DATA, 1, 7)"));
    QString mes;
    int linhas = 0;
    for (int r = 0; r < meses.RecordCount(); ++r)
        if (meses.value(r, 1).toInt() > linhas) {
            linhas = meses.value(r, 1).toInt();
            mes = meses.value(r, 0).toString();
        }
    return {QDate::fromString(mes + QStringLiteral("-01"), Qt::ISODate), linhas};
}

int linhasDoMapa(Db &db, const QDate &inicio)
{
    return int(edi::Zeradazaru::percorre(db, inicio, inicio.addMonths(1).addDays(-1),
                                         [](const Db::Linha &) { return true; }));
}

// A demo in `dir` whose busiest month's map has at least `alvo` rows.
bool preparaDemo(const QString &dir, int alvo)
{
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("demo.db"))))
        return true;
    QDir().mkpath(dir);
    QElapsedTimer t;
    t.start();
    demo::Options o;
    o.documents = 6000;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(dir, o);
    Db db;
    db.openSqlite(QDir(dir).filePath(QStringLiteral("demo.db")));
    const QDate inicio = mesMaisCheio(db).first;
    const int porCopia = linhasDoMapa(db, inicio);
    if (porCopia <= 0)
        return false;
    // The month's documents again under new numbers, as often as needed.
    const QVariantList mes{inicio, inicio.addMonths(1)};
    const QString chave = QStringLiteral(" ON X.TPDOCUM = C.TPDOC AND X.SERIE = C.SERIE AND "
                                         "X.NNUMDOC = C.NNUMDOC AND X.ANO = C.ANO");
    Db::Transaction tr(db);
    db.exec(QStringLiteral(
                "CREATE TEMP TABLE cab AS SELECT * FROM DOCGCCAB WHERE DATA >= ? AND DATA < ?"),
            mes);
    db.exec(QStringLiteral("CREATE TEMP TABLE lin AS SELECT X.* FROM DOCGCLIN X INNER JOIN cab C") +
            chave);
    db.exec(QStringLiteral(
                "CREATE TEMP TABLE stq AS SELECT X.* FROM U_ZUN_DOCGCLIN_STQ X INNER JOIN cab C") +
            chave);
    const int passo = db.scalar(QStringLiteral("SELECT MAX(NNUMDOC) + 1 FROM DOCGCCAB")).toInt();
    const int copias = (alvo + porCopia - 1) / porCopia;
    for (int k = 1; k < copias; ++k) {
        for (const char *tabela : {"cab", "lin", "stq"})
            db.exec(
                QStringLiteral("UPDATE %1 SET NNUMDOC = NNUMDOC + ?").arg(QLatin1String(tabela)),
                {passo});
        db.exec(QStringLiteral("INSERT INTO DOCGCCAB SELECT * FROM cab"));
        db.exec(QStringLiteral("INSERT INTO DOCGCLIN SELECT * FROM lin"));
        db.exec(QStringLiteral("INSERT INTO U_ZUN_DOCGCLIN_STQ SELECT * FROM stq"));
    }
    tr.commit();
    std::printf("demo in %s: %d map rows a copy, %d copies, %lld ms\n", qPrintable(dir), porCopia,
                copias, t.elapsed());
    return true;
}

// One measurement in this process.
int mede(const QString &dir, const QString &modo, int runs)
{
    Db db;
    db.openSqlite(QDir(dir).filePath(QStringLiteral("demo.db")));
    const QDate inicio = mesMaisCheio(db).first;
    if (!inicio.isValid()) {
        std::fprintf(stderr, "no sales month in the demo\n");
        return 1;
    }
    const QDate fim = inicio.addMonths(1).addDays(-1);
    QTemporaryDir saida;
    const QString ficheiro = edi::caminhoMapaVendas(saida.path(), inicio);
    const long antes = picoKiB();

    // Best of a few runs: the first one also warms the page cache.
    qint64 melhorExtraccao = -1, melhorExportacao = -1, melhorTotal = -1;
    qint64 linhas = 0, instrucoes = 0;
    for (int i = 0; i < runs; ++i) {
        db.resetStatementCount();
        QElapsedTimer t;
        t.start();
        qint64 extraccao = 0;
        if (modo == u"memoria") {
            const RecordSet rs = edi::Zeradazaru::GetRs(db, inicio, fim);
            extraccao = t.elapsed();
            instrucoes = db.statementCount();
            XlsWriter xls;
            preencheFolha(xls, rs);
            if (!xls.save(ficheiro)) {
                std::fprintf(stderr, "%s\n", qPrintable(xls.errorString()));
                return 1;
            }
            linhas = rs.RecordCount();
        } else if (modo == u"cli") {
            XlsStreamWriter xls(ficheiro);
            linhas = edi::Zeradazaru::escreveFolha(db, inicio, fim, xls);
            extraccao = t.elapsed(); // the file is written while the rows are read
            instrucoes = db.statementCount();
            if (!xls.commit()) {
                std::fprintf(stderr, "%s\n", qPrintable(xls.errorString()));
                return 1;
            }
        } else {
            std::shared_ptr<const TabelaCompacta> tabela =
                edi::Zeradazaru::extraiTabela(db, inicio, fim);
            extraccao = t.elapsed();
            instrucoes = db.statementCount();
            gui::Grelha grelha;
            grelha.resize(1000, 500);
            grelha.setTabela(tabela);
            grelha.show();
            grelha.view()->doItemsLayout();
            QCoreApplication::processEvents();
            QString erro;
            if (!grelha.exportXls(ficheiro, &erro)) {
                std::fprintf(stderr, "%s\n", qPrintable(erro));
                return 1;
            }
            linhas = grelha.rowCount();
        }
        const qint64 total = t.elapsed();
        const auto melhor = [](qint64 &m, qint64 v) { m = m < 0 ? v : std::min(m, v); };
        melhor(melhorExtraccao, extraccao);
        melhor(melhorExportacao, total - extraccao);
        melhor(melhorTotal, total);
    }

    std::printf("%s: %lld map rows, %.1f MiB .xls, %lld statements per extraction\n",
                qPrintable(modo), linhas, double(QFileInfo(ficheiro).size()) / 1048576.0,
                instrucoes);
    std::printf("  best of %d: %s %lld ms, export %lld ms, together %lld ms\n", runs,
                modo == u"cli" ? "extraction and file" : "extraction", melhorExtraccao,
                melhorExportacao, melhorTotal);
    std::printf("  peak memory %.1f MiB (%.1f MiB before the extraction)\n", picoKiB() / 1024.0,
                antes / 1024.0);
    std::printf("RESULT %s %lld %ld\n", qPrintable(modo), linhas, picoKiB());
    return linhas > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const auto opcao = [&](const char *nome, const QString &omissao) {
        const qsizetype i = args.indexOf(QString::fromLatin1(nome));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : omissao;
    };
    const QString modo = opcao("--modo", {});
    if (modo == u"ecra" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = modo == u"ecra"
                                                ? std::make_unique<QApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    const int runs = std::max(1, opcao("--runs", QStringLiteral("1")).toInt());
    QTemporaryDir temporaria;
    const QString base = opcao("--dir", temporaria.path());
    qputenv("ZUNEDI_KEY_FILE", QDir(base).filePath(QStringLiteral("key")).toLocal8Bit());
    if (!modo.isEmpty())
        return mede(base, modo, runs);

    QList<int> tamanhos;
    for (const QString &n :
         opcao("--linhas", QStringLiteral("40000,400000")).split(u',', Qt::SkipEmptyParts))
        tamanhos << n.toInt();
    QMap<QString, QMap<int, QPair<qint64, long>>> resultados; // mode → size → (rows, peak KiB)
    for (const int n : std::as_const(tamanhos)) {
        const QString dir = QDir(base).filePath(QStringLiteral("linhas-%1").arg(n));
        if (!preparaDemo(dir, n))
            return 1;
        for (const QString &m :
             {QStringLiteral("memoria"), QStringLiteral("cli"), QStringLiteral("ecra")}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(app->applicationFilePath(),
                    {QStringLiteral("--modo"), m, QStringLiteral("--dir"), dir,
                     QStringLiteral("--runs"), QString::number(runs)});
            p.waitForFinished(-1);
            for (const QString &l : QString::fromLocal8Bit(p.readAllStandardOutput())
                                        .split(u'\n', Qt::SkipEmptyParts)) {
                if (l.startsWith(u"RESULT "))
                    resultados[m][n] = {l.section(u' ', 2, 2).toLongLong(),
                                        l.section(u' ', 3, 3).toLong()};
                else
                    std::printf("%s\n", qPrintable(l));
            }
            std::fflush(stdout);
        }
    }
    if (tamanhos.size() >= 2)
        for (auto it = resultados.cbegin(); it != resultados.cend(); ++it) {
            const auto pequeno = it.value().value(tamanhos.first()),
                       grande = it.value().value(tamanhos.last());
            if (pequeno.second > 0 && grande.second > 0)
                std::printf("%s: peak memory %lld rows %.1f MiB, %lld rows %.1f MiB, ratio %.2f\n",
                            qPrintable(it.key()), pequeno.first, pequeno.second / 1024.0,
                            grande.first, grande.second / 1024.0,
                            double(grande.second) / pequeno.second);
        }
    return 0;
}
