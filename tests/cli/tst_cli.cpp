// zunedi-cli as scripts use it: exit codes, one-line reasons, printed paths.

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
    int code = -1;
    QString out, err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ZUNEDI_CLI_PATH), args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class TestCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void demoCreatesDatabaseAndConfiguration()
    {
        const QString a = m_dir.filePath(QStringLiteral("a"));
        const QString b = m_dir.filePath(QStringLiteral("b"));
        const QStringList opts = {QStringLiteral("--documents"), QStringLiteral("300"), QStringLiteral("--seed"),
                                  QStringLiteral("7"), QStringLiteral("--date"), QStringLiteral("2026-12-12")};
        const Run ra = cli(QStringList{QStringLiteral("demo"), QStringLiteral("--dir"), a} + opts);
        QCOMPARE(ra.code, 0);
        QCOMPARE(ra.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{a + QStringLiteral("/demo.db"), a + QStringLiteral("/zunEdi.zun")}));
        QVERIFY(QFileInfo(a + QStringLiteral("/out")).isDir());
        QCOMPARE(cli(QStringList{QStringLiteral("demo"), QStringLiteral("--dir"), b} + opts).code, 0);
        // Same seed and arguments: the same database, byte for byte.
        QCOMPARE(digest(a + QStringLiteral("/demo.db")), digest(b + QStringLiteral("/demo.db")));
    }

    void clearFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no command") << QStringList() << 64 << QStringLiteral("usage");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("voar")} << 64 << QStringLiteral("comando desconhecido");
        QTest::newRow("unknown type") << QStringList{QStringLiteral("list"), QStringLiteral("ups"), QStringLiteral("--date"), QStringLiteral("2026-12-12")}
                                      << 64 << QStringLiteral("tipo de exportação desconhecido");
        QTest::newRow("bad date") << QStringList{QStringLiteral("list"), QStringLiteral("ctt"), QStringLiteral("--date"), QStringLiteral("12/12/2026")}
                                  << 64 << QStringLiteral("data inválida");
        QTest::newRow("demo without dir") << QStringList{QStringLiteral("demo")} << 64 << QStringLiteral("--dir");
    }
    void clearFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    // The processing screen's types take its selection as options. The demo
    // has invoices FAC/1/13 to 16 of 2026.
    void exportDocuments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("reason");
        const QStringList numbers = {QStringLiteral("--numero-de"), QStringLiteral("13"), QStringLiteral("--numero-ate"),
                                     QStringLiteral("16")};
        const auto sel = [](const char *type, const char *tipodoc) {
            return QStringList{QStringLiteral("export"), QString::fromLatin1(type), QStringLiteral("--tipodoc"),
                               QString::fromLatin1(tipodoc), QStringLiteral("--serie"), QStringLiteral("1"),
                               QStringLiteral("--ano"), QStringLiteral("2026"), QStringLiteral("--cliente-de"),
                               QStringLiteral("0"), QStringLiteral("--cliente-ate"), QStringLiteral("ZZZZ")};
        };
        QTest::newRow("edi: one file per document") << sel("edi", "FAC") + numbers << 0
            << QStringList{QStringLiteral("INV00000013.txt"), QStringLiteral("INV00000014.txt"),
                           QStringLiteral("INV00000015.txt"), QStringLiteral("INV00000016.txt")}
            << QString();
        QTest::newRow("dodadovez: one file per run") << sel("dodadovez", "FAC") + numbers << 0
                                                     << QStringList{QStringLiteral("RUVOREVIPECAS.TXT")} << QString();
        QTest::newRow("quotation refused") << sel("edi", "ORC") << 1 << QStringList()
                                           << QStringLiteral("tipo de documento não aceite: ORC");
        QTest::newRow("nothing selected") << sel("edi", "FAC") + QStringList{QStringLiteral("--cliente-de"), QStringLiteral("X"),
                                                                             QStringLiteral("--cliente-ate"), QStringLiteral("Y")}
                                          << 1 << QStringList() << QStringLiteral("Não existem documentos para processar");
        QTest::newRow("half a range") << sel("edi", "FAC") + QStringList{QStringLiteral("--numero-de"), QStringLiteral("13")}
                                      << 1 << QStringList() << QStringLiteral("--numero-ate");
    }
    void exportDocuments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QStringList, files);
        QFETCH(QString, reason);
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        const Run r = cli(QStringList{QStringLiteral("--config"), dir + QStringLiteral("/zunEdi.zun")} + args);
        QCOMPARE(r.code, code);
        QStringList expected;
        for (const QString &f : files)
            expected << dir + QStringLiteral("/out/") + f;
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), expected);
        for (const QString &f : expected)
            QVERIFY2(QFileInfo(f).size() > 0, qPrintable(f));
        if (!reason.isEmpty())
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    }

    // A document the writer refuses: the others are written and printed, the
    // command fails naming it on one line.
    void exportWithFailedDocument()
    {
        const QString dir = demoForDocuments();
        QVERIFY(!dir.isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fail"));
            db.setDatabaseName(dir + QStringLiteral("/demo.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE DOCGCCAB SET TOTMERC = NULL WHERE TPDOC = 'FAC' AND SERIE = '1' AND NNUMDOC = 14")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fail"));
        const QString out = dir + QStringLiteral("/out-fail");
        QVERIFY(QDir().mkpath(out));
        QFile ini(dir + QStringLiteral("/zunEdi.zun"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        text.replace(QFile::encodeName(dir + QStringLiteral("/out\r\n")), QFile::encodeName(out + QStringLiteral("\r\n")));
        text.replace(QFile::encodeName(dir + QStringLiteral("/out\n")), QFile::encodeName(out + QStringLiteral("\n")));
        const QString cfg = dir + QStringLiteral("/falha.zun");
        QFile f(cfg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        const Run r = cli({QStringLiteral("--config"), cfg, QStringLiteral("export"), QStringLiteral("edi"),
                           QStringLiteral("--tipodoc"), QStringLiteral("FAC"), QStringLiteral("--ano"), QStringLiteral("2026"),
                           QStringLiteral("--cliente-de"), QStringLiteral("0"), QStringLiteral("--cliente-ate"), QStringLiteral("ZZZZ"),
                           QStringLiteral("--numero-de"), QStringLiteral("13"), QStringLiteral("--numero-ate"), QStringLiteral("16")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{out + QStringLiteral("/INV00000013.txt"), out + QStringLiteral("/INV00000015.txt"),
                              out + QStringLiteral("/INV00000016.txt")}));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(QStringLiteral("FAC/1/14/2026")), qPrintable(r.err));
    }

private:
    // A demo of its own, made once: the export tests write into its folder.
    QString demoForDocuments()
    {
        const QString dir = m_dir.filePath(QStringLiteral("docs"));
        if (QFileInfo::exists(dir + QStringLiteral("/demo.db")))
            return dir;
        const Run r = cli({QStringLiteral("demo"), QStringLiteral("--dir"), dir, QStringLiteral("--documents"), QStringLiteral("300"),
                           QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--date"), QStringLiteral("2026-12-12")});
        return r.code == 0 ? dir : QString();
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
