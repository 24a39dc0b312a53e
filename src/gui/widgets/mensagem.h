#pragma once

#include "core/platform/comunicado.h"

#include <QString>

#include <memory>

namespace zunedi {

/// Where messages to the operator go: a message box in the desktop program,
/// stderr where there is no window, a recorder in tests. The writers never
/// use it: they hand their notices to whoever runs them (see Comunicado),
/// and the screens show them here.
class Mensageiro
{
public:
    virtual ~Mensageiro() = default;
    virtual void mostra(const QString &texto, TipoMensagem tipo) = 0;
    /// The same with a title of its own (the default messenger titles every
    /// message "EDI"); the console and simple recorders ignore the title.
    virtual void mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo)
    {
        Q_UNUSED(titulo);
        mostra(texto, tipo);
    }
    /// A message whose long part (`detalhes`, e.g. every document of a list)
    /// is shown on request where a window can do so; elsewhere it follows
    /// the text after a blank line.
    virtual void mostraComDetalhes(const QString &texto, TipoMensagem tipo, const QString &detalhes)
    {
        mostra(detalhes.isEmpty() ? texto : texto + QStringLiteral("\n\n") + detalhes, tipo);
    }
    /// A yes/no question; the default answer is given where nobody can answer.
    virtual bool pergunta(const QString &texto, bool respostaPorOmissao) = 0;
};

/// Installs the process-wide messenger (the previous one is returned).
std::shared_ptr<Mensageiro> instalaMensageiro(std::shared_ptr<Mensageiro> m);
Mensageiro &mensageiro();

/// Shows `texto` titled "EDI" with the icon of kind 0 (warning), 1
/// (information) or 2 (error); any other kind shows nothing.
void Mensagem(const QString &texto, int tipo);
bool Pergunta(const QString &texto, bool respostaPorOmissao = false);
/// A plain message (OK, no icon): the writers' "file created" notices.
void MensagemSimples(const QString &texto);
/// Shows a writer's notice as it came (its own title when it has one).
void Comunica(const Comunicado &c);

/// Writes to stderr: the messenger before a window can show any.
class MensageiroConsola : public Mensageiro
{
public:
    void mostra(const QString &texto, TipoMensagem tipo) override;
    bool pergunta(const QString &texto, bool respostaPorOmissao) override;
};

} // namespace zunedi
