// The export journal through the command line: runs killed at each point of
// their commit come back whole or not at all, a resend checks its files,
// and a database without the journal exports as before.

#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"
#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace zunedi;

namespace {

// Outcome of one command-line run; a code of -1 with empty output is what cli returns when the
// process does not finish within its timeout.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the command-line program with --config only when config is not empty, waits up to 120
// seconds, and returns the exit code plus decoded stdout and stderr; on timeout it returns a
// default Run, so a comparison on code then fails.
Run cli(const QString &config, const QStringList &args, const QMap<QString, QString> &ambiente = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixed clock for every run, so file names and dates are repeatable: this is why the CTT file
    // in withoutTheJournal is Ctt_20261212_183000.txt.
    env.insert(u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s);
    // Caller variables are inserted after the system environment, so they override any variable of
    // the same name, as ZUNEDI_TESTE_PARAGEM does in the kill test.
    for (auto it = ambiente.cbegin(); it != ambiente.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZUNEDI_CLI_PATH),
            (config.isEmpty() ? QStringList() : QStringList{u"--config"_s, config}) + args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Output lines with empty ones dropped, so a trailing newline is not counted; the tests use the
// count as a number of listed documents, runs or files.
QStringList linhas(const QString &texto)
{
    return texto.split(u'\n', Qt::SkipEmptyParts);
}

// Every file below `pasta`, hidden ones included, relative to it.
QStringList ficheiros(const QString &pasta)
{
    QStringList out;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(pasta.size() + 1);
    // Sorted so comparisons against a fixed QStringList do not depend on directory iteration
    // order.
    out.sort();
    return out;
}

int sqlInteiro(const QString &base, const QString &sql)
{
    const QStringList linhas = zunedi::testes::linhasDaBase(base, sql);
    // The first row's text read as an integer; -1 marks "no row at all", distinct from a count of
    // 0.
    return linhas.isEmpty() ? -1 : linhas.first().toInt();
}

} // namespace

class TestDiario : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers each demo folder (1, 2, 3...) under the shared temporary directory, so tests never
    // share a database or output folder.
    int m_n = 0;

