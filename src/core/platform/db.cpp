/*
 * Wraps one named Qt SQL connection, SQLite or ODBC, behind Db: opening, one-shot queries and
 * commands, prepared Statements, row-by-row reading, and nested Transactions. Each statement path
 * binds its parameters through bindValue, logs through logStatement and counts into m_statements
 * before it executes, and any failure becomes a DbError worded for the operator. LeitorColunas
 * turns numeric columns that the driver delivered as text back into Currency, Decimal or double.
 * For SQLite, open registers CONCAT, SPACE, YEAR, MONTH and DAY. Transactions share a depth
 * counter and a rollback-only flag on the Db, so only the outermost one talks to the database.
 */
#include "core/platform/db.h"

#include "core/platform/currency.h"
#include "core/platform/decimal.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h> // before the ODBC headers, which use its types
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace zunedi {

namespace {

// Gives each Db its own connection name, because QSqlDatabase registers connections by name across
// the whole process; fetchAndAddRelaxed returns the old value, so the first Db is zunedi-0.
QAtomicInt g_connectionCounter;

QString firstLine(const QString &sql)
{
    QString s = sql.simplified();
    // Caps long statements in error messages: 157 characters plus "..." make exactly 160.
    if (s.size() > 160)
        s = s.left(157) + QStringLiteral("...");
    return s;
}

QString errorText(const QSqlError &e)
{
    // SQLITE_BUSY / SQLITE_LOCKED: the wait for the other writer ran out.
    const QString codigo = e.nativeErrorCode();
    // The text test catches the same condition when the driver supplies no native code.
    if (codigo == u"5" || codigo == u"6" || e.text().contains(QStringLiteral("database is locked")))
        return QStringLiteral("A base de dados está ocupada por outro programa (outra exportação "
                              "ou outro posto) e não ficou livre a tempo. Nada foi guardado: "
                              "repita a operação quando o outro programa terminar.");
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("(sem descrição do controlador)") : t;
}

// --- T-SQL functions that SQLite lacks -----------------------------------------

// CONCAT(a, b, …): NULL arguments count as empty text, as on SQL Server.
void sqlConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        // Appends by byte count, so each value's text is taken whole, whatever bytes it holds.
        out.append(text, sqlite3_value_bytes(argv[i]));
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because out is destroyed when
    // the function returns; CONCAT('a', NULL, 'b') gives 'ab'.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// SPACE(n): n blanks; NULL or a negative count gives NULL.
void sqlSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // sqlite3_value_int64 coerces text and real arguments, so SPACE('3') gives three blanks.
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 8000) { // SQL Server's own limit for SPACE
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray blanks(int(n), ' ');
    sqlite3_result_text(ctx, blanks.constData(), int(blanks.size()), SQLITE_TRANSIENT);
}

// YEAR/MONTH/DAY of a stored 'yyyy-MM-dd[ HH:mm:ss]' text.
template <int Part> void sqlDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Goes through Db::readDateTime, so SQL accepts the same text forms that the C++ side does,
    // including a time alone or a 'T' separator. The day returned is the day as written, even when
    // an offset follows, and text that cannot be parsed gives NULL.
    const QDateTime dt = Db::readDateTime(QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    // The template argument fixes the part at compile time: 0 is the year, 1 the month, 2 the day.
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

// How the columns of an executed query are read. Numbers arrive at the
// database's own precision (see Db::query): decimals that the driver handed
// over as text become exact numbers; floating-point columns that ODBC spelt
// out become the doubles they are.
class LeitorColunas
{
public:
    // Decides once per result, column by column, how text values will be converted. Only columns
    // the driver reports as Double are candidates. Through ODBC, the SQL_FLOAT, SQL_REAL and
    // SQL_DOUBLE types are read as binary floating point, and every other Double column, all
    // SQLite ones included, as an exact decimal.
    LeitorColunas(const QSqlRecord &rec, bool odbc)
    {
        const int n = rec.count();
        m_numero.fill(Numero::Nao, n);
        for (int i = 0; i < n; ++i) {
            m_nomes << rec.fieldName(i);
            const QSqlField f = rec.field(i);
            if (f.metaType().id() != QMetaType::Double)
                continue;
            const bool flutuante = odbc && (f.typeID() == SQL_FLOAT || f.typeID() == SQL_REAL ||
                                            f.typeID() == SQL_DOUBLE);
            m_numero[i] = flutuante ? Numero::VirgulaFlutuante : Numero::Decimal;
        }
    }

    const QStringList &nomes() const { return m_nomes; }

    /// The values of the row `q` stands on. (reserve() allocates just
    /// enough; resize() would leave room for growth in every row kept.)
    void le(const QSqlQuery &q, QVector<QVariant> &row) const
    {
        const int n = int(m_numero.size());
        row.clear();
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            // Only strings are rewritten; a marked column whose value already arrived as a number
            // is left alone.
            if (m_numero[i] != Numero::Nao && v.typeId() == QMetaType::QString) {
                if (m_numero[i] == Numero::Decimal) {
                    v = Db::numeroDeTexto(v);
                } else {
                    bool ok = false;
                    const double d = v.toString().trimmed().toDouble(&ok);
                    // Text that does not parse as a double stays the original string instead of
                    // becoming 0.
                    if (ok)
                        v = QVariant(d);
                }
            }
            row.push_back(std::move(v));
        }
    }

private:
    enum class Numero { Nao, Decimal, VirgulaFlutuante };
    QStringList m_nomes;
    QVector<Numero> m_numero;
};

// Reads every row of an executed query.
RecordSet leLinhas(QSqlQuery &q, const QString &sql, bool odbc)
{
    // The reader is built from the record after exec, when the column types are known, and is
    // reused for every row.
    const LeitorColunas colunas(q.record(), odbc);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row;
        colunas.le(q, row);
        rows.push_back(std::move(row));
    }
    // A fetch error ends next() just as the end of data does, so lastError is checked afterwards
    // to tell the two apart.
    if (q.lastError().isValid())
        throw DbError(QStringLiteral("ler o resultado de \"") + firstLine(sql) + u'"',
                      errorText(q.lastError()));
    return RecordSet(colunas.nomes(), std::move(rows));
}

} // namespace

