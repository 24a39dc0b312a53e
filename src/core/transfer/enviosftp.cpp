/*
 * Uploads files to an SFTP server with libssh, refusing any server whose host key does not match
 * the fingerprint accepted in the settings. EnvioSFTP checks the files, then a Ligacao runs abre()
 * (local checks, connect, host-key comparison, login, SFTP channel), then verificaPasta(), then
 * envia() once per file. Each file is written under a hidden ".part" name, its SHA-256 is compared
 * with ConteudoVerificado, and only then is it renamed to its real name. The RAII deleters below
 * free every libssh handle on every return path.
 */
#include "core/transfer/enviosftp.h"

#include "core/transfer/conteudoverificado.h"
#include "core/transfer/sftphostkey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <memory>
#include <optional>

namespace zunedi::transfer {

using namespace Qt::StringLiterals;

namespace {

// Stand-in for every known_hosts file: libssh reads them during key exchange,
// and the user's own must play no part (the accepted fingerprint decides).
#ifdef Q_OS_WIN
constexpr const char *kNoKnownHosts = "NUL";
#else
constexpr const char *kNoKnownHosts = "/dev/null";
#endif

// Applies only until the host key is checked; abre() then switches the session to
// kOperationTimeoutSeconds for login and transfers.
constexpr long kConnectTimeoutSeconds = 15;
// Each wait for the server once connected (a write's answer, a rename).
constexpr long kOperationTimeoutSeconds = 60;

const QString kOndeAceitar = u"\"Servidor SFTP\""_s;

// Disconnects only a session that got connected, so a Session reset after a failed ssh_connect is
// still just freed.
struct SessionDeleter {
    void operator()(ssh_session s) const
    {
        if (ssh_is_connected(s))
            ssh_disconnect(s);
        ssh_free(s);
    }
};
struct SftpDeleter {
    void operator()(sftp_session s) const { sftp_free(s); }
};
struct KeyDeleter {
    void operator()(ssh_key k) const { ssh_key_free(k); }
};
struct AttributesDeleter {
    void operator()(sftp_attributes a) const { sftp_attributes_free(a); }
};
struct FileDeleter {
    void operator()(sftp_file f) const { sftp_close(f); }
};
using Session = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionDeleter>;
using Sftp = std::unique_ptr<std::remove_pointer_t<sftp_session>, SftpDeleter>;
using Key = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyDeleter>;
using Attributes = std::unique_ptr<std::remove_pointer_t<sftp_attributes>, AttributesDeleter>;
using RemoteFile = std::unique_ptr<std::remove_pointer_t<sftp_file>, FileDeleter>;

// The remote folder as a path prefix: "/" separators (an operator on Windows
// may type "\"), no trailing one; empty means the login folder.
QString pastaRemota(const QString &configurada)
{
    QString pasta = configurada.trimmed();
    pasta.replace(u'\\', u'/');
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta.isEmpty() ? u"."_s : pasta;
}

QString juntaRemoto(const QString &pasta, const QString &nome)
{
    // Avoids a doubled slash at the root: ("/", "a.txt") gives "/a.txt", ("/out", "a.txt") gives
    // "/out/a.txt", (".", "a.txt") gives "./a.txt".
    return pasta == u"/" ? QString(pasta + nome) : QString(pasta + u'/' + nome);
}

} // namespace

/// One authenticated SFTP session to the configured account.
class EnvioSFTP::Ligacao
{
public:
    // m_cfg is held by reference, so the configuration passed in must outlive this Ligacao.
    explicit Ligacao(const config::ConfiguracaoSFTP &cfg)
        : m_cfg(cfg), m_onde(enderecoSSH(cfg.Servidor.trimmed(), cfg.Porta))
    {
    }

