#pragma once

// The "FTP" section that reaches a local test server: passive, binary.

#include "core/config/configuracao.h"
#include "fixtures/ftpserver.h"

namespace zunedi::testes {

inline config::ConfiguracaoFTP contaFtp(const FtpServer &servidor)
{
    config::ConfiguracaoFTP ftp;
    ftp.Servidor = servidor.endereco();
    ftp.UserName = servidor.userName();
    ftp.Password = servidor.password();
    ftp.TipoLigacao = QStringLiteral("1");
    ftp.ModoTransferencia = QStringLiteral("1");
    return ftp;
}

} // namespace zunedi::testes
