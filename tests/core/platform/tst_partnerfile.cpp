/*
 * Exercises PartnerFile, which writes text as Windows-1252 with CRLF line ends into a hidden
 * temporary file beside the target and only gives the target name those bytes when committed. The
 * tests check the encoder and decoder on their own, then drive open, write or writeLine, and
 * commit (or discard, destruction, prepara with poeNoLugar). Afterwards they check the folder
 * listing and the bytes on disk, so that a failed or abandoned run leaves any earlier file as it
 * was. On Unix a per-process file-size limit plays the part of a full disk. commitAll is checked
 * to flush every file before renaming any, and to stop at the first rename that fails.
 */
#include "core/platform/partnerfile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file never
// compares equal to an expected empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// QVERIFY and QCOMPARE in a void helper only return from the helper; the failure is recorded but
// the calling test keeps running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Everything in the folder, hidden files included.
QStringList entries(const QString &folder)
{
    // Hidden is needed because the temporary file's name starts with a dot; sorting by name lets
    // the lists be compared in order.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

#ifdef Q_OS_UNIX
// Caps the size of any file this process writes, the way a full disk would
// stop it; SIGXFSZ is ignored so the write fails with EFBIG instead.
class FileSizeLimit
{
public:
    // The current limits are saved before anything changes so the destructor can put them back.
    // SIGXFSZ is ignored first because its default action ends the process. Only the soft limit is
    // lowered and the hard limit is kept, which is what allows the destructor to raise it again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores both the limit and the handler at scope end, so the checks on file contents that
    // follow in each test can read and write freely.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Both the soft and hard limits as they were before the constructor ran.
    rlimit m_saved{};
    // The SIGXFSZ handler that was in place, handed back on destruction.
    void (*m_oldHandler)(int) = nullptr;
};
#endif

} // namespace

class tst_PartnerFile : public QObject
{
    Q_OBJECT

private slots:
    void encodeCp1252_data();
    void encodeCp1252();
    void decodeCp1252();

    void writesCp1252WithCrLf();
    void invisibleUntilCommit();
    void uncommittedLeavesTargetUntouched_data();
    void uncommittedLeavesTargetUntouched();
    void writeFailureLeavesTargetUntouched_data();
    void writeFailureLeavesTargetUntouched();
    void commitReplacesExistingFile();
    void placingNeverReplacesAKeptFile();
    void heldOpenTargetKeepsTemporary();
    void permissions();
    void openFailsWithReason();

    void commitAll();
    void commitAllFlushFailureRenamesNothing();
    void commitAllRenameFailureStopsThere();
};

// Each row gives the text, the exact bytes expected, and how many characters the encoder could not
// map and wrote as '?'.
void tst_PartnerFile::encodeCp1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unencodable");

    QTest::newRow("Portuguese and euro") << u"Ação €"_s << QByteArray("A\xE7\xE3o \x80") << 0;
    // The 27 characters Windows-1252 puts where Latin-1 has control codes.
    QTest::newRow("0x80-0x9F") << u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"_s
                               << QByteArray(
                                      "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                                      "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F")
                               << 0;
    QTest::newRow("Latin-1 upper half")
        << u"\u00A0ª°ºÇÿ"_s << QByteArray("\xA0\xAA\xB0\xBA\xC7\xFF") << 0;
    QTest::newRow("control characters") << u"\t\x01"_s << QByteArray("\t\x01") << 0;
    // Each of the two unencodable characters becomes one '?', while the euro between them is still
    // mapped, so the count is 2.
    QTest::newRow("unencodable mixed with euro") << u"ł€ł"_s << QByteArray("?\x80?") << 2;
    // Characters that only Latin-1 would take, and one outside the BMP.
    QTest::newRow("C1 controls") << u"\u0081\u009D"_s << QByteArray("??") << 2;
    // The emoji is two UTF-16 code units but counts as one character and yields a single '?'.
    QTest::newRow("emoji is one character") << u"a😀b"_s << QByteArray("a?b") << 1;
    // The replacement character is itself unencodable, which the decodeCp1252 test relies on when
    // it counts 5.
    QTest::newRow("replacement character") << u"\uFFFD"_s << QByteArray("?") << 1;
}

