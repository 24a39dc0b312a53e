#pragma once

#include "core/platform/db.h"

#include <QDate>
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

    /// Drops table `name` (of the dbo schema on SQL Server) when it exists.
    /// `name` must be a plain identifier; anything else throws
    /// std::invalid_argument, since a name cannot be bound.
    void dropTableIfExists(Db &db, const QString &name) const;

    /// Creates the sales map's work table MapaFranca from the invoiced
    /// sales lines of documents dated `from` <= DATA < `until`: SELECT … INTO
    /// on SQL Server, CREATE TABLE … AS SELECT on SQLite, with expressions
    /// that give the same values on both. The table must not exist.
    void fillMapaFranca(Db &db, const QDate &from, const QDate &until) const;

    /// Creates the Torres Tir carrier-number table zun_TorresTirCodigo when
    /// it is missing; harmless when it exists. Its index is not created here
    /// (see sqlPreparacao()): an export changes no more of the schema than
    /// the table it cannot work without.
    void criaTabelaTorresTirCodigo(Db &db) const;

    /// Whether index `nome` exists.
    bool indiceExiste(Db &db, const QString &nome) const;
    /// The index that finds a type's highest Torres Tir number.
    static QString indiceTorresTir();

    /// The statement that gives each of `documentos` documents that has no
    /// Torres Tir carrier number yet its number: the highest number of its
    /// document type + 1, + 2, … (from 1 for the first), in the order of
    /// their places, taken and inserted at once, holding the types' numbers
    /// locked until the caller's transaction ends, so two exports cannot take
    /// the same number. A key given twice is numbered once, at its first
    /// place. Parameters: place, type, number, series, year of every
    /// document in turn.
    QString sqlNumeraTorresTir(int documentos) const;

    /// Writes into DOCGCCAB.PROCESSO the numbers sqlNumeraTorresTir() is
    /// about to create, only for the documents that have no number yet; run
    /// just before it with the same values in the same transaction (the
    /// numbers stay locked in between), so neither statement needs to know
    /// what the other changed.
    QString sqlProcessoTorresTir(int documentos) const;

    /// The most documents one statement takes: SQL Server binds at most
    /// 2,100 values per statement, and a batch row carries up to five.
    static constexpr int LoteDocumentos = 400;

    /// "WITH nome (c1, …) AS (…) ": `linhas` rows of bound values, one per
    /// column, as a table the statement that follows joins. Parameters: row
    /// by row, column by column. `nome` and `colunas` must be plain names.
    QString comTabela(const QString &nome, const QStringList &colunas, int linhas) const;

    /// Marks a batch of documents: user field `campo` of CLDOCGC takes the
    /// value of its document, in two statements whatever the batch's size
    /// and whatever row counts the server gives: an UPDATE of the rows that
    /// exist, then an INSERT of the rows that are missing. `campo` must be a
    /// checked "CLnn" name. Parameters of each: year, type, series, number,
    /// value of every document in turn. The keys must be distinct.
    QString sqlMarcaLoteCLDOCGC(const QString &campo, int documentos) const;
    QString sqlCriaLinhasCLDOCGC(const QString &campo, int documentos) const;

    /// The statements of the program's set-up, in order: the export
    /// journal's tables and indexes, the Torres Tir number table and its
    /// index. With `seFaltar` each one is guarded so that it creates only
    /// what is missing (the form an administrator runs by hand).
    QStringList sqlPreparacao(bool seFaltar) const;
    /// The same, one object at a time: its name, whether it is an index, and
    /// the statement that creates it (guarded with `seFaltar`).
    struct Objecto {
        QString nome;
        bool indice = false;
        QString sql;
    };
    QList<Objecto> objectosPreparacao(bool seFaltar) const;

    /// Records a new export run with the next number (the highest + 1, taken
    /// and inserted at once, holding the numbers locked until the caller's
    /// transaction ends). Parameters: key, start, end, type, user, machine,
    /// configuration file, selection, number of documents.
    QString sqlNovaExportacao() const;

    /// Takes, for the caller's transaction, the lock that serialises the
    /// runs of one export type: sp_getapplock (owned by the transaction) on
    /// SQL Server, the database's write lock on SQLite (one writer at a
    /// time, which holds every type). Waits up to the given milliseconds
    /// (-1: for ever), then fails. Parameters: the lock's name, the wait.
    QString sqlBloqueiaTipo() const;

    /// `select` (a SELECT … ORDER BY statement) limited to its first `n`
    /// rows: TOP on SQL Server, LIMIT on SQLite.
    QString primeiros(const QString &select, int n) const;

    /// The SQL Server form of a statement this class made in its SQLite form
    /// in this process; any other text is the same on both engines and is
    /// answered as it is.
    static QString emSqlServer(const QString &textoSqlite);

    /// "SELECT marca, colunas FROM origem … ORDER BY ordem" for rows of a
    /// table joined to a batch (comTabela()), where column `marca` is 1 for
    /// the rows that meet `condicao`. SQL Server leaves the other rows out;
    /// SQLite returns them too, marked 0, for the caller to skip: a condition
    /// on the joined table alone makes its planner scan that whole table
    /// for a Bloom filter once a batch has a couple of hundred keys.
    /// `condicao` takes no values (a '?' in it throws std::invalid_argument).
    QString selectComMarca(const QString &marca, const QString &colunas, const QString &origem,
                           const QString &condicao, const QString &ordem) const;

    /// `coluna` in a condition that must not lead SQLite's planner to that
    /// column's index (a unary plus there, which keeps the column's
    /// collation); the column itself on SQL Server, whose optimiser weighs a
    /// range by its statistics.
    QString semIndice(const QString &coluna) const;

    /// `condicao`, on one table of a statement that joins that table to a
    /// batch (comTabela), in the form that lets SQLite look the batch's rows
    /// up one by one: a condition on that table alone makes it read the whole
    /// table into a Bloom filter first, on every run, once a batch holds a
    /// few hundred keys. On SQLite the condition names `colunaDoLote` (a
    /// column of the batch that is never NULL) too; on SQL Server it is the
    /// condition alone.
    QString condicaoComLote(const QString &condicao, const QString &colunaDoLote) const;

private:
    Engine m_engine;

    /// Notes the two forms of one statement (for emSqlServer).
    static void registaFormas(const QString &sqlite, const QString &sqlServer);
    /// The form of this engine of a part of a statement, both forms noted.
    QString fragmento(const QString &sqlite, const QString &sqlServer) const;
    /// The form of this engine, both forms noted. Both must take the same values.
    QString forma(const QString &sqlite, const QString &sqlServer) const
    {
        registaFormas(sqlite, sqlServer);
        return m_engine == Engine::SQLite ? sqlite : sqlServer;
    }
};

} // namespace zunedi
