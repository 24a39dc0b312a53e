#pragma once

#include "core/config/configuracao.h"

#include <QString>

#include <optional>

namespace zunedi {
class Db;
}

namespace zunedi::exports {

/// The company name of the connected Sage database (NOME of the first row
/// of EMPRESA; NULL reads as empty text), or nullopt when the table has no
/// row. Throws DbError, e.g. when the database has no EMPRESA table.
std::optional<QString> NomeEmpresa(Db &db);

/// Opens `db` with the "SQL" settings and checks that it is a Sage company
/// database (its EMPRESA table can be read), so that a wrong database is
/// found here and not by the first screen that queries it. On failure `db`
/// is closed, false is answered and `erro` holds the text for the operator,
/// with the driver's own words.
bool AbreLigacaoVerificada(Db &db, const config::ConfiguracaoSQL &c, QString *erro);

} // namespace zunedi::exports
