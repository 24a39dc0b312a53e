#pragma once

#include "core/carriers/entregaexecucao.h"
#include "core/config/configuracao.h"
#include "core/exports/escritor.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace zunedi {
class Db;
namespace exports {
class ExecucaoExportacao;
}
} // namespace zunedi

namespace zunedi::carriers {

/// The address of a delivery-address code (MORADAS), as the shipment record
/// uses it.
struct MoradaEntrega {
    QString Descr, Morada, Local, cdPostal, pais;
};

/// Torres Tir expedition export ("ProAlliance" section): lists the day's
/// delivery notes of the carrier's shipping method and the warehouse
/// transfers, gives every exported document a carrier number of its own
/// (zun_TorresTirCodigo, copied into DOCGCCAB.PROCESSO), writes the entry
/// and shipment files and sends them, with the attached PDFs, by FTP
/// through the delivery step (entrega()): a file that fails leaves the
/// others to go, and the failure names each one.
///
/// One export is `Ficheiros_Abrir`, `AnunciaDocumento` per document,
/// `SincDoc` per document (with `AdicionaFicheiro` for its PDF),
/// `Ficheiros_Fechar`. The files and the
/// numbers are kept together or not at all; the FTP transfer comes after
/// they are kept, and a failed transfer keeps both so the files can be sent
/// again.
class ProAlliance : public QObject, public exports::Escritor
{
    Q_OBJECT
public:
    explicit ProAlliance(QObject *parent = nullptr);
    ~ProAlliance() override;

    Db *bd = nullptr;             ///< set by the screen before any other call
    QString ficheiroConfiguracao; ///< the configuration file of the process
    /// False: the files are written and kept but not sent (command line).
    bool enviar = true;

    /// The columns of the listing, in order.
    static QVector<ColumnDef> colunas();

    /// Whether listing row `row` already has its carrier number ("Processo"):
    /// exported before, drawn in red, left out unless sent documents are asked for.
    static bool numerado(const RecordSet &rs, int row);

    /// The documents of `DataDoc`, exported or not; hands back the origin
    /// branch, dispatch postal code, delivery-note type and transfer type of
    /// the configuration. On failure reports the error and answers false.
    bool ListaDocumentos(const QDate &DataDoc, QString &Dog, QString &CPLE, QString &GrDoc,
                         QString &TaDoc, RecordSet &rs);

    /// Starts an export: opens the entry and shipment files; forgets the
    /// written-record flags and the PDFs of any earlier export.
    bool Ficheiros_Abrir(const QString &Dog, const QString &CPLE);
    /// Announces a document SincDoc will be given, with the same values.
    /// After Ficheiros_Abrir, the export's documents announced in the order
    /// they will be handed over are numbered and read a batch at a time
    /// (three statements a batch instead of three a document); they must
    /// then be handed over in that order, every one of them.
    void AnunciaDocumento(const QString &Tipodoc, const QString &NumDoc, const QString &Serie,
                          const QString &Ano, bool TransferenciaArmazem);
    /// Numbers the document (when it has no number yet) and writes its
    /// records. A failure abandons the whole export.
    bool SincDoc(const QString &Tipodoc, const QString &NumDoc, const QString &Serie,
                 const QString &Ano, bool TransferenciaArmazem);
    /// Adds an existing file to the files to send; false (list unchanged)
    /// for an empty path or one that names no file.
    bool AdicionaFicheiro(const QString &Ficheiro);
    /// Keeps the files and numbers, warns about empty files, then sends
    /// everything, or says that nothing was selected. False when the export
    /// failed (nothing kept) or the transfer did not send every file (files
    /// and numbers kept).
    bool Ficheiros_Fechar(bool PodeEnviar);

    /// Sends the files of journal run `id` again (its entry and shipment
    /// files, then its PDFs), after checking that none was changed or
    /// removed (then nothing is sent). False when not all arrived.
    bool reenviaExecucao(qint64 id);

    /// The one message for a transfer that did not send every file: the
    /// server's own words for each failure, what was kept, what to do.
    /// Empty when the last transfer did not fail. The writer does not give
    /// it itself: its owner shows it.
    QString avisoEntregaFalhada() const;
    /// The FTP delivery of the files and its journal.
    EntregaExecucao &entrega() { return m_entrega; }

    /// The files to send after the entry and shipment files (the PDFs).
    QStringList ficheirosAnexos() const { return m_anexos; }
    QString nomeClasse() const override;

    // Field helpers of the two record layouts.
    static QString TextoDeNulo(const QVariant &v);
    static QString FormataData(const QVariant &v);
    static QString FormataNumero(const QVariant &v, int n);
    static QString CodigoPais(const QString &codigo);
    static QString LimpaCodigoPostal(const QString &texto);
    static QString LimpaTexto(const QString &texto);

private:
    void AddEntradas(const RecordSet &rs);
    void AddSaidas(const RecordSet &rs);
    MoradaEntrega LeMoradaEntrega(const RecordSet &rs) const;
    void falha(const std::exception &e, const QString &funcao);

    struct Execucao;
    std::unique_ptr<Execucao> m_run;
    QString m_modoPagamento;
    QStringList m_anexos;
    EntregaExecucao m_entrega{*this, MeioEntrega::FTP, bd, ficheiroConfiguracao};
    bool m_entradaEscrita = false;
    bool m_saidaEscrita = false;
    qint64 m_idExecucao = 0;
};

class EscritorDia;

/// The Torres Tir export as a day's export drives it.
std::unique_ptr<EscritorDia> criaEscritorDiaTorresTir();

} // namespace zunedi::carriers
