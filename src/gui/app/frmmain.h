#pragma once

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace zunedi {
class Db;
}

namespace zunedi::gui {

/// The main window: menus, toolbar and status bar around an MDI area in which
/// the export screens open.
///
/// Its geometry lives in the per-user settings store (see geometria.h): on
/// creation only the stored height is kept, the width is fixed and the window
/// is centred; on close it is saved unless the window is minimised. Closing it
/// closes every child window and the database connection, and ends the program
/// (signal `terminado`).
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(const QString &ficheiroConfiguracao, QWidget *parent = nullptr);
    ~frmMain() override;

    /// The connection every screen receives (`mybd`); not owned, but closed
    /// when the window closes.
    void setMybd(Db &bd) { m_bd = &bd; }
    Db *mybd() const { return m_bd; }
    QString ficheiroConfiguracao() const { return m_ficheiro; }

    /// Title "zun EDI " + "[" + company name + "]" (no brackets when the
    /// company table has no row).
    void getNomeEmpresa();

    /// Opens the export screen of the configured export type in an MDI
    /// window, or brings forward the one already open for that type; answers
    /// the screen, or nullptr when none opened.
    QWidget *ChamaProcessamento();

    /// Opens the history of exports in an MDI window, or brings forward the
    /// one already open; answers the screen, or nullptr when none opened.
    QWidget *abreHistorico();

    /// Offers "Criar histórico de exportações" (the database has no journal)
    /// or takes the offer back.
    void ofereceCriarHistorico(bool oferecer);

    /// Status bar panel 1..6.
    QLabel *painel(int numero) const;
    QMdiArea *mdiArea() const { return m_mdi; }

    /// Puts a screen into an MDI window, within the MDI area and centred in
    /// it, and shows it.
    void mostraEcra(QWidget *ecra);

signals:
    /// The window was closed: the program ends.
    void terminado();

public slots:
    void abreLigacaoBaseDados();
    void abreLigacaoServidorSQL();
    void abreServidorFTP();
    void abreServidorSFTP();
    void abreParametros();
    void abreSobre();
    /// Creates the journal's tables and says how it went.
    void criaHistorico();
    /// Toolbar button by key: "Processamento", "Historico" and "Fim"; others do nothing.
    void carregaBotao(const QString &chave);
    /// Minimised child windows in rows along the bottom of the MDI area.
    void arranjaIcones();
    void arranjaHorizontal();
    void arranjaVertical();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void criaMenus();
    void criaBarraFerramentas();
    void criaBarraEstado();
    void carregaGeometria();
    void guardaGeometria();
    void preencheMenuJanelas();
    void arranjaEmFaixas(bool horizontal);
    QAction *accao(QMenu *menu, const QString &nome, const QString &texto);
    /// Brings forward the open screen named `nome` (or whose `propriedade`
    /// is `nome`); nullptr when none is open.
    QWidget *activaAberto(const QString &nome, const char *propriedade = nullptr);

    QString m_ficheiro;
    Db *m_bd = nullptr;
    QMdiArea *m_mdi = nullptr;
    QMenu *m_menuJanelas = nullptr;
    QAction *m_separadorHistorico = nullptr;
    QAction *m_criaHistorico = nullptr;
    QList<QAction *> m_listaJanelas;
    std::array<QLabel *, 6> m_paineis{};
    bool m_terminado = false;
};

} // namespace zunedi::gui
