#pragma once

#include "core/carriers/entregaexecucao.h"
#include "core/config/configuracao.h"
#include "core/exports/escritor.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zunedi {
class Db;
namespace exports {
class ExecucaoExportacao;
}
class PartnerFile;
} // namespace zunedi

namespace zunedi::carriers {

/// The Urbanos delivery-note export: a delivery-notes file ("…_DN_…_SP"), a
/// material-master file ("…_MM_…_SP") and the operator's control file
/// ("Control_….csv"), each exported document stamped in the CLDOCGC user
/// field named by "Campo Livre Nº"; then the three files go by SFTP.
///
/// One export is `Ficheiros_Abrir`, `SincDoc` per document, `Ficheiros_Fechar`.
/// Files and stamps are one run: they are put in place and committed together
/// at `Ficheiros_Fechar`; a failure before that keeps neither. Delivery comes
/// after the commit, through the delivery step (entrega()): when it fails the
/// files and stamps stay and `reenvia()` sends the same files again.
class cl_urbanos : public QObject, public exports::Escritor
{
    Q_OBJECT
public:
    explicit cl_urbanos(QObject *parent = nullptr);
    ~cl_urbanos() override;

    Db *bd = nullptr;             ///< set by the screen before any other call
    QString ficheiroConfiguracao; ///< the configuration file of the process
    bool semEnvio = false;        ///< write and stamp only: no delivery, nothing opened

    /// The control file of the last export that went to delivery, for the
    /// desktop to open with its associated program; empty when there is none.
    QString ficheiroParaAbrir() const { return m_paraAbrir; }

    /// The documents of `data` for the carrier: columns Tipo, Número, Código,
    /// Cliente, Total, Serie, Ano. Invoices made from delivery notes are left
    /// out. On failure reports the error and answers false.
    bool ListaDocumentos(const QDate &data, bool incluirEnviados, RecordSet &rs);
    /// Starts an export: creates the files and writes their first lines.
    bool Ficheiros_Abrir();
    /// Writes one document and stamps it; a document without qualifying lines
    /// writes nothing. Arguments as the listing shows them.
    bool SincDoc(const QString &tipo, const QString &numero, const QString &serie,
                 const QString &ano);
    /// The documents the open export will be handed, in the order SincDoc
    /// will get them: they are then read a batch at a time (up to
    /// SqlDialect::LoteDocumentos to a statement) rather than one by one.
    /// Optional; a document not announced is read on its own. Call after
    /// Ficheiros_Abrir.
    void anunciaDocumentos(const QList<exports::ChaveDocumento> &documentos);
    /// Trailers, files in place with their stamps, then (when `exportou`)
    /// delivery and the control file opened. Answers true when the files were
    /// written, even if their delivery failed (see entregue()).
    bool Ficheiros_Fechar(bool exportou);

    /// Sends the files of the last export again. With the export journal:
    /// the newest run of this type that exported documents and whose files
    /// did not arrive; without it, this object's last export or else the
    /// newest one in the output folder. Answers the delivery's result.
    bool reenvia();
    /// Sends the files of journal run `id` again, after checking that none
    /// was changed or removed (then nothing is sent).
    bool reenviaExecucao(qint64 id);
    /// The delivery of the files (SFTP here, mail for TAS) and its journal.
    EntregaExecucao &entrega() { return m_entrega; }

    /// Fixed-width field: codes "A", "N", "N100", "N1000", "D" (any case).
    /// Any other code gives an empty field and, in `aviso`, "falta formato".
    static QString FormataCampo(const QVariant &valor, const QString &formato, qint16 tamanho,
                                qint16 decimais, QString *aviso = nullptr);

    QString nomeClasse() const override;
    /// Whether the last delivery reached its destination.
    bool entregue() const { return m_entregue; }
    /// Item records / header records of the current or last export.
    qint64 contadorLinhas() const { return m_linhas; }
    qint64 contadorDocumentos() const { return m_documentos; }

protected:
    /// Whether the two fixed-width files are written (TAS writes only the control file).
    virtual bool ficheirosFixos() const { return true; }
    /// The notice of a delivery that arrived; none by default.
    virtual QString textoEntregue() const { return {}; }
    /// Files of the newest export in `pasta` (delivery order), empty when none.
    virtual QStringList ultimaExportacao(const QString &pasta) const;
    /// The one message for a failed delivery: what failed with the sender's
    /// own words (errorString()), what was kept, what to do.
    virtual QString avisoEntregaFalhada(const QStringList &ficheiros) const;

    config::ConfiguracaoUrbanos m_cfg;
    EntregaExecucao m_entrega{*this, MeioEntrega::SFTP, bd, ficheiroConfiguracao};

private:
    struct Execucao;
    struct Lote;

    bool leConfiguracao();
    /// Reads the headers (and, for the fixed-width files, the item lines) of `documentos`.
    Lote leLote(const QList<exports::ChaveDocumento> &documentos);
    /// Runs a read of a batch of `documentos` documents.
    RecordSet consulta(const QString &sql, int documentos, const QVariantList &valores);
    /// The batch that holds `documento` and its place there, reading it when needed.
    std::pair<const Lote &, int> leDocumento(const exports::ChaveDocumento &documento);
    void falha(const std::exception &e, const QString &funcao);
    bool entregaEAbre(const QStringList &ficheiros);
    /// Takes the outcome of the delivery step: the notice of a delivery
    /// that arrived, or the one message of a failed one.
    bool conclui(bool entregue);

    std::unique_ptr<Execucao> m_exec;
    QString m_campo; ///< "CLnn" of the stamp
    bool m_cfgLida = false;
    qint64 m_linhas = 0;
    qint64 m_documentos = 0;
    bool m_entregue = false;
    QString m_paraAbrir;
    qint64 m_idExecucao = 0; ///< journal number of the run being delivered
};

} // namespace zunedi::carriers
