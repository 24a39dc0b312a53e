#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zunedi {
class Db;
}

namespace zunedi::gui {

/// Which export screen an export type opens, and the one extra value some
/// screens take before they are shown.
struct PedidoEcra {
    QString ecra; ///< "frmUrbanos", "frmProAlliance", "frmRsContreras", "frmCTT",
                  ///< "frmTape", "frmSal" or "frmProcessamento"
    int tipo = 0; ///< the export type as configured
    /// The type's `argumentoEcra`: frmUrbanos's `Tas` (0 or 1), frmTape's
    /// `TipoExportacao`, frmRsContreras's `TipoDeJanela`.
    std::optional<int> argumento;
    bool operator==(const PedidoEcra &) const = default;
};

/// The dispatch table from export type to screen. Any type the table does not
/// name (0, 1, 2, 13, and unknown values) opens the processing screen.
PedidoEcra EcraDoTipo(int tipo);

/// What a screen factory is given.
struct ContextoEcra {
    Db &bd;                       ///< the main window's connection (`mybd`)
    QString ficheiroConfiguracao; ///< the configuration file of the process
    PedidoEcra pedido;            ///< screen name and its extra property
    QWidget *parent = nullptr;    ///< owner of the new widget (the main window)
};

/// Creates a new instance of a screen, parented to `ctx.parent`, with its
/// database connection and extra property already set. The main window puts
/// the widget into an MDI sub-window and shows it. Answering nullptr means the
/// screen declined to open (it has already told the operator why).
using FabricaEcra = std::function<QWidget *(const ContextoEcra &ctx)>;

/// Registers (or replaces) the factory of the screen named `ecra`.
void registaEcra(const QString &ecra, FabricaEcra fabrica);
/// Removes a registration (tests).
void anulaRegistoEcra(const QString &ecra);
bool ecraRegistado(const QString &ecra);
/// Runs the factory of `ctx.pedido.ecra`; nullptr when none is registered.
QWidget *criaEcra(const ContextoEcra &ctx);

/// Registers every screen this build has; called once by the desktop program
/// (and by tests that need the real screens) before the main window is used.
void registaEcras();

} // namespace zunedi::gui