// what() holds the short technical form, and m_message holds the operator's wording: operation
// "abrir a ligação" gives "Erro na base de dados ao abrir a ligação." followed by the driver text
// on its own line.
DbError::DbError(const QString &operation, const QString &driverText)
    : std::runtime_error(QString(operation + QStringLiteral(": ") + driverText).toStdString()),
      m_message(QStringLiteral("Erro na base de dados ao ") + operation + QStringLiteral(".\n") +
                driverText),
      m_driverText(driverText)
{
}

// --- Statement ---------------------------------------------------------------------

struct Db::Statement::Impl {
    Db *db;
    QString sql;
    QSqlQuery query;
};

Db::Statement::Statement(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Db::Statement::~Statement() = default;
Db::Statement::Statement(Statement &&) noexcept = default;

int Db::Statement::exec(const QVariantList &params)
{
    // Parameters are bound by position from 0 upwards, and each goes through Db::bindValue so that
    // amounts and dates take the form the engine expects.
    for (int i = 0; i < params.size(); ++i)
        d->query.bindValue(i, d->db->bindValue(params.at(i)));
    d->db->logStatement(d->sql, int(params.size()));
    ++d->db->m_statements;
    if (!d->query.exec())
        throw DbError(QStringLiteral("executar \"") + firstLine(d->sql) + u'"',
                      d->db->textoErro(d->query.lastError()));
    const int affected = d->query.numRowsAffected();
    // finish() releases the active result, so the same prepared statement can run again with new
    // parameters.
    d->query.finish();
    // While m_semContagem is set, every exec reports -1 instead of the driver's count.
    return d->db->m_semContagem ? -1 : affected;
}

RecordSet Db::Statement::query(const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        d->query.bindValue(i, d->db->bindValue(params.at(i)));
    d->db->logStatement(d->sql, int(params.size()));
    ++d->db->m_statements;
    if (!d->query.exec())
        throw DbError(QStringLiteral("executar \"") + firstLine(d->sql) + u'"',
                      d->db->textoErro(d->query.lastError()));
    // All rows are read before finish(), which would otherwise discard the pending result.
    RecordSet rs = leLinhas(d->query, d->sql, d->db->m_settings.driver == QStringLiteral("QODBC"));
    d->query.finish();
    return rs;
}

// --- Db ------------------------------------------------------------------------------

Db::Db() : m_name(QStringLiteral("zunedi-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Db::~Db()
{
    close();
}

void Db::open(const ConnectionSettings &settings)
{
    // Closing first lets a Db be reopened with new settings under the same connection name.
    close();
    m_settings = settings;
    // A non-empty recusa aborts the open, with that text as the driver message, before any driver
    // is touched.
    if (!settings.recusa.isEmpty())
        throw DbError(QStringLiteral("abrir a ligação"), settings.recusa);
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        throw DbError(QStringLiteral("abrir a ligação"),
                      QStringLiteral("O controlador %1 não está instalado.").arg(settings.driver));
    {
        // The block ends the local QSqlDatabase copy before removeDatabase runs, because Qt keeps
        // a connection in use while a handle to it still exists; for the same reason each failure
        // path resets db before removing the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
        if (settings.driver == QStringLiteral("QSQLITE")) {
            // An absent file would silently become an empty database.
            if (!settings.createIfMissing && !QFileInfo::exists(settings.database)) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw DbError(QStringLiteral("abrir a ligação"),
                              QStringLiteral("O ficheiro da base de dados não existe: %1")
                                  .arg(settings.database));
            }
            db.setDatabaseName(settings.database);
            // Another program writing (an export of another operator) is
            // waited for as long as any statement may take.
            const qint64 espera = settings.tempoLimiteConsulta > 0
                                      ? qint64(settings.tempoLimiteConsulta) * 1000
                                      : qint64(std::numeric_limits<int>::max());
            // A tempoLimiteConsulta of 30 gives a busy wait of 30000 ms, while zero or less waits
            // INT_MAX ms; the min keeps a large limit from exceeding what an int can carry.
            db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                    .arg(std::min<qint64>(espera, std::numeric_limits<int>::max())));
        } else {
            // For ODBC the database name is the whole connection string, and the login timeout is
            // in seconds, with negatives sent as 0.
            db.setDatabaseName(settings.connectString);
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1")
                                     .arg(std::max(0, settings.tempoLimiteLigacao)));
        }
        if (!db.open()) {
            // The error text is read before the handle is dropped, because lastError comes from
            // that connection.
            const QString text = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(QStringLiteral("abrir a ligação"), text);
        }
    }
    // Setting ZUNEDI_SQL_LOG to a file path appends every logged statement to that file; if the
    // file cannot be opened, there is no log.
    if (const QString log = qEnvironmentVariable("ZUNEDI_SQL_LOG"); !log.isEmpty()) {
        m_log = std::make_unique<QFile>(log);
        if (!m_log->open(QIODevice::Append | QIODevice::Text))
            m_log.reset();
    }
    // Both steps need the open connection: detection asks its driver, and registration needs its
    // native handle.
    detectEngine();
    if (settings.driver == QStringLiteral("QSQLITE"))
        registerSqliteFunctions();
}

