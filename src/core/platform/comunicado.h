#pragma once

#include <QString>

#include <functional>

namespace zunedi {

/// Kinds of message, as the screens show them.
enum class TipoMensagem { Aviso = 0, Informacao = 1, Erro = 2, Simples = 3 };

/// Something a writer or a run has to tell the operator besides its result:
/// a notice ("O ficheiro de saidas esta vazio !"), or a failure worded as
/// the desktop shows it. The core never shows it; whoever drives the run
/// does (a message box, a line on stderr, a test's recorder).
struct Comunicado {
    QString texto;
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString titulo; ///< empty: the program's usual title
};

/// Where a writer hands its notices as they happen.
using OuvinteComunicados = std::function<void(const Comunicado &)>;

/// The trapped-error text: "Erro n\n(descrição)\nNa função f do m".
QString TextoErro(int numero, const QString &descricao, const QString &funcao,
                  const QString &modulo);
/// The title of a trapped error: "zun EDI - Versão x.y.z".
QString TituloErroOperacao();

} // namespace zunedi
