// Every document reaches its partner once: two exports of one type started
// together never both keep a document, a kept file is never replaced by
// another run, a run that committed keeps its files even when they cannot
// be put in place, and a database held by another program is waited for.
// Real zunedi-cli processes on real demo databases.

#include "core/platform/inifile.h"
#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

QProcess *inicia(const QString &config, const QStringList &args)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(ZUNEDI_CLI_PATH),
             (config.isEmpty() ? QStringList() : QStringList{u"--config"_s, config}) + args);
    return p;
}

Run espera(QProcess *p)
{
    Run r;
    if (p->waitForFinished(180000))
        r = {p->exitCode(), QString::fromLocal8Bit(p->readAllStandardOutput()),
             QString::fromLocal8Bit(p->readAllStandardError())};
    delete p;
    return r;
}

Run cli(const QString &config, const QStringList &args)
{
    return espera(inicia(config, args));
}

QStringList linhas(const QString &texto)
{
    return texto.split(u'\n', Qt::SkipEmptyParts);
}

// Every file below `pasta`, hidden ones included, by absolute path.
QSet<QString> ficheiros(const QString &pasta)
{
    QSet<QString> out;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QFileInfo(it.next()).absoluteFilePath());
    return out;
}

QString sha256(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestUmaVez : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;

    QString demo(int documentos = 150)
    {
        const QString dir = m_dir.filePath(QString::number(++m_n));
        const Run r =
            cli({}, {u"demo"_s, u"--dir"_s, dir, u"--documents"_s, QString::number(documentos),
                     u"--seed"_s, u"7"_s, u"--date"_s, u"2026-12-12"_s});
        return r.code == 0 ? dir : QString();
    }

    // What the journal and the folders must say after any number of runs:
    // every run whole, no document in two runs, every file a run names in
    // place with its recorded bytes, and no other file (nor temporary one)
    // in the output folders. Answers the documents journaled.
    static QStringList verificaUmaVez(const QString &dir)
    {
        const QString base = dir + u"/demo.db"_s;
        [&] {
            QCOMPARE(zunedi::testes::linhasDaBase(
                         base, u"SELECT ID FROM zun_Exportacao WHERE Concluida IS NULL"_s),
                     QStringList());
            QCOMPARE(zunedi::testes::linhasDaBase(
                         base, u"SELECT Ano, TipoDoc, Serie, NDoc FROM zun_ExportacaoDocumento"
                               " GROUP BY Ano, TipoDoc, Serie, NDoc HAVING COUNT(*) > 1"_s),
                     QStringList());
        }();
        QSet<QString> registados;
        for (const QString &l : zunedi::testes::linhasDaBase(
                 base, u"SELECT Caminho, SHA256 FROM zun_ExportacaoFicheiro WHERE Anexo <> 1"_s)) {
            const QString caminho = QFileInfo(l.section(u'\t', 0, 0)).absoluteFilePath();
            registados.insert(caminho);
            if (sha256(caminho) != l.section(u'\t', 1, 1)) {
                qWarning("replaced or missing: %s", qPrintable(caminho));
                return {};
            }
        }
        const QSet<QString> escritos = ficheiros(dir + u"/out"_s);
        if (escritos != registados) {
            qWarning("files on disk: %s\nfiles in the journal: %s",
                     qPrintable(QStringList(escritos.cbegin(), escritos.cend()).join(u' ')),
                     qPrintable(QStringList(registados.cbegin(), registados.cend()).join(u' ')));
            return {};
        }
        return zunedi::testes::linhasDaBase(
            base, u"SELECT Ano, TipoDoc, Serie, NDoc FROM zun_ExportacaoDocumento"_s);
    }

private slots:
    // Two exports of one day started together (an operator and the daily
    // timer): each document is kept by one of them; the other keeps nothing
    // and says which run took them. Both take their file names in the same
    // second (the clock is fixed), so a name is also fought over.
    void exportsStartedTogether_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<int>("apenas"); // documents the second run is limited to (0: all)
        QTest::addColumn<int>("ensaios");
        const QStringList semEnvio{u"--no-send"_s};
        QTest::newRow("ctt") << u"ctt"_s << QStringList() << 0 << 10;
        QTest::newRow("tape") << u"tape"_s << QStringList() << 0 << 10;
        QTest::newRow("urbanos") << u"urbanos"_s << semEnvio << 0 << 10;
        QTest::newRow("torres-tir") << u"torres-tir"_s << semEnvio << 0 << 10;
        QTest::newRow("ctt, the day against five documents") << u"ctt"_s << QStringList() << 5 << 5;
        QTest::newRow("urbanos, the day against five documents")
            << u"urbanos"_s << semEnvio << 5 << 5;
    }
    void exportsStartedTogether()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, opcoes);
        QFETCH(int, apenas);
        QFETCH(int, ensaios);
        const QStringList dia{u"--date"_s, u"2026-12-12"_s};
        for (int ensaio = 0; ensaio < ensaios; ++ensaio) {
            const QString dir = demo();
            QVERIFY(!dir.isEmpty());
            const QString config = dir + u"/zunEdi.zun"_s;
            const QStringList listados =
                linhas(cli(config, QStringList{u"list"_s, tipo} + dia).out);
            QVERIFY(listados.size() > apenas);

            QStringList segunda = QStringList{u"export"_s, tipo} + dia + opcoes;
            for (int i = 0; i < apenas; ++i)
                segunda << u"--only"_s << listados.at(i * 2).section(u'\t', 0, 0);
            QProcess *a = inicia(config, QStringList{u"export"_s, tipo} + dia + opcoes);
            QProcess *b = inicia(config, segunda);
            const Run ra = espera(a), rb = espera(b);
            for (const Run &r : {ra, rb}) {
                QVERIFY2(r.code == 0 || r.code == 1, qPrintable(r.err));
                if (r.code == 1) {
                    // The loser kept nothing and said who took its documents
                    // (or, listing after the winner's commit, that the
                    // documents it asked for are no longer there to export).
                    QVERIFY(r.out.isEmpty());
                    const bool tomados =
                        (r.err.contains(u"exportados entretanto pela exportação"_s) ||
                         r.err.contains(u"exportado entretanto pela exportação"_s)) &&
                        r.err.contains(u"Nada foi guardado: liste de novo."_s);
                    QVERIFY2(tomados || (apenas > 0 && r.err.contains(u"não listado"_s)),
                             qPrintable(r.err));
                }
            }
            QVERIFY2(ra.code == 0 || rb.code == 0, qPrintable(ra.err + rb.err));

            const QStringList journaled = verificaUmaVez(dir);
            QVERIFY2(!journaled.isEmpty(), qPrintable(QString::number(ensaio)));
            // Every document the database calls exported is in one kept run.
            const int restantes =
                int(linhas(cli(config, QStringList{u"list"_s, tipo} + dia).out).size());
            QCOMPARE(int(journaled.size()), int(listados.size()) - restantes);
        }
    }

    // A file that cannot be put in place after the commit (a folder in the
    // way of Torrestir's DEST.txt; on Windows a file a pick-up agent holds
    // open) keeps its temporary copy: the run is committed but incomplete,
    // the command says so (status 3), recovery says what it still cannot
    // place and never removes the copy, then places it once it can.
    void fileThatCannotBePlacedWaits()
    {
        const QString dir = demo(300);
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        const QStringList dia{u"--date"_s, u"2026-12-12"_s};
        QVERIFY(!linhas(cli(config, QStringList{u"list"_s, u"torrestir"_s} + dia).out).isEmpty());
        const QString dest = dir + u"/out/DEST.txt"_s;
        QVERIFY(QDir().mkpath(dest + u"/ocupado"_s));

        const Run r = cli(config, QStringList{u"export"_s, u"torrestir"_s} + dia);
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(u"ficou gravada"_s) && r.err.contains(u"zunedi-cli recover"_s),
                 qPrintable(r.err));
        QVERIFY2(r.out.contains(u"DEST.txt"_s), qPrintable(r.out));
        // The documents are marked: they are this run's.
        QVERIFY(linhas(cli(config, QStringList{u"list"_s, u"torrestir"_s} + dia).out).isEmpty());
        const auto temporarios = [&] {
            return QDir(dir + u"/out"_s)
                .entryList({u".DEST.txt.tmp-*"_s}, QDir::Files | QDir::Hidden);
        };
        QCOMPARE(temporarios().size(), 1);
        const QStringList mostra = linhas(cli(config, {u"history"_s, u"show"_s, u"1"_s}).out);
        QVERIFY2(mostra.filter(u"ficheiros no lugar\tincompleta: "_s).size() == 1,
                 qPrintable(mostra.join(u'\n')));
        QVERIFY(cli(config, {u"history"_s}).out.trimmed().endsWith(u"\tincompleta"_s));

        // Every start tries again and keeps the copy while it cannot.
        const Run ainda = cli(config, {u"recover"_s});
        QCOMPARE(ainda.code, 3);
        QVERIFY2(ainda.out.contains(u"Não foi possível colocar"_s), qPrintable(ainda.out));
        QCOMPARE(temporarios().size(), 1);
        QCOMPARE(cli(config, {u"history"_s}).code, 0);
        QCOMPARE(temporarios().size(), 1);

        QVERIFY(QDir(dest).removeRecursively());
        const Run feita = cli(config, {u"recover"_s});
        QCOMPARE(feita.code, 0);
        QVERIFY2(feita.out.contains(u"Foram colocados"_s), qPrintable(feita.out));
        QVERIFY(temporarios().isEmpty());
        QVERIFY(!verificaUmaVez(dir).isEmpty());
        ZUNEDI_COMPARE_REFERENCE(zunedi::testes::leBytes(dest), u"cli/torrestir/DEST.txt"_s);
        QCOMPARE(linhas(cli(config, {u"recover"_s}).out),
                 QStringList{u"nada a recuperar: todas as exportações estão concluídas"_s});
    }

    // A database another program holds is waited for (the statement
    // time-out), then the export fails in plain words and keeps nothing.
    void busyDatabaseIsWaitedFor()
    {
        const QString dir = demo();
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        QVERIFY(zunedi::IniFile::write(config, u"SQL"_s, u"TempoLimiteConsulta"_s, u"1"_s));
        const QStringList exporta{u"export"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s};
        {
            QSqlDatabase outro = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"outro"_s);
            outro.setDatabaseName(dir + u"/demo.db"_s);
            QVERIFY(outro.open());
            QSqlQuery q(outro);
            QVERIFY(q.exec(u"BEGIN IMMEDIATE"_s));
            const Run r = cli(config, exporta);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(u"ocupada por outro programa"_s) &&
                         r.err.contains(u"Nada foi guardado"_s) &&
                         !r.err.contains(u"database is locked"_s),
                     qPrintable(r.err));
            QVERIFY(q.exec(u"ROLLBACK"_s));
        }
        QSqlDatabase::removeDatabase(u"outro"_s);
        QVERIFY(ficheiros(dir + u"/out"_s).isEmpty());
        QCOMPARE(cli(config, exporta).code, 0);
        QCOMPARE(verificaUmaVez(dir).isEmpty(), false);
    }
};

QTEST_GUILESS_MAIN(TestUmaVez)
#include "tst_umavez.moc"
