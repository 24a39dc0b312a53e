#pragma once

#include "core/exports/escritor.h"
#include "core/platform/conversions.h"
#include "core/platform/recordset.h"
#include "core/transfer/remetente.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zunedi {
class Db;
}

namespace zunedi::carriers {

class EntregaExecucao;

/// What one carrier export is asked to do besides writing the rows.
struct OpcoesDia {
    bool semEnvio = false;         ///< write and mark only: no delivery
    QMap<QString, QString> anexos; ///< files to send with a document, by its "TYPE/SERIE/NUM/ANO"
};

/// A carrier writer as a day's export drives it: the same contract over
/// every carrier, whatever the writer's own face (`GerarTxt`, `SincDoc`, …)
/// looks like. The screens and the command line both export through it, so
/// the same rows give the same files and marks whichever started the export.
class EscritorDia
{
public:
    virtual ~EscritorDia();

    /// The writer class the screens know (`cl_Ctt`, `cl_TAPE`, …).
    virtual QObject &objecto() = 0;
    /// Its errors and files.
    virtual exports::Escritor &escritor() = 0;
    virtual void liga(Db &db, const QString &ficheiroConfiguracao) = 0;

    /// The documents of `dia` (already exported ones too when asked).
    virtual bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) = 0;
    /// Columns the command line prints after the key (the rest of a line of `list`).
    virtual QStringList colunasResumo() const = 0;
    /// Listing columns that only carry the document key (hidden on screen).
    virtual QStringList colunasEscondidas() const { return {}; }
    /// The document of a listed row; nullopt for a row that names none (the
    /// blank row of an empty day, a number that is not a number).
    std::optional<exports::ChaveDocumento> chave(const RecordSet &rs, int row) const;

    /// Writes rows `linhas` of `rs` (in order) as one run: files and marks
    /// are kept together or not at all, then the files are delivered. With
    /// no row, each writer does what its screen always did (CTT and Urbanos
    /// write files with nothing in them). `progresso(atual, total)` follows
    /// the rows.
    virtual bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes,
                         const std::function<void(int, int)> &progresso) = 0;
    /// Whether the last export's files reached their destination.
    virtual bool entregue() const { return true; }
    /// A file of the last export for the desktop to open with its associated
    /// program (the Urbanos control file); empty when none.
    virtual QString ficheiroParaAbrir() const { return {}; }
    /// Sends the last export's files again; false when the writer cannot.
    virtual bool reenvia() { return false; }
    /// Sends the files of journal run `id` again; false when the writer cannot.
    virtual bool reenviaExecucao(qint64 id)
    {
        Q_UNUSED(id);
        return false;
    }
    /// The writer's delivery step; nullptr for a writer that does not deliver.
    virtual EntregaExecucao *entrega() { return nullptr; }
    /// The one message of the last delivery that did not send every file,
    /// for the owner to show; empty when it arrived, or when the writer
    /// told it itself (through its notices).
    virtual QString avisoEntregaFalhada() const { return {}; }

protected:
    /// The key of a listed row (see exports::chaveDaLinha).
    virtual std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const = 0;
};

/// The common part of an EscritorDia over a writer class `W` (which has the
/// writers' usual `bd` and `ficheiroConfiguracao`).
template <typename W> class EscritorDiaSobre : public EscritorDia
{
public:
    explicit EscritorDiaSobre(std::unique_ptr<W> w) : m_w(std::move(w)) {}
    QObject &objecto() override { return *m_w; }
    exports::Escritor &escritor() override { return *m_w; }
    void liga(Db &db, const QString &ficheiroConfiguracao) override
    {
        m_w->bd = &db;
        m_w->ficheiroConfiguracao = ficheiroConfiguracao;
    }

protected:
    std::unique_ptr<W> m_w;
};

/// The day's export: lists through the writer, picks the rows to write and
/// runs the export. The screens and the command line both go through it.
class ExportacaoDia : public QObject
{
    Q_OBJECT
public:
    /// The export of type `tipo` (for the journal) through `escritor`;
    /// `seccao` is the configuration section of its parameters and
    /// `nomeTipo` its name, for the message that names missing parameters.
    ExportacaoDia(std::unique_ptr<EscritorDia> escritor, int tipo, const QString &seccao,
                  const QString &nomeTipo, QObject *parent = nullptr);
    ~ExportacaoDia() override;

    EscritorDia &escritor() { return *m_escritor; }
    const EscritorDia &escritor() const { return *m_escritor; }
    void liga(Db &db, const QString &ficheiroConfiguracao)
    {
        m_db = &db;
        m_configuracao = ficheiroConfiguracao;
        m_escritor->liga(db, ficheiroConfiguracao);
    }
    /// The export type (for the journal).
    int tipo() const { return m_tipo; }
    /// Where the writer's notices and the run's refusals go as they happen
    /// (see exports::Escritor); unset, they wait in retiraComunicados().
    void defineOuvinte(OuvinteComunicados ouvinte)
    {
        m_escritor->escritor().defineOuvinte(std::move(ouvinte));
    }
    QList<Comunicado> retiraComunicados() { return m_escritor->escritor().retiraComunicados(); }

    /// False, with a message naming them, when the configuration lacks the
    /// keys the type's listing needs. What the listing shows is what an
    /// export of its rows may take: a run of the type that takes some of
    /// them before that export commits makes it keep nothing.
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs);
    /// The documents of the days `de` to `ate`, day after day, in one
    /// listing: exported then as one run (catching up after a holiday).
    bool listaIntervalo(const QDate &de, const QDate &ate, bool incluirEnviados, RecordSet &rs);
    /// The rows to write: those ticked in column `colunaMarca` (every row when
    /// -1) that name a document and that `filtro` lets through.
    QList<int> linhasEscolhidas(const RecordSet &rs, int colunaMarca,
                                exports::FiltroDocumentos *filtro = nullptr) const;
    /// Writes `linhas` as one run (see EscritorDia::exporta).
    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes = {});

    QString errorString() const
    {
        return m_erro.isEmpty() ? m_escritor->escritor().errorString() : m_erro;
    }
    QStringList ficheiros() const { return m_escritor->escritor().ficheiros(); }
    bool entregue() const { return m_escritor->entregue(); }
    QString ficheiroParaAbrir() const { return m_escritor->ficheiroParaAbrir(); }
    /// See EscritorDia::avisoEntregaFalhada().
    QString avisoEntregaFalhada() const { return m_escritor->avisoEntregaFalhada(); }

signals:
    /// Rows written so far and their number; the last call has atual == total.
    void Progresso(int atual, int total);
    /// A delivery (of an export or a resend) is about to start through
    /// `remetente`: raised before its first file, while the sender can still
    /// be followed; it lives until EnvioTerminado().
    void Envio(zunedi::transfer::Remetente *remetente);
    /// The delivery announced by Envio() has ended.
    void EnvioTerminado(bool entregue);

private:
    std::unique_ptr<EscritorDia> m_escritor;
    Db *m_db = nullptr;
    int m_tipo = -1;
    QString m_seccao, m_nomeTipo;
    /// The type's newest journal run when the listing was read.
    std::optional<qint64> m_listadoAte;
    QString m_configuracao;
    QDate m_dia, m_ate;
    bool m_incluirEnviados = false;
    QString m_erro; ///< why the listing was refused before the writer was asked
};

} // namespace zunedi::carriers
