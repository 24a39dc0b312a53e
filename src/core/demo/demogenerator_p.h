#pragma once

// What the parts of the demo generator share: the random stream, the prepared
// inserts, the value helpers and the rows the later tables refer to. Private to
// src/core/demo.

#include "core/demo/democatalog.h"
#include "core/platform/currency.h"
#include "core/platform/db.h"

#include <QDate>
#include <QStringBuilder>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <map>
#include <optional>
#include <span>
#include <vector>

namespace zunedi::demo::detail {

using namespace Qt::StringLiterals;

// --- plumbing -----------------------------------------------------------------------

/// splitmix64: small, fast and the same on every platform. Every random choice
/// of the generator comes from one stream, drawn in a fixed order: moving a
/// draw changes every row after it.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return int(next() % 100) < percent; }
    template <class T> const T &pick(std::span<const T> items)
    {
        return items[std::size_t(next() % items.size())];
    }
    QString digits(int count)
    {
        QString s(count, u'0');
        for (int i = 0; i < count; ++i)
            s[i] = QChar(u'0' + int(next() % 10));
        return s;
    }

private:
    quint64 m_state;
};

/// One prepared INSERT per table. The statement is built from the field names
/// of the first row; later rows must name the same fields in the same order
/// (checked, so a slip shows at once instead of as shifted columns).
class Inserter
{
public:
    using Field = std::pair<QStringView, QVariant>;

    Inserter(Db &db, QString table) : m_db(db), m_table(std::move(table)) {}

    void add(std::initializer_list<Field> fields);

private:
    Db &m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    std::optional<Db::Statement> m_statement;
};

using Text = std::optional<QString>; // nullopt is NULL

inline QVariant v(const Text &t)
{
    return t ? QVariant(*t) : QVariant();
}
inline QVariant v(QStringView s)
{
    return QVariant(s.toString());
}
inline QVariant v(const QString &s)
{
    return QVariant(s);
}
inline QVariant v(int i)
{
    return QVariant(i);
}
template <typename A, typename B> QVariant v(const QStringBuilder<A, B> &b)
{
    return QVariant(QString(b));
}
/// Amounts in cents.
inline QVariant money(qint64 cents)
{
    return QVariant::fromValue(Currency::fromRaw(cents * 100));
}
/// Quantities and weights in thousandths.
inline QVariant milli(qint64 thousandths)
{
    return QVariant::fromValue(Currency::fromRaw(thousandths * 10));
}
QVariant dateTime(const QDate &d, const QTime &t = QTime(0, 0));

QString pad(int n, int width);
/// Twelve digits and their EAN-13 check digit.
QString ean13(const QString &twelve);
/// Portuguese tax number: eight digits and a modulo-11 check digit.
QString nif(Rng &rng, QChar first);
/// Lower-case ASCII letters and digits only (for e-mail addresses).
QString slug(const QString &text);

// --- the rows later tables refer to -------------------------------------------------

struct Address {
    QString street, locality, postal, postalName, country;
    int place = -1; // index in Places; -1 abroad
};

struct Customer {
    QString code;
    QString name;
    Address address;
    Text nif, phone, mobile, fax, email, codedi;
    QString rgiva, prazo, modo;
    int moradas = 0;
    std::vector<Address> deliveryAddresses;
};

struct Article {
    QString code, name, unit;
    int family = 0;
    int grams = 0;
    int cents = 0;
    bool serial = false;
    int warehouse = 0; // 0 A1, 1 A2, 2 A3, 3 empty text, 4 no row
};

struct Warehouse {
    QStringView code, name;
    Address address;
};

/// The warehouses, articles and customers, as the documents draw on them.
struct Masters {
    std::vector<Warehouse> warehouses;
    std::vector<Article> articles;
    std::vector<Customer> customers;
};

/// The database, the one random stream and the demo day, and the postal codes
/// used so far (written last, once every address is known).
struct Context {
    Context(Db &db, quint64 seed, QDate day) : db(db), rng(seed), day(day) {}

    Db &db;
    Rng rng;
    QDate day;
    std::map<QString, QString> postalCodes; // sorted: inserted in code order

    /// Notes the postal code of a Portuguese address for the CODPOST table.
    void usePostalCode(const Address &a);
};

// --- the parts, in the order generate() runs them -----------------------------------

/// TpDoc, EXPEDIR, PAISES, RGIVA, REGRVCT, EMPRESA and ARMAZENS; returns the warehouses.
std::vector<Warehouse> writeReferenceTables(Context &c);

/// ARTIGOS, CLART, CBARRAS and U_ZUN_ARTIGOS; returns the articles without
/// their market variants.
std::vector<Article> writeArticles(Context &c, int count, const std::vector<Warehouse> &warehouses);

/// CLIENTES, CLCLIE and MORADAS.
std::vector<Customer> writeCustomers(Context &c, int count);

/// The documents and everything hanging from them.
void writeDocuments(Context &c, const Masters &m, int count);

/// CODPOST, from every postal code used before.
void writePostalCodes(Context &c);

/// A landline of a place, written as people write them.
QString landline(Rng &rng, int placeIndex);

} // namespace zunedi::demo::detail
