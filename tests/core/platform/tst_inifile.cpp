// The configuration file reader/writer: what operators' files look like in
// the wild (comments, odd case, Windows-1252, damage) must survive a save.

#include "core/platform/codificador.h"
#include "core/platform/inifile.h"
#include "core/platform/partnerfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zunedi;

namespace {
// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Writes the bytes exactly as given, with no encoding or line-end conversion, so each test
// controls every byte the reader sees.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// All tests share one temporary folder that lives as long as the object; each test picks its own
// file name, except the data-driven ones, which reuse one name per test and overwrite it for every
// row.
class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Joins a bare Latin-1 name onto the temporary folder, so "keep.zun" becomes a path inside
    // m_dir.
    QString path(const char *name) { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void roundTripKeepsWhatItDoesNotKnow()
    {
        // The administrator's comment, the spaced "Tipo de Exportacao = 7" line and the unknown
        // key all have to come back byte for byte after save.
        const QString p = path("keep.zun");
        writeAll(p, "; comentário do administrador\r\n"
                    "[Configuracao]\r\n"
                    "Tipo de Exportacao = 7\r\n"
                    "Chave Desconhecida=abc\r\n"
                    "\r\n"
                    "[urbanos]\r\n"
                    "Campo Livre N\xC2\xBA=21\r\n");
        // The file is parsed once here; the lookups below and save() work on what was read.
        IniFile ini(p);
        // Sections and keys are found whatever their case and blanks.
        QCOMPARE(ini.LeValor(QStringLiteral("CONFIGURACAO"), QStringLiteral("tipo de exportacao")),
                 QStringLiteral("7"));
        // The key holds a non-ASCII character in UTF-8, so matching must work past ASCII case
        // folding.
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Campo Livre Nº")),
                 QStringLiteral("21"));
        // Writing through a differently cased section name must land in the existing section
        // rather than create a second one.
        ini.GravaValor(QStringLiteral("Configuracao"), QStringLiteral("Directoria"),
                       QStringLiteral("C:\\Saida"));
        // Updating with a lowercase key name keeps the file's own spelling of the key and changes
        // only the value, as the expected text shows.
        ini.GravaValor(QStringLiteral("Urbanos"), QStringLiteral("campo livre nº"),
                       QStringLiteral("22"));
        // A section that does not exist yet is appended at the end, after a blank separator line.
        ini.GravaValor(QStringLiteral("SMTP"), QStringLiteral("Servidor"), QStringLiteral("mail"));
        QVERIFY(ini.save());
        // New keys go after the section's last key but before its trailing blank line, and every
        // line keeps the file's CRLF endings.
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
        // Single-byte accented characters that are not valid UTF-8; the test requires them to read
        // as "Distribuição".
        writeAll(p, "[Urbanos]\r\nNome da Empresa=Distribui\xE7\xE3o\r\nCampo Livre N\xBA=5\r\n");
        IniFile ini(p);
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Nome da Empresa")),
                 QStringLiteral("Distribuição"));
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Campo Livre Nº")),
                 QStringLiteral("5"));
        ini.GravaValor(QStringLiteral("Urbanos"), QStringLiteral("Expedicao"),
                       QStringLiteral("Açores"));
        QVERIFY(ini.save());
        // The new value must be written with the same single-byte encoding, not as UTF-8.
        QCOMPARE(
            readAll(p),
            QByteArray("[Urbanos]\r\nNome da Empresa=Distribui\xE7\xE3o\r\nCampo Livre N\xBA=5\r\n"
                       "Expedicao=A\xE7ores\r\n"));
    }

    void damagedFilesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // The literal is split because hex escapes are greedy: "\x00Fatura" would swallow the hex
        // digits "F" and "a" into one escape.
        static const char binary[] = "\x00\xFF\xFE[CTT]\x00"
                                     "Fatura=FT\x01\x02";
        // sizeof counts the terminating NUL the literal adds, so one is subtracted; the (pointer,
        // length) constructor keeps the embedded NULs.
        QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
        QByteArray huge = "[CTT]\r\nFatura=";
        // A value of 1024 * 1024 = 1,048,576 characters; the test still expects no value to be
        // read back.
        huge.append(QByteArray(1024 * 1024, 'x'));
        huge.append("\r\n");
        QTest::newRow("megabyte line") << huge;
        // A key before any section, an empty key, and broken brackets; none must yield CTT/Fatura.
        QTest::newRow("no sections") << QByteArray("Fatura=FT\n=\n[\n]]]\n");
    }
    void damagedFilesReadAsEmpty()
    {
        QFETCH(QByteArray, content);
        const QString p = path("damaged.zun");
        writeAll(p, content);
        IniFile ini(p);
        // The same empty result is required from the static read of a file that does not exist.
        QCOMPARE(ini.LeValor(QStringLiteral("CTT"), QStringLiteral("Fatura")), QString());
        QCOMPARE(
            IniFile::read(path("missing.zun"), QStringLiteral("CTT"), QStringLiteral("Fatura")),
            QString());
    }

    // Each encoding a configuration arrives in is read right and kept on save.
    void encodingsReadAndKept_data()
    {
        QTest::addColumn<QByteArray>("bom");
        // Empty when the row has no byte-order mark.
        QTest::addColumn<QString>("codec"); // how the text after the mark is encoded
        QTest::newRow("UTF-8") << QByteArray() << QStringLiteral("UTF-8");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("UTF-8");
        QTest::newRow("Windows-1252") << QByteArray() << QStringLiteral("Windows-1252");
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") << QStringLiteral("UTF-16LE");
        QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") << QStringLiteral("UTF-16BE");
    }
    void encodingsReadAndKept()
    {
        QFETCH(QByteArray, bom);
        QFETCH(QString, codec);
        // Windows-1252 text goes through PartnerFile::encodeCp1252; every other codec is looked up
        // by name in QStringEncoder.
        const auto encode = [&](const QString &t) -> QByteArray {
            if (codec == u"Windows-1252")
                return PartnerFile::encodeCp1252(t);
            QStringEncoder e(codec.toLatin1().constData());
            return e.encode(t);
        };
        const QString original = QStringLiteral("[Urbanos]\r\nNome da Empresa=Distribuição\r\n");
        const QString p = path("enc.zun");
        // The mark is written as raw bytes ahead of the encoded text, so the reader must detect it
        // and skip it.
        writeAll(p, bom + encode(original));
        IniFile ini(p);
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Nome da Empresa")),
                 QStringLiteral("Distribuição"));
        ini.GravaValor(QStringLiteral("Urbanos"), QStringLiteral("Expedicao"),
                       QStringLiteral("Açores"));
        QVERIFY(ini.save());
        // The saved file must start with the same mark and keep the same encoding, with only the
        // new line added.
        QCOMPARE(readAll(p), bom + encode(original + QStringLiteral("Expedicao=Açores\r\n")));
    }

    // A file that is not text reads as empty and is never saved over: the
    // sections the operator cannot see would be lost.
    void nonTextIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The NUL sits between two valid-looking sections; sizeof minus one keeps it inside the
        // array.
        static const char nul[] = "[SQL]\r\nServidor=sage\r\n\0\r\n[CTT]\r\nFatura=FT\r\n";
        QTest::newRow("NUL byte") << QByteArray(nul, sizeof nul - 1);
        // UTF-16 with no mark looks like text with a NUL after every ASCII byte.
        QTest::newRow("UTF-16 without mark")
            << QStringEncoder(QStringEncoder::Utf16LE)
                   .encode(QStringLiteral("[SQL]\r\nServidor=sage\r\n"))
                   .
                   operator QByteArray();
        // The mark claims UTF-8, but the single 0xE9 byte is not valid UTF-8.
        QTest::newRow("UTF-8 mark, not UTF-8")
            << QByteArray("\xEF\xBB\xBF[SQL]\r\nServidor=s\xE9\r\n");
    }
    void nonTextIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        const QString p = path("nontext.zun");
        writeAll(p, content);
        IniFile ini(p);
        // Non-text content must read as empty, not as a partial parse.
        QCOMPARE(ini.LeValor(QStringLiteral("SQL"), QStringLiteral("Servidor")), QString());
        ini.GravaValor(QStringLiteral("CTT"), QStringLiteral("Fatura"), QStringLiteral("XX"));
        // Both the instance save and the static write must refuse, each reporting why, and the
        // file must keep its original bytes.
        QVERIFY(!ini.save());
        QVERIFY2(ini.errorString().contains(QStringLiteral("nontext.zun")),
                 qPrintable(ini.errorString()));
        QString erro;
        QVERIFY(!IniFile::write(p, QStringLiteral("CTT"), QStringLiteral("Fatura"),
                                QStringLiteral("XX"), &erro));
        QVERIFY(!erro.isEmpty());
        QCOMPARE(readAll(p), content);
    }

    // Whatever is written reads back as written, in every encoding, also
    // text whose Windows-1252 bytes look like UTF-8 ("Ã©").
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("empty file") << QByteArray();
        // The value that made it Windows-1252 is replaced by the first write.
        QTest::newRow("Windows-1252") << QByteArray("[A]\r\nValor=Jo\xE3o\r\n");
        QTest::newRow("Windows-1252, ASCII only") << QByteArray("[A]\r\nNome=Joao\r\n");
        QTest::newRow("UTF-8") << QByteArray("[A]\r\nNome=Jo\xC3\xA3o\r\n");
        // Mark (2 bytes) plus "[A]" and CRLF, at 2 bytes per character (10 bytes), gives the
        // 12-byte length that keeps the NULs.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0", 12);
    }
    void writtenValuesReadBack()
    {
        QFETCH(QByteArray, start);
        // The pieces mix characters that look like UTF-8 misread as Windows-1252 with characters
        // that mean something in the file syntax (";", "=", brackets, backslash, space).
        static const QStringList pieces = {u"Ã©"_qs, u"Ã"_qs, u"©"_qs, u"é"_qs, u"€"_qs, u"ç"_qs,
                                           u"º"_qs,  u"a"_qs, u"Z"_qs, u"1"_qs, u";"_qs, u"="_qs,
                                           u"["_qs,  u"]"_qs, u" "_qs, u"\\"_qs};
        // A fixed seed makes all 40 rounds produce the same values on every run, so a failure can
        // be repeated.
        QRandomGenerator rng(1252);
        for (int round = 0; round < 40; ++round) {
            const QString p = path("roundtrip.zun");
            // Each round starts again from the row's starting bytes rather than from the previous
            // round's file.
            QFile::remove(p);
            writeAll(p, start);
            QString valor;
            // bounded(12) yields 0 to 11, so a value has 1 to 12 pieces.
            const int n = 1 + int(rng.bounded(12));
            for (int i = 0; i < n; ++i)
                valor += pieces.at(int(rng.bounded(pieces.size())));
            valor = valor.trimmed(); // values are read without surrounding blanks
            QVERIFY(IniFile::write(p, QStringLiteral("A"), QStringLiteral("Valor"), valor));
            QCOMPARE(IniFile::read(p, QStringLiteral("A"), QStringLiteral("Valor")), valor);
            // A second save of the file as read changes nothing.
            const QByteArray bytes = readAll(p);
            // Re-reading and writing the same value must give identical bytes, so a save neither
            // changes the encoding nor reformats lines.
            IniFile again(p);
            again.GravaValor(QStringLiteral("A"), QStringLiteral("Valor"), valor);
            QVERIFY(again.save());
            QCOMPARE(readAll(p), bytes);
            // Only the Windows-1252 row holds byte 0xE3 on its own (the UTF-8 row has it only as
            // part of 0xC3 0xA3), so only that row checks that the file still decodes as
            // Windows-1252 with the value on its own line.
            if (start.contains("\xE3"))
                QVERIFY2(PartnerFile::decodeCp1252(bytes).contains(u"\r\nValor=" + valor + u"\r\n"),
                         "a Windows-1252 file stays Windows-1252");
        }
    }

    void valuesAreSingleLines()
    {
        const QString p = path("lines.zun");
        // The value carries CR, LF and a section header; none of them may turn into a new line in
        // the file.
        QVERIFY(IniFile::write(p, QStringLiteral("CTT"), QStringLiteral("Seleccao"),
                               QStringLiteral("a\r\n[SMTP]\nPara=x")));
        IniFile ini(p);
        // No SMTP section may appear, while the stored value still begins with "a".
        QCOMPARE(ini.LeValor(QStringLiteral("SMTP"), QStringLiteral("Para")), QString());
        QVERIFY(ini.LeValor(QStringLiteral("CTT"), QStringLiteral("Seleccao"))
                    .startsWith(QStringLiteral("a")));
    }

    // A save that cannot complete leaves the file exactly as it was.
    void failedSaveLeavesFileIntact()
    {
#ifdef Q_OS_WIN
        QSKIP("a read-only folder is a POSIX permission");
#else
        // Root ignores permission bits, so the save would succeed and the test would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root can write into a read-only folder");
        const QString sub = m_dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(sub));
        const QString p = sub + QStringLiteral("/c.zun");
        writeAll(p, "[CTT]\r\nFatura=FT\r\n");
        // The folder becomes read and enter only; c.zun keeps its own write bit, so the test
        // expects save() to fail on the folder's permissions alone.
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        IniFile ini(p);
        ini.GravaValor(QStringLiteral("CTT"), QStringLiteral("Fatura"), QStringLiteral("XX"));
        QVERIFY(!ini.save());
        QVERIFY(!ini.errorString().isEmpty());
        // Write access is restored so QTemporaryDir can delete the folder afterwards; reading
        // needed no change.
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        QCOMPARE(readAll(p), QByteArray("[CTT]\r\nFatura=FT\r\n"));
#endif
    }

    void unreadableFileIsNeverOverwritten()
    {
        const QString p = path("folder-not-file.zun");
        // Opening the path as a file fails, so nothing is known of its contents and save() must
        // refuse.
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
    // Runs before each test function and each data row, so each test starts with the key file in
    // the temporary folder, even after a test has pointed the variable elsewhere.
    void init() { qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(QStringLiteral("key")).toLocal8Bit()); }

    void roundTripWithoutTheClearText()
    {
        // The secret holds ';', '=', ']', a space and a non-ASCII letter, all of which could break
        // an ini line if stored as they are.
        const QString secret = QStringLiteral("p@ss;wörd=1 ]");
        const QString stored = Codificador::Codifica(secret);
        QVERIFY(Codificador::isEncoded(stored));
        // The stored form must not show the clear text and must fit on one line of the file.
        QVERIFY(!stored.contains(QStringLiteral("p@ss")));
        QVERIFY(!stored.contains(u'\n'));
        QCOMPARE(Codificador::Descodifica(stored), std::optional<QString>(secret));
        // Same text twice gives two different stored forms (random nonce).
        QVERIFY(Codificador::Codifica(secret) != stored);
#ifndef Q_OS_WIN // there the access list is checked by chaveSoDoUtilizador
        // Encrypting created the key file; on POSIX it must give group and others no read or write
        // rights.
        const auto perms = QFile::permissions(Codificador::keyFilePath());
        QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
#endif
    }

    void refusesWhatItCannotTrust_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = Codificador::Codifica(QStringLiteral("segredo"));
        QString flipped = good;
        // Changes one character near the end, 'A' to 'B' or anything else to 'A', so the stored
        // form differs from a valid one by exactly one character.
        flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) == u'A' ? u'B' : u'A';
        QTest::newRow("plain text") << QStringLiteral("segredo");
        QTest::newRow("tampered") << flipped;
        // The first 12 characters keep the prefix but cut off the rest of the data.
        QTest::newRow("truncated") << good.left(12);
        QTest::newRow("not base64") << QStringLiteral("enc1:!!!");
    }
    void refusesWhatItCannotTrust()
    {
        QFETCH(QString, stored);
        // Each row must be refused with an empty optional rather than yield text.
        QVERIFY(!Codificador::Descodifica(stored).has_value());
    }

    void anotherKeyCannotRead()
    {
        const QString stored = Codificador::Codifica(QStringLiteral("segredo"));
        // From here, the same code looks for its key in a different file.
        qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(QStringLiteral("other-key")).toLocal8Bit());
        Codificador::Codifica(QStringLiteral("x")); // creates the other key
        // Text stored under the first key must not decode under the second.
        QVERIFY(!Codificador::Descodifica(stored).has_value());
    }

