#pragma once

#include "gui/carriers/ecradia.h"

#include "gui/widgets/ritmoprogresso.h"

#include <QString>

#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zunedi {
class Db;
namespace carriers {
class EscritorTransportadora;
class ExportacaoDia;
} // namespace carriers
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// What the shipment screens driven by a carrier writer share: pick a day,
/// list its documents (`btExtrair`), confirm (`btConf`) to have the writer
/// write every listed row and mark it, and close once the files are in place.
///
/// The writer reports its own failures. A failed export leaves the screen
/// open with the listing and every button usable, so the operator can fix
/// the cause and confirm again (or list again).
class EcraListagem : public EcraDia
{
    Q_OBJECT
public:
    ~EcraListagem() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// The grid's look: group-by prompt and font.
    void FormataGrelha();

    /// The writer, once Mostra() has created it; owned by the screen's export.
    carriers::EscritorTransportadora *escritor() const;

protected:
    EcraListagem(const QString &nome, QWidget *parent);

    /// Creates the writer of export type `tipo` and hands it the connection
    /// and the configuration file. A type without a writer is reported to the
    /// operator and answers false.
    bool criaEscritor(int tipo);
    /// Tells the operator that export type `tipo` cannot be run here.
    static void reportaIndisponivel(int tipo);
    /// The common end of Mostra(): grid formatted, buttons set, shown.
    void apresenta();

    /// Column layout of a fresh listing. This one hides the writer's key
    /// columns; screens add their captions, widths and formats.
    virtual void FormataColunas();
    /// Called as an export starts, before the writer opens its files: the
    /// bar shown at 0 of the listed rows.
    virtual void preparaProgresso();

    /// Row `atual` of `total` (from `minimo`) written: the bar follows and
    /// the window breathes, paced by RitmoProgresso.
    void mostraProgresso(int atual, int total, int minimo = 0);

    void setTitulo(const QString &texto);
    Grelha *grelha() const { return m_Grelha; }
    QProgressBar *pb() const { return m_Pb; }

    bool ocupado() const override { return m_aExportar; }

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btSair_Click();

private:
    /// Nothing but leaving while nothing is listed; nothing at all while
    /// exporting.
    void actualizaBotoes();

    std::unique_ptr<carriers::ExportacaoDia> m_exportacao;
    bool m_temListagem = false;
    bool m_aExportar = false;
    RitmoProgresso m_ritmo;

    // Members carry the controls' own names, which are also their object names.
    QLabel *m_Titulo = nullptr;
    QFrame *m_Frame = nullptr;
    QLabel *m_Data = nullptr;
    QDateEdit *m_CampoData = nullptr;
    QCheckBox *m_cbApagados = nullptr;
    QPushButton *m_btExtrair = nullptr;
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
    Grelha *m_Grelha = nullptr;
    QProgressBar *m_Pb = nullptr;
};

} // namespace zunedi::gui
