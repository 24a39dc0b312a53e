#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zunedi {

/// Encrypts the passwords kept in the configuration file.
///
/// Stored form: "enc1:" + base64(nonce ‖ secretbox ciphertext), one printable
/// line. The key is a random 32-byte file private to the user (mode 0600, in
/// a 0700 folder when the folder is made for it), created on first use beside
/// the per-user data (`ZUNEDI_KEY_FILE` names another). A key file another
/// user owns, or that others may read or write, is never used. Nothing here
/// ever logs or shows a password.
class Codificador
{
public:
    /// Encrypts `plain`. Throws std::runtime_error when the key file can be
    /// neither read nor created, or is refused (see problemaChave()).
    static QString Codifica(const QString &plain);
    /// The plain text of an encrypted value; nullopt when the value is not
    /// ours, was tampered with, or was made with another key.
    static std::optional<QString> Descodifica(const QString &stored);
    /// True when `stored` has the encrypted form (regardless of the key).
    static bool isEncoded(const QString &stored);

    /// Why the key file in use is refused (another owner, open to others,
    /// damaged), worded for the operator with how to fix it; empty when it
    /// is fine or does not exist yet.
    static QString problemaChave();

    /// Path of the key file in use.
    static QString keyFilePath();
};

} // namespace zunedi