    // A fresh demo of its own; answers its folder.
    QString demo()
    {
        // Each call builds a new demo with 300 documents, seed 7 and the same date as the fixed
        // clock; an empty return signals failure and callers stop on it.
        const QString dir = m_dir.filePath(QString::number(++m_n));
        const Run r = cli({}, {u"demo"_s, u"--dir"_s, dir, u"--documents"_s, u"300"_s, u"--seed"_s,
                               u"7"_s, u"--date"_s, u"2026-12-12"_s});
        return r.code == 0 ? dir : QString();
    }

private slots:
    // A run stopped dead at each point of its commit, then a start (any
    // command): the run is whole (every file in place, every document
    // marked, the entry complete) or absent (no file, no mark, no entry),
    // and no temporary file is left in the output folders.
    void killedRunsAreWholeOrAbsent_data()
    {
        // ponto names the stopping point handed to the program through ZUNEDI_TESTE_PARAGEM;
        // inteira says whether the run must come back whole (true) or absent (false).
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("ponto");
        QTest::addColumn<bool>("inteira");
        // Rule shown by the rows: a stop before the commit must leave nothing, and any stop from
        // the commit on, including between files, must be completed.
        QTest::newRow("ctt, before the commit") << u"ctt"_s << u"antes-do-commit"_s << false;
        QTest::newRow("ctt, after the commit") << u"ctt"_s << u"depois-do-commit"_s << true;
        QTest::newRow("carf, between its files") << u"carf"_s << u"entre-ficheiros"_s << true;
        QTest::newRow("urbanos, after the commit") << u"urbanos"_s << u"depois-do-commit"_s << true;
        QTest::newRow("urbanos, between its files") << u"urbanos"_s << u"entre-ficheiros"_s << true;
        QTest::newRow("urbanos, after the last file")
            << u"urbanos"_s << u"depois-dos-ficheiros"_s << true;
        QTest::newRow("urbanos, before the commit")
            << u"urbanos"_s << u"antes-do-commit"_s << false;
        // Document runs put their files in place after their entry too.
        for (const QString &tipo : {u"edi"_s, u"dodadovez"_s}) {
            QTest::addRow("%s, before the commit", qPrintable(tipo))
                << tipo << u"antes-do-commit"_s << false;
            QTest::addRow("%s, after the commit", qPrintable(tipo))
                << tipo << u"depois-do-commit"_s << true;
        }
        QTest::newRow("edi, between its files") << u"edi"_s << u"entre-ficheiros"_s << true;
    }
    void killedRunsAreWholeOrAbsent()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, ponto);
        QFETCH(bool, inteira);
        const QString dir = demo();
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        const QString base = dir + u"/demo.db"_s;
        // Document types take the processing screen's selection and mark nothing.
        const bool documentos = tipo == u"edi"_s || tipo == u"dodadovez"_s;
        // Selects FAC documents of 2026, any customer from 0 to ZZZZ and numbers 13 to 16; the
        // other types select by day.
        const QStringList dia =
            documentos ? QStringList{u"--tipodoc"_s,    u"FAC"_s, u"--ano"_s,         u"2026"_s,
                                     u"--cliente-de"_s, u"0"_s,   u"--cliente-ate"_s, u"ZZZZ"_s,
                                     u"--numero-de"_s,  u"13"_s,  u"--numero-ate"_s,  u"16"_s}
                       : QStringList{u"--date"_s, u"2026-12-12"_s};
        // Documents listed before the export; the later checks measure what was marked against
        // this count.
        const int porExportar =
            int(linhas(cli(config, QStringList{u"list"_s, tipo} + dia).out).size());
        QVERIFY(porExportar > 0);

        QStringList exporta = QStringList{u"export"_s, tipo} + dia;
        if (tipo == u"urbanos"_s)
            exporta << u"--no-send"_s;
        // The stop must end the process with exit code 86; any other code means the stop point was
        // not reached.
        const Run morto = cli(config, exporta, {{u"ZUNEDI_TESTE_PARAGEM"_s, ponto}});
        QCOMPARE(morto.code, 86);

        // The next start finishes or forgets the run.
        const Run inicio = cli(config, {u"history"_s});
        QCOMPARE(inicio.code, 0);
        // Document runs mark nothing, so listing again would return the same count; a whole
        // document run is treated as leaving 0 to export.
        const int restantes =
            documentos && inteira
                ? 0
                : int(linhas(cli(config, QStringList{u"list"_s, tipo} + dia).out).size());
        const QStringList escritos = ficheiros(dir + u"/out"_s);
        // A file whose name starts with '.' is a leftover temporary; none may remain in either
        // case.
        for (const QString &f : escritos)
            QVERIFY2(!QFileInfo(f).fileName().startsWith(u'.'), qPrintable(f));
        // Absent case: the list is unchanged, no output file exists and the journal has no entry
        // at all.
        if (!inteira) {
            QCOMPARE(restantes, porExportar);
            QVERIFY2(escritos.isEmpty(), qPrintable(escritos.join(u' ')));
            QCOMPARE(sqlInteiro(base, u"SELECT COUNT(*) FROM zun_Exportacao"_s), 0);
            return;
        }
        // Every document marked is in the entry (Urbanos leaves out a
        // document without lines to ship: it stays listed).
        QVERIFY(restantes < porExportar);
        QCOMPARE(
            sqlInteiro(base, u"SELECT COUNT(*) FROM zun_Exportacao WHERE Concluida IS NOT NULL"_s),
            1);
        // The entry's document count must equal the documents that left the list, e.g. 10 listed
        // and 1 remaining means Documentos is 9.
        QCOMPARE(sqlInteiro(base, u"SELECT Documentos FROM zun_Exportacao"_s),
                 porExportar - restantes);
        // Every file the entry names is in place, with its recorded bytes:
        // the references of the uninterrupted export.
        const QStringList registados =
            linhas(cli(config, {u"history"_s, u"show"_s, u"1"_s}).out).filter(u"ficheiro\t"_s);
        QCOMPARE(registados.size(), escritos.size());
        // Each written file must match, byte for byte, the reference produced by an uninterrupted
        // export of the same type.
        for (const QString &f : escritos)
            ZUNEDI_COMPARE_REFERENCE(zunedi::testes::leBytes(dir + u"/out/"_s + f),
                                     u"cli/"_s + tipo + u'/' + f);
        // A start that prints anything must report files placed, except after a stop following the
        // last file, where it may print something else.
        if (!inicio.err.isEmpty())
            QVERIFY2(inicio.err.contains(u"Foram colocados"_s) ||
                         ponto == u"depois-dos-ficheiros"_s,
                     qPrintable(inicio.err));
    }

    // A resend sends exactly the run's files, checked first: a changed or
    // removed file is named and nothing is sent.
    void resendChecksTheRunsFiles()
    {
        const QString dir = demo();
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        const Run r =
            cli(config, {u"export"_s, u"urbanos"_s, u"--date"_s, u"2026-12-12"_s, u"--no-send"_s});
        QCOMPARE(r.code, 0);
        const QStringList escritos = linhas(r.out);
        QCOMPARE(escritos.size(), 3);

        // A dry run lists what would be sent, one line per file, beginning with the file path and
        // the SFTP channel.
        const Run ensaio = cli(config, {u"resend"_s, u"1"_s, u"--dry-run"_s});
        QCOMPARE(ensaio.code, 0);
        QCOMPARE(linhas(ensaio.out).size(), 3);
        QVERIFY(ensaio.out.startsWith(escritos.first() + u"\tSFTP"_s));
        // The dry run records no delivery, so run 1 is still the only one shown as still to send.
        QCOMPARE(cli(config, {u"history"_s}).out.count(u"por enviar"_s), 1);

        // A resend of a type that does not deliver, or of no run, is refused.
        QVERIFY(cli(config, {u"export"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s}).code == 0);
        const Run ctt = cli(config, {u"resend"_s, u"2"_s});
        QCOMPARE(ctt.code, 1);
        QVERIFY2(ctt.err.contains(u"não tem envio"_s), qPrintable(ctt.err));
        QVERIFY(cli(config, {u"resend"_s, u"9"_s}).err.contains(u"não existe no histórico"_s));

        // Appending one byte changes the first file; removing the third leaves a missing one, so a
        // single refusal must name both problems.
        QFile alterado(escritos.at(0));
        QVERIFY(alterado.open(QIODevice::Append));
        alterado.write("x");
        alterado.close();
        QVERIFY(QFile::remove(escritos.at(2)));
        const Run recusa = cli(config, {u"resend"_s, u"1"_s, u"--dry-run"_s});
        // Refused with exit 1 and nothing on stdout: the files are checked before any of them is
        // listed or sent.
        QCOMPARE(recusa.code, 1);
        QVERIFY(recusa.out.isEmpty());
        QVERIFY2(recusa.err.contains(escritos.at(0) + u" foi alterado"_s), qPrintable(recusa.err));
        QVERIFY2(recusa.err.contains(escritos.at(2) + u" não existe"_s), qPrintable(recusa.err));
        QVERIFY(recusa.err.contains(u"Nada foi enviado"_s));
    }

    // Runs that mark nothing are in the journal too: a document run with
    // its documents and files, and the sales map.
    void documentAndSalesMapRunsAreRecorded()
    {
        const QString dir = demo();
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        // Numbers 13 to 16 select four FAC documents, which give the four documents and four files
        // checked below.
        QCOMPARE(cli(config, {u"export"_s, u"edi"_s, u"--tipodoc"_s, u"FAC"_s, u"--ano"_s,
                              u"2026"_s, u"--cliente-de"_s, u"0"_s, u"--cliente-ate"_s, u"ZZZZ"_s,
                              u"--numero-de"_s, u"13"_s, u"--numero-ate"_s, u"16"_s})
                     .code,
                 0);
        QCOMPARE(cli(config, {u"export"_s, u"zeradazaru"_s, u"--data-de"_s, u"2026-12-01"_s,
                              u"--data-ate"_s, u"2026-12-12"_s})
                     .code,
                 0);
        // History lists the newest run first, so the sales map (run 2) comes before the edi run.
        const QStringList runs = linhas(cli(config, {u"history"_s}).out);
        QCOMPARE(runs.size(), 2);
        // The columns after the type read 0 and 1 for the sales map and 4 and 4 for the edi run,
        // matching the four document and four file lines in its detail.
        QVERIFY2(runs.at(0).startsWith(u"2\t"_s) &&
                     runs.at(0).endsWith(u"\tzeradazaru\t0\t1\tsem envio"_s),
                 qPrintable(runs.at(0)));
        QVERIFY2(runs.at(1).endsWith(u"\tedi\t4\t4\tsem envio"_s), qPrintable(runs.at(1)));
        const QStringList edi = linhas(cli(config, {u"history"_s, u"show"_s, u"1"_s}).out);
        QCOMPARE(edi.filter(u"documento\tFAC/1/"_s).size(), 4);
        QCOMPARE(edi.filter(u"ficheiro\t"_s).size(), 4);
        QVERIFY(edi.contains(
            u"selecção\ttipo FAC, série 1, ano 2026; clientes 0 a ZZZZ; números 13 a 16"_s));
        // The type filter leaves only the edi run out of the two.
        const QStringList soEdi = linhas(cli(config, {u"history"_s, u"--type"_s, u"edi"_s}).out);
        QCOMPARE(soEdi.size(), 1);
    }

    // The history's filters: by type, by day and by where the files stand.
    void filters()
    {
        using exports::EstadoEnvio;
        zunedi::Db db;
        db.openSqlite(m_dir.filePath(u"filtros.db"_s), true);
        // cria answers the objects it created; on a new database that is every table and index.
        QCOMPARE(exports::Diario::cria(db).size(), 11); // 5 tables, 6 indexes
        // Records one completed run at 01:00 of the given day with document numbers 1 to
        // documentos, inside a transaction committed after the run is marked complete.
        const auto regista = [&](int tipo, const QDate &dia, int documentos) {
            exports::Execucao e;
            e.tipo = tipo;
            e.inicio = e.fim = dia.startOfDay().addSecs(3600);
            for (int i = 0; i < documentos; ++i)
                e.chaves << exports::ChaveDocumento{2026, u"FAC"_s, u"1"_s, i + 1};
            zunedi::Db::Transaction tx(db);
            const qint64 id = exports::Diario::regista(db, e);
            exports::Diario::marcaConcluida(db, id);
            tx.commit();
            return id;
        };
        const qint64 ctt = regista(config::CTT, QDate(2026, 12, 1), 3);
        const qint64 enviado = regista(config::Urbanos, QDate(2026, 12, 2), 2);
        const qint64 falhou = regista(config::Urbanos, QDate(2026, 12, 3), 2);
        const qint64 porEnviar = regista(config::TAS, QDate(2026, 12, 4), 1);
        const qint64 vazio = regista(config::Urbanos, QDate(2026, 12, 5), 0);
        // enviado gets a refused attempt and then a successful one; falhou only a refusal;
        // porEnviar and vazio get no attempt; the CTT run has no delivery.
        exports::Diario::registaEnvio(db, enviado, {{}, u"SFTP"_s, u"h"_s, false, u"recusado"_s});
        exports::Diario::registaEnvio(db, enviado, {{}, u"SFTP"_s, u"h"_s, true, {}});
        exports::Diario::registaEnvio(db, falhou, {{}, u"SFTP"_s, u"h"_s, false, u"recusado"_s});

        // Every query restricts delivery to the types in TiposComEntrega and answers ids in the
        // order lista returns them.
        const auto ids = [&](exports::Diario::Filtro f) {
            f.comEntrega = exports::TiposComEntrega();
            QList<qint64> out;
            for (const exports::Execucao &e : exports::Diario::lista(db, f))
                out << e.id;
            return out;
        };
        // The default filter returns all five runs, newest first.
        QCOMPARE(ids({}), (QList<qint64>{vazio, porEnviar, falhou, enviado, ctt}));
        // Filter fields in order: type (-1 for any), first day, last day, delivery state, row
        // limit.
        QCOMPARE(ids({config::Urbanos, {}, {}, {}, 100}), (QList<qint64>{vazio, falhou, enviado}));
        QCOMPARE(ids({-1, QDate(2026, 12, 2), QDate(2026, 12, 3), {}, 100}),
                 (QList<qint64>{falhou, enviado}));
        // A later success outranks the earlier refusal: enviado appears only under Enviado, never
        // under Falhou.
        QCOMPARE(ids({-1, {}, {}, EstadoEnvio::Enviado, 100}), QList<qint64>{enviado});
        QCOMPARE(ids({-1, {}, {}, EstadoEnvio::Falhou, 100}), QList<qint64>{falhou});
        // Runs with no attempt are still to send, including vazio with no documents; the TAS run
        // counts as one with delivery.
        QCOMPARE(ids({-1, {}, {}, EstadoEnvio::PorEnviar, 100}), (QList<qint64>{vazio, porEnviar}));
        // The CTT run is the only one without delivery.
        QCOMPARE(ids({-1, {}, {}, EstadoEnvio::SemEntrega, 100}), QList<qint64>{ctt});
        // A limit of 2 keeps the two newest runs.
        QCOMPARE(ids({-1, {}, {}, {}, 2}), (QList<qint64>{vazio, porEnviar}));
        // The newest Urbanos run still to send, not the one that exported nothing.
        QCOMPARE(exports::Diario::ultimaPorEnviar(db, config::Urbanos),
                 std::optional<qint64>(falhou));
    }

    // Without the journal's tables the export writes the same files and
    // marks, and says once what is missing; setup then creates them.
    void withoutTheJournal()
    {
        const QString dir = demo();
        QVERIFY(!dir.isEmpty());
        const QString config = dir + u"/zunEdi.zun"_s;
        {
            // The named connection lives only inside this block so it is destroyed before
            // removeDatabase; otherwise Qt reports the connection as still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"sem"_s);
            db.setDatabaseName(dir + u"/demo.db"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Drops four of the journal's tables, leaving the database as it was without the
            // journal.
            for (const char *t : {"zun_Exportacao", "zun_ExportacaoDocumento",
                                  "zun_ExportacaoFicheiro", "zun_ExportacaoEnvio"})
                QVERIFY(q.exec(u"DROP TABLE "_s + QString::fromLatin1(t)));
        }
        QSqlDatabase::removeDatabase(u"sem"_s);

        const Run r = cli(config, {u"export"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s});
        QCOMPARE(r.code, 0);
        // Exactly one stderr line, pointing to the setup command.
        QCOMPARE(linhas(r.err).size(), 1);
        QVERIFY2(r.err.contains(u"zunedi-cli setup"_s), qPrintable(r.err));
        // The same single file, with the same bytes, as an export with the journal.
        QCOMPARE(ficheiros(dir + u"/out"_s), QStringList{u"Ctt_20261212_183000.txt"_s});
        ZUNEDI_COMPARE_REFERENCE(zunedi::testes::leBytes(dir + u"/out/Ctt_20261212_183000.txt"_s),
                                 u"cli/ctt/Ctt_20261212_183000.txt"_s);
        // An empty list proves the documents were still marked as exported.
        QVERIFY(
            linhas(cli(config, {u"list"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s}).out).isEmpty());

        const Run historico = cli(config, {u"history"_s});
        // History cannot work without its tables and fails with exit 1.
        QCOMPARE(historico.code, 1);
        QVERIFY(historico.err.contains(u"histórico de exportações"_s));

        const Run setup = cli(config, {u"setup"_s});
        QCOMPARE(setup.code, 0);
        // Dropping the tables took their indexes along.
        QCOMPARE(linhas(setup.out),
                 (QStringList{
                     u"criado: zun_Exportacao"_s, u"criado: IX_zun_Exportacao_Chave"_s,
                     u"criado: IX_zun_Exportacao_Tipo"_s, u"criado: zun_ExportacaoDocumento"_s,
                     u"criado: IX_zun_ExportacaoDocumento"_s, u"criado: zun_ExportacaoFicheiro"_s,
                     u"criado: IX_zun_ExportacaoFicheiro"_s, u"criado: zun_ExportacaoEnvio"_s,
                     u"criado: IX_zun_ExportacaoEnvio"_s}));
        // A second setup finds everything in place and creates nothing.
        QCOMPARE(cli(config, {u"setup"_s}).out.trimmed(),
                 u"nada a criar: as tabelas e os índices do zunEDI já existem"_s);
        const Run vazio = cli(config, {u"history"_s});
        QCOMPARE(vazio.code, 0);
        QVERIFY(vazio.out.isEmpty());
    }
};

// Runs without a GUI application; the tests use only the database and child processes.
QTEST_GUILESS_MAIN(TestDiario)
#include "tst_diario.moc"
