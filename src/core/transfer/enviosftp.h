#pragma once

#include "core/config/configuracao.h"
#include "core/transfer/remetente.h"

namespace zunedi::transfer {

/// Sends files to the SFTP account of a "SFTP" settings value (libssh).
///
/// Every connection first checks the server's host key against the SHA-256
/// fingerprint accepted in the "Servidor SFTP" settings and refuses, before
/// any login, a server whose key was never accepted or has changed. Login is
/// by private key when one is set (its passphrase, if any, is the password),
/// otherwise by password. The password is never logged nor part of a message.
///
/// Each file goes up under a hidden temporary name in the remote folder and
/// takes its own name only once complete, so the receiver never sees half a
/// file; an existing file of that name is replaced. Calls block (timeouts keep
/// them bounded).
class EnvioSFTP : public Remetente
{
    Q_OBJECT
public:
    /// Bytes read from a local file and written to the server at a time; one
    /// Progresso() per block.
    static constexpr qint64 TamanhoBloco = 32 * 1024;

    explicit EnvioSFTP(const config::ConfiguracaoSFTP &configuracao, QObject *parent = nullptr);

    /// Connects, checks the host key, logs in and checks the remote folder,
    /// then disconnects.
    QString verificaConfiguracao() override;

    /// Uploads the files into the remote folder over one connection; files
    /// completed before a failure stay on the server.
    bool envia(const QStringList &ficheiros) override;

signals:
    /// A local file that is now complete on the server under its own name.
    void FicheiroEnviado(const QString &ficheiro);

private:
    class Ligacao;

    config::ConfiguracaoSFTP m_cfg;
};

} // namespace zunedi::transfer
