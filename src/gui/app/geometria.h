#pragma once

#include "gui/widgets/twips.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace zunedi::gui {

/// The main window's place, in twips.
struct GeometriaTwips {
    int left = 1000;
    int top = 1000;
    int width = 6500;
    int height = 6500;
    bool operator==(const GeometriaTwips &) const = default;
};

/// Width the main window always opens with.
inline constexpr int LarguraPrincipalTwips = 20000;

/// The per-user settings store of the program (organisation "Talvor",
/// application "zunEDI"); the geometry lives in its section "Settings".
std::unique_ptr<QSettings> DefinicoesUtilizador();

/// Reads "MainLeft", "MainTop", "MainWidth", "MainHeight" of section
/// "Settings"; an absent or unreadable value gives its default (1000, 1000,
/// 6500, 6500). Nothing when no usable height is stored (a first start).
std::optional<GeometriaTwips> LeGeometria(QSettings &settings);
/// Writes the four keys, each as decimal text.
void GravaGeometria(QSettings &settings, const GeometriaTwips &g);

/// Where the main window opens when a geometry is stored: the stored height,
/// the fixed width, centred on a screen of `ecraTwips`. The stored left, top
/// and width are not used.
GeometriaTwips GeometriaAoCarregar(const GeometriaTwips &guardada, const QSize &ecraTwips);

/// Where the main window opens on a first start: `alturaTwips` high (enough
/// for the export screens) and the fixed width, each cut to the available
/// area of the screen (`disponivelTwips`, without task bars), centred in it.
GeometriaTwips GeometriaInicial(int alturaTwips, const QRect &disponivelTwips);

} // namespace zunedi::gui
