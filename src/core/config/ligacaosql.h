#pragma once

#include "configuracao.h"
#include "platform/db.h"

namespace zunedi::config {

/// Builds how to reach the database from the "SQL" section (the `LigacaoSQL`
/// role). SQL Server goes through ODBC: "DRIVER={FreeTDS};Server=…;…"; every
/// value is braced so that a ";" in a password cannot add attributes.
ConnectionSettings LigacaoSQL(const ConfiguracaoSQL &c);

/// Braces an ODBC attribute value ("a;b" → "{a;b}", "}" doubled).
QString valorOdbc(const QString &value);

} // namespace zunedi::config