#ifdef Q_OS_WIN
    // A new key is its user's alone; once anyone else may read it, it is
    // refused, with the icacls command that mends it.
    void chaveSoDoUtilizador()
    {
        const QString chave = m_dir.filePath(QStringLiteral("nova-win/zunEdi.key"));
        qputenv("ZUNEDI_KEY_FILE", chave.toLocal8Bit());
        const QString stored = Codificador::Codifica(QStringLiteral("segredo"));
        // An empty message means the new key is accepted.
        QCOMPARE(Codificador::problemaChave(), QString());
        QCOMPARE(Codificador::Descodifica(stored).value_or(QString()), QStringLiteral("segredo"));

        std::wstring nome = QDir::toNativeSeparators(chave).toStdWString();
        PACL lista = nullptr;
        PSECURITY_DESCRIPTOR descritor = nullptr;
        // Reads the key file's access list; the descriptor holds the list and is freed with
        // LocalFree below.
        QCOMPARE(GetNamedSecurityInfoW(nome.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, &lista, nullptr, &descritor),
                 DWORD(ERROR_SUCCESS));
        BYTE todos[SECURITY_MAX_SID_SIZE];
        DWORD n = sizeof todos;
        // Builds the well-known SID for all users, which is given read access below.
        QVERIFY(CreateWellKnownSid(WinWorldSid, nullptr, todos, &n));
        EXPLICIT_ACCESSW leitura{};
        leitura.grfAccessPermissions = GENERIC_READ;
        leitura.grfAccessMode = GRANT_ACCESS;
        leitura.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        leitura.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        leitura.Trustee.ptstrName = reinterpret_cast<LPWSTR>(todos);
        PACL aberta = nullptr;
        // Builds a new list with the extra read entry merged into the current one; the new list is
        // allocated separately and freed with LocalFree.
        QCOMPARE(SetEntriesInAclW(1, &leitura, lista, &aberta), DWORD(ERROR_SUCCESS));
        const DWORD r =
            SetNamedSecurityInfoW(nome.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, aberta, nullptr);
        // Both frees happen before the result is checked, so a failed check leaks nothing.
        LocalFree(aberta);
        LocalFree(descritor);
        QCOMPARE(r, DWORD(ERROR_SUCCESS));

        // With the key open to everyone, the message must name the icacls command, and decoding
        // must fail.
        const QString problema = Codificador::problemaChave();
        QVERIFY2(problema.contains(QStringLiteral("icacls")), qPrintable(problema));
        QVERIFY(!Codificador::Descodifica(stored).has_value());
    }
