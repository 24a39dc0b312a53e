#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zunedi {

/// Encrypts the passwords kept in the configuration file.
///
/// Stored form: "enc1:" + base64(nonce ‖ secretbox ciphertext), one printable
/// line. The key is a random 32-byte file private to the user (mode 0600),
/// created on first use beside the per-user data (`ZUNEDI_KEY_FILE` names
/// another). Nothing here ever logs or shows a password.
class Codificador
{
public:
    /// Encrypts `plain`. Throws std::runtime_error when the key file can be
    /// neither read nor created.
    static QString Codifica(const QString &plain);
    /// The plain text of an encrypted value; nullopt when the value is not
    /// ours, was tampered with, or was made with another key.
    static std::optional<QString> Descodifica(const QString &stored);
    /// True when `stored` has the encrypted form (regardless of the key).
    static bool isEncoded(const QString &stored);

    /// Path of the key file in use.
    static QString keyFilePath();
};

} // namespace zunedi
