/*
 * Encrypts and decrypts stored passwords with a libsodium secretbox under a per-user key file.
 * loadKey is the single route to the key: it either reads the file, refusing it when it is not
 * private or is the wrong size, or, for Codifica only, creates it. Codifica throws when no usable
 * key exists. Descodifica never creates a key, and it answers nullopt for anything it cannot open.
 * Each call runs initSodium first, and that initialisation happens only once per process.
 */
#include "core/platform/codificador.h"

#include "core/platform/folders.h"
#include "core/platform/privado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <stdexcept>

namespace zunedi {

namespace {

const QString Prefix = QStringLiteral("enc1:");

void initSodium()
{
    // The static is set once, so a failed initialisation makes every later call throw too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

struct Chave {
    std::optional<QByteArray> key;
    QString problema; ///< why an existing key file is not used
};

// Reads the key, creating it (this user's alone, in a folder of its own) when `create` and it
// does not exist yet.
Chave loadKey(bool create)
{
    const QString path = Codificador::keyFilePath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        if (QString p = problemaFicheiroPrivado(f, path); !p.isEmpty())
            return {std::nullopt, p};
        // Asking for one byte more than a key lets an over-long file show up as the wrong size,
        // just as a short one does.
        const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
        if (key.size() == crypto_secretbox_KEYBYTES)
            return {key, {}};
        // A damaged key file is never overwritten silently.
        return {std::nullopt,
                QStringLiteral("A chave das passwords (%1) está danificada.").arg(path)};
    }
    // A file that exists but cannot be opened returns neither a key nor a problem, so it is never
    // replaced, and Codifica reports its generic read-or-create error.
    if (!create || QFileInfo::exists(path))
        return {};
    const QString pasta = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(pasta)) {
        // Only a folder made here is made private; an existing folder keeps its permissions.
        QDir().mkpath(pasta);
        tornaPrivado(pasta);
    }
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    if (!escrevePrivado(path, key))
        return {};
    return {key, {}};
}

} // namespace

QString Codificador::problemaChave()
{
    initSodium();
    return loadKey(false).problema;
}

QString Codificador::keyFilePath()
{
    const QString env = qEnvironmentVariable("ZUNEDI_KEY_FILE");
    if (!env.isEmpty())
        return env;
    return juntaPasta(juntaPasta(PastaDados(), QStringLiteral("Talvor")),
                      QStringLiteral("zunEdi.key"));
}

bool Codificador::isEncoded(const QString &stored)
{
    return stored.startsWith(Prefix);
}

QString Codificador::Codifica(const QString &plain)
{
    initSodium();
    const Chave c = loadKey(true);
    if (!c.problema.isEmpty())
        throw std::runtime_error(c.problema.toStdString());
    if (!c.key)
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler nem criar a chave das passwords (%1).")
                .arg(keyFilePath())
                .toStdString());
    const QByteArray *key = &*c.key;
    const QByteArray message = plain.toUtf8();
    // The layout is nonce, then MAC, then ciphertext. For a 3-byte UTF-8 password that is 24 + 16
    // + 3 = 43 bytes, which become 60 base64 characters after the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A fresh random nonce on each call means the same password gives a different stored text
    // every time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key->constData()));
    return Prefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> Codificador::Descodifica(const QString &stored)
{
    if (!isEncoded(stored))
        return std::nullopt;
    initSodium();
    const Chave c = loadKey(false);
    // With no key file, or with a refused one, nothing can be decrypted; the key is not created
    // here.
    if (!c.key)
        return std::nullopt;
    const QByteArray *key = &*c.key;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Rejecting anything shorter than nonce plus MAC keeps the plain-text length computed below
    // from going negative.
    if (!decoded ||
        decoded.decoded.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const QByteArray &box = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, '\0');
    // Opening fails when any byte was changed or when a different key was used, and both cases
    // give nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(cipherLen), nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace zunedi