void Db::openSqlite(const QString &file, bool createIfMissing)
{
    ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.database = file;
    s.displayServer = file;
    s.createIfMissing = createIfMissing;
    open(s);
}

void Db::close()
{
    m_memoria.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // Passing false fetches the registered connection without reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    // Resets the nesting counter and the rollback flag, so the next open starts with no
    // transaction.
    m_log.reset();
    m_transactionDepth = 0;
    m_rollbackOnly = false;
}

bool Db::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Db::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

void Db::detectEngine()
{
    // The server engine is the default. Only the SQLite driver, or an ODBC source whose DBMS name
    // contains "sqlite", switches to Engine::SQLite, which changes how bindValue formats amounts,
    // dates and timestamps.
    m_engine = Engine::SqlServer;
    QSqlDatabase db = connection();
    if (m_settings.driver == QStringLiteral("QSQLITE")) {
        m_engine = Engine::SQLite;
        return;
    }
    // Through ODBC the driver manager tells which product answers.
    const QVariant h = db.driver()->handle();
    // Qt's ODBC driver hands its connection handle as a plain pointer.
    if (h.isValid() && h.metaType().sizeOf() == sizeof(SQLHANDLE) &&
        (qstrcmp(h.typeName(), "SQLHANDLE") == 0 || qstrcmp(h.typeName(), "void*") == 0)) {
        // The handle's size and type name are checked before it is reinterpreted as an ODBC
        // connection handle; an unrecognised handle, or a failed SQLGetInfo, keeps the default
        // engine.
        SQLHANDLE hdbc = *static_cast<const SQLHANDLE *>(h.data());
        SQLCHAR name[256] = {};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof name, &len))) {
            const QString dbms = QString::fromLatin1(reinterpret_cast<const char *>(name));
            if (dbms.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive))
                m_engine = Engine::SQLite;
        }
    }
}

