#pragma once

#include "core/platform/recordset.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

class QSqlError;
class QSqlQuery;

namespace zunedi {

/// Which SQL engine is behind a connection: decides date binding and the few
/// statements that cannot be written portably (see SqlDialect).
enum class Engine { SQLite, SqlServer };

/// A database failure, already worded for the operator: what was being done
/// and the driver's own text. Never carries parameter values.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &operation, const QString &driverText);
    QString message() const { return m_message; }
    QString driverText() const { return m_driverText; }

private:
    QString m_message;
    QString m_driverText;
};

/// How to reach the database. `driver` is "QSQLITE" (then `database` is the
/// file) or "QODBC" (then `connectString` is the ODBC connection text).
struct ConnectionSettings {
    QString driver = QStringLiteral("QSQLITE");
    QString database;
    QString connectString;
    QString displayServer;        ///< what the status bar names
    bool createIfMissing = false; ///< SQLite only: create the file (demo, tests)
    /// ODBC: seconds to wait for the server at login, and for any one
    /// statement (0: no limit). SQLite: the second is how long a statement
    /// waits for another program that holds the database.
    int tempoLimiteLigacao = 15;
    int tempoLimiteConsulta = 300;
    /// Set when the settings cannot be used safely (a value the driver could
    /// not be given as it stands): open() refuses with this text.
    QString recusa;
};

/// The one connection of the process (the `AcessoDados` role).
///
/// Every value travels as a bound parameter ('?' placeholders). A QDate
/// reaches SQLite as 'yyyy-MM-dd' text and a QDateTime as 'yyyy-MM-dd
/// HH:mm:ss', the form the demo database stores; SQL Server gets typed values.
/// Day filters bind their half-open bounds as QDate: on SQLite that compares
/// DATA >= '2026-03-08' AND DATA < '2026-03-09' as text, which takes every
/// form SQLite keeps a date in ('2026-03-08', '2026-03-08 10:11:12',
/// '2026-03-08T10:11:12.000', …) by the day it starts with, and still uses
/// the column's index.
class Db
{
public:
    Db();
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    /// Opens the connection. Throws DbError with the driver's text on failure.
    /// SQLite connections get CONCAT, SPACE, YEAR, MONTH and DAY as SQL Server
    /// has them; through ODBC the engine is asked for its product name.
    void open(const ConnectionSettings &settings);
    /// Convenience for the embedded SQLite database.
    void openSqlite(const QString &file, bool createIfMissing = false);
    void close();
    bool isOpen() const;

    Engine engine() const { return m_engine; }
    QString displayServer() const { return m_settings.displayServer; }
    /// How the connection was made (a second connection to the same database).
    const ConnectionSettings &settings() const { return m_settings; }

    /// Runs a statement that returns rows and materialises them. Numbers keep
    /// the database's precision: integers as integers, SQLite's REAL as
    /// double, decimals that ODBC hands over as text as numeroDeTexto()
    /// reads them; nothing is cut to four decimals on the way.
    RecordSet query(const QString &sql, const QVariantList &params = {});
    /// Runs a statement that returns no rows; answers the rows affected
    /// (-1 when the driver cannot tell). Nothing in the program may depend on
    /// the answer: a SQL Server under SET NOCOUNT ON never gives it.
    int exec(const QString &sql, const QVariantList &params = {});
    /// First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    /// One row of percorre(): the result's column names and this row's
    /// values, read as query() reads them.
    class Linha
    {
    public:
        int columnCount() const { return int(m_valores.size()); }
        const QStringList &columnNames() const { return *m_nomes; }
        const QVariant &value(int column) const { return m_valores.at(column); }
        const QVector<QVariant> &values() const { return m_valores; }

    private:
        friend class Db;
        const QStringList *m_nomes = nullptr;
        QVector<QVariant> m_valores;
    };
    /// Runs a statement that returns rows and hands them to `cadaLinha` one
    /// at a time, in order, as the driver reads them, with the values query()
    /// would give. Nothing of the result is kept: memory does not grow with
    /// it. `cadaLinha` answers false to stop reading. Answers the rows handed
    /// over. Throws DbError as query() does, also for a failure between rows.
    /// `cadaLinha` must send no statement on this connection: SQL Server
    /// through ODBC has one result open at a time.
    qint64 percorre(const QString &sql, const QVariantList &params,
                    const std::function<bool(const Linha &)> &cadaLinha);

