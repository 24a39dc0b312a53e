#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

namespace zunedi {
class Db;
namespace edi {
class Zeradazaru;
}
} // namespace zunedi

namespace zunedi::gui {

class Grelha;

/// The sales map screen (export type 11): pick a date range, extract the map
/// (`btExtrair`), arrange and group it in the grid, and save the grid as it
/// stands to "exp_" + today + ".xls" in the output folder (`btConf`).
///
/// Control arrays keep their names with the index as a suffix: `CampoData(1)`
/// is the object "CampoData_1", `Titulo(0)` is "Titulo_0".
///
/// A failed extraction or export is reported and leaves the screen usable.
class frmSal : public QWidget
{
    Q_OBJECT
public:
    explicit frmSal(QWidget *parent = nullptr);
    ~frmSal() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// Creates the map's query object with the connection, formats the grid,
    /// sets the range to the current month up to today and shows the screen.
    void Mostra();
    /// The grid's look: group-by prompt and font.
    void FormataGrelha();

    /// The query object, once Mostra() has created it.
    edi::Zeradazaru *zeradazaru() const { return m_zeradazaru.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void btExtrair_Click();
    void btConf_Click();
    void btSair_Click();

private:
    std::unique_ptr<edi::Zeradazaru> m_zeradazaru;
    bool m_centrado = false;

    QFrame *m_Frame = nullptr;
    std::array<QLabel *, 2> m_Titulo{};
    std::array<QDateEdit *, 2> m_CampoData{};
    QPushButton *m_btExtrair = nullptr;
    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
    Grelha *m_Grelha = nullptr;
    QLabel *m_lbTotais = nullptr;
};

} // namespace zunedi::gui
