#pragma once

// The messenger of the writer tests: keeps what the operator would have been
// shown, sorted by kind, and answers every question with its default.

#include "core/platform/mensagem.h"

#include <QStringList>

namespace zunedi::teste {

struct GravadorMensagens : Mensageiro {
    QStringList erros;   ///< error messages
    QStringList simples; ///< plain notices ("file created")
    QStringList avisos;  ///< everything that is not an error (plain notices included)

    void mostra(const QString &texto, TipoMensagem tipo) override
    {
        if (tipo == TipoMensagem::Erro) {
            erros << texto;
            return;
        }
        avisos << texto;
        if (tipo == TipoMensagem::Simples)
            simples << texto;
    }
    bool pergunta(const QString &, bool respostaPorOmissao) override { return respostaPorOmissao; }
    void limpa()
    {
        erros.clear();
        simples.clear();
        avisos.clear();
    }
};

} // namespace zunedi::teste
