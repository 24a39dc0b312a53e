/*
 * Opens the database connection and checks that it reaches a company's data. It answers false,
 * with the reason in erro, whenever either step fails.
 */
#include "ligacaobd.h"

#include "config/ligacaosql.h"
#include "exports/empresa.h"
#include "platform/db.h"

namespace zunedi::gui {

bool AbreLigacaoVerificada(Db &db, const config::ConfiguracaoSQL &c, QString *erro)
{
    // Every failure closes db, so false never leaves a connection open; erro may be null.
    const auto falha = [&](const QString &texto) {
        db.close();
        if (erro)
            *erro = texto;
        return false;
    };
    // An incomplete configuration is refused before any open; the message depends on the engine.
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
        // The answer is unused; the call only proves that the company table can be read.
        exports::NomeEmpresa(db);
    } catch (const DbError &e) {
        return falha(QStringLiteral("A base de dados não tem os dados de uma empresa Sage "
                                    "(tabela EMPRESA).\n") +
                     e.message());
    }
    return true;
}

} // namespace zunedi::gui
