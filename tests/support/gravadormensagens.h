#pragma once

// The recording messenger of the screen tests: keeps what the operator would
// have been shown (see GravadorComunicados), the questions asked, and answers
// them from a queue.

#include "gui/widgets/mensagem.h"
#include "support/gravadorcomunicados.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace zunedi::testes {

class GravadorMensagens : public Mensageiro, public GravadorComunicados
{
public:
    QStringList perguntas;
    /// Answers for the next questions, in order.
    QList<bool> respostas;
    /// The answer when the queue is empty; unset: the question's default.
    std::optional<bool> respostaSemFila;

    void mostra(const QString &texto, TipoMensagem tipo) override
    {
        regista({texto, tipo, QStringLiteral("EDI"), QString()});
    }
    void mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo) override
    {
        regista({texto, tipo, titulo, QString()});
    }
    void mostraComDetalhes(const QString &texto, TipoMensagem tipo,
                           const QString &detalhes) override
    {
        regista({texto, tipo, QStringLiteral("EDI"), detalhes});
    }
    bool pergunta(const QString &texto, bool respostaPorOmissao) override
    {
        perguntas << texto;
        if (!respostas.isEmpty())
            return respostas.takeFirst();
        return respostaSemFila.value_or(respostaPorOmissao);
    }

    void limpa()
    {
        GravadorComunicados::limpa();
        perguntas.clear();
    }
};

/// Installs a recording messenger for the lifetime of the object. Questions
/// nobody queued an answer for get "Não", as an operator in doubt would say.
class GravaMensagens
{
public:
    GravaMensagens() : m(std::make_shared<GravadorMensagens>()), m_anterior(instalaMensageiro(m))
    {
        m->respostaSemFila = false;
    }
    ~GravaMensagens() { instalaMensageiro(m_anterior); }
    GravaMensagens(const GravaMensagens &) = delete;
    GravaMensagens &operator=(const GravaMensagens &) = delete;
    GravadorMensagens *operator->() const { return m.get(); }
    std::shared_ptr<GravadorMensagens> m;

private:
    std::shared_ptr<Mensageiro> m_anterior;
};

} // namespace zunedi::testes