    /// Empty when connected, the key checked, logged in and the SFTP
    /// channel open; otherwise the reason.
    QString abre()
    {
        // Every setting is checked in this order before any network traffic, so a missing value
        // gives its own message and nothing is sent to the server.
        const QString host = m_cfg.Servidor.trimmed();
        if (host.isEmpty())
            return u"O servidor SFTP não está configurado. Indique-o em "_s + kOndeAceitar + u'.';
        if (m_cfg.Porta < 1 || m_cfg.Porta > 65535)
            return u"A porta do servidor SFTP (%1) não é válida. Corrija-a em "_s.arg(m_cfg.Porta) +
                   kOndeAceitar + u'.';
        if (m_cfg.Utilizador.trimmed().isEmpty())
            return u"O utilizador SFTP não está configurado. Indique-o em "_s + kOndeAceitar + u'.';
        // Without an accepted key there is nothing to compare with: no
        // connection at all.
        if (m_cfg.ImpressaoDigital.trimmed().isEmpty())
            return u"A chave do servidor SFTP %1 ainda não foi aceite; a ligação foi recusada. "
                   u"Aceite a chave do servidor em "_s.arg(m_onde) +
                   kOndeAceitar + u" (\"Testar / obter chave\")."_s;
        // A key file alone, or a password alone, is enough. erroPassword is reported only when
        // neither is available, so an undecryptable password is not silently treated as empty.
        if (m_cfg.ChavePrivada.trimmed().isEmpty() && m_cfg.Password.isEmpty()) {
            if (!m_cfg.erroPassword.isEmpty())
                return m_cfg.erroPassword;
            return u"Indique a password ou a chave privada do utilizador SFTP em "_s +
                   kOndeAceitar + u'.';
        }

        m_session.reset(ssh_new());
        if (!m_session)
            return u"Não foi possível preparar a ligação ao servidor SFTP %1."_s.arg(m_onde);
        ssh_session s = m_session.get();
        const QByteArray hostUtf8 = host.toUtf8();
        const QByteArray userUtf8 = m_cfg.Utilizador.trimmed().toUtf8();
        const unsigned int port = static_cast<unsigned int>(m_cfg.Porta);
        const long timeout = kConnectTimeoutSeconds;
        const int off = 0;
        const int on = 1;
        // No ~/.ssh/config: it could add a proxy command or another host.
        if (ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &off) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_HOST, hostUtf8.constData()) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_PORT, &port) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_USER, userUtf8.constData()) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_STRICTHOSTKEYCHECK, &on) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, kNoKnownHosts) != SSH_OK ||
            ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, kNoKnownHosts) != SSH_OK) {
            // One message covers every option, since only the host, port or user strings can
            // reasonably be refused here.
            return u"Endereço SFTP inválido %1: %2"_s.arg(m_onde, erroSsh());
        }
        if (ssh_connect(s) != SSH_OK)
            return u"Não foi possível ligar ao servidor SFTP %1: %2"_s.arg(m_onde, erroSsh());

        // ssh_connect does not check the host key: it is checked here, before
        // the password or the key is offered to the server.
        QString erro;
        // On failure the helper leaves its reason in erro, which is returned as it stands.
        const std::optional<QString> impressao = impressaoDigitalDaSessao(s, m_onde, &erro);
        if (!impressao)
            return erro;
        if (!impressaoDigitalConfere(m_cfg.ImpressaoDigital.trimmed(), *impressao)) {
            return u"O servidor SFTP %1 apresentou a chave %2, que não é a chave aceite (%3); "
                   u"a ligação foi recusada. Se a chave do servidor mudou de facto, aceite a "
                   u"nova chave em "_s.arg(m_onde, *impressao, m_cfg.ImpressaoDigital.trimmed()) +
                   kOndeAceitar + u" (\"Testar / obter chave\")."_s;
        }

        const long operationTimeout = kOperationTimeoutSeconds;
        // The return value is ignored: a failure only leaves the 15 s connect timeout in force.
        ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &operationTimeout);

        erro = autentica();
        if (!erro.isEmpty())
            return erro;

        // The SFTP channel is opened only after authentication succeeds. From here on, motivo()
        // can report SFTP status codes instead of just the session error.
        m_sftp.reset(sftp_new(s));
        if (!m_sftp || sftp_init(m_sftp.get()) != SSH_OK)
            return u"Não foi possível abrir a sessão SFTP em %1: %2"_s.arg(m_onde, motivo());
        return {};
    }

    /// Empty when the folder exists on the server and is a folder.
    QString verificaPasta(const QString &pasta)
    {
        // sftp_stat follows links, so a link that points to a folder is accepted as the folder.
        const Attributes attributes(sftp_stat(m_sftp.get(), pasta.toUtf8().constData()));
        if (!attributes) {
            return u"A directoria remota \"%1\" não existe ou não está acessível no servidor "
                   u"SFTP %2: %3"_s.arg(pasta, m_onde, motivo());
        }
        if (attributes->type != SSH_FILEXFER_TYPE_DIRECTORY)
            return u"\"%1\" não é uma directoria no servidor SFTP %2."_s.arg(pasta, m_onde);
        return {};
    }

    /// Uploads one local file as pasta/nome through pasta/.nome.part. Empty on
    /// success. `bloco` is called after each block with its size.
    template <typename Bloco> QString envia(const QString &local, const QString &pasta, Bloco bloco)
    {
        // Example: local "C:/dados/rel.txt" with pasta "/out" gives destino "/out/rel.txt" and
        // parcial "/out/.rel.txt.part".
        const QString nome = QFileInfo(local).fileName();
        const QString destino = juntaRemoto(pasta, nome);
        const QString parcial = juntaRemoto(pasta, u'.' + nome + u".part"_s);
        const QByteArray destinoUtf8 = destino.toUtf8();
        const QByteArray parcialUtf8 = parcial.toUtf8();
        // Every failure after the remote open goes through here. Callers reset remoto first, so
        // the handle is closed before the partial file is unlinked.
        const auto falhou = [&](const QString &porque) {
            // Nothing half-written stays behind (a complete one that could not
            // take its name neither).
            sftp_unlink(m_sftp.get(), parcialUtf8.constData());
            return u"Não foi possível enviar o ficheiro %1 para \"%2\" no servidor SFTP %3: %4"_s
                .arg(QDir::toNativeSeparators(local), destino, m_onde, porque);
        };

        QFile ficheiro;
        QString porqueNao;
        if (!ConteudoVerificado::abre(ficheiro, local, &porqueNao))
            return u"Não foi possível ler o ficheiro %1: %2"_s.arg(QDir::toNativeSeparators(local),
                                                                   porqueNao);
        QCryptographicHash soma(QCryptographicHash::Sha256);

        // O_TRUNC makes a ".part" left over from an earlier attempt start again from empty.
        RemoteFile remoto(
            sftp_open(m_sftp.get(), parcialUtf8.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        if (!remoto)
            return falhou(motivo());

        QByteArray dados;
        while (!ficheiro.atEnd()) {
            dados = ficheiro.read(TamanhoBloco);
            if (dados.isEmpty() && ficheiro.error() != QFileDevice::NoError) {
                remoto.reset();
                return falhou(u"erro ao ler o ficheiro local: "_s + ficheiro.errorString());
            }
            // The hash is fed exactly the bytes read and sent, so the later check covers what went
            // over the wire.
            soma.addData(dados);
            qsizetype escritos = 0;
            // sftp_write may take fewer bytes than offered, so the loop resends the rest. Zero or
            // negative counts as failure, which prevents an endless loop.
            while (escritos < dados.size()) {
                const ssize_t n = sftp_write(remoto.get(), dados.constData() + escritos,
                                             size_t(dados.size() - escritos));
                if (n <= 0) {
                    const QString porque = motivo();
                    remoto.reset();
                    return falhou(porque);
                }
                escritos += qsizetype(n);
            }
            // Progress is reported only after the whole block has been written, with the block's
            // size, not a running total.
            bloco(qint64(dados.size()));
        }
        // The server may report a failed write only on close.
        if (sftp_close(remoto.release()) != SSH_OK)
            return falhou(motivo());

        // What was sent must be what the resend checked, before the name is given.
        if (!ConteudoVerificado::confere(local, soma.result()))
            return falhou(ConteudoVerificado::textoAlterado(local));
        // A rename onto an existing name fails on SFTP version 3 servers.
        const Attributes existente(sftp_lstat(m_sftp.get(), destinoUtf8.constData()));
        // lstat makes a link at the destination count as existing, so the link itself is removed.
        // A destination that cannot be removed stops the upload and leaves the partial file
        // removed too.
        if (existente && sftp_unlink(m_sftp.get(), destinoUtf8.constData()) != SSH_OK)
            return falhou(u"o ficheiro existente não pode ser substituído ("_s + motivo() + u')');
        if (sftp_rename(m_sftp.get(), parcialUtf8.constData(), destinoUtf8.constData()) != SSH_OK)
            return falhou(motivo());
        return {};
    }

private:
    QString erroSsh() const
    {
        const QString texto = QString::fromUtf8(ssh_get_error(m_session.get())).trimmed();
        return texto.isEmpty() ? u"erro desconhecido"_s : texto;
    }

    // The SFTP status of the last failed request, in words, with libssh's text.
    QString motivo() const
    {
        // Before sftp_new has succeeded there is no SFTP status to read, only the session's error
        // text.
        if (!m_sftp)
            return erroSsh();
        QString causa;
        switch (sftp_get_error(m_sftp.get())) {
        case SSH_FX_NO_SUCH_FILE:
        case SSH_FX_NO_SUCH_PATH:
            causa = u"não existe"_s;
            break;
        case SSH_FX_PERMISSION_DENIED:
            causa = u"permissão negada"_s;
            break;
        case SSH_FX_NO_CONNECTION:
        case SSH_FX_CONNECTION_LOST:
            causa = u"a ligação foi perdida"_s;
            break;
        case SSH_FX_OP_UNSUPPORTED:
            causa = u"operação não suportada pelo servidor"_s;
            break;
        case SSH_FX_FAILURE:
            causa = u"o servidor recusou a operação"_s;
            break;
        default:
            break;
        }
        const QString texto = QString::fromUtf8(ssh_get_error(m_session.get())).trimmed();
        if (causa.isEmpty())
            return texto.isEmpty() ? u"erro desconhecido"_s : texto;
        // Example: SSH_FX_PERMISSION_DENIED with libssh text "Permission denied" gives "permissão
        // negada (Permission denied)".
        return texto.isEmpty() ? causa : causa + u" (" + texto + u')';
    }

    QString autentica()
    {
        ssh_session s = m_session.get();
        const QString utilizador = m_cfg.Utilizador.trimmed();
        const QString chave = m_cfg.ChavePrivada.trimmed();
        // With a key file configured, only public-key login is tried, and the password serves only
        // as the key's passphrase. Password login is used only when no key is set.
        if (!chave.isEmpty()) {
            const QByteArray chaveLocal = QFile::encodeName(chave);
            ssh_key raw = nullptr;
            // A key without passphrase first; then the password as its passphrase.
            int rc = ssh_pki_import_privkey_file(chaveLocal.constData(), nullptr, nullptr, nullptr,
                                                 &raw);
            if (rc != SSH_OK && !m_cfg.Password.isEmpty()) {
                const QByteArray frase = m_cfg.Password.toUtf8();
                rc = ssh_pki_import_privkey_file(chaveLocal.constData(), frase.constData(), nullptr,
                                                 nullptr, &raw);
            }
            // The reason separates a missing file from every other import failure, such as a wrong
            // passphrase or an unsupported format.
            if (rc != SSH_OK || !raw) {
                const QString porque =
                    !QFileInfo::exists(chave)
                        ? u"o ficheiro não existe"_s
                        : u"não é uma chave privada ou a frase-passe (a password) não confere"_s;
                return u"Não foi possível ler a chave privada %1: %2."_s.arg(
                    QDir::toNativeSeparators(chave), porque);
            }
            // Owning the key here frees it on each of the three returns below.
            const Key key(raw);
            const int auth = ssh_userauth_publickey(s, nullptr, key.get());
            if (auth == SSH_AUTH_SUCCESS)
                return {};
            // SSH_AUTH_ERROR is a failure of the exchange itself. Any other non-success answer,
            // such as a denial, is reported as a refusal of the key.
            if (auth == SSH_AUTH_ERROR)
                return u"Erro ao entrar no servidor SFTP %1: %2"_s.arg(m_onde, erroSsh());
            return u"O servidor SFTP %1 recusou a chave privada %2 para o utilizador \"%3\"."_s.arg(
                m_onde, QDir::toNativeSeparators(chave), utilizador);
        }

        const QByteArray password = m_cfg.Password.toUtf8();
        const int auth = ssh_userauth_password(s, nullptr, password.constData());
        if (auth == SSH_AUTH_SUCCESS)
            return {};
        if (auth == SSH_AUTH_ERROR)
            return u"Erro ao entrar no servidor SFTP %1: %2"_s.arg(m_onde, erroSsh());
        return u"O servidor SFTP %1 recusou o utilizador \"%2\" com a password indicada. "
               u"Verifique o utilizador e a password em "_s.arg(m_onde, utilizador) +
               kOndeAceitar + u'.';
    }

    const config::ConfiguracaoSFTP &m_cfg;
    const QString m_onde;
    // Members are destroyed in reverse order, so m_sftp is freed before the SSH session it runs on
    // is disconnected and freed.
    Session m_session;
    Sftp m_sftp;
};

EnvioSFTP::EnvioSFTP(const config::ConfiguracaoSFTP &configuracao, QObject *parent)
    : Remetente(parent), m_cfg(configuracao)
{
}

QString EnvioSFTP::verificaConfiguracao()
{
    limpaErro();
    // The same open and folder checks as envia(), but no file is written, so a test leaves nothing
    // on the server.
    Ligacao ligacao(m_cfg);
    QString erro = ligacao.abre();
    if (erro.isEmpty())
        erro = ligacao.verificaPasta(pastaRemota(m_cfg.Directoria));
    if (!erro.isEmpty())
        falha(erro, false);
    // The answer is errorString(), read after falha() has recorded any reason.
    return errorString();
}

bool EnvioSFTP::envia(const QStringList &ficheiros)
{
    limpaErro();
    qint64 total = 0;
    // Local files are checked, and their sizes summed into total, before any connection is made.
    if (!ficheirosLegiveis(ficheiros, &total))
        return false;

    Ligacao ligacao(m_cfg);
    const QString pasta = pastaRemota(m_cfg.Directoria);
    QString erro = ligacao.abre();
    if (erro.isEmpty())
        erro = ligacao.verificaPasta(pasta);
    if (!erro.isEmpty())
        return falha(erro, true);

    qint64 enviados = 0;
    // Progress starts at zero out of the summed size and grows by each block through the lambda
    // below.
    emit Progresso(enviados, total);
    const int n = int(ficheiros.size());
    for (int i = 0; i < n; ++i) {
        const QString &ficheiro = ficheiros.at(i);
        emit Ficheiro(i + 1, n, ficheiro);
        // The lambda captures enviados by reference, so the count runs across all the files, not
        // per file.
        erro = ligacao.envia(ficheiro, pasta, [&](qint64 bloco) {
            enviados += bloco;
            emit Progresso(enviados, total);
        });
        // The loop stops at the first failed file. Files sent before it have already been renamed
        // into place and stay on the server.
        if (!erro.isEmpty())
            return falha(erro, true);
        emit FicheiroEnviado(ficheiro);
    }
    return true;
}

} // namespace zunedi::transfer
