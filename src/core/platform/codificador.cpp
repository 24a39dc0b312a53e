#include "codificador.h"

#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

#include <stdexcept>

namespace zunedi {

namespace {

const QString Prefix = QStringLiteral("enc1:");

void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

// Reads the key, creating it (0600) when `create` and it does not exist yet.
std::optional<QByteArray> loadKey(bool create)
{
    const QString path = Codificador::keyFilePath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        return std::nullopt; // damaged key file: never overwrite it silently
    }
    if (!create || QFileInfo::exists(path))
        return std::nullopt;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(key) != key.size() || !out.commit())
        return std::nullopt;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

QString Codificador::keyFilePath()
{
    const QString env = qEnvironmentVariable("ZUNEDI_KEY_FILE");
    if (!env.isEmpty())
        return env;
    return PastaDados() + QStringLiteral("/Talvor/zunEdi.key");
}

bool Codificador::isEncoded(const QString &stored)
{
    return stored.startsWith(Prefix);
}

QString Codificador::Codifica(const QString &plain)
{
    initSodium();
    const auto key = loadKey(true);
    if (!key)
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler nem criar a chave das passwords (%1).")
                .arg(keyFilePath())
                .toStdString());
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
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
    const auto key = loadKey(false);
    if (!key)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const QByteArray &box = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(cipherLen), nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace zunedi
