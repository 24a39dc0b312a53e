#pragma once

#include "core/edi/escritordocumento.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zunedi {
class Db;
}

namespace zunedi::edi {

// The queries of the document processing screen and its run, shared by the
// screen and the command line. Every value is bound.

/// Whether `codigo` is a sales invoice, credit note or despatch document type
/// (TpDoc AREAG 4, TPOPER 2, ENTIDADE 2, NATCONTA 1 or 2, SINALCT 1 or 2).
/// Quotation types (NATCONTA 0) are refused.
bool TipoDocumentoValido(Db &db, const QString &codigo);

/// The bounds the screen proposes for a type, series and year: the first and
/// last number, date and customer of its documents that are not cancelled.
/// Each bound has its own default when there is no document.
struct Limites {
    QString numeroInicial = QStringLiteral("0");
    QString numeroFinal = QStringLiteral("0");
    QDate dataInicial{2000, 1, 1};
    QDate dataFinal{2000, 1, 1};
    QString primeiroCliente = QStringLiteral("0");
    QString ultimoCliente = QStringLiteral("0");
    bool operator==(const Limites &) const = default;
};
/// One statement, whatever the number of documents.
Limites CarregaLimites(Db &db, const QString &tipo, const QString &serie, int ano);

/// Lookup lists of the screen; the column names are the list's captions.
/// Document types a sale can have (quotations included): "Código", "Descrição".
RecordSet ListaTiposDocumento(Db &db);
/// Documents of a type, series and year: "Número", "Data" (a date), "Cliente".
RecordSet ListaNumerosDocumento(Db &db, const QString &tipo, const QString &serie, int ano);
/// Customers with documents of a type, series and year: "TERCEIRO", "NOME".
RecordSet ListaClientes(Db &db, const QString &tipo, const QString &serie, int ano);

/// Which documents a run processes: one type, series and year, a customer
/// range, and optionally a number range and a date range (both ends included).
struct SeleccaoDocumentos {
    QString tipo;
    QString serie;
    int ano = 0;
    QString clienteDe;
    QString clienteAte;
    bool porNumero = false;
    qint64 numeroDe = 0;
    qint64 numeroAte = 0;
    bool porData = false;
    QDate dataDe;
    QDate dataAte;
};

/// The selected documents, cancelled ones (NVIAS < 0) never among them:
/// columns TPDOC, NNUMDOC, SERIE, ANO, DATA, in the order of the document key.
RecordSet SeleccionaDocumentos(Db &db, const SeleccaoDocumentos &s);

/// "FAC/1/12/2026": a selected row's document, as messages and the command line name it.
QString chaveDocumento(const RecordSet &rs, int row);

/// A document the writer could not write, and why.
struct FalhaDocumento {
    QString documento;
    QString motivo;
    /// One line for the operator: the reason, prefixed by the document unless
    /// the reason already names it.
    QString texto() const;
    /// The reason without the document's name in it: what failures of
    /// different documents for the same cause have in common.
    QString causa() const;
};

struct ResultadoProcessamento {
    int documentos = 0;  ///< documents selected
    int processados = 0; ///< documents written
    QVector<FalhaDocumento> falhas;
    QStringList ficheiros; ///< files put in place by the run
    bool semDocumentos = false;
    QString erro; ///< a failure of the whole run (selection, writer, output file)
    bool ok() const { return erro.isEmpty() && falhas.isEmpty() && !semDocumentos; }
    /// The failures in a few lines for the operator ("" when none): grouped
    /// by cause, the most frequent first, each with its count and the first
    /// documents it hit.
    QString resumoFalhas() const;
    /// Every failure, one line each ("" when none).
    QString detalhesFalhas() const;
};

/// One run of the processing screen: selects the documents, announces them to
/// the writer of the export type (which reads them a batch at a time) and
/// hands them over one by one. A document that fails (the writer
/// says no, or throws) is recorded and the run goes on with the next one; an
/// error of the run itself ends it. Nothing escapes as an exception.
class ProcessamentoDocumentos : public QObject
{
    Q_OBJECT
public:
    /// `fabrica` gives the writer of the export type a run is asked for.
    ProcessamentoDocumentos(Db &db, const QString &ficheiroConfiguracao,
                            FabricaEscritorDocumento fabrica, QObject *parent = nullptr);

    ResultadoProcessamento Processa(int tipoExportacao, const SeleccaoDocumentos &s);

signals:
    /// Before each document is written; `atual` counts from 1 to `total`.
    void Progresso(int atual, int total);

private:
    Db &m_db;
    QString m_ficheiroConfiguracao;
    FabricaEscritorDocumento m_fabrica;
};

} // namespace zunedi::edi
