#include "sqldialect.h"

namespace zunedi {

bool SqlDialect::tableExists(Db &db, const QString &name) const
{
    const QString sql = m_engine == Engine::SQLite
        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER(?)")
        : QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE UPPER(TABLE_NAME) = UPPER(?)");
    return db.scalar(sql, {name}).toInt() > 0;
}

} // namespace zunedi
