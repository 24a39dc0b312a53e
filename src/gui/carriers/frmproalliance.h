#pragma once

#include "gui/carriers/ecradia.h"

#include "gui/widgets/ritmoprogresso.h"

#include <QColor>
#include <QString>

#include <functional>

class QDateEdit;
class QFrame;
class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;

namespace zunedi {
class Db;
namespace carriers {
class ProAlliance;
class ExportacaoDia;
} // namespace carriers
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// The Torres Tir expedition screen: the operator lists a day's documents
/// (exported ones too, those with a carrier number highlighted), ticks the
/// ones to send, attaches a PDF to a row through the PDF column, and
/// confirms; the writer numbers and writes each ticked document and sends the
/// files through the transfer window. The screen stays open afterwards;
/// `btReenviar` sends again the newest export whose files did not arrive.
class frmProAlliance : public EcraDia
{
    Q_OBJECT
public:
    explicit frmProAlliance(QWidget *parent = nullptr);
    ~frmProAlliance() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// The PDF dialog: answers the chosen file, or "" when cancelled.
    /// Replaceable so that the dialog can be driven without a person.
    std::function<QString(QWidget *parent)> escolhePdf;

    /// Creates the writer, hands it the connection, formats the grid and
    /// shows the screen.
    void Mostra();
    void FormataGrelha();

    carriers::ProAlliance *writer() const;
    /// The colour a listing row is drawn in: red once the document has a
    /// carrier number ("Processo"), invalid (the normal colour) otherwise.
    QColor corLinha(int row) const;

protected:
    bool ocupado() const override { return m_aExportar; }

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btSair_Click();
    void btMarcar_Click();
    void btReenviar_Click();
    void Grelha_Click(const QModelIndex &index);

private:
    /// The one message for a transfer that did not send every file.
    void avisaEnvioFalhado();
    void FormataColunas();
    void actualizaBotoes();
    /// Opens the PDF dialog for listing row `row` and stores the answer.
    void escolhePdfDaLinha(int row);

    carriers::ExportacaoDia *m_exportacao = nullptr; ///< the export, a child of the screen
    bool m_temListagem = false;
    bool m_aExportar = false;
    // What the last listing handed back: origin branch, dispatch postal
    // code, delivery-note type and warehouse-transfer type.

    QLabel *m_Titulo = nullptr;
    QFrame *m_Frame = nullptr;
    QLabel *m_Data = nullptr;
    QDateEdit *m_CampoData = nullptr;
    QPushButton *m_btExtrair = nullptr;
    QPushButton *m_btMarcar = nullptr;
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btReenviar = nullptr;
    QPushButton *m_btSair = nullptr;
    Grelha *m_Grelha = nullptr;
    QProgressBar *m_Pb = nullptr;
    RitmoProgresso m_ritmo;
};

} // namespace zunedi::gui
