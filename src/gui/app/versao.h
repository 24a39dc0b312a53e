#pragma once

#include <QIcon>
#include <QString>

namespace zunedi::gui {

/// The program's title as the windows show it.
QString TituloAplicacao();
/// The program's version, major.minor.patch in plain decimal.
QString VersaoPrograma();
/// "Versão " + VersaoPrograma(): the splash's version line.
QString TextoVersao();
/// The program's icon (compiled in): every window and MDI child shows it.
QIcon IconePrograma();

} // namespace zunedi::gui
