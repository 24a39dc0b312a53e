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
namespace carriers {
class cl_urbanos;
class ExportacaoDia;
} // namespace carriers
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// The Urbanos (and, with `Tas`, the TAS) screen: the operator lists a day's
/// deliveries (`btExtrair`), ticks the documents to send (click, space or
/// `btMarcar` to invert every mark) and confirms (`btConf`); the writer
/// writes, stamps and delivers document by document. The screen stays open
/// after an export; `btReenviar` sends the last export's files again when
/// their delivery failed.
class frmUrbanos : public EcraDia
{
    Q_OBJECT
public:
    explicit frmUrbanos(QWidget *parent = nullptr);
    ~frmUrbanos() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()
    bool Tas = false;             ///< False: Urbanos (type 3); True: TAS (type 5)

    /// Creates the writer chosen by `Tas`, hands it the connection, formats
    /// the grid and shows the screen.
    void Mostra();
    void FormataGrelha();

    /// The writer, once Mostra() has created it; owned by the screen.
    carriers::cl_urbanos *escritor() const;

protected:
    bool ocupado() const override { return m_ocupado; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btMarcar_Click();
    void btReenviar_Click();
    void btSair_Click();

private:
    void actualizaBotoes();

    carriers::ExportacaoDia *m_exportacao = nullptr; ///< the export, a child of the screen
    bool m_temListagem = false;
    bool m_ocupado = false;

    QLabel *m_Titulo = nullptr;
    QFrame *m_Frame = nullptr;
    QLabel *m_Data = nullptr;
    QDateEdit *m_CampoData = nullptr;
    QCheckBox *m_cbApagados = nullptr;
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
