/*
 * Delivers one run's files through a sender chosen by the medium, built each time from the
 * configuration file as it reads at that call, and then records the attempt in the journal. envia
 * builds the sender, calls the start hook, sends, calls the end hook, turns the sender's failure
 * reasons into one-line entries and records the result. reenvia reads a run from the journal, gets
 * its files back and passes them to envia under the same id. The connection and the configuration
 * path are references to the writer's own members, so a later change to either applies here.
 */
#include "core/carriers/entregaexecucao.h"

#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/exports/escritor.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/db.h"
#include "core/transfer/conteudoverificado.h"
#include "core/transfer/envioftp.h"
#include "core/transfer/enviomail.h"
#include "core/transfer/enviosftp.h"

#include <QDateTime>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zunedi::carriers {

// Holds bd and the configuration path by reference, so whatever they refer to must outlive this
// object.
EntregaExecucao::EntregaExecucao(exports::Escritor &escritor, MeioEntrega meio, Db *const &bd,
                                 const QString &ficheiroConfiguracao)
    : m_escritor(escritor), m_meio(meio), m_bd(bd), m_configuracao(ficheiroConfiguracao)
{
}

EntregaExecucao::~EntregaExecucao() = default;

QString EntregaExecucao::metodo() const
{
    switch (m_meio) {
    case MeioEntrega::SFTP:
        return u"SFTP"_s;
    case MeioEntrega::Mail:
        return u"mail"_s;
    case MeioEntrega::FTP:
        return u"FTP"_s;
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QString EntregaExecucao::destino() const
{
    switch (m_meio) {
    case MeioEntrega::SFTP: {
        const config::ConfiguracaoSFTP c = config::LeConfiguracaoSFTP(m_configuracao);
        // The two-argument arg fills %1 and %2 and each later arg fills the lowest marker left, so
        // user u, host h, port 22 and folder out give "u@h:22/out".
        return u"%1@%2:%3/%4"_s.arg(c.Utilizador, c.Servidor).arg(c.Porta).arg(c.Directoria);
    }
    case MeioEntrega::Mail:
        return config::LeConfiguracaoSMTP(m_configuracao).Para;
    case MeioEntrega::FTP: {
        const config::ConfiguracaoFTP c = config::LeConfiguracaoFTP(m_configuracao);
        return c.Servidor + u'/' + c.Directoria;
    }
    }
    return {};
}

std::unique_ptr<transfer::Remetente> EntregaExecucao::criaRemetente() const
{
    switch (m_meio) {
    case MeioEntrega::SFTP:
        return std::make_unique<transfer::EnvioSFTP>(config::LeConfiguracaoSFTP(m_configuracao));
    case MeioEntrega::Mail:
        // The files go to the account's "Para" with its "Assunto".
        return std::make_unique<transfer::EnvioMail>(config::LeConfiguracaoSMTP(m_configuracao));
    case MeioEntrega::FTP: {
        auto ftp = std::make_unique<transfer::EnvioFTP>(config::LeConfiguracaoFTP(m_configuracao));
        // Only the FTP sender receives the continue-after-failure flag; for the other two methods
        // defineSegueAposFalha has no effect.
        ftp->defineSegueAposFalha(m_segueAposFalha);
        return ftp;
    }
    }
    return nullptr;
}

void EntregaExecucao::defineAcompanhamento(std::function<void(transfer::Remetente &)> inicio,
                                           std::function<void(bool)> fim)
{
    m_inicio = std::move(inicio);
    m_fim = std::move(fim);
}

QString EntregaExecucao::motivo() const
{
    return m_motivos.join(u"; "_s);
}

bool EntregaExecucao::envia(qint64 id, const QStringList &ficheiros)
{
    // Resets the last-attempt state, so the getters describe only this attempt.
    m_ficheiros = ficheiros;
    m_erro.clear();
    m_motivos.clear();
    // Read at the moment of sending, so settings changed since the listing apply.
    const std::unique_ptr<transfer::Remetente> remetente = criaRemetente();
    // The start hook runs before remetente->envia, so a listener can attach to the sender before
    // the first file leaves.
    if (m_inicio)
        m_inicio(*remetente);
    m_entregue = remetente->envia(ficheiros);
    if (m_fim)
        m_fim(m_entregue);
    if (!m_entregue) {
        m_erro = remetente->errorString();
        // Example: reasons "a\n  b" and "" become "a b" and the fixed text, so motivo() gives "a
        // b; o envio falhou sem motivo indicado".
        for (const QString &m : remetente->motivos()) {
            // One line each, for the journal, the command line and the message.
            const QString linha = m.simplified();
            m_motivos << (linha.isEmpty() ? u"o envio falhou sem motivo indicado"_s : linha);
        }
        // A sender that fails without giving any reason still leaves one entry, so motivo() is
        // never empty after a failure.
        if (m_motivos.isEmpty())
            m_motivos << u"o envio falhou sem motivo indicado"_s;
    }
    // The journal keeps every attempt, failed or not.
    if (m_bd && id > 0) {
        try {
            // destino() reads the configuration again here, and the reason column stays empty for
            // a delivery that succeeded.
            exports::Diario::registaEnvio(*m_bd, id,
                                          {QDateTime::currentDateTime(), metodo(), destino(),
                                           m_entregue, m_entregue ? QString() : motivo()});
        } catch (const DbError &e) {
            m_escritor.comunica(u"O envio não ficou registado no histórico: %1"_s.arg(e.message()),
                                TipoMensagem::Aviso);
        }
    }
    return m_entregue;
}

bool EntregaExecucao::reenvia(qint64 id, exports::Execucao *execucao)
{
    if (!m_bd)
        throw std::logic_error("sem ligação à base de dados");
    const std::optional<exports::Execucao> e = exports::Diario::le(*m_bd, id);
    if (!e)
        throw exports::ErroExportacao(u"A exportação %1 não existe no histórico."_s.arg(id));
    QString problema;
    // An empty list means the run's files cannot be resent, and problema says why; it becomes the
    // text of the exception.
    const QStringList ficheiros = exports::Diario::ficheirosParaReenvio(*e, &problema);
    if (ficheiros.isEmpty())
        throw exports::ErroExportacao(problema);
    // Copied before sending, so the caller gets the run even when the delivery fails, but not when
    // one of the throws above happens.
    if (execucao)
        *execucao = *e;
    // The object is destroyed only at the end of the scope, so it lives through the call to envia
    // below.
    const transfer::ConteudoVerificado verificado(exports::Diario::somasRegistadas(*e));
    return envia(id, ficheiros);
}

} // namespace zunedi::carriers
