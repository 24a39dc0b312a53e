#pragma once

#include "core/carriers/escritordia.h"
#include "core/exports/escritor.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/conversions.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zunedi {
class Db;
}

namespace zunedi::carriers {

using exports::ChaveDocumento;

/// What the Tape, CTM, CARF, GoExpress and Torrestir writers share: a day's
/// listing, then on confirmation `Ficheiros_Abrir`, `ExportaFicheiro`,
/// `Ficheiros_Fechar`. The three export steps form one run: the files are
/// put in place and the documents marked only when `Ficheiros_Fechar`
/// succeeds; a failure at any step reports what failed and keeps nothing.
class EscritorTransportadora : public QObject, public exports::Escritor
{
    Q_OBJECT
public:
    explicit EscritorTransportadora(QObject *parent = nullptr);
    ~EscritorTransportadora() override;

    Db *bd = nullptr;             ///< set by the screen before any other call
    QString ficheiroConfiguracao; ///< the configuration file of the process
    qint16 TipoDeExportacao = 0;  ///< the export type the writer serves

    /// The documents of `data` (already exported ones too when asked). On
    /// failure reports the error and answers false.
    bool ListaDocumentos(const QDate &data, bool incluirEnviados, RecordSet &rs);
    /// Starts the run and opens its files.
    bool Ficheiros_Abrir();
    /// Writes (and marks) every row from the recordset's current row on.
    bool ExportaFicheiro(RecordSet &rs);
    /// Puts the files in place, commits the marks and tells the operator.
    bool Ficheiros_Fechar();

    /// Listing columns the screen hides (the document key at the end).
    virtual QStringList colunasEscondidas() const = 0;
    /// The document of listing row `row` (see exports::chaveDaLinha);
    /// nullopt for a row that names none.
    virtual std::optional<ChaveDocumento> chave(const RecordSet &rs, int row) const = 0;
    /// The same for a row being written, which must name one.
    ChaveDocumento documento(const RecordSet &rs, int row) const;

protected:
    /// Builds and runs the listing query (may throw DbError).
    virtual RecordSet lista(const QDate &data, bool incluirEnviados) = 0;
    /// Opens the run's files (may throw exports::ErroExportacao).
    virtual void abreFicheiros(exports::ExecucaoExportacao &run) = 0;
    /// Once per ExportaFicheiro, before its first row: where the record's
    /// columns are in `rs`, looked up by name once rather than per row (may
    /// throw for a missing column).
    virtual void preparaColunas(const RecordSet &rs) { Q_UNUSED(rs); }
    /// Writes row `row` and marks its document (may throw).
    virtual void exportaLinha(const RecordSet &rs, int row, exports::ExecucaoExportacao &run) = 0;
    /// Last chance before the files are put in place (drop an empty file…).
    virtual void antesDeConcluir(exports::ExecucaoExportacao &run) { Q_UNUSED(run); }
    /// The notice shown once the files are in place.
    virtual QString mensagemFinal(const QStringList &ficheiros) const = 0;

    /// The export moment, taken once by Ficheiros_Abrir (file names, marks).
    QDateTime momento() const { return m_momento; }

private:
    void falha(const std::exception &e, const QString &funcao);

    std::unique_ptr<exports::ExecucaoExportacao> m_run;
    QDateTime m_momento;
};

/// A listing-screen writer (Tape, CTM, CARF, GoExpress, Torrestir) under the
/// day contract, serving export type `tipo`: each writer's factory makes its
/// own with it.
std::unique_ptr<EscritorDia> escritorDiaDe(std::unique_ptr<EscritorTransportadora> w, int tipo);
/// The listing-screen writer under a day's export made by escritorDiaDe();
/// nullptr for the writer of any other type.
std::unique_ptr<EscritorTransportadora> escritorTransportadoraDe(std::unique_ptr<EscritorDia> d);

} // namespace zunedi::carriers