void Db::registerSqliteFunctions()
{
    const QVariant h = connection().driver()->handle();
    // Registration reaches past Qt to the sqlite3 pointer, so a driver that does not expose it
    // stops the open with a DbError.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("preparar a ligação SQLite"),
                      QStringLiteral("o controlador não expõe a ligação nativa"));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    // SQLITE_DETERMINISTIC declares that equal arguments give equal results, which holds for all
    // five functions because each depends only on its arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // CONCAT takes any number of arguments (-1), and the others take exactly one.
    const Fn fns[] = {
        {"CONCAT", -1, sqlConcat},    {"SPACE", 1, sqlSpace},     {"YEAR", 1, sqlDatePart<0>},
        {"MONTH", 1, sqlDatePart<1>}, {"DAY", 1, sqlDatePart<2>},
    };
    for (const Fn &f : fns) {
        if (sqlite3_create_function_v2(handle, f.name, f.args, flags, nullptr, f.fn, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("preparar a ligação SQLite"),
                          QString::fromUtf8(sqlite3_errmsg(handle)));
    }
}

void Db::logStatement(const QString &sql, int valores)
{
    // A negative count marks transaction control (BEGIN, COMMIT, ROLLBACK): it is kept out of
    // m_registo, but still triggers m_aCadaInstrucao and the file log.
    if (m_registo && valores >= 0)
        m_registo->push_back({sql, valores});
    if (m_aCadaInstrucao)
        m_aCadaInstrucao();
    if (!m_log)
        return;
    m_log->write(sql.toUtf8());
    // In the log, statements are separated by a ";;" line, and each write is flushed at once.
    m_log->write("\n;;\n");
    m_log->flush();
}

