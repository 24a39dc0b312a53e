#pragma once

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

} // namespace zunedi::exports
