#pragma once

#include "gui/widgets/ritmoprogresso.h"

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zunedi {
class Db;
}

namespace zunedi::gui {

/// The screen of the document-by-document export types: the operator picks a
/// document type, series and year, narrows the documents by customer and
/// optionally by number and date, and confirms; each selected document goes
/// to the writer of the configured export type.
///
/// Control arrays keep their names with the index as a suffix: `campo(3)` is
/// the object "campo_3", `Ck(1)` is "Ck_1", `btLista(0)` is "btLista_0".
///
/// Documents a writer cannot write do not stop the run; they are named
/// together, with their reasons, in one message at its end.
class frmProcessamento : public QWidget
{
    Q_OBJECT
public:
    explicit frmProcessamento(QWidget *parent = nullptr);
    ~frmProcessamento() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// Shows the screen with the focus on the document type.
    void Mostra();
    /// Both dates today and the year the current one.
    void PreparaEcran();
    /// Proposes the number, date and customer bounds of the chosen type,
    /// series and year.
    void CarregaLimites();
    /// The run: selects the documents and has the writer write each one.
    void ProcessaDocumentos();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private slots:
    void btLista_Click(int indice);
    void btConf_Click();
    void btSair_Click();
    void Ck_Click(int indice);

private:
    /// Whether campo(0) holds an accepted document type.
    bool campo0Valido();
    /// Series left empty becomes "1"; then the bounds are proposed.
    void validaSerie();
    /// The control that Tab (or Shift+Tab) reaches from `de`.
    QWidget *vizinho(QWidget *de, bool next) const;
    void processaProgresso(int atual, int total);

    bool m_aProcessar = false;
    bool m_centrado = false;
    bool m_aFechar = false;

    QProgressBar *m_Pb = nullptr;
    RitmoProgresso m_ritmo;
    QFrame *m_Frame1 = nullptr;
    QFrame *m_Frame2 = nullptr;
    std::array<QCheckBox *, 2> m_Ck{};
    std::array<QLineEdit *, 7> m_campo{};
    std::array<QLabel *, 9> m_Label1{};
    std::array<QDateEdit *, 2> m_DTCampo{};
    std::array<QPushButton *, 5> m_btLista{};
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
};

} // namespace zunedi::gui