QVariant Db::bindValue(const QVariant &v) const
{
    // Currency and Decimal are user types, so they are tested with userType before the typeId
    // switch: 12.5 binds as the double 12.5 on SQLite and as the text "12.5" otherwise.
    if (v.userType() == qMetaTypeId<Currency>()) {
        const Currency c = v.value<Currency>();
        // SQLite keeps numbers as REAL; SQL Server converts exact text to money.
        return m_engine == Engine::SQLite ? QVariant(c.toDouble()) : QVariant(c.toPlainString());
    }
    if (v.userType() == qMetaTypeId<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        return m_engine == Engine::SQLite ? QVariant(d.toDouble()) : QVariant(d.toPlainString());
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        // A null date binds as a null string, so the column receives NULL rather than the text of
        // an invalid date.
        if (m_engine == Engine::SQLite)
            return v.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return v;
    case QMetaType::QDateTime:
        if (m_engine == Engine::SQLite)
            return v.isNull()
                       ? QVariant(QMetaType(QMetaType::QString))
                       : QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // SQL Server datetime keeps milliseconds; what we bind has whole seconds.
        {
            // Dropping milliseconds: 10:15:30.750 binds as 10:15:30.
            QDateTime dt = v.toDateTime();
            dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
            return QVariant(dt);
        }
    case QMetaType::Bool:
        // Booleans bind as 1 or 0, not as the -1 that Currency::fromVariant gives for True.
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

namespace {

// Reads `count` ASCII digits at `i` (advancing it); -1 when they are not there.
int digitos(QStringView s, qsizetype &i, int count)
{
    // The length is checked first, so reading never passes the end of the string; i advances only
    // when all the digits are read.
    if (i + count > s.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = s[i + k];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    i += count;
    return value;
}

bool branco(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// HH:MM[:SS[.fraction]] at `i`; the fraction keeps its milliseconds.
std::optional<QTime> leHora(QStringView s, qsizetype &i)
{
    const int h = digitos(s, i, 2);
    if (h < 0 || i >= s.size() || s[i] != u':')
        return std::nullopt;
    ++i;
    const int m = digitos(s, i, 2);
    if (m < 0)
        return std::nullopt;
    int sec = 0, ms = 0;
    if (i < s.size() && s[i] == u':') {
        ++i;
        if ((sec = digitos(s, i, 2)) < 0)
            return std::nullopt;
        // The fraction is read only when a digit follows the point, and only its first three
        // digits count: ".1" gives 100 ms and ".123456" gives 123 ms, because the place value
        // reaches 0 after the third digit.
        if (i + 1 < s.size() && s[i] == u'.' && s[i + 1] >= u'0' && s[i + 1] <= u'9') {
            ++i;
            for (int casa = 100; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, casa /= 10)
                ms += (s[i].unicode() - u'0') * casa;
        }
    }
    // QTime rejects hours such as 24 or minutes such as 60, so an out-of-range field makes the
    // whole text unparsable.
    const QTime t(h, m, sec, ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// A date and time as written, and the offset it was written in.
struct DataEscrita {
    QDate dia;
    std::optional<QTime> hora; ///< none: a date alone
    enum { Local, Utc, Desvio } fuso = Local;
    int desvio = 0; ///< seconds east of UTC

    // hora is dereferenced for Utc and Desvio, which leTextoData produces only after it has read a
    // time.
    QDateTime dataHora() const
    {
        switch (fuso) {
        case Utc:
            return QDateTime(dia, *hora, Qt::UTC);
        case Desvio:
            return QDateTime(dia, *hora, Qt::OffsetFromUTC, desvio);
        case Local:
            break;
        }
        // With no time, the result is the start of that day in local time.
        return hora ? QDateTime(dia, *hora) : dia.startOfDay();
    }
};

// The text forms SQLite's date functions read: YYYY-MM-DD, optionally
// followed (after blanks or a 'T') by a time; or a time alone, which SQLite
// puts on 2000-01-01. A time may end in 'Z' or ±HH:MM. The date and time are
// kept as written, with the offset they were written in: the written day is
// the document's day, as the day filters compare it.
std::optional<DataEscrita> leTextoData(QStringView s)
{
    qsizetype i = 0;
    QDate dia(2000, 1, 1);
    std::optional<QTime> hora;
    // The date form is recognised by its length and a hyphen at index 4. Anything else must be a
    // time alone, which keeps the default day.
    const bool temData = s.size() >= 10 && s[4] == u'-';
    if (temData) {
        const int a = digitos(s, i, 4);
        // Each part is read only if its separator is there, so a missing hyphen leaves -1, which
        // the check below rejects.
        const int m = (i < s.size() && s[i] == u'-') ? (++i, digitos(s, i, 2)) : -1;
        const int d = (m >= 0 && i < s.size() && s[i] == u'-') ? (++i, digitos(s, i, 2)) : -1;
        if (a < 0 || m < 0 || d < 0)
            return std::nullopt;
        dia = QDate(a, m, d);
        if (!dia.isValid())
            return std::nullopt;
        // Any run of blanks and 'T' letters separates date from time, so "…-05T10:00" and "…-05
        // 10:00" parse alike.
        while (i < s.size() && (branco(s[i]) || s[i] == u'T'))
            ++i;
        // A date with nothing after it returns with no time and no offset, because an offset needs
        // a time before it.
        if (i == s.size())
            return DataEscrita{dia, std::nullopt};
        if (!(hora = leHora(s, i)))
            return std::nullopt;
    } else if (!(hora = leHora(s, i))) {
        return std::nullopt;
    }
    while (i < s.size() && branco(s[i]))
        ++i;
    if (i == s.size())
        return DataEscrita{dia, hora};
    if (s[i] == u'Z' || s[i] == u'z') {
        ++i;
        if (i != s.size())
            return std::nullopt;
        return DataEscrita{dia, hora, DataEscrita::Utc};
    }
    if (s[i] != u'+' && s[i] != u'-')
        return std::nullopt;
    const int sinal = s[i] == u'-' ? -1 : 1;
    ++i;
    const int oh = digitos(s, i, 2);
    const int om = (oh >= 0 && i < s.size() && s[i] == u':') ? (++i, digitos(s, i, 2)) : -1;
    // Offsets up to ±14:59 pass: "+01:00" gives 3600 seconds east, and "-02:30" gives -9000.
    if (oh < 0 || om < 0 || oh > 14 || om > 59 || i != s.size())
        return std::nullopt;
    return DataEscrita{dia, hora, DataEscrita::Desvio, sinal * (oh * 3600 + om * 60)};
}

std::optional<DataEscrita> leTextoData(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return leTextoData(QStringView(*static_cast<const QString *>(v.constData())).trimmed());
    const QString texto = QString::fromLatin1(v.toByteArray());
    return leTextoData(QStringView(texto).trimmed());
}

} // namespace

QDateTime Db::readDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        // A time alone goes on the same default day that leTextoData uses for a time alone, so
        // both forms agree.
        return v.toTime().isValid() ? QDateTime(QDate(2000, 1, 1), v.toTime()) : QDateTime();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const std::optional<DataEscrita> d = leTextoData(v);
        // With an offset, dataHora keeps the written offset, so date() still returns the day as
        // written.
        return d ? d->dataHora() : QDateTime();
    }
    default:
        // Numbers are not dates here (SQLite's julian day numbers included):
        // a day filter could never select them.
        return {};
    }
}

QDate Db::readDate(const QVariant &v)
{
    // Text is parsed directly and its dia returned, so the day comes back as written, whatever
    // time or offset follows it.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const std::optional<DataEscrita> d = leTextoData(v);
        return d ? d->dia : QDate();
    }
    return readDateTime(v).date();
}

RecordSet Db::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(connection());
    executaConsulta(q, sql, params);
    return leLinhas(q, sql, m_settings.driver == QStringLiteral("QODBC"));
}

// --- Rows one at a time ----------------------------------------------------------------

void Db::executaConsulta(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    // Forward-only lets the driver skip keeping rows for backward scrolling, and HighPrecision
    // makes Qt hand decimals over as text, which LeitorColunas turns into exact numbers.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("preparar \"") + firstLine(sql) + u'"',
                      textoErro(q.lastError()));
    // The timeout is set after prepare, once the ODBC statement handle exists, and before exec.
    limitaTempo(q);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindValue(params.at(i)));
    logStatement(sql, int(params.size()));
    ++m_statements;
    if (!q.exec())
        throw DbError(QStringLiteral("executar \"") + firstLine(sql) + u'"',
                      textoErro(q.lastError()));
}