void tst_PartnerFile::encodeCp1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, unencodable);

    // Starting at -1 shows that encodeCp1252 sets the count even when nothing is unencodable.
    int count = -1;
    QCOMPARE(PartnerFile::encodeCp1252(text, &count), bytes);
    QCOMPARE(count, unencodable);
    // Only fully encodable text is decoded back; once '?' stands in for a character, the original
    // cannot be recovered.
    if (unencodable == 0)
        QCOMPARE(PartnerFile::decodeCp1252(bytes), text);
}

void tst_PartnerFile::decodeCp1252()
{
    // Every assigned byte survives the round trip; the five unassigned ones
    // decode to the replacement character.
    QByteArray all;
    // All 256 byte values in order, so text[b] is the character decoded from byte b; the size
    // check shows decoding gives one character per byte.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = PartnerFile::decodeCp1252(all);
    QCOMPARE(text.size(), 256);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text[b], QChar(0xFFFD));
    // The five replacement characters are the only ones the encoder cannot map. So the count is
    // exactly 5, and every other position must give back its own byte.
    int unencodable = 0;
    const QByteArray back = PartnerFile::encodeCp1252(text, &unencodable);
    QCOMPARE(unencodable, 5);
    for (int b = 0; b < 256; ++b) {
        if (text[b] != QChar(0xFFFD))
            QCOMPARE(uchar(back[b]), uchar(b));
    }
}

// writeLine appends CRLF and write appends nothing. Line breaks and control characters inside a
// value become blanks before encoding, even the tab that encodeCp1252 alone keeps.
void tst_PartnerFile::writesCp1252WithCrLf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"out.txt"_s);

    PartnerFile file;
    QVERIFY2(file.open(path), qPrintable(file.errorString()));
    QVERIFY(file.writeLine(u"Ação €"_s));
    QVERIFY(file.write(u"ł;"_s));
    QVERIFY(file.writeLine(u"€ł"_s));
    QVERIFY(file.writeLine(QString()));
    // \r and \n each become their own blank, so "a\r\nb" gives two blanks between a and b.
    QVERIFY(file.writeLine(u"a\r\nb\nc;"_s)); // a value typed over several lines
    // Pasted from another program: every control character, a blank for each.
    QVERIFY(file.write(u"\x1b"_s));
    QVERIFY(file.writeLine(u"a\0b\tc"_s));
    // Only the two ł characters count; control characters turned into blanks are not counted as
    // unencodable.
    QCOMPARE(file.unencodableCount(), 2);
    // 33 = 8 + 6 + 2 + 9 + 8, the encoded bytes of the five CRLF-ended lines, already counted
    // before commit writes anything in place.
    QCOMPARE(file.size(), qint64(33));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));

    QCOMPARE(readAll(path), QByteArray("A\xE7\xE3o \x80\r\n?;\x80?\r\n\r\na  b c;\r\n a b c\r\n"));
}

void tst_PartnerFile::invisibleUntilCommit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Ctt_20261205_143005.txt"_s);

    PartnerFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.writeLine(u"record"_s));
    QVERIFY(!QFile::exists(path));
    // Only a hidden temporary file beside the final one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // Listing without Hidden was empty, yet one entry exists, so the temporary file is hidden. Its
    // name is a dot, the target name and ".tmp-" followed by a suffix.
    const QStringList during = entries(dir.path());
    QCOMPARE(during.size(), 1);
    QVERIFY2(during.first().startsWith(u".Ctt_20261205_143005.txt.tmp-"_s),
             qPrintable(during.first()));
    QCOMPARE(QFileInfo(file.temporaryPath()).fileName(), during.first());

    // After commit the temporary is gone and only the target remains.
    QVERIFY(file.commit());
    QCOMPARE(entries(dir.path()), QStringList{u"Ctt_20261205_143005.txt"_s});
    QCOMPARE(readAll(path), QByteArray("record\r\n"));
}

void tst_PartnerFile::uncommittedLeavesTargetUntouched_data()
{
    QTest::addColumn<bool>("discardFirst");
    QTest::newRow("destroyed") << false;
    QTest::newRow("discarded") << true;
}

void tst_PartnerFile::uncommittedLeavesTargetUntouched()
{
    QFETCH(bool, discardFirst);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"DEST.txt"_s);
    // The earlier export must survive whichever way the new one is abandoned.
    writeBytes(path, "previous export\r\n");

    {
        PartnerFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.writeLine(u"half an export"_s));
        // discard closes the file before the destructor runs; in the other row the destructor
        // alone must clean up.
        if (discardFirst) {
            file.discard();
            QVERIFY(!file.isOpen());
        }
    }
    // In both rows the temporary file is removed and the old bytes are untouched.
    QCOMPARE(entries(dir.path()), QStringList{u"DEST.txt"_s});
    QCOMPARE(readAll(path), QByteArray("previous export\r\n"));
}

