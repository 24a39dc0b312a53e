/*
 * Opens and checks the connection to a Sage company database and reads the company's name from its
 * EMPRESA table. AbreLigacaoVerificada opens the connection, then calls NomeEmpresa only to prove
 * the table can be read; every failure takes one path that closes the connection and sets the
 * operator's text.
 */
#include "core/exports/empresa.h"

#include "core/config/ligacaosql.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"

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

bool AbreLigacaoVerificada(Db &db, const config::ConfiguracaoSQL &c, QString *erro)
{
    // The single failure path: the caller is never left holding an open connection that failed the
    // check, and a null erro is allowed.
    const auto falha = [&](const QString &texto) {
        db.close();
        if (erro)
            *erro = texto;
        return false;
    };
    if (!c.completa())
        return falha(c.motor == config::ConfiguracaoSQL::Motor::SQLite
                         ? QStringLiteral("Falta indicar o ficheiro da base de dados.")
                         : QStringLiteral("Falta indicar o servidor, a base de dados ou o "
                                          "utilizador."));
    try {
        db.open(config::LigacaoSQL(c));
    } catch (const DbError &e) {
        return falha(e.message());
    }
    try {
        // The name is thrown away: an EMPRESA table with no row still passes, and only a DbError
        // fails the check.
        NomeEmpresa(db);
    } catch (const DbError &e) {
        return falha(QStringLiteral("A base de dados não tem os dados de uma empresa Sage "
                                    "(tabela EMPRESA).\n") +
                     e.message());
    }
    return true;
}

} // namespace zunedi::exports
