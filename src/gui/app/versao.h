#pragma once

#include <QString>

namespace zunedi::gui {

/// The program's title as the windows show it.
QString TituloAplicacao();
/// The program's version, major.minor.patch in plain decimal.
QString VersaoPrograma();
/// "Versão " + VersaoPrograma(): the splash's version line.
QString TextoVersao();

} // namespace zunedi::gui
