/*
 * Keeps, per thread, the list of normalized paths and their lowercase SHA-256 sums that a live
 * ConteudoVerificado installed, and puts the previous list back when that object dies, so nested
 * objects on one thread each see their own list. The static helpers read that list: esperado()
 * looks a path up, confere() compares a computed digest with it, textoAlterado() words the
 * refusal, and abre() opens a file. A file with a recorded sum is opened only if it is itself a
 * regular file; any other file is opened normally.
 */
#include "core/transfer/conteudoverificado.h"

#include "core/platform/partnerfile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace zunedi::transfer {

namespace {

// One list per thread, so senders on other threads never see it; empty when no object is alive on
// this thread.
thread_local QList<std::pair<QString, QString>> t_somas;

// Absolute, cleaned path, so "dir/../a.txt" and "a.txt" from the same working folder give the same
// key; links are not resolved here.
QString chave(const QString &caminho)
{
    return QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
}

// For the resend test only: ZUNEDI_TESTE_TROCA_REENVIO names a file that is
// renamed over the first checked file right after the check, as someone
// swapping it before it is sent would.
void trocaDeTeste(const QList<std::pair<QString, QString>> &somas)
{
    const QString troca = qEnvironmentVariable("ZUNEDI_TESTE_TROCA_REENVIO");
    if (!troca.isEmpty() && !somas.isEmpty())
        PartnerFile::renomeiaPorCima(troca, somas.constFirst().first, nullptr);
}

} // namespace

// The current list is kept in m_anteriores and put back by the destructor, so an inner object
// hides the outer one's sums only while it lives.
ConteudoVerificado::ConteudoVerificado(const QList<std::pair<QString, QString>> &somas)
    : m_anteriores(t_somas)
{
    t_somas.clear();
    for (const auto &[caminho, soma] : somas)
        t_somas.append({chave(caminho), soma.toLower()});
    trocaDeTeste(somas);
}

ConteudoVerificado::~ConteudoVerificado()
{
    t_somas = m_anteriores;
}

QString ConteudoVerificado::esperado(const QString &caminho)
{
    if (t_somas.isEmpty())
        return {};
    const QString c = chave(caminho);
    for (const auto &[nome, soma] : std::as_const(t_somas))
        if (nome == c)
            return soma;
    return {};
}

bool ConteudoVerificado::confere(const QString &caminho, const QByteArray &sha256)
{
    const QString soma = esperado(caminho);
    // toHex() gives lowercase hex, which is why the constructor lowercases the recorded sums.
    return soma.isEmpty() || QString::fromLatin1(sha256.toHex()) == soma;
}

QString ConteudoVerificado::textoAlterado(const QString &caminho)
{
    return u"O ficheiro %1 foi alterado depois de verificado (o SHA-256 do que seria enviado "
           u"não é o registado na exportação); não foi entregue."_s.arg(
               QDir::toNativeSeparators(caminho));
}

bool ConteudoVerificado::abre(QFile &f, const QString &caminho, QString *erro)
{
    const auto falha = [&](const QString &porque) {
        *erro = porque;
        return false;
    };
    f.setFileName(caminho);
    // Without a recorded sum the path is opened the usual way, and a symbolic link is followed.
    if (esperado(caminho).isEmpty()) {
        if (f.open(QIODevice::ReadOnly))
            return true;
        return falha(f.errorString());
    }
    // The file the check read, not whatever a link swapped in since points at.
#ifdef Q_OS_WIN
    const HANDLE h = CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(caminho).utf16()), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return falha(qt_error_string(int(GetLastError())));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(h);
        return falha(u"não é um ficheiro normal (uma ligação ou pasta)"_s);
    }
    // On success the descriptor owns the handle, so from here on only the descriptor is closed; on
    // failure the handle is still closed on its own.
    const int fd = _open_osfhandle(intptr_t(h), _O_RDONLY);
    if (fd < 0) {
        CloseHandle(h);
        return falha(qt_error_string(errno));
    }
#else
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a symbolic link.
    const int fd =
        ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return falha(u"é uma ligação simbólica"_s);
        return falha(qt_error_string(errno));
    }
    struct stat st {
    };
    // fstat works on the descriptor already open, so the regular-file test applies to the very
    // file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return falha(u"não é um ficheiro normal"_s);
    }
#endif
    // With AutoCloseHandle the QFile closes the descriptor itself; only when this open fails is
    // the descriptor closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
#ifdef Q_OS_WIN
        _close(fd);
#else
        ::close(fd);
#endif
        return falha(f.errorString());
    }
    return true;
}

} // namespace zunedi::transfer
