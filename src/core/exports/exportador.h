#pragma once

#include "platform/db.h"
#include "platform/recordset.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zunedi::exports {

/// What the command-line tool asks of a writer: the same selection the
/// writer's screen offers, as options.
struct PedidoExportacao {
    int tipo = -1;
    QString ficheiroConfiguracao;
    QDate data;                   ///< carrier types: the day listed
    bool incluirEnviados = false; ///< also list documents already exported
    QStringList apenas;           ///< "TYPE/SERIE/NUM/ANO" keys to export; empty = all listed
    bool semEnvio = false;        ///< write only, no FTP/SFTP/mail delivery
    QMap<QString, QString> opcoes; ///< further options by name ("tipodoc", "data-de", …)
};

/// One export type as the command-line tool drives it. Screens use the
/// writer classes directly; this is the thin headless face of each.
class Exportador
{
public:
    virtual ~Exportador() = default;
    /// One line per listed document (what `list` prints).
    virtual QStringList lista(Db &db, const PedidoExportacao &pedido) = 0;
    /// Runs the export; answers the files written. Throws std::runtime_error
    /// (or DbError) with the operator's message on failure.
    virtual QStringList exporta(Db &db, const PedidoExportacao &pedido) = 0;
};

/// An export that put some files in place but could not write everything:
/// the files stay (the command prints them) and the command fails with what().
class ExportacaoIncompleta : public std::runtime_error
{
public:
    ExportacaoIncompleta(const QString &motivo, QStringList ficheiros)
        : std::runtime_error(motivo.toStdString()), m_ficheiros(std::move(ficheiros))
    {
    }
    QStringList ficheiros() const { return m_ficheiros; }

private:
    QStringList m_ficheiros;
};

using FabricaExportador = std::function<std::unique_ptr<Exportador>()>;

/// Registers the writer of an export type (later registrations replace).
void registaExportador(int tipo, FabricaExportador fabrica);
/// The writer of an export type, or nullptr when none is registered.
std::unique_ptr<Exportador> criaExportador(int tipo);

/// Registers every writer the program has. Called once by each program's main().
void registaExportadores();

} // namespace zunedi::exports
