#include "core/platform/partnerfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace zunedi {

namespace {

constexpr char16_t Unassigned = 0xFFFD;

// Unicode of every Windows-1252 byte. Only 0x80-0x9F differ from Latin-1;
// five of those bytes have no character at all.
constexpr std::array<char16_t, 256> cp1252Table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = char16_t(b);
    constexpr char16_t high[32] = {
        0x20AC,     Unassigned, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,     // 80-87
        0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, Unassigned, 0x017D, Unassigned, // 88-8F
        Unassigned, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,     // 90-97
        0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, Unassigned, 0x017E, 0x0178,     // 98-9F
    };
    for (int i = 0; i < 32; ++i)
        t[0x80 + i] = high[i];
    return t;
}();

// Byte for a character, or -1.
int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c == Unassigned)
        return -1;
    for (int b = 0x80; b < 0xA0; ++b) {
        if (cp1252Table[b] == c)
            return b;
    }
    return -1;
}

QString systemErrorText()
{
#ifdef Q_OS_WIN
    return qt_error_string(int(GetLastError()));
#else
    return qt_error_string(errno);
#endif
}

// This machine's name as it goes into a temporary file's name.
QString maquinaNoNome()
{
    QString nome = QSysInfo::machineHostName();
    for (QChar &c : nome)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            c = u'_';
    return nome.isEmpty() ? QStringLiteral("local") : nome;
}

// Renames over an existing file in one step (plain QFile::rename refuses to).
bool renameOver(const QString &from, const QString &to, QString *reason)
{
#ifdef Q_OS_WIN
    const bool ok =
        MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    const bool ok =
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!ok)
        *reason = systemErrorText();
    return ok;
}

#ifndef Q_OS_WIN
// Runs `f` on a descriptor of the folder itself; false when it cannot be opened.
template <typename F> bool naPasta(const QString &folder, F f)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = f(fd);
    ::close(fd);
    return ok;
}
#endif

// Renames only when `to` does not exist, atomically.
bool renameNoReplace(const QString &from, const QString &to, QString *reason, bool *taken)
{
    *taken = false;
#ifdef Q_OS_WIN
    const bool ok =
        MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        const DWORD e = GetLastError();
        *taken = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS;
        *reason = qt_error_string(int(e));
    }
    return ok;
#else
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *taken = errno == EEXIST;
        *reason = qt_error_string(errno);
        return false;
    }
#endif
    // A file system without the flag: a hard link fails when the name
    // exists, and the temporary name is then dropped.
    if (::link(a.constData(), b.constData()) != 0) {
        *taken = errno == EEXIST;
        *reason = qt_error_string(errno);
        return false;
    }
    ::unlink(a.constData());
    return true;
#endif
}

} // namespace

PartnerFile::~PartnerFile()
{
    discard();
}

bool PartnerFile::open(const QString &path)
{
    discard();
    m_path = path;
    m_error.clear();
    m_size = 0;
    m_unencodable = 0;
    m_failed = false;
    m_preparado = false;
    m_hash.reset();

    const QFileInfo target(path);
    // The machine and the process in the name tell, after a crash, whose
    // temporary file it was and whether its writer still runs.
    const QString prefix = target.absolutePath() + u"/." + target.fileName() + u".tmp-" +
                           maquinaNoNome() + u'-' +
                           QString::number(QCoreApplication::applicationPid()) + u'-';
    // NewOnly gives an exclusive create, so two writers never share a name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            prefix +
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
        m_file.setFileName(candidate);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_tempPath = candidate;
            // A replaced file keeps its permissions, as a rewrite in place would.
            if (target.exists())
                m_file.setPermissions(target.permissions());
            return true;
        }
        if (!QFileInfo::exists(candidate))
            break;
    }
    m_error = QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                  .arg(QDir::toNativeSeparators(path), m_file.errorString());
    m_failed = true;
    return false;
}

QString PartnerFile::semControlo(const QString &text)
{
    const auto controlo = [](QChar c) { return c.unicode() < 0x20; };
    if (std::none_of(text.cbegin(), text.cend(), controlo))
        return text;
    QString limpo = text;
    std::replace_if(limpo.begin(), limpo.end(), controlo, QChar(u' '));
    return limpo;
}

