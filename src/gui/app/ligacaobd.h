#pragma once

#include "config/configuracao.h"

#include <QString>

namespace zunedi {
class Db;
}

namespace zunedi::gui {

/// Opens `db` with the "SQL" settings and checks that it is a Sage company
/// database (its EMPRESA table can be read), so that a wrong database is
/// found here and not by the first screen that queries it. On failure `db`
/// is closed, false is answered and `erro` holds the text for the operator,
/// with the driver's own words.
bool AbreLigacaoVerificada(Db &db, const config::ConfiguracaoSQL &c, QString *erro);

} // namespace zunedi::gui
