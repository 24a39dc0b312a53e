#pragma once

#include "apps/zunedi-cli/opcoes.h"

#include <QStringList>

#include <stdexcept>

namespace zunedi {
class Db;
}

namespace zunedi::cli {

/// An export that put some files in place but could not do everything (a
/// document refused, a delivery failed): the files stay and are printed, the
/// command fails with what().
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

/// An export with nothing to write (no document that day, no sale in the
/// period): not a failure, what() is told as a note and nothing is written.
class NadaAExportar : public std::runtime_error
{
public:
    explicit NadaAExportar(const QString &motivo) : std::runtime_error(motivo.toStdString()) {}
};

/// Finishes interrupted runs and removes abandoned temporary files; the
/// lines to tell the operator (empty when there was nothing to do).
QStringList recupera(Db &db, const QString &ficheiroConfiguracao, int *porConcluir = nullptr);
/// `setup`: creates the journal's missing tables; the line to print.
QStringList cria(Db &db);
/// `sql setup`: the statements for an administrator, one per line.
QStringList sqlCriacao(const Argumentos &a);
/// `sql TYPE`: every statement an export of the type sends, found by running
/// one on a demo database made for the purpose; each block is a "-- N
/// valores" line, the text with "?" for the values, and ";;".
QStringList sqlDoTipo(const Argumentos &a);
/// `history` and `history show ID`.
QStringList historico(Db &db, const Argumentos &a);
/// `resend ID [--dry-run]`: answers the files sent (or that would be).
QStringList reenvia(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a);

/// One line per listed document: its "TYPE/SERIE/NUM/ANO" and a few columns.
QStringList lista(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a);
/// Runs the export through the type's run; answers the files written.
/// Throws std::runtime_error (or DbError) with the operator's message.
QStringList exporta(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a);

} // namespace zunedi::cli
