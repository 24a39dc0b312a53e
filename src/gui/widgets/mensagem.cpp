/*
 * Keeps the process-wide messenger in a function-local static shared pointer that starts as a
 * console messenger. The free functions Mensagem, MensagemSimples, Pergunta and Comunica all pass
 * their work to whichever messenger is installed. Also implements the console messenger, which
 * prints one stderr line per message.
 */
#include "gui/widgets/mensagem.h"

#include <QTextStream>

#include <cstdio>
#include <mutex>

namespace zunedi {

namespace {
std::shared_ptr<Mensageiro> &current()
{
    // Created on first use, so a messenger exists before any is installed.
    static std::shared_ptr<Mensageiro> m = std::make_shared<MensageiroConsola>();
    return m;
}
} // namespace

std::shared_ptr<Mensageiro> instalaMensageiro(std::shared_ptr<Mensageiro> m)
{
    auto previous = current();
    // A null argument puts back a console messenger, so the pointer mensageiro() dereferences is
    // never null.
    current() = m ? std::move(m) : std::make_shared<MensageiroConsola>();
    return previous;
}

Mensageiro &mensageiro()
{
    return *current();
}

void Mensagem(const QString &texto, int tipo)
{
    // Only kinds 0, 1 and 2 are cast to TipoMensagem; any other number shows nothing.
    if (tipo < 0 || tipo > 2)
        return;
    mensageiro().mostra(texto, static_cast<TipoMensagem>(tipo));
}

void MensagemSimples(const QString &texto)
{
    mensageiro().mostra(texto, TipoMensagem::Simples);
}

bool Pergunta(const QString &texto, bool respostaPorOmissao)
{
    return mensageiro().pergunta(texto, respostaPorOmissao);
}

void Comunica(const Comunicado &c)
{
    // Without a title the plain mostra is used, so messengers that only implement mostra still get
    // the notice.
    if (c.titulo.isEmpty())
        mensageiro().mostra(c.texto, c.tipo);
    else
        mensageiro().mostraComTitulo(c.texto, c.tipo, c.titulo);
}

void MensageiroConsola::mostra(const QString &texto, TipoMensagem tipo)
{
    const char *prefix = tipo == TipoMensagem::Erro    ? "Erro: "
                         : tipo == TipoMensagem::Aviso ? "Aviso: "
                                                       : "";
    QString one = texto;
    // Newlines become spaces so that each message stays on one stderr line.
    one.replace(u'\n', u' ');
    std::fprintf(stderr, "%s%s\n", prefix, one.toLocal8Bit().constData());
}

bool MensageiroConsola::pergunta(const QString &texto, bool respostaPorOmissao)
{
    // Nobody can answer on the console: the question is printed with the default answer added and
    // that answer is returned.
    mostra(texto + (respostaPorOmissao ? QStringLiteral(" (Sim)") : QStringLiteral(" (Não)")),
           TipoMensagem::Informacao);
    return respostaPorOmissao;
}

} // namespace zunedi
