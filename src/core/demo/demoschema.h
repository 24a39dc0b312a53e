#pragma once

#include <QStringList>

namespace zunedi::demo {

/// The statements that create the demo database: one CREATE TABLE or
/// CREATE INDEX per element, in dependency-free order. The types are those
/// of the Sage SQL Server database, so the same text also runs there.
QStringList schemaStatements();

/// Names of the tables the schema creates, in creation order.
QStringList schemaTables();

} // namespace zunedi::demo