void tst_PartnerFile::writeFailureLeavesTargetUntouched_data()
{
    // Each line is 40 'x' plus CRLF, 42 bytes: 2000 lines make 84000 bytes, enough to overflow the
    // buffer, while 10 lines make 420 bytes, still past the 100-byte cap but held back until
    // commit.
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("writeFails");
    // Many lines overflow the write buffer, so write() itself fails; a few
    // stay buffered until commit() flushes them.
    QTest::newRow("fails while writing") << 2000 << true;
    QTest::newRow("fails at commit") << 10 << false;
}

void tst_PartnerFile::writeFailureLeavesTargetUntouched()
{
#ifndef Q_OS_UNIX
    QSKIP("needs RLIMIT_FSIZE to stand in for a full disk");
#else
    QFETCH(int, lines);
    QFETCH(bool, writeFails);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"TAPE_20261205143005.txt"_s);
    writeBytes(path, "previous export\r\n");

    PartnerFile file;
    QVERIFY(file.open(path));
    bool writesOk = true;
    bool committed = true;
    {
        const FileSizeLimit limit(100);
        for (int i = 0; i < lines; ++i)
            writesOk = file.writeLine(QString(40, u'x')) && writesOk;
        // commit is called inside the scope so its flush also meets the size cap.
        committed = file.commit();
    }
    QVERIFY(!committed);
    QCOMPARE(writesOk, !writeFails);
    QVERIFY2(file.errorString().contains(QDir::toNativeSeparators(path)),
             qPrintable(file.errorString()));
    QVERIFY2(file.errorString().startsWith(u"Erro ao escrever o ficheiro"_s),
             qPrintable(file.errorString()));
    // Neither the target nor the temporary changes: the temporary is removed and the earlier
    // export stays.
    QCOMPARE(entries(dir.path()), QStringList{u"TAPE_20261205143005.txt"_s});
    QCOMPARE(readAll(path), QByteArray("previous export\r\n"));
#endif
}

void tst_PartnerFile::commitReplacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"DEST.txt"_s);
    // A longer earlier file shows that commit replaces the file rather than overwriting it in
    // place, since no old tail remains after "new".
    writeBytes(path, "a much longer previous export\r\nwith two lines\r\n");

    PartnerFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.writeLine(u"new"_s));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QVERIFY(!file.isOpen());
    QCOMPARE(readAll(path), QByteArray("new\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{u"DEST.txt"_s});
}

// A file named after its run's moment takes its name only when the name is
// free: a name taken meanwhile (another run, a folder in the way) leaves the
// text under its temporary name, the only copy of a committed run's file.
// A writer sees another writer's temporary file for the name it wants.
void tst_PartnerFile::placingNeverReplacesAKeptFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Ctt_20261212_183000.txt"_s);

    PartnerFile ours, theirs;
    QVERIFY(ours.open(path));
    // With only our own temporary present this is false. Once a second writer opens the same path
    // it becomes true, because another temporary for that name now exists.
    QVERIFY(!PartnerFile::temporarioDeOutro(path, ours.temporaryPath()));
    QVERIFY(theirs.open(path));
    QVERIFY(PartnerFile::temporarioDeOutro(path, ours.temporaryPath()));
    QVERIFY(ours.writeLine(u"ours"_s));
    QVERIFY(theirs.writeLine(u"theirs"_s));
    QVERIFY(ours.prepara() && theirs.prepara());

    // With false (no replacing) the first writer to place takes the free name.
    QVERIFY2(theirs.poeNoLugar(false), qPrintable(theirs.errorString()));
    // The second writer finds the name taken and fails, keeping its text under its temporary name.
    QVERIFY(!ours.poeNoLugar(false));
    QVERIFY2(ours.errorString().contains(u"Já existe outro ficheiro"_s),
             qPrintable(ours.errorString()));
    QCOMPARE(readAll(path), QByteArray("theirs\r\n"));
    const QString waiting = ours.temporaryPath();
    QCOMPARE(readAll(waiting), QByteArray("ours\r\n"));
    // abandona lets go of the temporary without deleting it, unlike discard.
    ours.abandona();
    QVERIFY(QFileInfo::exists(waiting));

    // A replaceable name goes over its predecessor; a folder in its way stops it.
    PartnerFile dest;
    // A non-empty folder under the target name blocks even a replacing placement. The same call
    // succeeds once the folder is gone, so poeNoLugar can be retried.
    QVERIFY(QDir(dir.path()).mkpath(u"DEST.txt/ocupado"_s));
    QVERIFY(dest.open(dir.filePath(u"DEST.txt"_s)));
    QVERIFY(dest.writeLine(u"d"_s) && dest.prepara());
    QVERIFY(!dest.poeNoLugar(true));
    QVERIFY(QFileInfo::exists(dest.temporaryPath()));
    QVERIFY(QDir(dir.filePath(u"DEST.txt"_s)).removeRecursively());
    QVERIFY2(dest.poeNoLugar(true), qPrintable(dest.errorString()));
    QCOMPARE(readAll(dir.filePath(u"DEST.txt"_s)), QByteArray("d\r\n"));
}

