#pragma once

#include <QString>

#include <memory>

namespace zunedi {

/// Kinds of message, as the screens use them.
enum class TipoMensagem { Aviso = 0, Informacao = 1, Erro = 2, Simples = 3 };

/// Where messages to the operator go: a message box in the desktop program,
/// stderr in the command-line tool, a recorder in tests. Writers talk only to
/// this interface and never open a window themselves.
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
/// An error trapped inside a writer's operation: the `TextoErro` text in an
/// error message titled "zun EDI - Versão x.y.z".
void MensagemErroOperacao(int numero, const QString &descricao, const QString &funcao,
                          const QString &modulo);

/// The trapped-error text: "Erro n\n(descrição)\nNa função f do m".
QString TextoErro(int numero, const QString &descricao, const QString &funcao,
                  const QString &modulo);

/// Writes to stderr: the command-line tool's messenger.
class MensageiroConsola : public Mensageiro
{
public:
    void mostra(const QString &texto, TipoMensagem tipo) override;
    bool pergunta(const QString &texto, bool respostaPorOmissao) override;
};

} // namespace zunedi
