#pragma once

#include "gui/widgets/mensagem.h"

namespace zunedi::gui {

/// Messages to the operator as message boxes titled "EDI": only an OK button
/// and the warning, information or error icon; questions answer Sim / Não.
/// The box is modal over the active window and never taller than the
/// screen: details, and the lines of a text too long to fit, are behind the
/// box's "details" button.
class MensageiroGui : public Mensageiro
{
public:
    void mostra(const QString &texto, TipoMensagem tipo) override;
    void mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo) override;
    void mostraComDetalhes(const QString &texto, TipoMensagem tipo,
                           const QString &detalhes) override;

    /// The lines of a text that a box shows; the rest goes to its details.
    static constexpr int kLinhasVisiveis = 25;
    bool pergunta(const QString &texto, bool respostaPorOmissao) override;
};

} // namespace zunedi::gui