// On Windows a file another program holds open (a pick-up agent reading
// yesterday's file) cannot be replaced: the rename fails with the system's
// reason, the text waits in the temporary file, and goes in place once the
// file is let go.
void tst_PartnerFile::heldOpenTargetKeepsTemporary()
{
#ifndef Q_OS_WIN
    QSKIP("only Windows refuses to rename over a file that is open");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"TAPE_20261212183000.txt"_s);
    writeBytes(path, "yesterday\r\n");
    // Held in a unique_ptr so reset() can close it in the middle of the test.
    auto leitor = std::make_unique<QFile>(path);
    QVERIFY(leitor->open(QIODevice::ReadOnly));

    PartnerFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.writeLine(u"today"_s) && file.prepara());
    // The rename fails while the reader holds the file; the old and new text both stay where they
    // were.
    QVERIFY(!file.poeNoLugar(true));
    QVERIFY(!file.errorString().isEmpty());
    QCOMPARE(readAll(path), QByteArray("yesterday\r\n"));
    QCOMPARE(readAll(file.temporaryPath()), QByteArray("today\r\n"));

    leitor.reset();
    // Once the reader lets go, a retry of the same call puts the text in place.
    QVERIFY2(file.poeNoLugar(true), qPrintable(file.errorString()));
    QCOMPARE(readAll(path), QByteArray("today\r\n"));
#endif
}

void tst_PartnerFile::permissions()
{
#ifndef Q_OS_UNIX
    QSKIP("POSIX permissions");
#else
    // A new file is as readable as any other file the user creates (not
    // private like a temporary file); a replaced file keeps its permissions.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A known umask of 022 makes the expected mode of a new file predictable; the scope guard
    // restores it even when a check returns early.
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });

    const QString fresh = dir.filePath(u"fresh.txt"_s);
    const QString kept = dir.filePath(u"kept.txt"_s);
    writeBytes(kept, "old");
    // Owner read-write plus group read differs from what umask 022 gives a new file, so keeping it
    // is visible.
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    for (const QString &path : {fresh, kept}) {
        PartnerFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.writeLine(u"x"_s));
        QVERIFY(file.commit());
    }
    // Only the read and write bits are compared.
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ReadOther | QFile::WriteOther;
    // Mode 0644 as umask 022 gives any new file, not the owner-only mode of a temporary.
    QCOMPARE(QFile::permissions(fresh) & mask,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(QFile::permissions(kept) & mask,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
}

void tst_PartnerFile::openFailsWithReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The parent folder does not exist, so open must fail.
    const QString path = dir.filePath(u"missing/out.txt"_s);

    PartnerFile file;
    QVERIFY(!file.open(path));
    QVERIFY(!file.isOpen());
    const QString error = file.errorString();
    QVERIFY2(error.startsWith(u"Não foi possível criar o ficheiro"_s), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    // The system's reason follows the path.
    const QString reason =
        error.mid(error.indexOf(QDir::toNativeSeparators(path)) + path.size() + 2);
    QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(error));
    // After a failed open, writeLine and commit also fail, keep the open error unchanged and
    // create nothing.
    QVERIFY(!file.writeLine(u"x"_s));
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), error);
    QCOMPARE(entries(dir.path()), QStringList());
}

