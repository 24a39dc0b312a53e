#pragma once

#include "gui/carriers/ecradia.h"

#include "gui/widgets/ritmoprogresso.h"

#include <QList>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zunedi {
class Db;
class RecordSet;
namespace carriers {
class EscritorTransportadora;
class ExportacaoDia;
} // namespace carriers
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// What sets one day-listing screen apart from another, fixed when it is built.
struct FeitioListagem {
    QString nome;                ///< object name of the screen
    QString titulo;              ///< the caption above the filters ("Expedição CTT")
    QString dicaExportar;        ///< what `btConf` does, in its tooltip
    bool incluirEnviados = true; ///< offers "Incluir documentos já enviados"
    bool ficaAberto = false;     ///< stays open after an export (screens that deliver)
    bool listaEnviados = false;  ///< always lists documents already sent, without the box
};

/// Every shipment screen: pick a day, list its documents (`btExtrair`),
/// optionally untick some, confirm (`btConf`) to have the day's export
/// write and mark the chosen rows, with a progress bar while it runs.
///
/// The writer reports its own failures. A failed export leaves the screen
/// open with the listing and every button usable, so the operator can fix
/// the cause and confirm again (or list again). Screens that only write
/// close after a good export; screens that deliver stay open, say how the
/// delivery went and list the day again, so what went out is not sent twice.
///
/// Hooks for what differs: the columns' layout (FormataColunas), a column
/// of ticks with its invert button (usaMarcas), extra buttons
/// (acrescentaBotao), a totals line (textoTotais), rows added to the
/// listing (preparaListagem), how the progress is followed (ligaProgresso,
/// preparaProgresso) and what a failed delivery says (avisaEnvioFalhado).
class EcraListagem : public EcraDia
{
    Q_OBJECT
public:
    ~EcraListagem() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()
    /// Opens a file an export names (the Urbanos control file): with the
    /// desktop's program for it unless replaced (tests record it instead).
    std::function<void(const QString &)> abreFicheiro;

    /// The grid's look: group-by prompt and font.
    void FormataGrelha();

    /// The day's export the screen drives (nullptr before Mostra()): its
    /// signals are what the screen shows.
    carriers::ExportacaoDia *exportacao() const { return m_exportacao.get(); }

protected:
    EcraListagem(const FeitioListagem &feitio, QWidget *parent);

    /// Creates the export of type `tipo` when the table of export types
    /// gives it to the screen registered as `ecra`, names its writer `nome`
    /// and hands it the connection and the configuration file. Any other
    /// type is reported to the operator and answers false.
    bool criaExportacao(int tipo, const QString &ecra, const QString &nome = {});
    /// Tells the operator that export type `tipo` cannot be run here.
    static void reportaIndisponivel(int tipo);
    /// The common end of Mostra(): grid formatted, buttons set, shown.
    void apresenta();

    /// Rows are written only when ticked in column `coluna` (a Boolean of the
    /// listing); `nomeBotao` inverts every tick.
    void usaMarcas(const QString &coluna, const QString &nomeBotao, const QString &dica);
    /// A button after `btConf`, usable while nothing runs once the export exists.
    QPushButton *acrescentaBotao(const QString &nome, QStyle::StandardPixmap icone,
                                 const QString &texto, const QString &dica);

    /// Column layout: caption (empty keeps the field name), width in twips
    /// (0 keeps the default) and display format; columns the listing lacks
    /// are skipped.
    struct Coluna {
        QString campo;
        QString titulo;
        int largura = 0;
        QString formato;
    };
    void aplicaColunas(std::initializer_list<Coluna> colunas);

    /// Column layout of a fresh listing. This one hides the writer's key
    /// columns; screens add their captions, widths and formats.
    virtual void FormataColunas();
    /// The listing as the grid shows it (columns may be added).
    virtual RecordSet preparaListagem(RecordSet lista);
    /// The line under the grid for a fresh listing; none by default.
    virtual QString textoTotais(const RecordSet &rs) const;
    /// Connects the export's progress to the bar, once the export exists.
    virtual void ligaProgresso();
    /// Called as an export of `linhas` rows starts, before the writer opens
    /// its files: the bar shown at 0.
    virtual void preparaProgresso(int linhas);
    /// The export was kept but its files did not all arrive; writers that
    /// say so themselves leave this empty.
    virtual void avisaEnvioFalhado() {}
    /// Asked before rows `linhas` of `rs` are exported; false exports nothing
    /// and leaves the listing as it is. Everything goes by default.
    virtual bool confirmaExportacao(const RecordSet &rs, const QList<int> &linhas);

    /// Row `atual` of `total` (from `minimo`) written: the bar follows and
    /// the window breathes, paced by RitmoProgresso.
    void mostraProgresso(int atual, int total, int minimo = 0);

    /// Marks the screen busy (every control off, no closing) or free again.
    void defineOcupado(bool ocupado);

    void setTitulo(const QString &texto);
    Grelha *grelha() const { return m_Grelha; }
    QProgressBar *pb() const { return m_Pb; }
    bool temListagem() const { return m_temListagem; }

    bool ocupado() const override { return m_aExportar; }

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btSair_Click();
    void inverteMarcas();

private:
    /// Lists the chosen day into the grid (what «Listar» does).
    void listaDia();
    /// Nothing but leaving while nothing is listed; nothing at all while
    /// exporting.
    void actualizaBotoes();
    /// Tab goes through the filters, then the buttons as they stand.
    void ordenaTabulacao();

    FeitioListagem m_feitio;
    std::unique_ptr<carriers::ExportacaoDia> m_exportacao;
    QString m_colunaMarca; ///< empty: every listed row is written
    bool m_temListagem = false;
    bool m_aExportar = false;
    RitmoProgresso m_ritmo;

    // Members carry the controls' own names, which are also their object names.
    QLabel *m_Titulo = nullptr;
    QFrame *m_Frame = nullptr;
    QLabel *m_Data = nullptr;
    QDateEdit *m_CampoData = nullptr;
    QCheckBox *m_cbApagados = nullptr; ///< only where `incluirEnviados`
    QPushButton *m_btExtrair = nullptr;
    QPushButton *m_btInverter = nullptr; ///< only with usaMarcas()
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
    QList<QPushButton *> m_extras;
    QHBoxLayout *m_topo = nullptr;
    Grelha *m_Grelha = nullptr;
    QLabel *m_lbTotais = nullptr;
    QProgressBar *m_Pb = nullptr;
};

} // namespace zunedi::gui
