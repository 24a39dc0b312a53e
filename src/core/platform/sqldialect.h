#pragma once

#include "db.h"

#include <QString>

namespace zunedi {

/// The statements that cannot be written once for both engines live here,
/// one function per statement. Everything else is portable SQL.
class SqlDialect
{
public:
    explicit SqlDialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    /// "Does table `name` exist?" — one statement, bound name.
    bool tableExists(Db &db, const QString &name) const;

private:
    Engine m_engine;
};

} // namespace zunedi
