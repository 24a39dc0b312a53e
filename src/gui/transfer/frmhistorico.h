#pragma once

#include "core/exports/diario.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace zunedi {
class Db;
}

namespace zunedi::gui {

/// The history of export runs, as the journal keeps it: the runs of a type,
/// a range of days and a delivery state, newest first, a page at a time; the
/// chosen run's documents, files and delivery attempts. `btReenviar` sends a
/// run's files again (after the journal has checked that none was changed or
/// removed) and `btAbrirPasta` opens the folder of its first file.
///
/// A database without the journal gets the journal's own explanation and
/// nothing else to do.
class frmHistorico : public QWidget
{
    Q_OBJECT
public:
    /// Runs read at a time; "Mais" reads one page more.
    static constexpr int Pagina = 200;

    explicit frmHistorico(QWidget *parent = nullptr);
    ~frmHistorico() override;

    Db *bd = nullptr;             ///< the main window's connection, set before Mostra()
    QString ficheiroConfiguracao; ///< the configuration file, set before Mostra()

    /// Opens a folder in the desktop's file manager; false when it could not.
    /// Replaceable so that tests open nothing.
    std::function<bool(const QString &pasta)> abrePasta;
    /// Opens a file in the desktop's program for it (the sales map's
    /// workbook); false when it could not. Replaceable for the same reason.
    std::function<bool(const QString &ficheiro)> abreFicheiro;

    /// Lists the last 30 days' runs (or explains that there is no journal)
    /// and shows the screen.
    void Mostra();
    /// Reads the runs again with the filter as it stands, keeping the chosen
    /// run when it is still listed.
    void actualiza();

    bool temDiario() const { return m_temDiario; }
    /// The run shown below the list, if any.
    const std::optional<exports::Execucao> &execucaoEscolhida() const { return m_escolhida; }
    /// Chooses the listed run `id`; false when it is not listed.
    bool escolhe(qint64 id);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void btReenviar_Click();
    void btAbrirPasta_Click();
    void btPrevisualizar_Click();
    void btMais_Click();
    void btFechar_Click();

private:
    void filtroMudou();
    void mostraExecucao(qint64 id);
    void limpaDetalhe();
    void actualizaBotoes();
    exports::Diario::Filtro filtro() const;

    bool m_temDiario = false;
    bool m_ocupado = false;
    bool m_haMais = false;
    int m_limite = Pagina;
    std::optional<exports::Execucao> m_escolhida;

    QLabel *m_Titulo = nullptr;
    QLabel *m_lbSemDiario = nullptr;
    QFrame *m_Frame = nullptr;
    QComboBox *m_cbTipo = nullptr;
    QDateEdit *m_dtDe = nullptr;
    QDateEdit *m_dtAte = nullptr;
    QComboBox *m_cbEstado = nullptr;
    QTimer *m_atraso = nullptr;
    QSplitter *m_divisao = nullptr;
    QTreeWidget *m_lvExecucoes = nullptr;
    QPushButton *m_btMais = nullptr;
    QTabWidget *m_tabDetalhe = nullptr;
    QTreeWidget *m_lvDocumentos = nullptr;
    QTreeWidget *m_lvFicheiros = nullptr;
    QTreeWidget *m_lvEnvios = nullptr;
    QPushButton *m_btReenviar = nullptr;
    QPushButton *m_btAbrirPasta = nullptr;
    QPushButton *m_btPrevisualizar = nullptr;
    QPushButton *m_btFechar = nullptr;
};

} // namespace zunedi::gui
