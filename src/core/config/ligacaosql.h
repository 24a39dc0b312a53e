#pragma once

#include "core/config/configuracao.h"
#include "core/platform/db.h"

namespace zunedi::config {

/// Builds how to reach the database from the "SQL" section (the `LigacaoSQL`
/// role). SQL Server goes through ODBC: "DRIVER=FreeTDS;Server=…;…"; a value
/// holding ";", "{" or "=" is braced so that it cannot add attributes. The
/// driver manager and FreeTDS end a braced value at its first "}" whatever
/// follows, so no value can carry one: a value with "}" (or a NUL) makes
/// `recusa` say which one, and the connection is never tried.
ConnectionSettings LigacaoSQL(const ConfiguracaoSQL &c);

/// An ODBC attribute value, braced when it needs it ("a;b" → "{a;b}"). A value
/// holding "}" cannot be given safely (see LigacaoSQL).
QString valorOdbc(const QString &value);
/// Whether valorOdbc can carry the value without it changing other attributes.
bool valorOdbcSeguro(const QString &value);

} // namespace zunedi::config
