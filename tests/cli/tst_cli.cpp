// zunedi-cli as scripts use it: exit codes, one-line reasons, printed paths.

#include "core/tipos/tiposexportacao.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/platform/codificador.h"
#include "support/ficheirosreferencia.h"

using namespace Qt::StringLiterals;

namespace {
// Code -1 with empty outputs marks a run that did not finish within cli's time limit.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the built program with the system environment plus the given overrides. Standard input gets
// the given bytes and is then closed, so a command that reads it sees its end. It waits up to 120
// s.
Run cli(const QStringList &args, const QMap<QString, QString> &ambiente = {},
        const QByteArray &entrada = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = ambiente.cbegin(); it != ambiente.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZUNEDI_CLI_PATH), args);
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The SHA-256 of the whole file, or an empty array when it cannot be opened.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The files an export printed, one a line, with "/" between folders (on
// Windows it prints them as Windows writes them).
QStringList caminhos(const QString &saida)
{
    // SkipEmptyParts drops the empty entry after the last newline.
    QStringList lista = saida.split(u'\n', Qt::SkipEmptyParts);
    for (QString &f : lista)
        f = QDir::fromNativeSeparators(f);
    return lista;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Sends the statements to the checker script on its standard input, with the options after the
    // script's path. A non-zero exit fails the test with everything the checker printed.
    static void verificaTsql(const QString &instrucoes, const QStringList &opcoes = {})
    {
#ifdef Q_OS_WIN
        // The checker is Debian's python3, which a Windows program cannot wait
        // for under Wine; the statements are the same on both systems.
        Q_UNUSED(instrucoes);
        Q_UNUSED(opcoes);
        return;
#endif
        QProcess verificador;
        verificador.start(
            u"/usr/bin/python3"_s,
            QStringList{QStringLiteral(ZUNEDI_TEST_SOURCE_DIR) + u"/cli/verificatsql.py"_s} +
                opcoes);
        QVERIFY(verificador.waitForStarted());
        verificador.write(instrucoes.toUtf8());
        verificador.closeWriteChannel();
        QVERIFY(verificador.waitForFinished(60000));
        QVERIFY2(verificador.exitCode() == 0,
                 qPrintable(QString::fromUtf8(verificador.readAllStandardOutput()) +
                            QString::fromUtf8(verificador.readAllStandardError())));
    }

private slots:
    void demoCreatesDatabaseAndConfiguration()
    {
        const QString a = m_dir.filePath(QStringLiteral("a"));
        const QString b = m_dir.filePath(QStringLiteral("b"));
        const QStringList opts = {QStringLiteral("--documents"), QStringLiteral("300"),
                                  QStringLiteral("--seed"),      QStringLiteral("7"),
                                  QStringLiteral("--date"),      QStringLiteral("2026-12-12")};
        // The command prints the database and the configuration it made, one a line, in that
        // order.
        const Run ra = cli(QStringList{QStringLiteral("demo"), QStringLiteral("--dir"), a} + opts);
        QCOMPARE(ra.code, 0);
        QCOMPARE(ra.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{a + QStringLiteral("/demo.db"), a + QStringLiteral("/zunEdi.zun")}));
        QVERIFY(QFileInfo(a + QStringLiteral("/out")).isDir());
        QCOMPARE(cli(QStringList{QStringLiteral("demo"), QStringLiteral("--dir"), b} + opts).code,
                 0);
        // Same seed and arguments: the same database, byte for byte.
        QCOMPARE(digest(a + QStringLiteral("/demo.db")), digest(b + QStringLiteral("/demo.db")));
    }

    // Refused before any statement is sent: exit 2, one line naming the fault.
    void refusals_data()
    {
        // Each row pairs the arguments with a fragment that the single error line must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        const auto l = [](std::initializer_list<const char *> a) {
            QStringList out;
            for (const char *s : a)
                out << QString::fromUtf8(s);
            return out;
        };
        QTest::newRow("unknown command") << l({"voar"}) << u"comando desconhecido: voar"_s;
        QTest::newRow("unknown type") << l({"list", "ups", "--date", "2026-12-12"})
                                      << u"tipo de exportação desconhecido: ups"_s;
        QTest::newRow("no type") << l({"export", "--date", "2026-12-12"})
                                 << u"export precisa do tipo"_s;
        QTest::newRow("unknown option")
            << l({"export", "goexpress", "--date", "2026-12-12", "--nosend", "yes"})
            << u"opção desconhecida: --nosend"_s;
        QTest::newRow("mistyped range end")
            << l({"export", "edi", "--tipodoc", "FAC", "--ano", "2026", "--cliente-de", "0",
                  "--cliente-ate", "Z", "--numero-de", "1", "--numero-atee", "3"})
            << u"opção desconhecida: --numero-atee"_s;
        QTest::newRow("option of another type")
            << l({"export", "ctt", "--date", "2026-12-12", "--no-send"})
            << u"a opção --no-send não se aplica a export ctt"_s;
        QTest::newRow("option of another command")
            << l({"list", "ctt", "--date", "2026-12-12", "--only", "FAC/1/1/2026"})
            << u"a opção --only não se aplica a list ctt"_s;
        QTest::newRow("pdf outside torres-tir")
            << l({"export", "urbanos", "--date", "2026-12-12", "--pdf", "a=b"})
            << u"a opção --pdf não se aplica"_s;
        QTest::newRow("missing value")
            << l({"export", "ctt", "--date"}) << u"falta o valor de --date"_s;
        QTest::newRow("value taken for an option")
            << l({"export", "ctt", "--date", "--include-sent"}) << u"falta o valor de --date"_s;
        QTest::newRow("missing option") << l({"export", "ctt"}) << u"falta --date"_s;
        QTest::newRow("bad date") << l({"list", "ctt", "--date", "12/12/2026"})
                                  << u"data inválida em --date"_s;
        QTest::newRow("impossible date")
            << l({"list", "ctt", "--date", "2026-02-30"}) << u"data inválida"_s;
        QTest::newRow("bad key") << l({"export", "ctt", "--date", "2026-12-12", "--only",
                                       "FAC-1-1"})
                                 << u"--only precisa de TYPE/SERIE/NUM/ANO"_s;
        QTest::newRow("bad number") << l({"export", "edi", "--tipodoc", "FAC", "--ano", "dois mil",
                                          "--cliente-de", "0", "--cliente-ate", "Z"})
                                    << u"--ano precisa de um número"_s;
        QTest::newRow("half a range")
            << l({"export", "edi", "--tipodoc", "FAC", "--ano", "2026", "--cliente-de", "0",
                  "--cliente-ate", "Z", "--numero-de", "13"})
            << u"--numero-de e --numero-ate vão juntas"_s;
        QTest::newRow("repeated option")
            << l({"list", "ctt", "--date", "2026-12-12", "--date", "2026-12-11"})
            << u"--date repetida"_s;
        QTest::newRow("stray word")
            << l({"list", "ctt", "hoje", "--date", "2026-12-12"}) << u"argumento a mais: hoje"_s;
        QTest::newRow("resend with a selection")
            << l({"export", "urbanos", "--resend", "last", "--no-send"})
            << u"--resend last não leva outras opções"_s;
        QTest::newRow("resend anything but last")
            << l({"export", "tas", "--resend", "first"}) << u"use --resend last"_s;
        QTest::newRow("reversed sales-map range")
            << l({"export", "zeradazaru", "--data-de", "2026-12-12", "--data-ate", "2026-12-01"})
            << u"--data-de depois de --data-ate"_s;
        QTest::newRow("demo without dir") << l({"demo"}) << u"falta --dir"_s;
        const QString fontes = QStringLiteral(ZUNEDI_TEST_SOURCE_DIR) + u"/cli"_s;
        const QStringList pdf = l({"export", "torres-tir", "--date", "2026-12-12", "--pdf"});
        // The test's own source serves as a file that is not a PDF, and its folder as a path that
        // is not a file; the fragment is matched with contains, so the path after it need not be
        // spelled out.
        QTest::newRow("pdf that is not a PDF")
            << pdf + QStringList{u"GR/1/11/2026="_s + fontes + u"/tst_cli.cpp"_s}
            << u"não é um ficheiro PDF (não começa por %PDF): "_s;
        QTest::newRow("pdf that is a folder")
            << pdf + QStringList{u"GR/1/11/2026="_s + fontes} << u"--pdf não é um ficheiro: "_s;
#ifndef Q_OS_WIN // no /dev there
        QTest::newRow("pdf that is a device")
            << pdf + QStringList{u"GR/1/11/2026=/dev/zero"_s} << u"--pdf não é um ficheiro: "_s;
#endif
        // A mistyped year: 367 days (a leap year's 366 is the most).
        QTest::newRow("carrier days over a year")
            << l({"list", "ctt", "--data-de", "2025-12-11", "--data-ate", "2026-12-12"})
            << u"--data-de a --data-ate abrange 367 dias; o máximo é 366"_s;
        // Ten years with both ends counted come to 3653 days, the same rule that makes the year
        // above 367.
        QTest::newRow("documents' days over a year")
            << l({"export", "edi", "--tipodoc", "FAC", "--ano", "2026", "--cliente-de", "0",
                  "--cliente-ate", "Z", "--data-de", "2016-12-12", "--data-ate", "2026-12-12"})
            << u"abrange 3653 dias"_s;
        QTest::newRow("sales-map days over a year")
            << l({"export", "zeradazaru", "--data-de", "2025-01-01", "--data-ate", "2026-01-02"})
            << u"abrange 367 dias"_s;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        // Every run logs its statements to this file through the environment; removing it first
        // keeps one row's log from counting for the next.
        const QString log = m_dir.filePath(u"refusal-sql.log"_s);
        QFile::remove(log);
        const Run r = cli(QStringList{u"--config"_s, dir + u"/zunEdi.zun"_s} + args,
                          {{u"ZUNEDI_SQL_LOG"_s, log}});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith(u"zunedi-cli: "_s) && r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        // An empty log, or none at all, means no statement reached the database.
        QVERIFY2(QFileInfo(log).size() == 0, "a refused command sent statements");
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("lacks");
        QTest::newRow("--help") << QStringList{u"--help"_s} << u"usage: zunedi-cli"_s << QString();
        QTest::newRow("help export")
            << QStringList{u"help"_s, u"export"_s} << u"export zeradazaru"_s << u"demo --dir"_s;
        QTest::newRow("export --help")
            << QStringList{u"export"_s, u"--help"_s} << u"--resend last"_s << u"demo --dir"_s;
        QTest::newRow("help demo")
            << QStringList{u"help"_s, u"demo"_s} << u"demo --dir"_s << u"TYPE is"_s;
    }
    // Besides each row's help text, a run with no arguments must fail with 2 and an error ending
    // in a newline.
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, contains);
        QFETCH(QString, lacks);
        const Run r = cli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(contains), qPrintable(r.out));
        if (!lacks.isEmpty())
            QVERIFY2(!r.out.contains(lacks), qPrintable(r.out));
        QVERIFY(r.out.endsWith(u'\n'));
        const Run nada = cli({});
        QCOMPARE(nada.code, 2);
        QVERIFY(nada.err.endsWith(u'\n'));
    }

    // Every export type described once: what `types` prints is the table.
    void types()
    {
        // One tab-separated line per type, numbered from 0; a few whole lines are compared, so a
        // change in the table's order or wording shows here.
        const Run r = cli({u"types"_s});
        QCOMPARE(r.code, 0);
        const QStringList linhas = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linhas.size(), zunedi::exports::TiposExportacao().size());
        QCOMPARE(linhas.at(3), u"3\turbanos\tUrbanos\tUrbanos\tSFTP"_s);
        QCOMPARE(linhas.at(4), u"4\ttorres-tir\tTorres Tir\tProAlliance\tFTP"_s);
        QCOMPARE(linhas.at(7), u"7\tctt\tCTT\tCTT\tnenhuma"_s);
        QCOMPARE(linhas.at(12), u"12\ttorrestir\tTorrestir\tTorresTir\tnenhuma"_s);
    }

    // Each type of the table exported from a fresh demo gives exactly the
    // reference files (tests/data/cli/TYPE/..., output folders kept).
    void exportEveryType_data()
    {
        // With true, the spreadsheet export takes part too.
        cadaTipo(true);
    }
    void exportEveryType()
    {
        QFETCH(QStringList, args);
        const QString tipo = args.first();
        const QString dir = demoNova(u"tipo-"_s + tipo);
        QVERIFY(!dir.isEmpty());
        const Run r = cli(QStringList{u"--config"_s, dir + u"/zunEdi.zun"_s, u"export"_s} + args,
                          {{u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s}});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString saida = dir + u"/out/"_s;
        QStringList escritos;
        // Every printed path must lie under out/, and its part below that must match the reference
        // file of the same relative path.
        for (const QString &f : caminhos(r.out)) {
            QVERIFY2(f.startsWith(saida), qPrintable(f));
            escritos << f.mid(saida.size());
            ZUNEDI_COMPARE_REFERENCE(zunedi::testes::leBytes(f),
                                     u"cli/"_s + tipo + u'/' + escritos.last());
        }
        QStringList referencias;
        QDirIterator it(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/cli/"_s + tipo, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            referencias << it.next().section(u"/cli/"_s + tipo + u'/', 1);
        escritos.sort();
        referencias.sort();
        // Both lists sorted and equal: no file left out and none extra.
        QCOMPARE(escritos, referencias);

        // A carrier export again in the same second (the clock stands still
        // here) keeps the first run's files: the second names its files once
        // the clock has passed that second. Only a fixed name is rewritten.
        if (!args.contains(u"--date"_s))
            return;
        const Run outra = cli(QStringList{u"--config"_s, dir + u"/zunEdi.zun"_s, u"export"_s} +
                                  args + QStringList{u"--include-sent"_s},
                              {{u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s}});
        QVERIFY2(outra.code == 0, qPrintable(outra.err));
        const QStringList segundos = caminhos(outra.out);
        QVERIFY(!segundos.isEmpty());
        for (const QString &f : segundos) {
            const QString nome = f.mid(saida.size());
            QVERIFY2(nome == u"DEST.txt"_s || !escritos.contains(nome), qPrintable(nome));
            // The new names carry the fixed clock's time one second later.
            QVERIFY2(nome == u"DEST.txt"_s || nome.contains(u"183001"_s), qPrintable(nome));
            QVERIFY(QFileInfo::exists(f));
        }
        // The first run's files still equal their references, so the second did not overwrite
        // them; only DEST.txt may differ.
        for (const QString &nome : std::as_const(escritos)) {
            if (nome != u"DEST.txt"_s)
                ZUNEDI_COMPARE_REFERENCE(zunedi::testes::leBytes(saida + nome),
                                         u"cli/"_s + tipo + u'/' + nome);
        }
    }

    // Names pasted with control characters in them (NUL, TAB, ESC): in every
    // text layout each one reaches the partner as a blank, never as itself,
    // and no record is split. The files differ from the references only there.
    void semCaracteresDeControlo_data()
    {
        // With false the spreadsheet export is left out, since only text layouts are checked byte
        // by byte.
        cadaTipo(false);
    }
    void semCaracteresDeControlo()
    {
        QFETCH(QStringList, args);
        const QString tipo = args.first();
        const QString dir = demoNova(u"controlo-"_s + tipo);
        QVERIFY(!dir.isEmpty());
        {
            // A connection of its own name; the braces close the database and query before
            // removeDatabase drops the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"controlo"_s);
            db.setDatabaseName(dir + u"/demo.db"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // %1 becomes the column itself, so each value keeps its old text after the three
            // marked control characters.
            const QString sujo = u"'N' || char(0) || 'T' || char(9) || 'E' || char(27) || %1"_s;
            for (const char *tabela : {"CLIENTES", "TERCVDI", "ARTIGOS", "ARMAZENS", "EMPRESA"})
                QVERIFY2(q.exec(u"UPDATE %1 SET NOME = "_s.arg(QString::fromUtf8(tabela)) +
                                sujo.arg(u"NOME"_s)),
                         tabela);
            QVERIFY(q.exec(u"UPDATE DOCGCLIN SET DESCR = "_s + sujo.arg(u"DESCR"_s)));
            QVERIFY(q.exec(u"SELECT NOME FROM TERCVDI WHERE NOME LIKE 'N%'"_s) && q.next());
            // Read back from the database, the value starts with the control characters
            // themselves, NUL included, before the export runs.
            QVERIFY(q.value(0).toString().startsWith(u"N\0T\tE\x1b"_s));
        }
        QSqlDatabase::removeDatabase(u"controlo"_s);

        const Run r = cli(QStringList{u"--config"_s, dir + u"/zunEdi.zun"_s, u"export"_s} + args,
                          {{u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s}});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString saida = dir + u"/out/"_s;
        const QStringList escritos = caminhos(r.out);
        QVERIFY(!escritos.isEmpty());
        bool mudou = false;
        for (const QString &f : escritos) {
            const QByteArray bytes = zunedi::testes::leBytes(f);
            const QByteArray referencia =
                zunedi::testes::leBytes(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/cli/"_s + tipo +
                                        u'/' + f.mid(saida.size()));
            mudou = mudou || bytes != referencia;
            // As many CR LF pairs as the reference: no record split or joined.
            QCOMPARE(bytes.count("\r\n"), referencia.count("\r\n"));
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const uchar c = uchar(bytes.at(i));
                // A byte below 0x20 is allowed only as half of a CR LF pair.
                const bool fimDeLinha = (c == '\r' && bytes.mid(i + 1, 1) == "\n") ||
                                        (c == '\n' && i > 0 && bytes.at(i - 1) == '\r');
                QVERIFY2(c >= 0x20 || fimDeLinha,
                         qPrintable(u"%1: byte %2 at %3"_s.arg(f).arg(int(c)).arg(i)));
            }
        }
        // At least one file must differ from its reference; otherwise the dirty names never
        // reached the output and the byte check proves nothing.
        QVERIFY2(mudou, "no name with control characters reached the files");
    }

    // A password for a configuration that a service reads: encrypted with the
    // key file named, which is made private on first use; nothing read is refused.
    void passwordCifrada()
    {
        // The key file's folder does not exist yet; the command makes both it and the key.
        const QString chave = m_dir.filePath(u"servico/zunEdi.key"_s);
        const QMap<QString, QString> ambiente{{u"ZUNEDI_KEY_FILE"_s, chave}};
        const Run r = cli({u"password"_s}, ambiente, "s3gr3do;{x}\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString cifrada = r.out.trimmed();
        QVERIFY2(cifrada.startsWith(u"enc1:"_s) && !r.out.contains(u"s3gr3do"_s),
                 qPrintable(r.out));
#ifndef Q_OS_WIN // there its access list is checked with the key file's own tests
        // No permission bits are left for the group or others.
        QCOMPARE(QFile::permissions(chave) & 0x0077, QFileDevice::Permissions());
#endif
        // The key file is set in this process too, so Codificador decrypts with the same key; it
        // is unset at once so later tests are unaffected.
        qputenv("ZUNEDI_KEY_FILE", QFile::encodeName(chave));
        QCOMPARE(zunedi::Codificador::Descodifica(cifrada),
                 std::optional<QString>(u"s3gr3do;{x}"_s));
        qunsetenv("ZUNEDI_KEY_FILE");

        // An empty line is refused with status 2 and nothing printed.
        const Run vazia = cli({u"password"_s}, ambiente, "\n");
        QCOMPARE(vazia.code, 2);
        QVERIFY(vazia.out.isEmpty());
    }

    // A daily timer names the day as today or yesterday, by the program's
    // clock; a day without documents exports nothing and is not a failure.
    void diaPorNome()
    {
        const QString dir = demoNova(u"dia-por-nome"_s);
        QVERIFY(!dir.isEmpty());
        const QStringList config{u"--config"_s, dir + u"/zunEdi.zun"_s};
        // At six in the morning after the demo's day, "yesterday" names that day; on its evening,
        // "today" does.
        const QMap<QString, QString> manha{{u"ZUNEDI_NOW"_s, u"2026-12-13T06:00:00"_s}};
        const Run porData =
            cli(config + QStringList{u"list"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s});
        QVERIFY2(porData.code == 0 && !porData.out.isEmpty(), qPrintable(porData.err));
        const Run ontem =
            cli(config + QStringList{u"list"_s, u"ctt"_s, u"--date"_s, u"yesterday"_s}, manha);
        QCOMPARE(ontem.code, 0);
        QCOMPARE(ontem.out, porData.out);
        const Run hoje = cli(config + QStringList{u"list"_s, u"ctt"_s, u"--date"_s, u"today"_s},
                             {{u"ZUNEDI_NOW"_s, u"2026-12-12T19:00:00"_s}});
        QCOMPARE(hoje.out, porData.out);

        // A day far past the demo's documents: status 0, a note on standard error, and no file in
        // out/.
        const Run vazio = cli(config + QStringList{u"export"_s, u"ctt"_s, u"--date"_s, u"today"_s},
                              {{u"ZUNEDI_NOW"_s, u"2027-06-01T19:00:00"_s}});
        QCOMPARE(vazio.code, 0);
        QVERIFY(vazio.out.isEmpty());
        QVERIFY2(vazio.err.contains(u"nenhum documento a exportar neste dia"_s),
                 qPrintable(vazio.err));
        QVERIFY(QDir(dir + u"/out"_s).entryList(QDir::Files).isEmpty());

        // Any word but today or yesterday is refused with status 2.
        const Run errado =
            cli(config + QStringList{u"export"_s, u"ctt"_s, u"--date"_s, u"amanha"_s});
        QCOMPARE(errado.code, 2);
        QVERIFY2(errado.err.contains(u"today ou yesterday"_s), qPrintable(errado.err));
    }

    // Catching up on several days: a range lists the days one after the
    // other, and its export is one run with one file and one journal entry.
    void intervaloDeDias()
    {
        const QString dir = demoNova(u"intervalo"_s);
        QVERIFY(!dir.isEmpty());
        const QStringList config{u"--config"_s, dir + u"/zunEdi.zun"_s};
        const auto lista = [&](const QStringList &dias) {
            const Run r = cli(config + QStringList{u"list"_s, u"ctt"_s} + dias);
            // A failed run returns its error as the only entry, so it cannot pass for an empty
            // list.
            return r.code == 0 ? r.out.split(u'\n', Qt::SkipEmptyParts) : QStringList{r.err};
        };
        const QStringList primeiro = lista({u"--date"_s, u"2026-12-12"_s});
        const QStringList segundo = lista({u"--date"_s, u"2026-12-13"_s});
        const QStringList dias{u"--data-de"_s, u"2026-12-12"_s, u"--data-ate"_s, u"2026-12-13"_s};
        QVERIFY(!primeiro.isEmpty() && !segundo.isEmpty());
        // The range lists the first day's lines followed by the second's.
        QCOMPARE(lista(dias), primeiro + segundo);

        const Run r = cli(config + QStringList{u"export"_s, u"ctt"_s} + dias);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
        const QStringList runs =
            cli(config + QStringList{u"history"_s}).out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(runs.size(), 1);
        // The fourth tab-separated field of a history line is the run's document count, here the
        // two days' together.
        QCOMPARE(runs.first().split(u'\t').value(3),
                 QString::number(primeiro.size() + segundo.size()));
        QVERIFY(cli(config + QStringList{u"history"_s, u"show"_s, u"1"_s})
                    .out.contains(u"dias 2026-12-12 a 2026-12-13"_s));
        // Once exported, the range lists nothing, since its documents count as sent.
        QCOMPARE(lista(dias), QStringList());
        // A year with both of its ends (366 days) is still one range.
        QCOMPARE(cli(config + QStringList{u"list"_s, u"ctt"_s, u"--data-de"_s, u"2025-12-12"_s,
                                          u"--data-ate"_s, u"2026-12-12"_s})
                     .code,
                 0);

        const Run ambos =
            cli(config + QStringList{u"list"_s, u"ctt"_s, u"--date"_s, u"2026-12-12"_s} + dias);
        // A single day and a range together are refused with status 2.
        QCOMPARE(ambos.code, 2);
    }

    // Torres Tir run by a timer takes only the documents without a carrier
    // number: the same command again finds nothing and keeps no run;
    // --include-sent sends the whole day again. `list` follows the same rule.
    void torresTirSoOsPorNumerar()
    {
        const QString dir = demoNova(u"torres-tir-por-numerar"_s);
        QVERIFY(!dir.isEmpty());
        const QStringList config{u"--config"_s, dir + u"/zunEdi.zun"_s};
        // Every call uses the demo's day and the fixed clock.
        const auto corre = [&](const QString &comando, const QStringList &opcoes) {
            return cli(config +
                           QStringList{comando, u"torres-tir"_s, u"--date"_s, u"2026-12-12"_s} +
                           opcoes,
                       {{u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s}});
        };
        const auto linhas = [](const Run &r) { return r.out.split(u'\n', Qt::SkipEmptyParts); };
        const QStringList semEnvio{u"--no-send"_s}, todos{u"--include-sent"_s};
        // The documents of each journal run, newest first.
        const auto documentos = [&] {
            QStringList n;
            for (const QString &run : linhas(cli(config + QStringList{u"history"_s})))
                n << run.split(u'\t').value(3);
            return n;
        };

        // One document sent by hand first; the day's run takes the others.
        const QStringList listados = linhas(corre(u"list"_s, {}));
        QVERIFY(listados.size() >= 2);
        // The first tab-separated field of a listed line is the document key that --only takes.
        const QString primeiro = listados.first().section(u'\t', 0, 0);
        const Run aMao = corre(u"export"_s, semEnvio + QStringList{u"--only"_s, primeiro});
        QVERIFY2(aMao.code == 0, qPrintable(aMao.err));
        // The document sent by hand drops out of the list.
        QCOMPARE(linhas(corre(u"list"_s, {})), listados.mid(1));
        const Run doDia = corre(u"export"_s, semEnvio);
        QVERIFY2(doDia.code == 0 && !doDia.out.isEmpty(), qPrintable(doDia.err));
        const QString outros = QString::number(listados.size() - 1);
        // Two runs, newest first: the day's run with the rest, then the hand run with 1.
        QCOMPARE(documentos(), (QStringList{outros, u"1"_s}));
        QCOMPARE(linhas(corre(u"list"_s, {})), QStringList());
        // --include-sent lists the whole day again, the sent ones too.
        QCOMPARE(linhas(corre(u"list"_s, todos)).size(), listados.size());

        const Run outraVez = corre(u"export"_s, semEnvio);
        QCOMPARE(outraVez.code, 0);
        QVERIFY(outraVez.out.isEmpty());
        QVERIFY2(outraVez.err.contains(u"nenhum documento a exportar neste dia"_s),
                 qPrintable(outraVez.err));
        // The repeated command added no run to the journal.
        QCOMPARE(documentos(), (QStringList{outros, u"1"_s}));

        const Run deNovo = corre(u"export"_s, semEnvio + todos);
        QVERIFY2(deNovo.code == 0 && !deNovo.out.isEmpty(), qPrintable(deNovo.err));
        // Sending the whole day again records a third run with every document.
        QCOMPARE(documentos(), (QStringList{QString::number(listados.size()), outros, u"1"_s}));
    }

    // What each type sends, as a database administrator reviews it: every
    // statement in its SQL Server form parses as T-SQL, uses nothing SQL
    // Server lacks, and has as many "?" as the program binds values.
    void sqlDeCadaTipoEmTsql_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const char *t :
             {"edi", "dodadovez", "dodadovez-loja", "dachser", "zeradazaru", "urbanos", "tas",
              "torres-tir", "carf", "ctt", "tape", "goexpress", "ctm", "torrestir"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void sqlDeCadaTipoEmTsql()
    {
        QFETCH(QString, tipo);
        // Statements come separated by lines of ";;".
        const Run r = cli({u"sql"_s, tipo, u"--engine"_s, u"sqlserver"_s});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(u"\n;;\n"_s));
        verificaTsql(r.out);
        // The SQLite form is the one the demo ran.
        const Run s = cli({u"sql"_s, tipo, u"--engine"_s, u"sqlite"_s});
        QVERIFY2(s.code == 0, qPrintable(s.err));
        // Both engines give the same number of statements.
        QCOMPARE(s.out.count(u"\n;;\n"_s), r.out.count(u"\n;;\n"_s));
    }

    // The set-up script an administrator runs with sqlcmd.
    void sqlDaPreparacaoEmTsql()
    {
        const Run r = cli({u"sql"_s, u"setup"_s, u"--engine"_s, u"sqlserver"_s});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Eleven GO batch separators; the checker gets --go for this script.
        QCOMPARE(r.out.count(u"\nGO\n"_s), 11);
        QVERIFY(r.out.contains(u"IX_zun_TorresTirCodigo_NUM"_s));
        verificaTsql(r.out, {u"--go"_s});
    }

    // The processing screen's types take its selection as options. The demo
    // has invoices FAC/1/13 to 16 of 2026.
    void exportDocuments_data()
    {
        // Each row holds the arguments, the expected exit status, the file names expected under
        // out/ in the order printed, and a fragment expected on standard error (empty: none
        // checked).
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("reason");
        const QStringList numbers = {QStringLiteral("--numero-de"), QStringLiteral("13"),
                                     QStringLiteral("--numero-ate"), QStringLiteral("16")};
        const auto sel = [](const char *type, const char *tipodoc) {
            return QStringList{QStringLiteral("export"),        QString::fromLatin1(type),
                               QStringLiteral("--tipodoc"),     QString::fromLatin1(tipodoc),
                               QStringLiteral("--serie"),       QStringLiteral("1"),
                               QStringLiteral("--ano"),         QStringLiteral("2026"),
                               QStringLiteral("--cliente-de"),  QStringLiteral("0"),
                               QStringLiteral("--cliente-ate"), QStringLiteral("ZZZZ")};
        };
        QTest::newRow("edi: one file per document")
            << sel("edi", "FAC") + numbers << 0
            << QStringList{QStringLiteral("INV00000013.txt"), QStringLiteral("INV00000014.txt"),
                           QStringLiteral("INV00000015.txt"), QStringLiteral("INV00000016.txt")}
            << QString();
        QTest::newRow("dodadovez: one file per run")
            << sel("dodadovez", "FAC") + numbers << 0
            << QStringList{QStringLiteral("RUVOREVIPECAS.TXT")} << QString();
        QTest::newRow("quotation refused") << sel("edi", "ORC") << 1 << QStringList()
                                           << QStringLiteral("tipo de documento não aceite: ORC");
        QStringList semClientes = sel("edi", "FAC");
        // The client range becomes X to Y, which selects no document.
        semClientes.replace(semClientes.indexOf(QStringLiteral("ZZZZ")), QStringLiteral("Y"));
        semClientes.replace(semClientes.indexOf(QStringLiteral("0")), QStringLiteral("X"));
        // Nothing to export is not a failure: status 0, the reason as a note.
        QTest::newRow("nothing selected")
            << semClientes << 0 << QStringList()
            << QStringLiteral("Não existem documentos para processar");
    }
    void exportDocuments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QStringList, files);
        QFETCH(QString, reason);
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        const Run r = cli(
            QStringList{QStringLiteral("--config"), dir + QStringLiteral("/zunEdi.zun")} + args);
        QCOMPARE(r.code, code);
        QStringList expected;
        for (const QString &f : files)
            expected << dir + QStringLiteral("/out/") + f;
        QCOMPARE(caminhos(r.out), expected);
        // Each file printed must also have been written with some content.
        for (const QString &f : expected)
            QVERIFY2(QFileInfo(f).size() > 0, qPrintable(f));
        if (!reason.isEmpty())
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    }

    // A TAS mail that cannot go: the file is written and printed, and the
    // one-line reason, of the export and of a resend, carries the library's
    // own words about the connection to 127.0.0.1.
    void tasDeliveryFailureSaysWhy()
    {
        const QString dir = demoNova(u"tas-sem-servidor"_s);
        QVERIFY(!dir.isEmpty());
        quint16 porta = 0;
        {
            // A free port is taken and released, so the connection to it is refused.
            QTcpServer sonda;
            QVERIFY(sonda.listen(QHostAddress::LocalHost, 0));
            porta = sonda.serverPort();
        } // closed again: nothing listens there
        const QString config = dir + u"/zunEdi.zun"_s;
        QFile ini(config);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(ini.readAll());
        ini.close();
        // The lazy match stops at the first Servidor key after [SMTP] and cannot cross a "[", so
        // only that section's key changes; the same holds for Porta below.
        texto.replace(QRegularExpression(u"(\\[SMTP\\][^\\[]*?)Servidor=[^\r\n]*"_s),
                      u"\\1Servidor=127.0.0.1"_s);
        texto.replace(QRegularExpression(u"(\\[SMTP\\][^\\[]*?)Porta=[^\r\n]*"_s),
                      u"\\1Porta="_s + QString::number(porta));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(texto.toUtf8());
        ini.close();

        const QString semLigacao = u"através do servidor 127.0.0.1:%1: "_s.arg(porta);
        const QString daBiblioteca = u"127.0.0.1 port %1"_s.arg(porta);
        const Run r =
            cli({u"--config"_s, config, u"export"_s, u"tas"_s, u"--date"_s, u"2026-12-12"_s},
                {{u"ZUNEDI_NOW"_s, u"2026-12-12T18:30:00"_s}});
        // Kept and marked, not delivered: its own status, the file printed.
        QCOMPARE(r.code, 3);
        QCOMPARE(caminhos(r.out), QStringList{dir + u"/out/Control_20261212183000.csv"_s});
        // The text after the last "zunedi-cli: " prefix is the reason itself.
        const QString motivo = r.err.section(u"zunedi-cli: "_s, -1);
        QVERIFY2(motivo.startsWith(
                     u"os ficheiros foram escritos e os documentos marcados, mas o envio falhou "
                     u"(Não foi possível enviar o email para "_s),
                 qPrintable(r.err));
        QVERIFY2(motivo.contains(semLigacao) && motivo.contains(daBiblioteca), qPrintable(r.err));

        // Resending journal run 1 meets the same closed port and ends with the same status.
        const Run reenvio = cli({u"--config"_s, config, u"resend"_s, u"1"_s});
        QCOMPARE(reenvio.code, 3);
        QVERIFY2(reenvio.err.contains(u"o envio falhou: Não foi possível enviar o email"_s) &&
                     reenvio.err.contains(daBiblioteca),
                 qPrintable(reenvio.err));
    }

    // A configuration without the keys a carrier's listing selects by says
    // which are missing instead of listing an empty day.
    void missingKeysAreNamed_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>(
            "retirar"); // removed from the configuration, all but its first group
        QTest::addColumn<QStringList>("emFalta");
        QTest::addColumn<QStringList>("presentes");
        QTest::newRow("no [CTT] section")
            << u"ctt"_s << u"()\\[CTT\\][^\\[]*"_s
            << QStringList{u"[CTT] Fatura"_s, u"[CTT] Serie Fatura 1"_s} << QStringList();
        QTest::newRow("one key of [RsContreras]")
            << u"carf"_s << u"(\\[RsContreras\\][^\\[]*?)\\r?\\nSerie Fatura 1=[^\\r\\n]*"_s
            << QStringList{u"[RsContreras] Serie Fatura 1"_s}
            << QStringList{u"[RsContreras] Fatura "_s};
    }
    void missingKeysAreNamed()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, retirar);
        QFETCH(QStringList, emFalta);
        QFETCH(QStringList, presentes);
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        QFile ini(dir + u"/zunEdi.zun"_s);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(ini.readAll());
        const qsizetype antes = texto.size();
        // Replacing the match with its first group removes only what follows it; the first row's
        // group is empty, so its whole section goes.
        texto.replace(QRegularExpression(retirar), u"\\1"_s);
        // A shorter text shows the pattern matched.
        QVERIFY(texto.size() < antes);
        // The edited text goes to a new file, so the shared demo's configuration stays as it was.
        const QString config = m_dir.filePath(u"sem-chaves-"_s + tipo + u".zun"_s);
        QFile novo(config);
        QVERIFY(novo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        novo.write(texto.toUtf8());
        novo.close();

        // Both list and export fail with status 1, print nothing, name every missing key and none
        // of those still present.
        for (const char *comando : {"list", "export"}) {
            const Run r = cli({u"--config"_s, config, QString::fromLatin1(comando), tipo,
                               u"--date"_s, u"2026-12-12"_s});
            QCOMPARE(r.code, 1);
            QVERIFY(r.out.isEmpty());
            for (const QString &chave : std::as_const(emFalta))
                QVERIFY2(r.err.contains(chave), qPrintable(r.err));
            for (const QString &chave : std::as_const(presentes))
                QVERIFY2(!r.err.contains(chave), qPrintable(r.err));
        }
    }

    // A document the writer refuses: the others are written and printed, the
    // command ends with the "kept, not complete" status naming it on one line.
    void exportWithFailedDocument()
    {
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fail"));
            db.setDatabaseName(dir + QStringLiteral("/demo.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A NULL total on invoice 14 makes the writer refuse that one document.
            QVERIFY(q.exec(QStringLiteral("UPDATE DOCGCCAB SET TOTMERC = NULL WHERE TPDOC = 'FAC' "
                                          "AND SERIE = '1' AND NNUMDOC = 14")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fail"));
        // A folder of its own, so the file counts below see only this test's files.
        const QString out = dir + QStringLiteral("/out-fail");
        QVERIFY(QDir().mkpath(out));
        QFile ini(dir + QStringLiteral("/zunEdi.zun"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        // The demo writes its folder as the system does (with "\" on Windows).
        const QString pastaDemo = QDir::toNativeSeparators(dir + QStringLiteral("/out"));
        // The folder is replaced only where it ends a line, with either line end, so the whole
        // value changes and a longer path that merely starts with it does not.
        text.replace(QFile::encodeName(pastaDemo + QStringLiteral("\r\n")),
                     QFile::encodeName(out + QStringLiteral("\r\n")));
        text.replace(QFile::encodeName(pastaDemo + QStringLiteral("\n")),
                     QFile::encodeName(out + QStringLiteral("\n")));
        const QString cfg = dir + QStringLiteral("/falha.zun");
        QFile f(cfg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        const Run r = cli(
            {QStringLiteral("--config"), cfg, QStringLiteral("export"), QStringLiteral("edi"),
             QStringLiteral("--tipodoc"), QStringLiteral("FAC"), QStringLiteral("--ano"),
             QStringLiteral("2026"), QStringLiteral("--cliente-de"), QStringLiteral("0"),
             QStringLiteral("--cliente-ate"), QStringLiteral("ZZZZ"), QStringLiteral("--numero-de"),
             QStringLiteral("13"), QStringLiteral("--numero-ate"), QStringLiteral("16")});
        // Status 3 with the other three files; the single error line names the refused document.
        QCOMPARE(r.code, 3);
        QCOMPARE(caminhos(r.out), (QStringList{out + QStringLiteral("/INV00000013.txt"),
                                               out + QStringLiteral("/INV00000015.txt"),
                                               out + QStringLiteral("/INV00000016.txt")}));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(QStringLiteral("FAC/1/14/2026")), qPrintable(r.err));

        // The refused document alone: nothing kept, a plain failure.
        const Run so = cli({u"--config"_s, cfg, u"export"_s, u"edi"_s, u"--tipodoc"_s, u"FAC"_s,
                            u"--ano"_s, u"2026"_s, u"--cliente-de"_s, u"0"_s, u"--cliente-ate"_s,
                            u"ZZZZ"_s, u"--numero-de"_s, u"14"_s, u"--numero-ate"_s, u"14"_s});
        // With only the refused document there is nothing kept: status 1, nothing printed, and
        // still the three files from before.
        QCOMPARE(so.code, 1);
        QVERIFY(so.out.isEmpty());
        QVERIFY2(so.err.contains(u"FAC/1/14/2026"_s), qPrintable(so.err));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
    }

private:
    // The export of every type from a fresh demo; the sales map (a
    // spreadsheet, not text) only when `folha`.
    static void cadaTipo(bool folha)
    {
        QTest::addColumn<QStringList>("args");
        const QStringList sel = {u"--tipodoc"_s,     u"FAC"_s,  u"--serie"_s,      u"1"_s,
                                 u"--ano"_s,         u"2026"_s, u"--cliente-de"_s, u"0"_s,
                                 u"--cliente-ate"_s, u"ZZZZ"_s, u"--numero-de"_s,  u"13"_s,
                                 u"--numero-ate"_s,  u"16"_s};
        const QStringList dia = {u"--date"_s, u"2026-12-12"_s};
        // Every type of the table, each with the selection its family takes.
        namespace exports = zunedi::exports;
        // Each type of the table gives one row, with the arguments its family takes.
        for (const exports::TipoExportacao &t : exports::TiposExportacao()) {
            const QString nome = t.nome();
            const QByteArray linha = nome.toUtf8();
            switch (t.familia) {
            case exports::Familia::Documentos:
                QTest::newRow(linha.constData()) << QStringList{nome} + sel;
                break;
            case exports::Familia::MapaVendas:
                if (folha)
                    QTest::newRow(linha.constData()) << QStringList{
                        nome, u"--data-de"_s, u"2026-12-01"_s, u"--data-ate"_s, u"2026-12-12"_s};
                break;
            case exports::Familia::Transportadora:
                // Nothing leaves the machine: deliveries have tests of their own.
                QTest::newRow(linha.constData())
                    << QStringList{nome} + dia +
                           (t.entrega == exports::Entrega::Nenhuma ? QStringList()
                                                                   : QStringList{u"--no-send"_s});
                break;
            }
        }
    }

    // A demo of its own, made once: the export tests write into its folder.
    QString demoForDocuments()
    {
        // Made on first use and reused afterwards by the tests that call it.
        const QString dir = m_dir.filePath(QStringLiteral("docs"));
        if (QFileInfo::exists(dir + QStringLiteral("/demo.db")))
            return dir;
        return demoNova(QStringLiteral("docs"));
    }
    // A demo of 300 documents around 2026-12-12 (seed 7) in folder `nome`,
    // made by the command itself; empty when it could not be made.
    QString demoNova(const QString &nome)
    {
        const QString dir = m_dir.filePath(nome);
        const Run r = cli({u"demo"_s, u"--dir"_s, dir, u"--documents"_s, u"300"_s, u"--seed"_s,
                           u"7"_s, u"--date"_s, u"2026-12-12"_s});
        // An empty string when the demo command failed, which callers check before going on.
        return r.code == 0 ? dir : QString();
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
