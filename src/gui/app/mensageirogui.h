#pragma once

#include "platform/mensagem.h"

namespace zunedi::gui {

/// Messages to the operator as message boxes titled "EDI": only an OK button
/// and the warning, information or error icon; questions answer Sim / Não.
/// The box is modal over the active window.
class MensageiroGui : public Mensageiro
{
public:
    void mostra(const QString &texto, TipoMensagem tipo) override;
    void mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo) override;
    bool pergunta(const QString &texto, bool respostaPorOmissao) override;
};

} // namespace zunedi::gui
