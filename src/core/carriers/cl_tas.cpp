#include "cl_tas.h"

#include "config/configuracao.h"
#include "platform/mensagem.h"
#include "transfer/enviomail.h"

#include <QDir>

namespace zunedi::carriers {

cl_TAS::cl_TAS(QObject *parent) : cl_urbanos(parent) {}

QString cl_TAS::nomeClasse() const
{
    return QStringLiteral("cl_TAS");
}

bool cl_TAS::entrega(const QStringList &ficheiros)
{
    // Read at the moment of sending, so settings changed since the listing apply.
    const config::ConfiguracaoSMTP smtp = config::LeConfiguracaoSMTP(ficheiroConfiguracao);
    transfer::EnvioMail mail(smtp);
    connect(&mail, &transfer::EnvioMail::Erro, this, [](const QString &descricao) { Mensagem(descricao, 2); });
    const bool enviado = mail.envia(smtp.DeEmail, smtp.DeNome, smtp.Para, smtp.Assunto,
                                    QStringLiteral("Junto enviamos o ficheiro"), ficheiros);
    if (enviado)
        Mensagem(QStringLiteral("Email enviado com sucesso !"), 1);
    else
        Mensagem(QStringLiteral("Não foi possivel enviar o email"), 2);
    return enviado;
}

QStringList cl_TAS::ultimaExportacao(const QString &pasta) const
{
    const QDir dir(pasta);
    const QStringList controlos = dir.entryList({QStringLiteral("Control_*.csv")}, QDir::Files, QDir::Name);
    if (controlos.isEmpty())
        return {};
    return {dir.filePath(controlos.constLast())};
}

QString cl_TAS::avisoEntregaFalhada(const QStringList &ficheiros) const
{
    return QStringLiteral("O ficheiro %1 ficou guardado e os documentos ficaram marcados como exportados. "
                          "Use «Reenviar» para o enviar de novo.")
        .arg(ficheiros.isEmpty() ? QString() : QDir::toNativeSeparators(ficheiros.constFirst()));
}

} // namespace zunedi::carriers
