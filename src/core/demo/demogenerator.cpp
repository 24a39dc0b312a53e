/*
 * Holds the shared plumbing of the demo generator and the public generate entry point. Inserter
 * turns each add call into one execution of an INSERT that it prepares on first use. The small
 * helpers format dates, pad numbers, compute EAN-13 and NIF check digits, and reduce text to
 * lowercase ASCII letters and digits. generate runs the whole fill in one transaction, with SQLite
 * set for bulk loading while it runs.
 */
#include "core/demo/demodatabase.h"
#include "core/demo/demogenerator_p.h"

#include "core/platform/clock.h"
#include "core/platform/db.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace zunedi::demo {

using namespace Qt::StringLiterals;

namespace detail {

// --- plumbing -----------------------------------------------------------------------

void Inserter::add(std::initializer_list<Field> fields)
{
    // The first call fixes the column list and prepares "INSERT INTO table (a, b) VALUES (?, ?)".
    // Later calls must pass the same names in the same order.
    if (!m_statement) {
        QStringList names;
        for (const Field &f : fields)
            names << f.first.toString();
        QString marks = u"?"_s;
        for (qsizetype i = 1; i < names.size(); ++i)
            marks += u", ?"_s;
        m_statement.emplace(m_db.prepare(u"INSERT INTO "_s + m_table + u" ("_s +
                                         names.join(u", "_s) + u") VALUES ("_s + marks + u')'));
        m_columns = names;
    } else {
        qsizetype i = 0;
        for (const Field &f : fields) {
            if (i >= m_columns.size() || f.first != m_columns.at(i))
                throw std::logic_error("demo: inconsistent columns for " + m_table.toStdString());
            ++i;
        }
        // Passing fewer fields than the first call is rejected as well.
        if (i != m_columns.size())
            throw std::logic_error("demo: inconsistent columns for " + m_table.toStdString());
    }
    // m_values persists across calls, so it is cleared before being refilled.
    m_values.clear();
    for (const Field &f : fields)
        m_values.append(f.second);
    m_statement->exec(m_values);
}

QVariant dateTime(const QDate &d, const QTime &t)
{
    return QVariant(d.toString(u"yyyy-MM-dd"_s) + u' ' + t.toString(u"HH:mm:ss"_s));
}

QString pad(int n, int width)
{
    return QString::number(n).rightJustified(width, u'0');
}

namespace {

int ean13CheckDigit(QStringView twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

} // namespace

QString ean13(const QString &twelve)
{
    return twelve + QString::number(ean13CheckDigit(twelve));
}

QString nif(Rng &rng, QChar first)
{
    // The eight digits are weighted 9 down to 2. A remainder of 0 or 1 gives check digit 0;
    // otherwise the digit is 11 - r, so r = 4 gives 7.
    QString s = QString(first) + rng.digits(7);
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (s[i].unicode() - u'0') * (9 - i);
    const int r = sum % 11;
    return s + QString::number(r < 2 ? 0 : 11 - r);
}

QString slug(const QString &text)
{
    // Decomposition separates accents from their base letters, so an accented "a" keeps its "a"
    // while the marks, spaces and punctuation are dropped.
    const QString plain = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : plain) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c.toLower();
    }
    return out;
}

void Context::usePostalCode(const Address &a)
{
    // Only codes with country "PT" that do not end in "-999" are recorded.
    if (a.country == u"PT" && !a.postal.endsWith(u"-999"))
        postalCodes.emplace(a.postal, a.postalName);
}

} // namespace detail

namespace {

/// The parts of the demo, in an order that must not change: they all draw
/// from the one random stream.
void generateRows(Db &db, const Options &o)
{
    // A negative count becomes 0. Articles and customers scale with the document count within
    // fixed bounds: 2000 documents give 125 articles and 250 customers, and 0 documents give 120
    // and 60.
    const int documents = std::max(0, o.documents);
    detail::Context c(db, o.seed, o.date.isValid() ? o.date : Clock::today());
    detail::Masters m;
    m.warehouses = detail::writeReferenceTables(c);
    m.articles = detail::writeArticles(c, std::clamp(documents / 16, 120, 4000), m.warehouses);
    m.customers = detail::writeCustomers(c, std::clamp(documents / 8, 60, 4000));
    detail::writeDocuments(c, m, documents);
    detail::writePostalCodes(c); // last: every code used above is known by now
}

} // namespace

void generate(Db &db, const Options &o)
{
    // A bulk load: on SQLite keep the journal in memory and do not wait for
    // the disk; the settings of the connection are put back afterwards.
    QString journal, synchronous;
    if (db.engine() == Engine::SQLite) {
        journal = db.scalar(u"PRAGMA journal_mode"_s).toString();
        synchronous = db.scalar(u"PRAGMA synchronous"_s).toString();
        db.scalar(u"PRAGMA journal_mode = MEMORY"_s);
        db.exec(u"PRAGMA synchronous = OFF"_s);
    }
    {
        // All rows go in as one transaction, committed only after every part of generateRows has
        // run.
        Db::Transaction transaction(db);
        generateRows(db, o);
        transaction.commit();
    }
    if (db.engine() == Engine::SQLite) {
        // Only names and numbers SQLite itself answered go back into the text.
        static const QRegularExpression word(u"^[A-Za-z0-9]+$"_s);
        if (word.match(journal).hasMatch())
            db.scalar(u"PRAGMA journal_mode = "_s + journal);
        if (word.match(synchronous).hasMatch())
            db.exec(u"PRAGMA synchronous = "_s + synchronous);
    }
}

} // namespace zunedi::demo