qint64 Db::percorre(const QString &sql, const QVariantList &params,
                    const std::function<bool(const Linha &)> &cadaLinha)
{
    QSqlQuery q(connection());
    executaConsulta(q, sql, params);
    // linha points at the reader's column names, and each row overwrites linha's values, so a
    // Linha passed to cadaLinha is valid only during that call.
    const LeitorColunas colunas(q.record(), m_settings.driver == QStringLiteral("QODBC"));
    Linha linha;
    linha.m_nomes = &colunas.nomes();
    qint64 lidas = 0;
    while (q.next()) {
        colunas.le(q, linha.m_valores);
        ++lidas;
        // When cadaLinha returns false, reading stops early, and the count returned includes the
        // row that stopped it.
        if (!cadaLinha(linha))
            return lidas;
    }
    if (q.lastError().isValid())
        throw DbError(QStringLiteral("ler o resultado de \"") + firstLine(sql) + u'"',
                      textoErro(q.lastError()));
    return lidas;
}

int Db::exec(const QString &sql, const QVariantList &params)
{
    int affected = -1;
    {
        // The query lives in an inner block, so it is destroyed before the count is returned.
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(QStringLiteral("preparar \"") + firstLine(sql) + u'"',
                          textoErro(q.lastError()));
        limitaTempo(q);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, bindValue(params.at(i)));
        logStatement(sql, int(params.size()));
        ++m_statements;
        if (!q.exec())
            throw DbError(QStringLiteral("executar \"") + firstLine(sql) + u'"',
                          textoErro(q.lastError()));
        affected = q.numRowsAffected();
    }
    return m_semContagem ? -1 : affected;
}