void tst_PartnerFile::commitAll()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(u"CARF_1.txt"_s);
    const QString second = dir.filePath(u"sub/CARF_1.txt"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));

    PartnerFile a;
    PartnerFile b;
    QVERIFY(a.open(first));
    QVERIFY(b.open(second));
    QVERIFY(a.writeLine(u"one"_s));
    QVERIFY(b.writeLine(u"two"_s));
    QVERIFY(!QFile::exists(first));
    QVERIFY(!QFile::exists(second));

    // The null entry is skipped. error starts as "stale" to show that commitAll clears it on
    // success.
    std::array<PartnerFile *, 3> files{&a, nullptr, &b};
    QString error = u"stale"_s;
    QVERIFY2(PartnerFile::commitAll(files, &error), qPrintable(error));
    QCOMPARE(error, QString());
    QCOMPARE(readAll(first), QByteArray("one\r\n"));
    QCOMPARE(readAll(second), QByteArray("two\r\n"));
    // The braces are wrapped in parentheses so their comma does not split the macro's arguments.
    QCOMPARE(entries(dir.path()), (QStringList{u"CARF_1.txt"_s, u"sub"_s}));
    QCOMPARE(entries(dir.filePath(u"sub"_s)), QStringList{u"CARF_1.txt"_s});
}

void tst_PartnerFile::commitAllFlushFailureRenamesNothing()
{
#ifndef Q_OS_UNIX
    QSKIP("needs RLIMIT_FSIZE to stand in for a full disk");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(u"EDI.txt"_s);
    const QString second = dir.filePath(u"DEST.txt"_s);
    writeBytes(second, "previous\r\n");

    PartnerFile a;
    PartnerFile b;
    QVERIFY(a.open(first));
    QVERIFY(b.open(second));
    QString error;
    bool committed = true;
    {
        const FileSizeLimit limit(100);
        QVERIFY(a.writeLine(u"small"_s));
        // 200 bytes pass the 100-byte cap, yet the write succeeds while still buffered; the
        // failure only surfaces when commitAll flushes.
        QVERIFY(b.writeLine(QString(200, u'x'))); // still buffered
        std::array<PartnerFile *, 2> files{&a, &b};
        committed = PartnerFile::commitAll(files, &error);
    }
    QVERIFY(!committed);
    QVERIFY2(error.contains(QDir::toNativeSeparators(second)), qPrintable(error));
    // The first file was complete, but is not put in place without the second.
    QCOMPARE(entries(dir.path()), QStringList{u"DEST.txt"_s});
    QCOMPARE(readAll(second), QByteArray("previous\r\n"));
#endif
}

void tst_PartnerFile::commitAllRenameFailureStopsThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(u"a.txt"_s);
    const QString blocked = dir.filePath(u"b.txt"_s);
    const QString third = dir.filePath(u"c.txt"_s);
    // A non-empty folder of that name cannot be replaced by a file.
    QVERIFY(QDir(dir.path()).mkpath(u"b.txt/inside"_s));

    PartnerFile a;
    PartnerFile b;
    PartnerFile c;
    QVERIFY(a.open(first));
    QVERIFY(b.open(blocked));
    QVERIFY(c.open(third));
    for (PartnerFile *f : {&a, &b, &c})
        QVERIFY(f->writeLine(u"x"_s));

    std::array<PartnerFile *, 3> files{&a, &b, &c};
    QString error;
    // Renames run in order: a.txt is placed, b.txt fails and c.txt is not tried. The error names
    // the failed file, then lists those not written and those already written.
    QVERIFY(!PartnerFile::commitAll(files, &error));
    QVERIFY2(error.startsWith(u"Não foi possível gravar o ficheiro \""_s +
                              QDir::toNativeSeparators(blocked)),
             qPrintable(error));
    QVERIFY2(error.contains(u"Ficheiros não gravados: "_s + QDir::toNativeSeparators(blocked) +
                            u", " + QDir::toNativeSeparators(third)),
             qPrintable(error));
    QVERIFY2(error.contains(u"Ficheiros já gravados: "_s + QDir::toNativeSeparators(first)),
             qPrintable(error));
    // c.txt is absent, and no temporary file remains for either unplaced file.
    QCOMPARE(entries(dir.path()), (QStringList{u"a.txt"_s, u"b.txt"_s}));
    QVERIFY(QFileInfo(blocked).isDir());
}

QTEST_GUILESS_MAIN(tst_PartnerFile)
#include "tst_partnerfile.moc"
