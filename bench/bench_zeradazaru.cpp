// The sales map of the busiest month of a 20,000-document demo database:
// the extraction (work table rebuilt, map read) and the .xls export of its
// rows, timed apart and together, with the statements sent and peak memory.
// Run: bench_zeradazaru [--documents N] [--dir DIR] [--runs N] (DIR: keep the
// demo there and reuse it on the next run). Not part of the test suite.

#include "demo/demodatabase.h"
#include "edi/zeradazaru.h"
#include "platform/db.h"
#include "platform/folhaxls.h"
#include "platform/xlswriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace zunedi;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto opcao = [&](const char *nome, const QString &omissao) {
        const qsizetype i = args.indexOf(QString::fromLatin1(nome));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : omissao;
    };
    const int documents = opcao("--documents", QStringLiteral("20000")).toInt();
    const int runs = std::max(1, opcao("--runs", QStringLiteral("3")).toInt());

    QTemporaryDir temporaria;
    const QDir dir(opcao("--dir", temporaria.path()));
    QDir().mkpath(dir.path());
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    QElapsedTimer t;
    t.start();
    const bool existente = dir.exists(QStringLiteral("demo.db"));
    if (!existente) {
        demo::Options o;
        o.documents = documents;
        o.date = QDate(2026, 12, 12);
        demo::createDemo(dir.path(), o);
    }
    const qint64 demoMs = t.elapsed();

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    // The month with the most invoice lines of the map's kind.
    const RecordSet meses = db.query(QStringLiteral(
        "SELECT substr(C.DATA, 1, 7), COUNT(*) FROM DOCGCLIN L INNER JOIN DOCGCCAB C"
        " ON L.TPDOCUM = C.TPDOC AND L.SERIE = C.SERIE AND L.NNUMDOC = C.NNUMDOC AND L.ANO = C.ANO"
        " WHERE C.AREAG = 4 AND C.TPOPER = 2 AND C.NATCONTA = 1 AND C.TPTERC = 2"
        " GROUP BY substr(C.DATA, 1, 7)"));
    QString mes;
    int linhasMes = 0;
    for (int r = 0; r < meses.RecordCount(); ++r)
        if (meses.value(r, 1).toInt() > linhasMes) {
            linhasMes = meses.value(r, 1).toInt();
            mes = meses.value(r, 0).toString();
        }
    const QDate inicio = QDate::fromString(mes + QStringLiteral("-01"), Qt::ISODate);
    if (!inicio.isValid()) {
        std::fprintf(stderr, "no sales month in the demo\n");
        return 1;
    }
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const QString ficheiro = edi::caminhoMapaVendas(temporaria.path(), inicio);

    // Best of a few runs: the first one also warms the page cache.
    qint64 melhorExtraccao = -1, melhorExportacao = -1, melhorTotal = -1, primeiro = -1;
    int linhas = 0;
    qint64 instrucoes = 0;
    for (int i = 0; i < runs; ++i) {
        db.resetStatementCount();
        t.restart();
        const RecordSet rs = edi::Zeradazaru::GetRs(db, inicio, fim);
        const qint64 extraccao = t.elapsed();
        instrucoes = db.statementCount();
        XlsWriter xls;
        preencheFolha(xls, rs);
        if (!xls.save(ficheiro)) {
            std::fprintf(stderr, "%s\n", qPrintable(xls.errorString()));
            return 1;
        }
        const qint64 total = t.elapsed();
        linhas = rs.RecordCount();
        if (primeiro < 0)
            primeiro = total;
        const auto melhor = [](qint64 &m, qint64 v) { m = m < 0 ? v : std::min(m, v); };
        melhor(melhorExtraccao, extraccao);
        melhor(melhorExportacao, total - extraccao);
        melhor(melhorTotal, total);
    }

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    if (existente)
        std::printf("demo reused from %s\n", qPrintable(dir.path()));
    else
        std::printf("demo of %d documents built in %lld ms\n", documents, demoMs);
    std::printf("busiest month %s: %d invoice lines, %d map rows, %.1f KiB .xls\n", qPrintable(mes),
                linhasMes, linhas, double(QFileInfo(ficheiro).size()) / 1024.0);
    std::printf("statements per extraction: %lld\n", instrucoes);
    std::printf("first run together %lld ms; best of %d: extraction %lld ms, export %lld ms,"
                " together %lld ms\n",
                primeiro, runs, melhorExtraccao, melhorExportacao, melhorTotal);
    std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
    return linhas > 0 ? 0 : 1;
}
