#pragma once

#include "core/config/configuracao.h"
#include "core/transfer/cl_ftp2.h"
#include "core/transfer/remetente.h"

namespace zunedi::transfer {

/// Sends files to the FTP account of a "FTP" settings value through cl_ftp2:
/// open the connection, upload each file (with the client's retry and remote
/// size check), close. The client's own events stay available through
/// cliente() for an owner that logs them.
///
/// By default the first file that fails ends the delivery. With
/// defineSegueAposFalha(true) the remaining files still go (each upload is
/// its own attempt on the open connection) and the failure, at the end,
/// carries one reason a failed file (motivos()); only a connection that
/// cannot be opened stops it before any file.
class EnvioFTP : public Remetente
{
    Q_OBJECT
public:
    explicit EnvioFTP(const config::ConfiguracaoFTP &configuracao, QObject *parent = nullptr);

    QString verificaConfiguracao() override;
    bool envia(const QStringList &ficheiros) override;

    void defineSegueAposFalha(bool segue) { m_segueAposFalha = segue; }
    cl_ftp2 &cliente() { return m_ftp; }

private:
    bool falhaDoCliente();
    /// The reason of the client's call under way, from its error texts.
    QString motivoDoCliente() const;

    config::ConfiguracaoFTP m_cfg;
    cl_ftp2 m_ftp;
    bool m_segueAposFalha = false;
    // The client's error texts of the call under way: together they give the
    // reason, the server's words included.
    QStringList m_errosCliente;
    // Progress of the file under way: bytes done before it, its size.
    qint64 m_antes = 0;
    qint64 m_tamanho = 0;
    qint64 m_total = 0;
    qint64 m_ultimoEnviado = -1;
};

} // namespace zunedi::transfer