bool PartnerFile::write(const QString &text)
{
    return writeEncoded(semControlo(text));
}

bool PartnerFile::writeLine(const QString &line)
{
    return writeEncoded(semControlo(line) + u"\r\n");
}

bool PartnerFile::writeEncoded(const QString &text)
{
    if (m_failed)
        return false;
    if (!m_file.isOpen())
        return fail(QStringLiteral("O ficheiro \"%1\" não está aberto.")
                        .arg(QDir::toNativeSeparators(m_path)));
    int unencodable = 0;
    const QByteArray bytes = encodeCp1252(text, &unencodable);
    m_unencodable += unencodable;
    if (m_file.write(bytes) != bytes.size()) {
        return fail(QStringLiteral("Erro ao escrever o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(m_path), m_file.errorString()));
    }
    m_size += bytes.size();
    m_hash.addData(bytes);
    return true;
}

bool PartnerFile::fail(const QString &message)
{
    if (!m_failed)
        m_error = message;
    m_failed = true;
    return false;
}

bool PartnerFile::flushToDisk()
{
    if (m_preparado && !m_failed)
        return true; // already on disk, closed
    if (m_failed) {
        discard();
        return false;
    }
    if (!m_file.isOpen()) {
        fail(QStringLiteral("O ficheiro \"%1\" não está aberto.")
                 .arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    // Buffered bytes meet a full disk only here; the sync makes sure the data
    // is on disk before the rename makes it visible.
    bool ok = m_file.flush();
    QString reason = m_file.errorString();
#ifdef Q_OS_WIN
    if (ok && m_syncOnCommit && _commit(m_file.handle()) != 0) {
#else
    if (ok && m_syncOnCommit && ::fsync(m_file.handle()) != 0) {
#endif
        ok = false;
        reason = systemErrorText();
    }
    m_file.close();
    if (ok && m_file.error() != QFileDevice::NoError) {
        ok = false;
        reason = m_file.errorString();
    }
    if (!ok) {
        fail(QStringLiteral("Erro ao escrever o ficheiro \"%1\": %2")
                 .arg(QDir::toNativeSeparators(m_path), reason));
        discard();
    }
    return ok;
}

bool PartnerFile::renameIntoPlace()
{
    QString reason;
    if (!renameOver(m_tempPath, m_path, &reason)) {
        fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                 .arg(QDir::toNativeSeparators(m_path), reason));
        discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

bool PartnerFile::prepara()
{
    if (m_preparado)
        return true;
    m_preparado = flushToDisk();
    return m_preparado;
}

bool PartnerFile::adopta()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_tempPath.isEmpty())
        return fail(QStringLiteral("O ficheiro \"%1\" não está aberto.")
                        .arg(QDir::toNativeSeparators(m_path)));
    QFile escrito(m_tempPath);
    if (!escrito.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível ler o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(m_tempPath), escrito.errorString()));
    m_hash.reset();
    m_hash.addData(&escrito);
    m_size = escrito.size();
    m_preparado = true;
    return true;
}

bool PartnerFile::poeNoLugar(bool substituir)
{
    if (m_tempPath.isEmpty())
        return fail(QStringLiteral("O ficheiro \"%1\" não tem texto por colocar.")
                        .arg(QDir::toNativeSeparators(m_path)));
    QString reason;
    bool ocupado = false;
    const bool ok = substituir ? renameOver(m_tempPath, m_path, &reason)
                               : renameNoReplace(m_tempPath, m_path, &reason, &ocupado);
    if (!ok) {
        m_error = ocupado ? QStringLiteral("Já existe outro ficheiro com o nome \"%1\".")
                                .arg(QDir::toNativeSeparators(m_path))
                          : QStringLiteral("Não foi possível colocar o ficheiro \"%1\": %2")
                                .arg(QDir::toNativeSeparators(m_path), reason);
        return false;
    }
    m_tempPath.clear();
    return true;
}

bool PartnerFile::renomeiaSemSubstituir(const QString &from, const QString &to, QString *erro,
                                        bool *ocupado)
{
    QString motivo;
    bool tomado = false;
    const bool ok = renameNoReplace(from, to, &motivo, &tomado);
    if (!ok && erro)
        *erro = tomado ? QStringLiteral("já existe outro ficheiro com esse nome") : motivo;
    if (ocupado)
        *ocupado = tomado;
    return ok;
}

bool PartnerFile::temporarioDeOutro(const QString &path, const QString &excepto)
{
    const QFileInfo info(path);
    const QDir pasta = info.absoluteDir();
    const QString exceptoNome = excepto.isEmpty() ? QString() : QFileInfo(excepto).fileName();
    const QStringList nomes = pasta.entryList({u'.' + info.fileName() + QStringLiteral(".tmp-*")},
                                              QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(nomes.cbegin(), nomes.cend(),
                       [&](const QString &n) { return n != exceptoNome && nomeTemporario(n); });
}

bool PartnerFile::sincronizaEntradas(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true; // renames are written through
#else
    return naPasta(folder, [](int fd) { return ::fsync(fd) == 0; });
#endif
}

void PartnerFile::abandona()
{
    if (m_file.isOpen())
        m_file.close();
    m_tempPath.clear();
}

bool PartnerFile::renomeiaPorCima(const QString &from, const QString &to, QString *erro)
{
    QString motivo;
    const bool ok = renameOver(from, to, &motivo);
    if (!ok && erro)
        *erro = motivo;
    return ok;
}

bool PartnerFile::nomeTemporario(const QString &fileName)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\..+\\.tmp-[A-Za-z0-9_]+-[0-9]+-[0-9a-f]{8}$"));
    return forma.match(fileName).hasMatch();
}

bool PartnerFile::temporarioAbandonado(const QString &path)
{
    const QString nome = QFileInfo(path).fileName();
    if (!nomeTemporario(nome))
        return false;
    const QStringList partes = nome.mid(nome.lastIndexOf(QStringLiteral(".tmp-")) + 5).split(u'-');
    if (partes.size() != 3 || partes.at(0) != maquinaNoNome())
        return false;
    const qint64 pid = partes.at(1).toLongLong();
    if (pid == QCoreApplication::applicationPid())
        return false;
#ifdef Q_OS_WIN
    const HANDLE processo = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!processo)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD codigo = 0;
    const bool terminou = GetExitCodeProcess(processo, &codigo) && codigo != STILL_ACTIVE;
    CloseHandle(processo);
    return terminou;
#else
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#endif
}

bool PartnerFile::commit()
{
    return flushToDisk() && renameIntoPlace();
}

bool PartnerFile::sincronizaPasta(const QString &folder)
{
#ifdef Q_OS_LINUX
    return naPasta(folder, [](int fd) { return ::syncfs(fd) == 0; });
#else
    Q_UNUSED(folder);
    return true;
#endif
}

void PartnerFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

bool PartnerFile::commitAll(std::span<PartnerFile *const> files, QString *error)
{
    auto report = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    for (PartnerFile *f : files) {
        if (f && !f->flushToDisk()) {
            const QString reason = f->errorString();
            for (PartnerFile *other : files) {
                if (other)
                    other->discard();
            }
            return report(reason);
        }
    }

    QStringList placed;
    for (auto it = files.begin(); it != files.end(); ++it) {
        PartnerFile *f = *it;
        if (!f)
            continue;
        if (!f->renameIntoPlace()) {
            QStringList missing;
            for (auto rest = it; rest != files.end(); ++rest) {
                if (*rest) {
                    (*rest)->discard();
                    missing << QDir::toNativeSeparators((*rest)->path());
                }
            }
            QString text = f->errorString() + u'\n' +
                           QStringLiteral("Ficheiros não gravados: %1.").arg(missing.join(u", "));
            if (!placed.isEmpty())
                text +=
                    u'\n' + QStringLiteral("Ficheiros já gravados: %1.").arg(placed.join(u", "));
            return report(text);
        }
        placed << QDir::toNativeSeparators(f->path());
    }
    if (error)
        error->clear();
    return true;
}

QByteArray PartnerFile::encodeCp1252(const QString &text, int *unencodable)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    int missing = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = cp1252Byte(c);
        if (b >= 0) {
            bytes.append(char(b));
            continue;
        }
        // A character outside the BMP is one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append('?');
        ++missing;
    }
    if (unencodable)
        *unencodable = missing;
    return bytes;
}

QString PartnerFile::decodeCp1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(cp1252Table[uchar(bytes[i])]);
    return text;
}

} // namespace zunedi
