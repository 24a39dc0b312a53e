#pragma once

#include "gui/carriers/ecradia.h"

#include "gui/widgets/ritmoprogresso.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zunedi {
class Db;
class RecordSet;
namespace carriers {
class cl_Ctt;
class ExportacaoDia;
} // namespace carriers
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// The CTT shipment screen: the operator picks a day, lists its documents
/// (`btExtrair`), unticks the ones not to send, and confirms (`btConf`); the
/// writer `cl_Ctt` writes the CTT file, marks what it wrote, and the screen
/// closes. Writer errors are reported by the writer itself; after one the
/// screen stays open so the operator can correct the cause and try again.
class frmCTT : public EcraDia
{
    Q_OBJECT
public:
    explicit frmCTT(QWidget *parent = nullptr);
    ~frmCTT() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// Creates the writer, hands it the connection and the configuration file,
    /// formats the grid and shows the screen.
    void Mostra();
    /// The grid's look: group-by prompt and font.
    void FormataGrelha();

    /// The writer, once Mostra() has created it; owned by the screen.
    carriers::cl_Ctt *octt() const;

protected:
    bool ocupado() const override { return m_aExportar; }

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btSair_Click();
    void zunBotao_Click();
    void octt_Progresso(int atual, int total);

private:
    void FormataColunas();
    static QString textoTotais(const RecordSet &rs);
    /// Buttons as the state allows: nothing but leaving while nothing is
    /// listed, nothing at all while exporting.
    void actualizaBotoes();

    carriers::ExportacaoDia *m_exportacao = nullptr; ///< the CTT export, a child of the screen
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
    QPushButton *m_zunBotao = nullptr;
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
    Grelha *m_Grelha = nullptr;
    QProgressBar *m_Pb = nullptr;
    QLabel *m_lbTotais = nullptr;
};

} // namespace zunedi::gui
