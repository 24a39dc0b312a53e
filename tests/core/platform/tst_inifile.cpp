// The configuration file reader/writer: what operators' files look like in
// the wild (comments, odd case, Windows-1252, damage) must survive a save.

#include "platform/codificador.h"
#include "platform/inifile.h"
#include "platform/partnerfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const char *name) { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void roundTripKeepsWhatItDoesNotKnow()
    {
        const QString p = path("keep.zun");
        writeAll(p, "; comentário do administrador\r\n"
                    "[Configuracao]\r\n"
                    "Tipo de Exportacao = 7\r\n"
                    "Chave Desconhecida=abc\r\n"
                    "\r\n"
                    "[urbanos]\r\n"
                    "Campo Livre N\xC2\xBA=21\r\n");
        IniFile ini(p);
        // Sections and keys are found whatever their case and blanks.
        QCOMPARE(ini.LeValor(QStringLiteral("CONFIGURACAO"), QStringLiteral("tipo de exportacao")), QStringLiteral("7"));
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Campo Livre Nº")), QStringLiteral("21"));
        ini.GravaValor(QStringLiteral("Configuracao"), QStringLiteral("Directoria"), QStringLiteral("C:\\Saida"));
        ini.GravaValor(QStringLiteral("Urbanos"), QStringLiteral("campo livre nº"), QStringLiteral("22"));
        ini.GravaValor(QStringLiteral("SMTP"), QStringLiteral("Servidor"), QStringLiteral("mail"));
        QVERIFY(ini.save());
        QCOMPARE(readAll(p), QByteArray("; comentário do administrador\r\n"
                                        "[Configuracao]\r\n"
                                        "Tipo de Exportacao = 7\r\n"
                                        "Chave Desconhecida=abc\r\n"
                                        "Directoria=C:\\Saida\r\n"
                                        "\r\n"
                                        "[urbanos]\r\n"
                                        "Campo Livre N\xC2\xBA=22\r\n"
                                        "\r\n"
                                        "[SMTP]\r\n"
                                        "Servidor=mail\r\n"));
    }

    void windows1252FilesStayWindows1252()
    {
        const QString p = path("cp1252.zun");
        writeAll(p, "[Urbanos]\r\nNome da Empresa=Distribui\xE7\xE3o\r\nCampo Livre N\xBA=5\r\n");
        IniFile ini(p);
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Nome da Empresa")), QStringLiteral("Distribuição"));
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Campo Livre Nº")), QStringLiteral("5"));
        ini.GravaValor(QStringLiteral("Urbanos"), QStringLiteral("Expedicao"), QStringLiteral("Açores"));
        QVERIFY(ini.save());
        QCOMPARE(readAll(p), QByteArray("[Urbanos]\r\nNome da Empresa=Distribui\xE7\xE3o\r\nCampo Livre N\xBA=5\r\n"
                                        "Expedicao=A\xE7ores\r\n"));
    }

    void damagedFilesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        static const char binary[] = "\x00\xFF\xFE[CTT]\x00" "Fatura=FT\x01\x02";
        QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
        QByteArray huge = "[CTT]\r\nFatura=";
        huge.append(QByteArray(1024 * 1024, 'x'));
        huge.append("\r\n");
        QTest::newRow("megabyte line") << huge;
        QTest::newRow("no sections") << QByteArray("Fatura=FT\n=\n[\n]]]\n");
    }
    void damagedFilesReadAsEmpty()
    {
        QFETCH(QByteArray, content);
        const QString p = path("damaged.zun");
        writeAll(p, content);
        IniFile ini(p);
        QCOMPARE(ini.LeValor(QStringLiteral("CTT"), QStringLiteral("Fatura")), QString());
        QCOMPARE(IniFile::read(path("missing.zun"), QStringLiteral("CTT"), QStringLiteral("Fatura")), QString());
    }

    void valuesAreSingleLines()
    {
        const QString p = path("lines.zun");
        QVERIFY(IniFile::write(p, QStringLiteral("CTT"), QStringLiteral("Seleccao"), QStringLiteral("a\r\n[SMTP]\nPara=x")));
        IniFile ini(p);
        QCOMPARE(ini.LeValor(QStringLiteral("SMTP"), QStringLiteral("Para")), QString());
        QVERIFY(ini.LeValor(QStringLiteral("CTT"), QStringLiteral("Seleccao")).startsWith(QStringLiteral("a")));
    }

    // A save that cannot complete leaves the file exactly as it was.
    void failedSaveLeavesFileIntact()
    {
        if (geteuid() == 0)
            QSKIP("root can write into a read-only folder");
        const QString sub = m_dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(sub));
        const QString p = sub + QStringLiteral("/c.zun");
        writeAll(p, "[CTT]\r\nFatura=FT\r\n");
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        IniFile ini(p);
        ini.GravaValor(QStringLiteral("CTT"), QStringLiteral("Fatura"), QStringLiteral("XX"));
        QVERIFY(!ini.save());
        QVERIFY(!ini.errorString().isEmpty());
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readAll(p), QByteArray("[CTT]\r\nFatura=FT\r\n"));
    }

    void unreadableFileIsNeverOverwritten()
    {
        const QString p = path("folder-not-file.zun");
        QVERIFY(QDir().mkpath(p)); // a folder where the file should be
        IniFile ini(p);
        ini.GravaValor(QStringLiteral("CTT"), QStringLiteral("Fatura"), QStringLiteral("FT"));
        QVERIFY(!ini.save());
    }
};

class TestCodificador : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(QStringLiteral("key")).toLocal8Bit()); }

    void roundTripWithoutTheClearText()
    {
        const QString secret = QStringLiteral("p@ss;wörd=1 ]");
        const QString stored = Codificador::Codifica(secret);
        QVERIFY(Codificador::isEncoded(stored));
        QVERIFY(!stored.contains(QStringLiteral("p@ss")));
        QVERIFY(!stored.contains(u'\n'));
        QCOMPARE(Codificador::Descodifica(stored), std::optional<QString>(secret));
        // Same text twice gives two different stored forms (random nonce).
        QVERIFY(Codificador::Codifica(secret) != stored);
        const auto perms = QFile::permissions(Codificador::keyFilePath());
        QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther), QFileDevice::Permissions());
    }

    void refusesWhatItCannotTrust_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = Codificador::Codifica(QStringLiteral("segredo"));
        QString flipped = good;
        flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) == u'A' ? u'B' : u'A';
        QTest::newRow("plain text") << QStringLiteral("segredo");
        QTest::newRow("tampered") << flipped;
        QTest::newRow("truncated") << good.left(12);
        QTest::newRow("not base64") << QStringLiteral("enc1:!!!");
    }
    void refusesWhatItCannotTrust()
    {
        QFETCH(QString, stored);
        QVERIFY(!Codificador::Descodifica(stored).has_value());
    }

    void anotherKeyCannotRead()
    {
        const QString stored = Codificador::Codifica(QStringLiteral("segredo"));
        qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(QStringLiteral("other-key")).toLocal8Bit());
        Codificador::Codifica(QStringLiteral("x")); // creates the other key
        QVERIFY(!Codificador::Descodifica(stored).has_value());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestIniFile t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestCodificador t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_inifile.moc"