    /// A statement prepared once and run many times (bulk inserts, per-row look-ups).
    class Statement
    {
    public:
        ~Statement();
        Statement(Statement &&) noexcept;
        int exec(const QVariantList &params);
        /// Runs the prepared statement as a query and materialises its rows.
        RecordSet query(const QVariantList &params);

    private:
        friend class Db;
        struct Impl;
        explicit Statement(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> d;
    };
    Statement prepare(const QString &sql);

    /// RAII transaction: rolled back unless commit() was called. A transaction
    /// opened inside another joins it; if the inner one is abandoned the outer
    /// commit() refuses (throws) and everything is rolled back.
    class Transaction
    {
    public:
        explicit Transaction(Db &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();

    private:
        Db &m_db;
        bool m_done = false;
    };

    /// A statement as sent: its text (with "?" for values) and how many
    /// values were bound to it.
    struct Instrucao {
        QString texto;
        int valores = 0;
    };
    /// Keeps every statement sent from now on (not the transaction
    /// boundaries) in `destino`; null stops. For `zunedi-cli sql TYPE`.
    void registaInstrucoes(QList<Instrucao> *destino) { m_registo = destino; }

    /// From now on exec() answers -1 whatever the driver says, as SQL Server
    /// does under SET NOCOUNT ON (tests of code that must not need the count).
    void simulaSemContagem(bool sim) { m_semContagem = sim; }

    /// Called once for every statement sent, transaction boundaries
    /// included (benchmarks: a round trip's delay); null stops.
    void aCadaInstrucao(std::function<void()> f) { m_aCadaInstrucao = std::move(f); }

    /// Statements sent since the connection was made (or the counter reset).
    qint64 statementCount() const { return m_statements; }
    void resetStatementCount() { m_statements = 0; }

    /// Converts a value for binding on this engine (dates above all).
    QVariant bindValue(const QVariant &v) const;
    /// Reads a date or date and time back from either engine: QDateTime,
    /// QDate, QTime, or any text form SQLite's date functions read
    /// ("2026-03-05", "2026-03-05 10:11", "2026-03-05 10:11:12.000",
    /// "2026-03-05T10:11:12", a time alone on 2000-01-01; a time may end in
    /// "Z" or ±HH:MM). The written date and time are kept as written.
    /// Invalid when NULL, a number or unreadable.
    static QDateTime readDateTime(const QVariant &v);
    /// The day of readDateTime(), as written; for text, without the cost of
    /// building a local date and time.
    static QDate readDate(const QVariant &v);

    /// A decimal column that the driver handed over as text (queries ask
    /// Qt's ODBC driver for it, to keep the column's precision): an exact
    /// Currency when it has at most four decimals, else a double when the
    /// double reads back as the same decimal, else the exact Decimal.
    /// Anything that is not a number is returned as is.
    static QVariant numeroDeTexto(const QVariant &v);

    /// What the program has learnt about this connection's database (whether
    /// it has a table, say), kept until the connection closes.
    QVariant memoria(const QString &chave) const { return m_memoria.value(chave); }
    void defineMemoria(const QString &chave, const QVariant &valor)
    {
        m_memoria.insert(chave, valor);
    }

    /// ODBC: whether the driver reports the connection dead (network or
    /// server gone). A statement that fails on a dead connection says so.
    bool ligacaoPerdida() const;

    /// The underlying connection (for the grid's lookup lists and tests).
    QSqlDatabase connection() const;

private:
    /// `valores`: the values bound; -1 for a transaction boundary.
    void logStatement(const QString &sql, int valores);
    /// ODBC: gives the statement the connection's time limit.
    void limitaTempo(QSqlQuery &q) const;
    /// Prepares, binds and runs a statement that returns rows, read forward
    /// at the database's own precision. Throws DbError.
    void executaConsulta(QSqlQuery &q, const QString &sql, const QVariantList &params);
    /// The driver's text for an error, said in plain words first when the
    /// connection was lost.
    QString textoErro(const QSqlError &e) const;
    void registerSqliteFunctions();
    void detectEngine();

    QString m_name;
    ConnectionSettings m_settings;
    Engine m_engine = Engine::SQLite;
    qint64 m_statements = 0;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    bool m_semContagem = false;
    std::unique_ptr<QFile> m_log;
    QList<Instrucao> *m_registo = nullptr;
    std::function<void()> m_aCadaInstrucao;
    QHash<QString, QVariant> m_memoria;
};

} // namespace zunedi