#else
    // A key file is used only when it is the user's own and nobody else may
    // read or change it; a new one is made 0600 in a 0700 folder.
    void chaveSoDoUtilizador_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("outroDono");
        QTest::addColumn<bool>("usada");
        QTest::newRow("0600") << 0600 << false << true;
        // Owner read only is still accepted; only rights for group or others, or another owner,
        // cause refusal.
        QTest::newRow("0400") << 0400 << false << true;
        QTest::newRow("0640 group reads") << 0640 << false << false;
        QTest::newRow("0604 others read") << 0604 << false << false;
        QTest::newRow("0620 group writes") << 0620 << false << false;
        QTest::newRow("another owner") << 0600 << true << false;
    }
    void chaveSoDoUtilizador()
    {
        QFETCH(int, modo);
        QFETCH(bool, outroDono);
        QFETCH(bool, usada);
        // The data tag names the folder, for example "nova/0640 group reads", so each row creates
        // a fresh folder and key.
        const QString pasta = m_dir.filePath(
            QStringLiteral("nova/%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QString chave = pasta + QStringLiteral("/zunEdi.key");
        qputenv("ZUNEDI_KEY_FILE", chave.toLocal8Bit());
        const QString stored = Codificador::Codifica(QStringLiteral("segredo"));
        // The mask keeps the user, group and other flags and drops the owner flags, so 0x0700
        // means only the current user may read, write and enter.
        QCOMPARE(QFileInfo(pasta).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
        QCOMPARE(QFileInfo(chave).permissions() & 0x0777, QFileDevice::Permissions(0x0600));

        // Sets the row's mode only after the key has been created, so the check below sees the
        // altered file.
        QCOMPARE(::chmod(QFile::encodeName(chave).constData(), mode_t(modo)), 0);
        if (outroDono) {
            if (::geteuid() != 0)
                QSKIP("giving the key to another user needs root");
            // Gives the key to a user and group other than the caller's.
            QCOMPARE(::chown(QFile::encodeName(chave).constData(), 65534, 65534), 0);
        }
        const QString problema = Codificador::problemaChave();
        // An empty message and a successful decode must go together: either the key is used for
        // both, or for neither.
        QCOMPARE(problema.isEmpty(), usada);
        QCOMPARE(Codificador::Descodifica(stored).has_value(), usada);
        if (usada)
            return;
        QVERIFY2(problema.contains(chave), qPrintable(problema));
        // The message names the cause: ownership, or the chmod command that fixes the mode.
        QVERIFY(problema.contains(outroDono ? QStringLiteral("não pertence")
                                            : QStringLiteral("chmod 600")));
        // Encrypting with it is refused too, with the same words.
        try {
            Codificador::Codifica(QStringLiteral("x"));
            // Reached only if Codifica returned instead of throwing.
            QFAIL("a refused key must not encrypt");
        } catch (const std::runtime_error &e) {
            // The exception text must match problemaChave() word for word.
            QCOMPARE(QString::fromStdString(e.what()), problema);
        }
    }
#endif
};

int main(int argc, char **argv)
{
    // The test objects need a Qt application object before they run.
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        // Each test object sits in its own scope, so its temporary folder is deleted before the
        // next object runs.
        TestIniFile t;
        // Combining the results with OR keeps the exit status nonzero if either object had any
        // failure.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestCodificador t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_inifile.moc"