QVariant Db::numeroDeTexto(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return v;
    // Text that Decimal cannot parse comes back unchanged.
    const std::optional<Decimal> d = Decimal::fromString(v.toString());
    if (!d)
        return v;
    // Amounts (money, decimals of up to four places) as Currency, exactly.
    if (d->decimals() <= 4)
        if (const std::optional<Currency> c = d->toCurrency())
            return QVariant::fromValue(*c);
    // Further places: a double when it holds the value exactly (it reads back
    // as the same decimal), else the decimal itself.
    const double aproximado = d->toDouble();
    // Values with more than four places reach here, and so do values of up to four places that
    // toCurrency rejects; the round trip through Decimal::fromDouble chooses between a double and
    // the Decimal.
    if (Decimal::fromDouble(aproximado) == d)
        return QVariant(aproximado);
    return QVariant::fromValue(*d);
}

QVariant Db::scalar(const QString &sql, const QVariantList &params)
{
    const RecordSet rs = query(sql, params);
    // An empty result, or one with no columns, gives an invalid QVariant; otherwise the result is
    // the first cell of the first row.
    if (rs.isEmpty() || rs.columnCount() == 0)
        return {};
    return rs.value(0, 0);
}

Db::Statement Db::prepare(const QString &sql)
{
    auto impl =
        std::make_unique<Statement::Impl>(Statement::Impl{this, sql, QSqlQuery(connection())});
    impl->query.setForwardOnly(true);
    impl->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!impl->query.prepare(sql))
        throw DbError(QStringLiteral("preparar \"") + firstLine(sql) + u'"',
                      textoErro(impl->query.lastError()));
    limitaTempo(impl->query);
    return Statement(std::move(impl));
}

namespace {
// The ODBC handle behind a Qt connection or statement (null when none).
SQLHANDLE handleOdbc(const QVariant &h)
{
    // Qt hands the handle over as a pointer-sized value ("SQLHANDLE", a
    // typedef of void *).
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(SQLHANDLE)))
        return nullptr;
    // This checks only the pointer size, while detectEngine also checks the type name.
    return *static_cast<const SQLHANDLE *>(h.constData());
}
} // namespace

void Db::limitaTempo(QSqlQuery &q) const
{
    if (m_settings.driver != QStringLiteral("QODBC") || m_settings.tempoLimiteConsulta <= 0)
        return;
    // SQL_ATTR_QUERY_TIMEOUT is in seconds and travels by value in the pointer argument; when
    // there is no handle, nothing is set.
    if (SQLHANDLE h = handleOdbc(q.result()->handle()))
        SQLSetStmtAttr(
            h, SQL_ATTR_QUERY_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_settings.tempoLimiteConsulta)),
            SQL_IS_UINTEGER);
}

