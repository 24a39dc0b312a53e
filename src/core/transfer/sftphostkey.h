#pragma once

#include <QString>

#include <optional>

struct ssh_session_struct; // libssh's ssh_session

namespace zunedi::transfer {

/// "host:port" as messages show a server ("[::1]:22" for an IPv6 literal).
QString enderecoSSH(const QString &host, int port);

/// Connects to the SSH server at host:port (no authentication, no known_hosts
/// file, no ~/.ssh/config), reads its public host key and answers its SHA-256
/// fingerprint as OpenSSH prints it: "SHA256:" followed by unpadded base64.
/// On failure answers nullopt and, when `error` is given, a Portuguese message
/// naming host:port and libssh's own text.
std::optional<QString> obtemImpressaoDigital(const QString &host, int port, QString *error);

/// The fingerprint, as above, of the host key of a libssh session that has just
/// connected (before any authentication). `where` names the server in messages.
std::optional<QString> impressaoDigitalDaSessao(ssh_session_struct *session, const QString &where,
                                                QString *error);

/// Whether the fingerprint the operator accepted is the one the server shows now.
/// An empty accepted fingerprint never matches: a server is trusted only on purpose.
bool impressaoDigitalConfere(const QString &accepted, const QString &actual);

} // namespace zunedi::transfer
