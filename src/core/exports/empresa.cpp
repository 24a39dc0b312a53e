#include "empresa.h"

#include "platform/conversions.h"
#include "platform/db.h"

namespace zunedi::exports {

std::optional<QString> NomeEmpresa(Db &db)
{
    // No schema prefix: SQLite has none, and on SQL Server the login's
    // default schema (dbo) serves.
    const RecordSet rs = db.query(QStringLiteral("SELECT NOME FROM EMPRESA"));
    if (rs.Eof())
        return std::nullopt;
    return sTrataNulos(rs.value(0));
}

} // namespace zunedi::exports
