/*
 * Sends a list of files through one cl_ftp2 connection. The client's Erro texts are collected as
 * the reason for the current call, and its per-file percentage is turned into bytes across all the
 * files. Progress is only ever reported as it grows.
 */
#include "core/transfer/envioftp.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zunedi::transfer {

EnvioFTP::EnvioFTP(const config::ConfiguracaoFTP &configuracao, QObject *parent)
    : Remetente(parent), m_cfg(configuracao)
{
    connect(&m_ftp, &cl_ftp2::Erro, this, [this](const QString &mensagem) {
        // The client ends some of its texts with a line break for its log.
        m_errosCliente << mensagem.trimmed();
    });
    connect(&m_ftp, &cl_ftp2::Progresso, this, [this](int pct) {
        // A retry starts its file again: the total never goes back.
        const qint64 enviados = m_antes + m_tamanho * qBound(0, pct, 100) / 100;
        if (enviados > m_ultimoEnviado) {
            m_ultimoEnviado = enviados;
            emit Progresso(enviados, m_total);
        }
    });
}

QString EnvioFTP::motivoDoCliente() const
{
    // When the client raised no Erro, its last failure text is used instead.
    const QString razao = m_errosCliente.join(u"\r\n"_s);
    return razao.isEmpty() ? m_ftp.ultimoErro() : razao;
}

bool EnvioFTP::falhaDoCliente()
{
    return falha(motivoDoCliente(), true);
}

QString EnvioFTP::verificaConfiguracao()
{
    limpaErro();
    m_ftp.defineConfiguracao(m_cfg);
    const QString erro = m_ftp.verificaConfiguracao();
    if (!erro.isEmpty())
        falha(erro, false);
    return errorString();
}

bool EnvioFTP::envia(const QStringList &ficheiros)
{
    limpaErro();
    if (!ficheirosLegiveis(ficheiros, &m_total))
        return false;

    // Cleared so that only the open's own texts explain a failed connection.
    m_errosCliente.clear();
    m_ftp.defineConfiguracao(m_cfg);
    if (!m_ftp.Ligacao_Abrir())
        return falhaDoCliente();

    m_antes = 0;
    m_tamanho = 0;
    m_ultimoEnviado = 0;
    emit Progresso(0, m_total);
    QStringList motivos;
    const int n = int(ficheiros.size());
    for (int i = 0; i < n; ++i) {
        const QString &ficheiro = ficheiros.at(i);
        emit Ficheiro(i + 1, n, ficheiro);
        m_tamanho = QFileInfo(ficheiro).size();
        // Cleared for each file, so that motivos gets only that file's reasons.
        m_errosCliente.clear();
        if (!m_ftp.LIgacao_enviar(ficheiro)) {
            if (!m_segueAposFalha) {
                m_ftp.Ligacao_Fechar();
                return falhaDoCliente();
            }
            motivos << motivoDoCliente();
        }
        // The file's size counts even when it failed, so the next file's progress starts after it.
        m_antes += m_tamanho;
        m_tamanho = 0;
        if (m_antes > m_ultimoEnviado) {
            m_ultimoEnviado = m_antes;
            emit Progresso(m_antes, m_total);
        }
    }
    m_ftp.Ligacao_Fechar();
    return motivos.isEmpty() ? true : falhas(motivos);
}

} // namespace zunedi::transfer
