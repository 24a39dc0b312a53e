/*
 * Reads, writes and computes the main window's geometry, in twips, kept as decimal text in the
 * per-user settings under the group "Settings". LeGeometria and GravaGeometria convert between the
 * store and GeometriaTwips. GeometriaAoCarregar and GeometriaInicial decide where the window
 * opens, with and without a stored height.
 */
#include "gui/app/geometria.h"

#include <QSettings>

#include <algorithm>

namespace zunedi::gui {

namespace {

const QString kSeccao = QStringLiteral("Settings");

int leInteiro(QSettings &s, const QString &key, int omissao)
{
    bool ok = false;
    // Read as trimmed text, so " 1200 " gives 1200; an absent key or non-integer text gives
    // omissao.
    const int v = s.value(key).toString().trimmed().toInt(&ok);
    return ok ? v : omissao;
}

} // namespace

std::unique_ptr<QSettings> DefinicoesUtilizador()
{
    // A new store object on every call, owned by the caller; each use opens the same per-user
    // location.
    return std::make_unique<QSettings>(QStringLiteral("Talvor"), QStringLiteral("zunEDI"));
}

std::optional<GeometriaTwips> LeGeometria(QSettings &settings)
{
    GeometriaTwips g;
    settings.beginGroup(kSeccao);
    g.left = leInteiro(settings, QStringLiteral("MainLeft"), g.left);
    g.top = leInteiro(settings, QStringLiteral("MainTop"), g.top);
    g.width = leInteiro(settings, QStringLiteral("MainWidth"), g.width);
    // Defaults to 0 so that an absent height yields nullopt.
    const int altura = leInteiro(settings, QStringLiteral("MainHeight"), 0);
    settings.endGroup();
    // A height the window could not have (a hand-edited store) counts as none.
    if (altura <= 0)
        return std::nullopt;
    g.height = altura;
    return g;
}

void GravaGeometria(QSettings &settings, const GeometriaTwips &g)
{
    settings.beginGroup(kSeccao);
    settings.setValue(QStringLiteral("MainLeft"), QString::number(g.left));
    settings.setValue(QStringLiteral("MainTop"), QString::number(g.top));
    settings.setValue(QStringLiteral("MainWidth"), QString::number(g.width));
    settings.setValue(QStringLiteral("MainHeight"), QString::number(g.height));
    settings.endGroup();
    // Written to storage at once, not left to when the object is destroyed.
    settings.sync();
}

GeometriaTwips GeometriaAoCarregar(const GeometriaTwips &guardada, const QSize &ecraTwips)
{
    GeometriaTwips g;
    // A non-positive stored height falls back to the default of 6500.
    g.height = guardada.height > 0 ? guardada.height : GeometriaTwips{}.height;
    g.width = LarguraPrincipalTwips;
    // A screen 28800 twips wide gives a left of (28800 − 20000) / 2 = 4400; a narrower screen
    // gives a negative left.
    g.left = (ecraTwips.width() - g.width) / 2;
    g.top = (ecraTwips.height() - g.height) / 2;
    return g;
}

GeometriaTwips GeometriaInicial(int alturaTwips, const QRect &disponivelTwips)
{
    GeometriaTwips g;
    // An available width of 15000 caps the window at 15000, and its left is then the area's own x.
    g.width = std::min(LarguraPrincipalTwips, disponivelTwips.width());
    g.height = std::min(alturaTwips, disponivelTwips.height());
    g.left = disponivelTwips.x() + (disponivelTwips.width() - g.width) / 2;
    g.top = disponivelTwips.y() + (disponivelTwips.height() - g.height) / 2;
    return g;
}

} // namespace zunedi::gui
