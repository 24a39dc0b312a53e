#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <utility>

namespace zunedi::transfer {

/// The SHA-256 that a resend checked for each of its files, for the senders
/// of this thread while the object lives. Each sender then opens such a file
/// once, without following a symbolic link, hashes the bytes it actually
/// sends and stops before the partner's final name (FTP RNFR/RNTO, SFTP
/// rename, the mail itself) when they differ from the recorded ones: a file
/// swapped after the check never reaches the partner under its name.
class ConteudoVerificado
{
public:
    /// Pairs of path and SHA-256 in hexadecimal, in the order they are sent.
    explicit ConteudoVerificado(const QList<std::pair<QString, QString>> &somas);
    ~ConteudoVerificado();
    ConteudoVerificado(const ConteudoVerificado &) = delete;
    ConteudoVerificado &operator=(const ConteudoVerificado &) = delete;

    /// The recorded SHA-256 (hexadecimal) of `caminho`; empty outside a
    /// resend or for a file it did not check.
    static QString esperado(const QString &caminho);
    /// Opens `caminho` for reading, as `f`. A file with a recorded SHA-256
    /// is opened only when it is itself a regular file (O_NOFOLLOW; on
    /// Windows a reparse point is refused). False with the reason alone (the
    /// system's words) in `erro`.
    static bool abre(QFile &f, const QString &caminho, QString *erro);
    /// Whether `sha256` (raw bytes) of what was read from `caminho` is what
    /// was checked; true for a file without a recorded SHA-256.
    static bool confere(const QString &caminho, const QByteArray &sha256);
    /// The reason a file that changed after its check was not sent.
    static QString textoAlterado(const QString &caminho);

private:
    QList<std::pair<QString, QString>> m_anteriores;
};

} // namespace zunedi::transfer
