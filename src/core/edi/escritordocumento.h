#pragma once

#include "core/exports/escritor.h"
#include "core/platform/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace zunedi {
class Db;
}

namespace zunedi::exports {
class ExecucaoExportacao;
}

namespace zunedi::edi {

/// A document-by-document writer of the processing screen (`EDI_FF`,
/// `Edi_DovuziraRuvorevi`, `Edi_DovuziraLoja`). The screen (or the command
/// line) sets the connection once, then for each selected document the key
/// properties and `Ficheiros_Destino`, and calls `Gera_Ficheiro`.
///
/// A run that knows its documents beforehand announces them
/// (`AnunciaDocumentos`): the writer then reads them a batch at a time, one
/// statement for up to SqlDialect::LoteDocumentos documents, each batch when
/// the first of its documents is asked for. A document that was not
/// announced is read on its own.
///
/// A document is written whole or not at all: a document that cannot be
/// written (a NULL where a value is needed, a file that cannot be opened)
/// answers false with the document and the reason in `errorString()`, keeps
/// nothing of itself, and the run goes on with the next one. Writers do not
/// open message boxes for such failures: the run's summary names them.
class EscritorDocumento : public exports::Escritor
{
public:
    ~EscritorDocumento() override;

    Db *LigacaoDados = nullptr;   ///< the connection, set once per run
    QString ficheiroConfiguracao; ///< the configuration file ("EAN", …)
    QString Tipodoc;
    QString NumeroDocumento;
    QString Serie;
    QString Ano;
    QString Ficheiros_Destino; ///< output folder
    /// The run the files belong to, when a processing run drives the
    /// writer: files are then opened in it and put in place when the run
    /// concludes, after its journal entry. Without one the writer puts each
    /// file in place itself.
    exports::ExecucaoExportacao *execucao = nullptr;

    /// Starts a run. Writers with one file per run start it empty here
    /// (the file in the folder is replaced only when the run concludes).
    virtual bool LimpaFicheiro() { return true; }
    /// Writes the document named by the properties.
    virtual bool Gera_Ficheiro() = 0;
    /// Ends the run: puts a per-run file in place. False (with the reason in
    /// errorString()) when that fails.
    virtual bool Conclui() { return true; }

    /// The documents the run will ask for, in the order it will ask (key
    /// values as the properties will hold them); replaces any earlier list.
    void AnunciaDocumentos(const QList<exports::ChaveDocumento> &documentos);

protected:
    EscritorDocumento();

    /// "FAC/1/123/2026", the document named by the properties.
    QString documento() const;

    /// The rows of the document named by the properties (`numero` and `ano`
    /// as read from them), in the statement's order: from its announced
    /// batch, read with the batch's other documents the first time one of
    /// them is asked for, or read alone. Throws DbError when the statement
    /// fails (for each document of a batch that could not be read).
    RecordSet linhasDoDocumento(qint64 numero, int ano);

    /// The statement that reads `documentos` documents: tabelaDocumentos()
    /// first, then a SELECT from documentosDaTabela() whose last column is
    /// k.O (the document's place in the batch), ordered by it first.
    virtual QString textoConsulta(int documentos) const = 0;
    /// Values the statement binds after the documents' keys.
    virtual QVariantList valoresConsulta() const { return {}; }

    /// "WITH k (O, TPDOC, NNUMDOC, SERIE, ANO) AS (…) ": the documents' places
    /// and keys as a table, in the connection's dialect.
    QString tabelaDocumentos(int documentos) const;
    /// "k INNER JOIN DOCGCCAB ON …": the headers of the documents of that table.
    static QString documentosDaTabela();

private:
    struct Lotes;
    std::unique_ptr<Lotes> m_lotes;
    /// Reads `documentos` with one statement: the rows of each, in order.
    QList<RecordSet> le(const QList<exports::ChaveDocumento> &documentos);
};

/// A factory of the writer of a processing-screen export type, by its number.
using FabricaEscritorDocumento = std::unique_ptr<EscritorDocumento> (*)(int tipoExportacao);

} // namespace zunedi::edi
