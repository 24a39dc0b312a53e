#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace zunedi {
class Db;
}

/// A Sage-shaped demo database filled with made-up Portuguese sales data, and
/// a configuration that makes every export type work on it.
namespace zunedi::demo {

struct Options {
    int documents = 2000;
    quint64 seed = 1;
    /// The demo day: a good share of the documents fall on it and on the days
    /// around it. Invalid means today (from the Clock).
    QDate date;
};

/// Creates every table and index of the demo database on an empty database.
void createSchema(Db &db);

/// Fills the tables of createSchema(). The same options give the same rows,
/// inserted in the same order, on every run and every machine.
void generate(Db &db, const Options &o);

/// Creates dir/demo.db (replacing an existing one), dir/out/ with the two
/// warehouse folders, and dir/zunEdi.zun set up for the demo data (export type
/// CTT active). Throws DbError or std::runtime_error with a Portuguese message.
void createDemo(const QString &dir, const Options &o);

} // namespace zunedi::demo
