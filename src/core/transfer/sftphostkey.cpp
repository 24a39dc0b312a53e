/*
 * Fetches and compares SSH host-key fingerprints with libssh. obtemImpressaoDigital opens its own
 * session, with the user's SSH config and known_hosts files kept out, and connects without
 * authenticating. It then hands the connected session to impressaoDigitalDaSessao, which hashes
 * the server's public key with SHA-256 and formats it as OpenSSH does. unique_ptr deleters free
 * the session and the key on every return path. Each failure fills the optional error text and
 * yields nullopt. impressaoDigitalConfere then decides trust by plain string equality with the
 * accepted value.
 */
#include "core/transfer/sftphostkey.h"

#include <QByteArray>

#include <libssh/libssh.h>

#include <memory>

namespace zunedi::transfer {

namespace {

struct SessionDeleter {
    void operator()(ssh_session session) const
    {
        // Only a session that got as far as connecting is disconnected; one that failed during
        // option setup or connect is just freed.
        if (ssh_is_connected(session))
            ssh_disconnect(session);
        ssh_free(session);
    }
};
using Session = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionDeleter>;

struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyDeleter>;

// An empty file stands in for every known_hosts file: libssh reads them during
// key exchange to order host key algorithms, and the user's own must not matter.
#ifdef Q_OS_WIN
constexpr const char *kNoKnownHosts = "NUL";
#else
constexpr const char *kNoKnownHosts = "/dev/null";
#endif

constexpr long kConnectTimeoutSeconds = 10;

} // namespace

QString enderecoSSH(const QString &host, int port)
{
    // An IPv6 literal is bracketed as in ssh's own messages.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    // For example, host "::1" and port 22 give "[::1]:22", while host "srv" and port 2222 give
    // "srv:2222".
    return shownHost + u':' + QString::number(port);
}

std::optional<QString> obtemImpressaoDigital(const QString &host, int port, QString *error)
{
    const auto fail = [&](const QString &message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString where = enderecoSSH(host, port);
    // The address is built before the check, so even a rejected empty host or a port outside
    // 1..65535 is named in the message, e.g. ":0".
    if (host.isEmpty() || port < 1 || port > 65535)
        return fail(QStringLiteral("Endereço SSH inválido: %1.").arg(where));

    Session session(ssh_new());
    if (!session)
        return fail(QStringLiteral("Não foi possível preparar a ligação SSH a %1.").arg(where));

    const QByteArray hostUtf8 = host.toUtf8();
    // With config processing off, no ~/.ssh/config entry can redirect the host, port or user.
    const bool processConfig = false;
    const long timeout = kConnectTimeoutSeconds;
    // libssh takes the port as unsigned int; the range check above keeps this cast lossless.
    const unsigned int portValue = static_cast<unsigned int>(port);
    // The chain stops at the first option libssh rejects, and ssh_get_error then describes that
    // one.
    if (ssh_options_set(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &processConfig) != SSH_OK ||
        ssh_options_set(session.get(), SSH_OPTIONS_HOST, hostUtf8.constData()) != SSH_OK ||
        ssh_options_set(session.get(), SSH_OPTIONS_PORT, &portValue) != SSH_OK ||
        ssh_options_set(session.get(), SSH_OPTIONS_TIMEOUT, &timeout) != SSH_OK ||
        ssh_options_set(session.get(), SSH_OPTIONS_KNOWNHOSTS, kNoKnownHosts) != SSH_OK ||
        ssh_options_set(session.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, kNoKnownHosts) != SSH_OK) {
        return fail(QStringLiteral("Endereço SSH inválido %1: %2")
                        .arg(where, QString::fromUtf8(ssh_get_error(session.get()))));
    }

    // ssh_connect performs the key exchange only, so the host key is available here before any
    // credential is sent.
    if (ssh_connect(session.get()) != SSH_OK) {
        return fail(QStringLiteral("Não foi possível ligar ao servidor SSH %1: %2")
                        .arg(where, QString::fromUtf8(ssh_get_error(session.get()))));
    }

    return impressaoDigitalDaSessao(session.get(), where, error);
}

std::optional<QString> impressaoDigitalDaSessao(ssh_session_struct *session, const QString &where,
                                                QString *error)
{
    const auto fail = [&](const QString &message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    ssh_key rawKey = nullptr;
    // A null key returned with SSH_OK is treated as a failure too; otherwise the key is owned by
    // the Key wrapper below.
    if (ssh_get_server_publickey(session, &rawKey) != SSH_OK || !rawKey) {
        return fail(QStringLiteral("O servidor SSH %1 não apresentou a sua chave: %2")
                        .arg(where, QString::fromUtf8(ssh_get_error(session))));
    }
    const Key key(rawKey);

    unsigned char *hash = nullptr;
    size_t hashLength = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) != 0 ||
        !hash) {
        return fail(QStringLiteral("Não foi possível calcular a impressão digital da chave do "
                                   "servidor SSH %1: %2")
                        .arg(where, QString::fromUtf8(ssh_get_error(session))));
    }
    // The digest is copied into a QByteArray before libssh's buffer is released.
    const QByteArray digest(reinterpret_cast<const char *>(hash), qsizetype(hashLength));
    ssh_clean_pubkey_hash(&hash);

    // Dropping the trailing '=' gives OpenSSH's form: 32 digest bytes become 43 base64 characters.
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(
               digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

bool impressaoDigitalConfere(const QString &accepted, const QString &actual)
{
    // The comparison is exact and case-sensitive, and an empty accepted value fails even against
    // an empty actual one.
    return !accepted.isEmpty() && accepted == actual;
}

} // namespace zunedi::transfer
