// zunedi-cli as scripts use it: exit codes, one-line reasons, printed paths.

#include <QCryptographicHash>
#include <QProcess>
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
        const QString cfg = m_dir.filePath(QStringLiteral("vazio.zun"));
        QTest::newRow("no command") << QStringList() << 64 << QStringLiteral("usage");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("voar")} << 64 << QStringLiteral("comando desconhecido");
        QTest::newRow("unknown type") << QStringList{QStringLiteral("list"), QStringLiteral("ups"), QStringLiteral("--date"), QStringLiteral("2026-12-12")}
                                      << 64 << QStringLiteral("tipo de exportação desconhecido");
        QTest::newRow("bad date") << QStringList{QStringLiteral("list"), QStringLiteral("ctt"), QStringLiteral("--date"), QStringLiteral("12/12/2026")}
                                  << 64 << QStringLiteral("data inválida");
        QTest::newRow("demo without dir") << QStringList{QStringLiteral("demo")} << 64 << QStringLiteral("--dir");
        QTest::newRow("type without writer") << QStringList{QStringLiteral("--config"), cfg, QStringLiteral("export"), QStringLiteral("dachser"),
                                                            QStringLiteral("--date"), QStringLiteral("2026-12-12")}
                                             << 2 << QStringLiteral("ainda não tem exportação");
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
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
