#pragma once

#include <QString>

#include <optional>

namespace zunedi {

/// Connects to the SSH server at host:port (no authentication, no known_hosts
/// file, no ~/.ssh/config), reads its public host key and answers its SHA-256
/// fingerprint as OpenSSH prints it: "SHA256:" followed by unpadded base64.
/// On failure answers nullopt and, when `error` is given, a Portuguese message
/// naming host:port and libssh's own text.
std::optional<QString> obtemImpressaoDigital(const QString &host, int port, QString *error);

/// Whether the fingerprint the operator accepted is the one the server shows now.
/// An empty accepted fingerprint never matches: a server is trusted only on purpose.
bool impressaoDigitalConfere(const QString &accepted, const QString &actual);

} // namespace zunedi
