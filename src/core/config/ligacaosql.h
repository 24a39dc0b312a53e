#pragma once

#include "configuracao.h"
#include "platform/db.h"

namespace zunedi::config {

/// Builds how to reach the database from the "SQL" section (the `LigacaoSQL`
/// role). SQL Server goes through ODBC: "DRIVER=FreeTDS;Server=…;…"; a value
/// holding ";", "{", "}" or "=" is braced so that it cannot add attributes.
ConnectionSettings LigacaoSQL(const ConfiguracaoSQL &c);

/// An ODBC attribute value, braced when it needs it ("a;b" → "{a;b}", "}" doubled).
QString valorOdbc(const QString &value);

} // namespace zunedi::config
