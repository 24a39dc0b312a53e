#pragma once

// What the operator would have been told, in order, with kind, title and
// details, and sorted by kind: the recorder of a writer's notices (through
// ouvinte()) and the base of the recording messenger of the screen tests.

#include "core/platform/comunicado.h"

#include <QList>
#include <QStringList>

namespace zunedi::testes {

class GravadorComunicados
{
public:
    struct Registo {
        QString texto;
        TipoMensagem tipo;
        QString titulo = QStringLiteral("EDI");
        QString detalhes;
    };

    QList<Registo> mensagens; ///< every message, in order
    QStringList erros;        ///< error messages
    QStringList simples;      ///< plain notices ("file created")
    QStringList avisos;       ///< everything that is not an error (plain notices included)

    /// A listener for a writer (exports::Escritor::defineOuvinte) that
    /// records here; the recorder must outlive the writer.
    OuvinteComunicados ouvinte()
    {
        return [this](const Comunicado &c) {
            regista({c.texto, c.tipo, c.titulo.isEmpty() ? QStringLiteral("EDI") : c.titulo,
                     QString()});
        };
    }
    /// Records notices a writer kept for lack of a listener.
    void recolhe(const QList<Comunicado> &comunicados)
    {
        const OuvinteComunicados o = ouvinte();
        for (const Comunicado &c : comunicados)
            o(c);
    }

    QStringList textos() const
    {
        QStringList t;
        for (const Registo &r : mensagens)
            t << r.texto;
        return t;
    }
    QStringList titulos() const
    {
        QStringList t;
        for (const Registo &r : mensagens)
            t << r.titulo;
        return t;
    }
    void limpa()
    {
        mensagens.clear();
        erros.clear();
        simples.clear();
        avisos.clear();
    }

protected:
    void regista(const Registo &r)
    {
        mensagens << r;
        if (r.tipo == TipoMensagem::Erro) {
            erros << r.texto;
            return;
        }
        avisos << r.texto;
        if (r.tipo == TipoMensagem::Simples)
            simples << r.texto;
    }
};

} // namespace zunedi::testes