bool Db::ligacaoPerdida() const
{
    if (m_settings.driver != QStringLiteral("QODBC") || !QSqlDatabase::contains(m_name))
        return false;
    SQLHANDLE h = handleOdbc(connection().driver()->handle());
    SQLUINTEGER morta = SQL_CD_FALSE;
    // If the driver cannot be asked, the connection counts as alive, and the plain error text is
    // used.
    return h &&
           SQL_SUCCEEDED(
               SQLGetConnectAttr(h, SQL_ATTR_CONNECTION_DEAD, &morta, SQL_IS_UINTEGER, nullptr)) &&
           morta == SQL_CD_TRUE;
}

QString Db::textoErro(const QSqlError &e) const
{
    if (!ligacaoPerdida())
        return errorText(e);
    // The lost-connection explanation comes first, and the driver's own text follows it.
    return QStringLiteral(
               "A ligação ao servidor SQL perdeu-se. O servidor desfaz tudo o que esta operação "
               "ainda não tinha gravado: nada ficou a meio. Verifique a rede e repita a "
               "operação.\n") +
           errorText(e);
}

// --- Transaction --------------------------------------------------------------------

Db::Transaction::Transaction(Db &db) : m_db(db)
{
    // Only the outermost Transaction begins, commits or rolls back, and inner ones only move the
    // shared depth; with the post-increment, the first one sees 0 and goes on.
    if (m_db.m_transactionDepth++ > 0)
        return; // joins the outer transaction
    // The flag is cleared only when a new outermost transaction begins, so a failure inside the
    // previous one does not carry over.
    m_db.m_rollbackOnly = false;
    m_db.logStatement(QStringLiteral("BEGIN TRANSACTION"), -1);
    ++m_db.m_statements;
    QSqlDatabase c = m_db.connection();
    if (!c.transaction()) {
        // Undoing the depth leaves the Db with no transaction open after a failed BEGIN.
        --m_db.m_transactionDepth;
        m_done = true;
        throw DbError(QStringLiteral("iniciar a transacção"), errorText(c.lastError()));
    }
}

Db::Transaction::~Transaction()
{
    // A committed transaction, or one that failed to start, ends here; an uncommitted one that
    // reaches its destructor counts as failed.
    if (m_done)
        return;
    // An inner Transaction at depth 2 that is destroyed uncommitted drops the depth to 1 and sets
    // the flag, and the outer commit then rolls back and throws.
    if (--m_db.m_transactionDepth > 0) {
        // An inner part failed: the whole run must not be committed.
        m_db.m_rollbackOnly = true;
        return;
    }
    m_db.logStatement(QStringLiteral("ROLLBACK"), -1);
    ++m_db.m_statements;
    m_db.connection().rollback();
}

void Db::Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    // An inner commit only lowers the depth; the real COMMIT waits for the outermost one.
    if (--m_db.m_transactionDepth > 0)
        return;
    QSqlDatabase c = m_db.connection();
    // The work is rolled back and an error thrown even though commit was called, because an inner
    // part ended without committing.
    if (m_db.m_rollbackOnly) {
        m_db.logStatement(QStringLiteral("ROLLBACK"), -1);
        ++m_db.m_statements;
        c.rollback();
        throw DbError(QStringLiteral("gravar a transacção"),
                      QStringLiteral("uma parte da operação falhou; nada foi gravado"));
    }
    m_db.logStatement(QStringLiteral("COMMIT"), -1);
    ++m_db.m_statements;
    if (!c.commit()) {
        // The error text is captured before rollback, which could replace lastError.
        const QString text = errorText(c.lastError());
        c.rollback();
        throw DbError(QStringLiteral("gravar a transacção"), text);
    }
}

} // namespace zunedi
