#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace zunedi::exports {
enum class Painel;
struct MudancaPaineis;
} // namespace zunedi::exports

namespace zunedi::gui {

/// The parameters screen ("Configuração"): the export type, the output
/// folder, the EAN code, the SMTP account and the document types, series and
/// options of each export type, written to the configuration file on `btConf`.
///
/// Every panel is filled from the file when the screen opens, not only the
/// selected type's: the save writes every section, so what is saved is what
/// was stored plus what the operator changed. Only the selected type's panels
/// are shown.
///
/// Control arrays keep their names with the index as a suffix: `Campo(3)` is
/// the object "Campo_3", `tb_tt_campo(0)` is "tb_tt_campo_0", `zunBotao(1)`
/// is "zunBotao_1".
class frmParametros : public QWidget
{
    Q_OBJECT
public:
    static constexpr int NumCampos = 60;
    static constexpr int NumCamposTorrestir = 13;

    /// Folder browser: given the parent, the title and the current folder,
    /// answers the chosen folder, or "" when cancelled. Replaceable by tests.
    using EscolhePasta =
        std::function<QString(QWidget *parent, const QString &titulo, const QString &actual)>;

    explicit frmParametros(const QString &ficheiroConfiguracao, QWidget *parent = nullptr);
    ~frmParametros() override;

    /// Fills the screen from the configuration file and shows the panels of
    /// the stored export type.
    void PreencheEcran();
    /// Writes the screen into the configuration file. Answers false (after
    /// telling the operator) when the file could not be written.
    bool GravaConfiguracao();

    void setEscolhePasta(EscolhePasta f) { m_escolhePasta = std::move(f); }

    QLineEdit *Campo(int indice) const { return m_Campo.at(std::size_t(indice)); }
    QLineEdit *tb_tt_campo(int indice) const { return m_tb_tt_campo.at(std::size_t(indice)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void cbTIpo_Click();
    void btConf_Click();
    void btSair_Click();
    void btLista_Click();
    void zunBotao_Click(int indice);

private:
    void criaControlos();
    void criaPainelUrbanos();
    void criaPainelProAlliance();
    void criaPainelSMTP();
    void criaPainelRsContreras();
    void criaPainelArmazens();
    void criaPainelCTT();
    void criaPainelTorrestir();
    struct Linha;
    /// Lays out a panel's fields in rows of one or two (label, field) pairs;
    /// `campo` creates the field of an index.
    void grelha(QGroupBox *painel, std::initializer_list<Linha> linhas,
                const std::function<QLineEdit *(int)> &campo);
    QLineEdit *novoCampo(const QString &nome, QWidget *parent);
    QComboBox *lista(const QString &nome, QWidget *parent, const QStringList &entradas);

    /// Panel visibility for the selected export type, as its row of the
    /// type table describes it.
    void SeleccionaPaineis(int tipo);
    /// Shows and hides the panels `m` names, the rest as they are, and takes
    /// the window size it calls for.
    void mudaPaineis(const exports::MudancaPaineis &m);
    QList<QWidget *> widgetsDe(exports::Painel p) const;
    /// Places the panels and buttons for the current size.
    void Dispoe();
    /// Applies the window size the export type calls for (in twips), grown
    /// where the visible panels need more room.
    void aplicaTamanho();
    QSize tamanhoNecessario() const;
    /// Shows or hides the warning mark of a folder field.
    void verificaPasta(QLineEdit *campo);
    void escolhePastaPara(QLineEdit *campo);

    QString m_ficheiro;
    EscolhePasta m_escolhePasta;
    QString m_erroPassword;
    bool m_centrado = false;
    int m_largura = 0; // designated size, pixels
    int m_altura = 0;

    std::array<QLineEdit *, NumCampos> m_Campo{};
    std::array<QLineEdit *, NumCamposTorrestir> m_tb_tt_campo{};

    QScrollArea *m_rolagem = nullptr;
    QWidget *m_conteudo = nullptr;
    QGroupBox *m_Frame2 = nullptr;
    QComboBox *m_cbTIpo = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label2_0 = nullptr;
    QPushButton *m_btLista = nullptr;

    QGroupBox *m_Frame = nullptr;
    QGroupBox *m_FrameProAlliance = nullptr;
    QGroupBox *m_frameSMTP = nullptr;
    QComboBox *m_cbSeguranca = nullptr;
    QSpinBox *m_txtPorta = nullptr;
    QLineEdit *m_txtFicheiroCA = nullptr;
    QLabel *m_lbErroPassword = nullptr;
    QGroupBox *m_frameRsContreras = nullptr;
    QGroupBox *m_FrameRs = nullptr;
    std::array<QPushButton *, 2> m_zunBotao{};
    QGroupBox *m_FrameCTT = nullptr;
    QGroupBox *m_fr_Torrestir = nullptr;

    QComboBox *m_CbVolumes = nullptr;
    QComboBox *m_cbBack = nullptr;
    QComboBox *m_cbSabado = nullptr;
    QComboBox *m_CbFragil = nullptr;
    QComboBox *m_cb2Entrega = nullptr;
    QComboBox *m_cbDevDocAss = nullptr;
    QComboBox *m_cbSMS = nullptr;
    QComboBox *m_CbPeso = nullptr;
    QComboBox *m_cbObservacoes = nullptr;
    QComboBox *m_cbRefCliente = nullptr;
    /// Lists in which Enter moves on and Esc closes the screen.
    QList<QComboBox *> m_listasTeclado;

    QPushButton *m_btConf = nullptr;
    QPushButton *m_btSair = nullptr;
};

} // namespace zunedi::gui
