/*
 * Implements the main parameters screen: one widget, normally inside a QMdiSubWindow, holding a
 * scrollable set of group boxes with each export type's settings, plus "Gravar" and "Sair" buttons
 * outside the scrolled area. The criaPainel* methods create the line edits into the
 * index-addressed arrays m_Campo and m_tb_tt_campo. The Campos tables map those same indexes to
 * members of each configuration section, so preenche and recolhe move data both ways. The export
 * type combo decides, through the MudancaPaineis of each type, which panels are shown and what
 * size the window aims for. Dispoe places every panel by hand in twip-based coordinates converted
 * with Pixeis, and aplicaTamanho fits the window into the MDI area. Controls must exist before
 * PreencheEcran fills them, and saving re-reads each section first so that values without a field
 * survive.
 */
#include "gui/config/frmparametros.h"

#include "core/config/configuracao.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/config/dialogos.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/twips.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

using namespace zunedi::config;

namespace {

// Screen geometry, in twips.
constexpr int kMargem = 120;
// Target size of the window, in twips, before the export type or the fonts change it.
constexpr int kLarguraJanela = 6000;
constexpr int kAlturaJanela = 10000;
// The CARF / Tape panel never starts above this height, even when the panels over it are shorter.
constexpr int kTopoRsContreras = 2370;
// Minimum width of the SMTP panel, which stands to the right of the output folder.
constexpr int kLarguraSMTP = 5200;
// Vertical gap between panels, and the gap between the two buttons.
constexpr int kIntervalo = 60;

// A label longer than this goes on its own row above its field.
constexpr int kLegendaCurta = 24;

// Name of the dynamic property in which each combo keeps the raw value read from the file,
// including a value the list cannot show.
const char *const kPropValorLido = "valorLido";

// Which field of the screen holds which value of a section.
template <class S> using Campos = std::initializer_list<std::pair<int, QString S::*>>;

const Campos<ConfiguracaoUrbanos> kUrbanos = {
    {2, &ConfiguracaoUrbanos::Fatura},          {5, &ConfiguracaoUrbanos::SerieFatura},
    {3, &ConfiguracaoUrbanos::VendaDinheiro},   {6, &ConfiguracaoUrbanos::SerieVendaDinheiro},
    {4, &ConfiguracaoUrbanos::GuiaRemessa},     {7, &ConfiguracaoUrbanos::SerieGuiaRemessa},
    {13, &ConfiguracaoUrbanos::GuiaTransporte}, {14, &ConfiguracaoUrbanos::SerieGuiaTransporte},
    {8, &ConfiguracaoUrbanos::Expedicao},       {9, &ConfiguracaoUrbanos::UnidadePeso},
    {10, &ConfiguracaoUrbanos::UnidadeVolume},  {11, &ConfiguracaoUrbanos::CampoLivre},
    {12, &ConfiguracaoUrbanos::NomeEmpresa},
};

const Campos<ConfiguracaoProAlliance> kProAlliance = {
    {15, &ConfiguracaoProAlliance::Remessa},
    {16, &ConfiguracaoProAlliance::SerieRemessa},
    {17, &ConfiguracaoProAlliance::Expedicao},
    {18, &ConfiguracaoProAlliance::TransferenciaArmazem},
    {19, &ConfiguracaoProAlliance::SerieTransferenciaArmazem},
    {20, &ConfiguracaoProAlliance::DelegacaoOrigem},
    {21, &ConfiguracaoProAlliance::CodigoPostalLocalExpedicao},
    {22, &ConfiguracaoProAlliance::ModoPagamento},
};

const Campos<ConfiguracaoSMTP> kSMTP = {
    {23, &ConfiguracaoSMTP::Servidor}, {24, &ConfiguracaoSMTP::Username},
    {25, &ConfiguracaoSMTP::Password}, {26, &ConfiguracaoSMTP::DeNome},
    {27, &ConfiguracaoSMTP::DeEmail},  {28, &ConfiguracaoSMTP::Para},
    {29, &ConfiguracaoSMTP::Assunto},
};

// Fields 56 to 59 are created in the warehouses panel, but they are read and saved as part of this
// section.
const Campos<ConfiguracaoRsContreras> kRsContreras = {
    {30, &ConfiguracaoRsContreras::Fatura},
    {32, &ConfiguracaoRsContreras::SerieFatura1},
    {34, &ConfiguracaoRsContreras::SerieFatura2},
    {31, &ConfiguracaoRsContreras::GuiaRemessa},
    {33, &ConfiguracaoRsContreras::SerieGuiaRemessa},
    {35, &ConfiguracaoRsContreras::GuiaTransporte},
    {36, &ConfiguracaoRsContreras::SerieGuiaTransporte},
    {57, &ConfiguracaoRsContreras::Armazem1},
    {56, &ConfiguracaoRsContreras::Percurso1},
    {59, &ConfiguracaoRsContreras::Armazem2},
    {58, &ConfiguracaoRsContreras::Percurso2},
};

// Only the text fields of the CTT section; its yes/no and choice lists are handled one by one in
// PreencheEcran and GravaConfiguracao.
const Campos<ConfiguracaoCTT> kCTT = {
    {37, &ConfiguracaoCTT::Fatura},
    {39, &ConfiguracaoCTT::SerieFatura1},
    {53, &ConfiguracaoCTT::Fatura2},
    {41, &ConfiguracaoCTT::SerieFatura2},
    {38, &ConfiguracaoCTT::GuiaRemessa},
    {40, &ConfiguracaoCTT::SerieGuiaRemessa},
    {43, &ConfiguracaoCTT::GuiaTransporte},
    {42, &ConfiguracaoCTT::SerieGuiaTransporte},
    {55, &ConfiguracaoCTT::GuiaTransporte2},
    {54, &ConfiguracaoCTT::SerieGuiaTransporte2},
    {44, &ConfiguracaoCTT::CobrancaPostalObjectos},
    {45, &ConfiguracaoCTT::CobrancaContraReembolso},
    {46, &ConfiguracaoCTT::CobrancaChequeNominativo},
    {47, &ConfiguracaoCTT::CodigoMinuta},
    {48, &ConfiguracaoCTT::Impressora},
    {49, &ConfiguracaoCTT::Etiquetadora},
    {50, &ConfiguracaoCTT::CodigoAT},
    {51, &ConfiguracaoCTT::Seleccao},
    {52, &ConfiguracaoCTT::Telefone},
};

// tb_tt_campo(i) holds the i-th entry.
const Campos<ConfiguracaoTorresTir> kTorrestir = {
    {0, &ConfiguracaoTorresTir::Fatura},          {1, &ConfiguracaoTorresTir::SerieFatura1},
    {2, &ConfiguracaoTorresTir::Fatura2},         {3, &ConfiguracaoTorresTir::SerieFatura2},
    {4, &ConfiguracaoTorresTir::GuiaRemessa},     {5, &ConfiguracaoTorresTir::SerieGuiaRemessa},
    {6, &ConfiguracaoTorresTir::GuiaTransporte},  {7, &ConfiguracaoTorresTir::SerieGuiaTransporte},
    {8, &ConfiguracaoTorresTir::GuiaTransporte2}, {9, &ConfiguracaoTorresTir::SerieGuiaTransporte2},
    {10, &ConfiguracaoTorresTir::Expedicao},      {11, &ConfiguracaoTorresTir::CodCliente},
    {12, &ConfiguracaoTorresTir::Modopagamento},
};

// campo maps an index to its QLineEdit, which lets the same template serve both field arrays.
template <class S, class F> void preenche(const Campos<S> &campos, const S &c, F campo)
{
    for (const auto &[i, membro] : campos)
        campo(i)->setText(c.*membro);
}

// Text is taken as typed, untrimmed.
template <class S, class F> void recolhe(const Campos<S> &campos, S &c, F campo)
{
    for (const auto &[i, membro] : campos)
        c.*membro = campo(i)->text();
}

// For example, a stored 5 in a two-entry list selects nothing, while the property still holds 5
// for valorLista.
void poeLista(QComboBox *cb, qint16 valor)
{
    cb->setProperty(kPropValorLido, int(valor));
    cb->setCurrentIndex(valor >= 0 && valor < cb->count() ? valor : -1);
}

// A stored value the list has no entry for is written back as it was, not
// as "-1", unless the operator chose an entry.
qint16 valorLista(const QComboBox *cb)
{
    // For example, a stored 5 left blank is written back as 5; choosing the second entry writes 1.
    if (cb->currentIndex() >= 0)
        return qint16(cb->currentIndex());
    return qint16(cb->property(kPropValorLido).toInt());
}

// Panels packed closely, so that each export type's window size holds with
// the usual fonts.
template <class L> L *compacto(L *layout)
{
    // Margins and spacing here are pixels, not twips.
    layout->setContentsMargins(8, 2, 8, 4);
    layout->setSpacing(2);
    return layout;
}

QString legendaSerie()
{
    return u"Série"_s;
}

} // namespace

/// One row of a panel: a label and a field, optionally a second pair.
struct frmParametros::Linha {
    // The left label; empty together with campo -1 when the row has only a right pair.
    QString legenda;
    // Index of the left field; -1 means the row has no left pair.
    int campo = -1;
    QString legenda2 = {};
    // Index of the right field; -1 means a single-field row.
    int campo2 = -1;
    bool acima = false;   ///< labels on a row of their own above the fields
    bool inteira = false; ///< the field under its label, over the whole width
};

frmParametros::frmParametros(const QString &ficheiroConfiguracao, QWidget *parent)
    : QWidget(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(u"frmParametros"_s);
    setWindowTitle(u"Configuração"_s);
    // Answers the chosen folder with native separators, or an empty string when the operator
    // cancels.
    m_escolhePasta = [](QWidget *pai, const QString &titulo, const QString &actual) {
        const QString escolhida = QFileDialog::getExistingDirectory(
            pai, titulo, actual, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        return escolhida.isEmpty() ? QString() : QDir::toNativeSeparators(escolhida);
    };

    // Must come before PreencheEcran, which writes into the field pointers created here.
    criaControlos();

    // Default size; PreencheEcran may change it through mudaPaineis when the stored type asks for
    // its own size.
    m_largura = Pixeis(kLarguraJanela);
    m_altura = Pixeis(kAlturaJanela);
    PreencheEcran();
    // Applied once here and again on the first show, when the MDI area's height is known.
    aplicaTamanho();
}

frmParametros::~frmParametros() = default;

// Controls -------------------------------------------------------------------

QLineEdit *frmParametros::novoCampo(const QString &nome, QWidget *parent)
{
    // The filter lets eventFilter turn Return and Enter into a move to the next field.
    QLineEdit *e = CampoTexto(nome, parent);
    e->installEventFilter(this);
    return e;
}

QComboBox *frmParametros::lista(const QString &nome, QWidget *parent, const QStringList &entradas)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(nome);
    cb->addItems(entradas);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // At least eight characters wide, and long entries do not widen the panel beyond that.
    cb->setMinimumContentsLength(8);
    return cb;
}

void frmParametros::grelha(QGroupBox *painel, std::initializer_list<Linha> linhas,
                           const std::function<QLineEdit *(int)> &campo)
{
    // Columns: 0 label, 1 field, 2 second label, 3 second field; the two field columns share extra
    // width 2 to 3.
    auto *g = compacto(new QGridLayout(painel));
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 3);
    int linha = 0;
    auto legenda = [painel](const QString &texto) {
        auto *l = new QLabel(texto, painel);
        // Only labels longer than kLegendaCurta characters wrap.
        l->setWordWrap(texto.size() > kLegendaCurta);
        return l;
    };
    for (const Linha &l : linhas) {
        if (l.acima) {
            // Both labels go on the row at linha and their fields on the row below; the extra
            // ++linha here and the one at the end of the loop use up both rows. Such a row needs
            // both fields, since campo is called for each.
            for (const auto &[texto, i, coluna] :
                 {std::tuple{l.legenda, l.campo, 0}, std::tuple{l.legenda2, l.campo2, 2}}) {
                QLineEdit *e = campo(i);
                QLabel *lb = legenda(texto);
                lb->setWordWrap(true);
                lb->setBuddy(e);
                g->addWidget(lb, linha, coluna, 1, 2, Qt::AlignBottom);
                g->addWidget(e, linha + 1, coluna, 1, 2);
            }
            ++linha;
        } else if (l.campo2 >= 0 || l.legenda2.size() > 0) {
            if (l.campo >= 0) {
                QLineEdit *e = campo(l.campo);
                QLabel *lb = legenda(l.legenda);
                lb->setBuddy(e);
                g->addWidget(lb, linha, 0);
                g->addWidget(e, linha, 1);
            }
            QLineEdit *e2 = campo(l.campo2);
            QLabel *lb2 = legenda(l.legenda2);
            lb2->setBuddy(e2);
            g->addWidget(lb2, linha, 2);
            g->addWidget(e2, linha, 3);
        } else if (l.legenda.size() > kLegendaCurta || l.inteira) {
            QLineEdit *e = campo(l.campo);
            QLabel *lb = legenda(l.legenda);
            lb->setBuddy(e);
            g->addWidget(lb, linha++, 0, 1, 4);
            g->addWidget(e, linha, 0, 1, 4);
        } else {
            QLineEdit *e = campo(l.campo);
            QLabel *lb = legenda(l.legenda);
            lb->setBuddy(e);
            g->addWidget(lb, linha, 0);
            // Default single pair: label in column 0, field across columns 1 to 3.
            g->addWidget(e, linha, 1, 1, 3);
        }
        ++linha;
    }
}

void frmParametros::criaControlos()
{
    // The panels scroll when the MDI area is lower than they need; the
    // buttons stay outside, always in sight.
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(u"rolagem"_s);
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setFocusPolicy(Qt::NoFocus);
    // Has no layout: Dispoe sets its children's geometry and its own size by hand.
    m_conteudo = new QWidget;
    m_conteudo->setObjectName(u"conteudo"_s);
    m_rolagem->setWidget(m_conteudo);

    m_Frame2 = new QGroupBox(u"Formato de Exportação"_s, m_conteudo);
    m_Frame2->setObjectName(u"Frame2"_s);
    // The entries come from the list of export types, and SeleccionaPaineis treats the entry index
    // as the type number.
    m_cbTIpo = lista(u"cbTIpo"_s, m_Frame2, exports::ListaTiposExportacao());
    auto *l2 = compacto(new QHBoxLayout(m_Frame2));
    l2->addWidget(m_cbTIpo);

    m_frame1 = new QGroupBox(m_conteudo);
    m_frame1->setObjectName(u"frame1"_s);
    m_Label1 = new QLabel(u"Directoria de Ficheiros"_s, m_frame1);
    m_Label1->setObjectName(u"Label1"_s);
    // Field 0 is the output folder; field 1 is the EAN code.
    m_Campo[0] = novoCampo(u"Campo_0"_s, m_frame1);
    m_btLista = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), {}, m_frame1);
    m_btLista->setObjectName(u"btLista"_s);
    m_btLista->setToolTip(u"Escolher a pasta"_s);
    m_Label2_0 = new QLabel(u"Código EAN"_s, m_frame1);
    m_Label2_0->setObjectName(u"Label2_0"_s);
    m_Campo[1] = novoCampo(u"Campo_1"_s, m_frame1);
    m_Label1->setBuddy(m_Campo[0]);
    m_Label2_0->setBuddy(m_Campo[1]);
    auto *g1 = compacto(new QGridLayout(m_frame1));
    g1->addWidget(m_Label1, 0, 0);
    g1->addWidget(m_Campo[0], 0, 1);
    g1->addWidget(m_btLista, 0, 2);
    g1->addWidget(m_Label2_0, 1, 0);
    g1->addWidget(m_Campo[1], 1, 1, 1, 2);
    g1->setColumnStretch(1, 1);

    // All panels are created before any is filled; the creation order also sets the default tab
    // order among them.
    criaPainelArmazens();
    criaPainelSMTP();
    criaPainelUrbanos();
    criaPainelProAlliance();
    criaPainelRsContreras();
    criaPainelCTT();
    criaPainelTorrestir();

    // Every panel waits for the selected type to show it.
    for (QGroupBox *p : {m_Frame, m_FrameProAlliance, m_frameSMTP, m_frameRsContreras, m_FrameRs,
                         m_FrameCTT, m_fr_Torrestir})
        p->hide();

    m_btConf =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), u"Gravar"_s, this);
    m_btConf->setObjectName(u"btConf"_s);
    m_btConf->setToolTip(u"Gravar a configuração e fechar"_s);
    m_btSair =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), u"Sair"_s, this);
    m_btSair->setObjectName(u"btSair"_s);
    m_btSair->setToolTip(u"Fechar sem gravar"_s);

    // Only these lists get the keyboard filter: Return moves on and Escape closes; the other lists
    // keep Qt's default keys.
    m_listasTeclado = {m_cbTIpo,     m_cbBack,      m_cbSabado, m_CbFragil,
                       m_cb2Entrega, m_cbDevDocAss, m_cbSMS};
    for (QComboBox *cb : std::as_const(m_listasTeclado))
        cb->installEventFilter(this);

    // The output folder and the two warehouse folders are checked on each change, which shows or
    // clears the warning icon while typing.
    for (QLineEdit *pasta : {m_Campo[0], m_Campo[56], m_Campo[58]})
        connect(pasta, &QLineEdit::textChanged, this, [this, pasta] { verificaPasta(pasta); });
    // Connected before PreencheEcran, which blocks this signal while it sets the stored type.
    connect(m_cbTIpo, &QComboBox::currentIndexChanged, this, &frmParametros::cbTIpo_Click);
    connect(m_btConf, &QPushButton::clicked, this, &frmParametros::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmParametros::btSair_Click);
    connect(m_btLista, &QPushButton::clicked, this, &frmParametros::btLista_Click);
    // Button 0 picks the folder for field 56 and button 1 the one for field 58; see
    // zunBotao_Click.
    for (int i = 0; i < int(m_zunBotao.size()); ++i)
        connect(m_zunBotao[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { zunBotao_Click(i); });
}

void frmParametros::criaPainelUrbanos()
{
    m_Frame = new QGroupBox(u"Urbanos / TAS"_s, m_conteudo);
    m_Frame->setObjectName(u"Frame"_s);
    const auto campo = [this](int i) {
        // Stores the new field at index i and hands it back, so grelha can lay it out.
        return m_Campo[std::size_t(i)] = novoCampo(u"Campo_%1"_s.arg(i), m_Frame);
    };
    grelha(m_Frame,
           {
               {u"Fatura"_s, 2, legendaSerie(), 5},
               {u"Venda Dinheiro"_s, 3, legendaSerie(), 6},
               {u"Guia Remessa"_s, 4, legendaSerie(), 7},
               {u"Guia Transporte"_s, 13, legendaSerie(), 14},
               {u"Modo de expedição"_s, 8},
               {u"Unidade Quilos"_s, 9, u"Unidade Volume"_s, 10},
               {u"Campo Livre Nº"_s, 11},
               {u"Nome da Empresa"_s, 12},
           },
           campo);
}

void frmParametros::criaPainelProAlliance()
{
    m_FrameProAlliance = new QGroupBox(u"Torres Tir"_s, m_conteudo);
    m_FrameProAlliance->setObjectName(u"FrameProAlliance"_s);
    const auto campo = [this](int i) {
        return m_Campo[std::size_t(i)] = novoCampo(u"Campo_%1"_s.arg(i), m_FrameProAlliance);
    };
    grelha(m_FrameProAlliance,
           {
               {u"Remessa"_s, 15, legendaSerie(), 16},
               {u"T.Armazem"_s, 18, legendaSerie(), 19},
               {u"Modo de expedição"_s, 17},
               {u"Delegacao de Origem"_s, 20},
               {u"Código Postal Local Expedição"_s, 21},
               {u"Meio de Pagamento"_s, 22},
           },
           campo);
}

void frmParametros::criaPainelSMTP()
{
    m_frameSMTP = new QGroupBox(u"Configuração SMTP"_s, m_conteudo);
    m_frameSMTP->setObjectName(u"frameSMTP"_s);
    const auto campo = [this](int i) {
        // The password field is masked; CampoPassword installs no filter, so it is installed here
        // for every field alike.
        QLineEdit *e = i == 25 ? CampoPassword(u"Campo_25"_s, m_frameSMTP)
                               : CampoTexto(u"Campo_%1"_s.arg(i), m_frameSMTP);
        e->installEventFilter(this);
        return m_Campo[std::size_t(i)] = e;
    };
    grelha(m_frameSMTP,
           {
               {u"Servidor SMTP:"_s, 23},
               {u"Username"_s, 24},
               {u"Password"_s, 25},
               {u"Nome (envio)"_s, 26},
               {u"e-mail (envio)"_s, 27},
               {u"e-mail (destinatario)"_s, 28},
               {u"Assunto"_s, 29},
           },
           campo);

    // The extra rows are appended after those grelha built; rowCount gives the first free row.
    auto *g = qobject_cast<QGridLayout *>(m_frameSMTP->layout());
    int linha = g->rowCount();
    m_cbSeguranca =
        lista(u"cbSeguranca"_s, m_frameSMTP, {u"STARTTLS"_s, u"TLS (porta 465)"_s, u"Nenhuma"_s});
    m_txtPorta = new QSpinBox(m_frameSMTP);
    m_txtPorta->setObjectName(u"txtPorta"_s);
    m_txtPorta->setRange(0, 65535);
    // 0 keeps the usual port of the security mode.
    m_txtPorta->setSpecialValueText(u"predefinida"_s);
    m_txtFicheiroCA = CampoTexto(u"txtFicheiroCA"_s, m_frameSMTP);
    m_txtFicheiroCA->setPlaceholderText(u"vazio: os do sistema"_s);
    auto *btCA = new QPushButton(u"..."_s, m_frameSMTP);
    btCA->setObjectName(u"btFicheiroCA"_s);
    btCA->setToolTip(u"Escolher o ficheiro de certificados CA"_s);
    // Just wide enough for the "..." text plus 16 pixels.
    btCA->setFixedWidth(btCA->fontMetrics().horizontalAdvance(btCA->text()) + 16);
    auto *linhaCA = new QHBoxLayout;
    linhaCA->addWidget(m_txtFicheiroCA, 1);
    linhaCA->addWidget(btCA);

    g->addWidget(new QLabel(u"Segurança"_s, m_frameSMTP), linha, 0);
    g->addWidget(m_cbSeguranca, linha++, 1, 1, 3);
    g->addWidget(new QLabel(u"Porta"_s, m_frameSMTP), linha, 0);
    g->addWidget(m_txtPorta, linha++, 1, 1, 3);
    g->addWidget(new QLabel(u"Certificados CA"_s, m_frameSMTP), linha, 0);
    g->addLayout(linhaCA, linha++, 1, 1, 3);
    // Created empty; PreencheEcran sets the text and visibility from the stored section.
    m_lbErroPassword = AvisoPassword(QString(), m_frameSMTP);
    g->addWidget(m_lbErroPassword, linha, 0, 1, 4);

    connect(btCA, &QPushButton::clicked, this, [this] {
        const QString escolhido = QFileDialog::getOpenFileName(
            this, u"Certificados CA"_s, QFileInfo(m_txtFicheiroCA->text()).absolutePath(),
            u"Certificados (*.pem *.crt *.cer);;Todos os ficheiros (*)"_s);
        if (!escolhido.isEmpty())
            m_txtFicheiroCA->setText(QDir::toNativeSeparators(escolhido));
    });
    // Once a new password is typed the stored one no longer matters.
    connect(m_Campo[25], &QLineEdit::textChanged, this, [this](const QString &texto) {
        // For example, with an unreadable stored password the warning shows, typing hides it and
        // clearing the field brings it back.
        m_lbErroPassword->setVisible(!m_erroPassword.isEmpty() && texto.isEmpty());
    });
}

void frmParametros::criaPainelRsContreras()
{
    m_frameRsContreras = new QGroupBox(u"CARF / Tape / GoExpress / CTM"_s, m_conteudo);
    m_frameRsContreras->setObjectName(u"frameRsContreras"_s);
    const auto campo = [this](int i) {
        return m_Campo[std::size_t(i)] = novoCampo(u"Campo_%1"_s.arg(i), m_frameRsContreras);
    };
    grelha(m_frameRsContreras,
           {
               {u"Fatura"_s, 30, u"Série 1"_s, 32},
               {{}, -1, u"Série 2"_s, 34},
               {u"Guia Remessa"_s, 31, legendaSerie(), 33},
               {u"Guia Transporte"_s, 35, legendaSerie(), 36},
           },
           campo);
    auto *g = qobject_cast<QGridLayout *>(m_frameRsContreras->layout());
    auto *nota = new QLabel(u"(Preenche as colunas Valor do documento e Numero Documento)"_s,
                            m_frameRsContreras);
    nota->setObjectName(u"lbNota"_s);
    nota->setWordWrap(true);
    // Spans all four columns below the last row.
    g->addWidget(nota, g->rowCount(), 0, 1, 4);
}

void frmParametros::criaPainelArmazens()
{
    m_FrameRs = new QGroupBox(u"Armazéns"_s, m_conteudo);
    m_FrameRs->setObjectName(u"FrameRs"_s);
    auto *g = compacto(new QGridLayout(m_FrameRs));
    g->setColumnStretch(1, 1);
    int linha = 0;
    for (int n = 0; n < 2; ++n) {
        // Warehouse 1 uses code 57 and path 56; warehouse 2 uses code 59 and path 58, matching
        // kRsContreras.
        const int codigo = n == 0 ? 57 : 59;
        const int percurso = n == 0 ? 56 : 58;
        m_Campo[std::size_t(codigo)] = novoCampo(u"Campo_%1"_s.arg(codigo), m_FrameRs);
        m_Campo[std::size_t(percurso)] = novoCampo(u"Campo_%1"_s.arg(percurso), m_FrameRs);
        auto *lbCodigo = new QLabel(u"Código do armazem %1"_s.arg(n + 1), m_FrameRs);
        auto *lbPercurso =
            new QLabel(u"Percurso dos ficheiros do Armazem %1"_s.arg(n + 1), m_FrameRs);
        lbCodigo->setBuddy(m_Campo[std::size_t(codigo)]);
        lbPercurso->setBuddy(m_Campo[std::size_t(percurso)]);
        auto *bt = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), {}, m_FrameRs);
        bt->setObjectName(u"zunBotao_%1"_s.arg(n));
        bt->setToolTip(u"Escolher a pasta"_s);
        m_zunBotao[std::size_t(n)] = bt;
        g->addWidget(lbCodigo, linha, 0);
        // Each warehouse takes three grid rows: the code, the path label and then the path with
        // its folder button.
        g->addWidget(m_Campo[std::size_t(codigo)], linha++, 1, 1, 2);
        g->addWidget(lbPercurso, linha++, 0, 1, 3);
        g->addWidget(m_Campo[std::size_t(percurso)], linha, 0, 1, 2);
        g->addWidget(bt, linha++, 2);
    }
}

void frmParametros::criaPainelCTT()
{
    m_FrameCTT = new QGroupBox(u"CTT"_s, m_conteudo);
    m_FrameCTT->setObjectName(u"FrameCTT"_s);
    const auto campo = [this](int i) {
        return m_Campo[std::size_t(i)] = novoCampo(u"Campo_%1"_s.arg(i), m_FrameCTT);
    };
    grelha(m_FrameCTT,
           {
               {u"Fatura"_s, 37, u"Série 1"_s, 39},
               {u"Fatura 2"_s, 53, u"Série 2"_s, 41},
               {u"Guia Remessa"_s, 38, legendaSerie(), 40},
               {u"Guia Transporte"_s, 43, legendaSerie(), 42},
               {u"Guia Transporte 2"_s, 55, legendaSerie(), 54},
               {u"Cobrança Postal"_s, 44, u"C. Reembolso"_s, 45},
               {u"Cobrança Cheque"_s, 46, u"Código AT"_s, 50},
               // Printer names and the selection condition are long: each
               // field gets a row of its own.
               {u"Impressora"_s, 48},
               {u"Etiquetadora"_s, 49},
               {.legenda = u"Selecção doc"_s, .campo = 51, .inteira = true},
               {u"Código da Minuta a enviar por Email"_s, 47,
                u"Telefone ( para substituir numeros móveis)"_s, 52, true},
           },
           campo);
    // The labels are abbreviated; the tooltips name the payment condition each field holds.
    m_Campo[44]->setToolTip(u"Cobrança Postal de Objectos: condição de pagamento"_s);
    m_Campo[45]->setToolTip(u"Cobrança Contra Reembolso: condição de pagamento"_s);
    m_Campo[46]->setToolTip(u"Cobrança por cheque nominativo: condição de pagamento"_s);

    m_CbVolumes = lista(u"CbVolumes"_s, m_FrameCTT,
                        {u"Soma Quantidade Linhas"_s, u"Volumes Total (Cabecalho)"_s});
    m_cbBack = lista(u"cbBack"_s, m_FrameCTT, {u"Sem Back"_s, u"Com Back"_s});
    m_cbSabado = lista(u"cbSabado"_s, m_FrameCTT, {u"Sem Sabado"_s, u"Com Sabado"_s});
    m_CbFragil = lista(u"CbFragil"_s, m_FrameCTT, {u"Sem Frágil"_s, u"Com Frágil"_s});
    m_cb2Entrega = lista(u"cb2Entrega"_s, m_FrameCTT,
                         {u"Sem 2ª Entrega Agendada"_s, u"Com 2ª Entrega Agendada"_s});
    m_cbDevDocAss = lista(u"cbDevDocAss"_s, m_FrameCTT, {u"Sem DDA"_s, u"Com DDA"_s});
    m_cbSMS = lista(u"cbSMS"_s, m_FrameCTT, {u"Sem SMS"_s, u"Com SMS"_s});
    m_CbPeso = lista(u"CbPeso"_s, m_FrameCTT, {u"Peso Bruto"_s, u"Peso Liquido"_s});
    m_cbObservacoes =
        lista(u"cbObservacoes"_s, m_FrameCTT, {u"Observações Doc."_s, u"Expedição Doc."_s});
    m_cbRefCliente =
        lista(u"cbRefCliente"_s, m_FrameCTT, {u"Código de cliente"_s, u"Código do documento"_s});

    auto *g = qobject_cast<QGridLayout *>(m_FrameCTT->layout());
    int linha = g->rowCount();
    // Two lists side by side on each row, in columns 0-1 and 2-3.
    const std::pair<QComboBox *, QComboBox *> pares[] = {
        {m_cbBack, m_cbSabado},
        {m_CbFragil, m_cb2Entrega},
        {m_cbDevDocAss, m_cbSMS},
        {m_CbPeso, m_CbVolumes},
    };
    for (const auto &[a, b] : pares) {
        g->addWidget(a, linha, 0, 1, 2);
        g->addWidget(b, linha++, 2, 1, 2);
    }
    for (const auto &[cb, texto, coluna] :
         {std::tuple{m_cbObservacoes, u"valor a colocar no campo observações"_s, 0},
          std::tuple{m_cbRefCliente, u"Valor a colocar no campo Referência do Cliente"_s, 2}}) {
        auto *l = new QLabel(texto, m_FrameCTT);
        l->setWordWrap(true);
        l->setBuddy(cb);
        g->addWidget(l, linha, coluna, 1, 2, Qt::AlignBottom);
        g->addWidget(cb, linha + 1, coluna, 1, 2);
    }
}

void frmParametros::criaPainelTorrestir()
{
    m_fr_Torrestir = new QGroupBox(u"Torrestir"_s, m_conteudo);
    m_fr_Torrestir->setObjectName(u"fr_Torrestir"_s);
    const auto campo = [this](int i) {
        // Torrestir keeps its own array, so its indexes 0 to 12 never collide with m_Campo.
        return m_tb_tt_campo[std::size_t(i)] =
                   novoCampo(u"tb_tt_campo_%1"_s.arg(i), m_fr_Torrestir);
    };
    grelha(m_fr_Torrestir,
           {
               {u"Fatura"_s, 0, u"Série 1"_s, 1},
               {u"Fatura 2"_s, 2, u"Série 2"_s, 3},
               {u"Guia Remessa"_s, 4, legendaSerie(), 5},
               {u"Guia Transporte"_s, 6, legendaSerie(), 7},
               {u"Guia Transporte 2"_s, 8, legendaSerie(), 9},
               {u"Selecção doc"_s, 10},
               {u"Cli. Torrestir"_s, 11, u"Modo Pgt."_s, 12},
           },
           campo);
}

// Filling and saving ---------------------------------------------------------

void frmParametros::PreencheEcran()
{
    const auto campo = [this](int i) { return m_Campo[std::size_t(i)]; };
    const qint16 tipo = LeTipoExportacao(m_ficheiro);

    // Hidden before the panels are chosen; it is shown again only if the type's change names it.
    m_Frame->hide();
    {
        // While the blocker lives, setting the stored type does not call cbTIpo_Click, which would
        // resize during construction.
        const QSignalBlocker bloqueio(m_cbTIpo);
        poeLista(m_cbTIpo, tipo);
    }
    // The type's panel choice comes first, then its opening change is applied on top; an unknown
    // type gets only semTipo.
    SeleccionaPaineis(tipo);
    if (const exports::TipoExportacao *t = exports::TipoPorNumero(tipo))
        mudaPaineis(t->parametros.abertura);

    // Every section, not only the selected type's: the save writes them all.
    preenche(kUrbanos, LeConfiguracaoUrbanos(m_ficheiro), campo);
    preenche(kProAlliance, LeConfiguracaoProAlliance(m_ficheiro), campo);
    preenche(kRsContreras, LeConfiguracaoRsContreras(m_ficheiro), campo);
    preenche(kTorrestir, LeConfiguracaoTorresTir(m_ficheiro),
             [this](int i) { return m_tb_tt_campo[std::size_t(i)]; });

    const ConfiguracaoCTT ctt = LeConfiguracaoCTT(m_ficheiro);
    preenche(kCTT, ctt, campo);
    poeLista(m_cbBack, ctt.Back);
    poeLista(m_cbSabado, ctt.Sabado);
    poeLista(m_CbFragil, ctt.Fragil);
    poeLista(m_cb2Entrega, ctt.SegundaEntrega);
    poeLista(m_cbDevDocAss, ctt.Assinado);
    poeLista(m_cbSMS, ctt.SMS);
    poeLista(m_CbPeso, ctt.QualPeso);
    poeLista(m_CbVolumes, ctt.Volumes);
    poeLista(m_cbObservacoes, ctt.Observacoes);
    poeLista(m_cbRefCliente, ctt.CodigoCliente);

    m_Campo[0]->setText(LeDirectoria(m_ficheiro));
    m_Campo[1]->setText(LeEAN(m_ficheiro));

    const ConfiguracaoSMTP smtp = LeConfiguracaoSMTP(m_ficheiro);
    m_erroPassword = smtp.erroPassword;
    preenche(kSMTP, smtp, campo);
    // The index stands for the enum value, so the list entries must keep the enum's order.
    m_cbSeguranca->setCurrentIndex(int(smtp.seguranca));
    m_txtPorta->setValue(smtp.Porta);
    m_txtFicheiroCA->setText(smtp.FicheiroCA);
    m_lbErroPassword->setText(m_erroPassword);
    m_lbErroPassword->setVisible(!m_erroPassword.isEmpty());
    // The placeholder, shown only while the field is empty, tells the operator the stored password
    // has to be typed again.
    if (!m_erroPassword.isEmpty())
        m_Campo[25]->setPlaceholderText(u"password por ler: introduza-a novamente"_s);

    // Checks the three folder fields against the disk once all of them hold their stored values.
    for (QLineEdit *pasta : {m_Campo[0], m_Campo[56], m_Campo[58]})
        verificaPasta(pasta);
}

bool frmParametros::GravaConfiguracao()
{
    const auto campo = [this](int i) { return m_Campo[std::size_t(i)]; };

    // Each section starts from the file as it is now: a value this screen has
    // no field for is written back unchanged instead of reset.
    ConfiguracaoUrbanos urbanos = LeConfiguracaoUrbanos(m_ficheiro);
    recolhe(kUrbanos, urbanos, campo);
    ConfiguracaoProAlliance proAlliance = LeConfiguracaoProAlliance(m_ficheiro);
    recolhe(kProAlliance, proAlliance, campo);
    ConfiguracaoSMTP smtp = LeConfiguracaoSMTP(m_ficheiro);
    recolhe(kSMTP, smtp, campo);
    // With no entry selected, -1 becomes 0, the first mode.
    smtp.seguranca = ConfiguracaoSMTP::Seguranca(std::max(0, m_cbSeguranca->currentIndex()));
    smtp.Porta = m_txtPorta->value();
    smtp.FicheiroCA = m_txtFicheiroCA->text();
    // An unreadable stored password stays as it is until a new one is typed;
    // a readable one left empty is erased, as the operator asked.
    smtp.erroPassword = smtp.Password.isEmpty() ? m_erroPassword : QString();
    ConfiguracaoRsContreras rsContreras = LeConfiguracaoRsContreras(m_ficheiro);
    recolhe(kRsContreras, rsContreras, campo);
    ConfiguracaoCTT ctt = LeConfiguracaoCTT(m_ficheiro);
    recolhe(kCTT, ctt, campo);
    ctt.Back = valorLista(m_cbBack);
    ctt.Sabado = valorLista(m_cbSabado);
    ctt.Fragil = valorLista(m_CbFragil);
    ctt.SegundaEntrega = valorLista(m_cb2Entrega);
    ctt.Assinado = valorLista(m_cbDevDocAss);
    ctt.SMS = valorLista(m_cbSMS);
    ctt.QualPeso = valorLista(m_CbPeso);
    ctt.Volumes = valorLista(m_CbVolumes);
    ctt.Observacoes = valorLista(m_cbObservacoes);
    ctt.CodigoCliente = valorLista(m_cbRefCliente);
    ConfiguracaoTorresTir torresTir = LeConfiguracaoTorresTir(m_ficheiro);
    recolhe(kTorrestir, torresTir, [this](int i) { return m_tb_tt_campo[std::size_t(i)]; });

    const QString directoria = m_Campo[0]->text();
    const QString ean = m_Campo[1]->text();
    // Read with valorLista, so a stored type the list does not know is written back unchanged.
    const qint16 tipo = valorLista(m_cbTIpo);

    // Stops at the first failure: the file is then not writable at all.
    return GravaOuAvisa(m_ficheiro, [&] {
        const QString &f = m_ficheiro;
        // && stops at the first false: if GravaEAN fails, the type and the sections are not
        // attempted, and GravaOuAvisa shows one message.
        return GravaDirectoria(f, directoria) && GravaEAN(f, ean) && GravaTipoExportacao(f, tipo) &&
               GravaConfiguracaoUrbanos(f, urbanos) &&
               GravaConfiguracaoProAlliance(f, proAlliance) && GravaConfiguracaoSMTP(f, smtp) &&
               GravaConfiguracaoRsContreras(f, rsContreras) && GravaConfiguracaoCTT(f, ctt) &&
               GravaConfiguracaoTorresTir(f, torresTir);
    });
}

// Panels ---------------------------------------------------------------------

QList<QWidget *> frmParametros::widgetsDe(exports::Painel p) const
{
    using P = exports::Painel;
    switch (p) {
    case P::Pasta:
        return {m_frame1};
    case P::Armazens:
        return {m_FrameRs};
    case P::EAN:
        // The EAN code is a label and a field inside frame1, not a panel of its own, so it can be
        // hidden while the folder stays.
        return {m_Label2_0, m_Campo[1]};
    case P::Urbanos:
        return {m_Frame};
    case P::ProAlliance:
        return {m_FrameProAlliance};
    case P::SMTP:
        return {m_frameSMTP};
    case P::RsContreras:
        return {m_frameRsContreras};
    case P::CTT:
        return {m_FrameCTT};
    case P::Torrestir:
        return {m_fr_Torrestir};
    case P::Nenhum:
        break;
    }
    return {};
}

void frmParametros::mudaPaineis(const exports::MudancaPaineis &m)
{
    // Each Painel is a single bit; the loop visits every bit from 1 up to the highest one named.
    // For example, 0b101 also tests bit 2, and testFlag skips it.
    const exports::Paineis nomeados = m.mostra | m.esconde;
    for (int bit = 1; bit <= nomeados.toInt(); bit <<= 1) {
        const auto p = exports::Painel(bit);
        // Hiding comes before showing, so a panel named in both ends up shown.
        if (m.esconde.testFlag(p))
            for (QWidget *w : widgetsDe(p))
                w->hide();
        if (m.mostra.testFlag(p))
            for (QWidget *w : widgetsDe(p))
                w->show();
    }
    // The SMTP panel stands to the right of the output folder: the window
    // widens to take it.
    if (m.mostra.testFlag(exports::Painel::SMTP)) {
        // Dispoe first, so the SMTP panel's geometry reflects the panels just shown; the window
        // then reaches its right edge plus a margin.
        Dispoe();
        m_largura = m_frameSMTP->geometry().right() + 1 + Pixeis(kMargem);
    }
    // Explicit sizes from the type's table, in twips, override the default and the SMTP width.
    if (m.largura > 0)
        m_largura = Pixeis(m.largura);
    if (m.altura > 0)
        m_altura = Pixeis(m.altura);
}

void frmParametros::SeleccionaPaineis(int tipo)
{
    // A value the list does not have keeps only the output folder in sight.
    static const exports::MudancaPaineis semTipo{exports::Painel::Pasta, exports::Painel::Armazens};
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipo);
    mudaPaineis(t ? t->parametros.escolha : semTipo);
}

void frmParametros::cbTIpo_Click()
{
    // The entry index is passed as the type number.
    SeleccionaPaineis(m_cbTIpo->currentIndex());
    // Panels changed, so the window is refitted.
    aplicaTamanho();
}

// Geometry -------------------------------------------------------------------

void frmParametros::Dispoe()
{
    const int margem = Pixeis(kMargem);
    const int intervalo = Pixeis(kIntervalo);
    const int largura = Pixeis(kLarguraJanela - 2 * kMargem);

    // Places w at x,y: at least larguraMinima wide, never below its minimum hint, with a height
    // for that width when its contents wrap. Answers the y below it plus one gap.
    const auto poe = [&](QWidget *w, int x, int y, int larguraMinima) {
        const int l = std::max(larguraMinima, w->minimumSizeHint().width());
        const int a = w->hasHeightForWidth() ? w->heightForWidth(l) : w->sizeHint().height();
        w->setGeometry(x, y, l, std::max(a, w->minimumSizeHint().height()));
        return y + w->height() + intervalo;
    };

    int y = poe(m_Frame2, margem, margem, largura);
    // frame1 and FrameRs share one place.
    int baseFrame1 = y;
    const int topoFrame1 = y;
    // Both are placed at the same spot, the hidden one too, so it can appear later without moving;
    // only a shown one pushes the next panels down.
    for (QGroupBox *w : {m_frame1, m_FrameRs}) {
        const int fim = poe(w, margem, topoFrame1, largura);
        if (!w->isHidden())
            baseFrame1 = std::max(baseFrame1, fim);
    }
    y = baseFrame1;

    // Below the output folder, one under the other: a type change can leave
    // more than one panel shown, and none may cover another.
    for (QGroupBox *p :
         {m_Frame, m_FrameProAlliance, m_frameRsContreras, m_FrameCTT, m_fr_Torrestir}) {
        // The CARF panel starts at kTopoRsContreras at the least, even when the panels above it
        // end higher.
        const int topo = p == m_frameRsContreras ? std::max(y, Pixeis(kTopoRsContreras)) : y;
        const int fim = poe(p, margem, topo, largura);
        if (!p->isHidden())
            y = fim;
    }

    // The SMTP panel stands beside the output folder, or beside the warehouses when only they are
    // shown.
    const QGroupBox *aEsquerda =
        m_frame1->isHidden() && !m_FrameRs->isHidden() ? m_FrameRs : m_frame1;
    poe(m_frameSMTP, aEsquerda->geometry().right() + 1 + margem, aEsquerda->y(),
        Pixeis(kLarguraSMTP));

    // The buttons keep to the bottom right corner, the panels above them.
    const QSize b = m_btConf->sizeHint().expandedTo(m_btSair->sizeHint());
    const int yb = height() - margem - b.height();
    m_btSair->setGeometry(width() - margem - b.width(), yb, b.width(), b.height());
    m_btConf->setGeometry(m_btSair->x() - intervalo - b.width(), yb, b.width(), b.height());
    // The scrolled content is what the panels need, without the button strip at the bottom.
    const QSize paineis = tamanhoNecessario() - QSize(0, intervalo + b.height() + margem);
    m_conteudo->resize(paineis);
    // The scroll area spans the full width and ends one gap above the buttons; it gets zero height
    // when the window is too low.
    m_rolagem->setGeometry(0, 0, width(), std::max(0, yb - intervalo));
}

QSize frmParametros::tamanhoNecessario() const
{
    const int margem = Pixeis(kMargem);
    int direita = 0;
    int fundo = 0;
    // Only the group boxes that are direct children of the content widget and are shown count.
    for (const QWidget *p : m_conteudo->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly)) {
        if (p->isHidden())
            continue;
        direita = std::max(direita, p->geometry().right() + 1);
        fundo = std::max(fundo, p->geometry().bottom() + 1);
    }
    const QSize b = m_btConf->sizeHint().expandedTo(m_btSair->sizeHint());
    // Wide enough at least for both buttons, the gap between them and the side margins.
    return {std::max(direita + margem, 2 * b.width() + Pixeis(kIntervalo) + 2 * margem),
            fundo + Pixeis(kIntervalo) + b.height() + margem};
}

void frmParametros::aplicaTamanho()
{
    Dispoe();
    // Fonts differ from those the sizes were made for: never cut a panel off.
    QSize alvo = QSize(m_largura, m_altura).expandedTo(tamanhoNecessario());
    auto *janela = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Inside an MDI window the frame is resized; moldura is what the frame adds around this
    // widget.
    if (janela && janela->widget() == this) {
        const QSize moldura = janela->size() - janela->contentsRect().size();
        // Never taller than the MDI area: the panels scroll instead, so the
        // buttons stay in sight.
        if (const QWidget *area = janela->parentWidget()) {
            const int maximo = area->height() - moldura.height();
            // Taller than the area: the height is capped, and when the panels themselves overflow,
            // the vertical scroll bar's width is added so the bar covers nothing.
            if (alvo.height() > maximo && maximo > 0) {
                if (tamanhoNecessario().height() > maximo)
                    alvo.rwidth() += m_rolagem->verticalScrollBar()->sizeHint().width();
                alvo.setHeight(maximo);
            }
        }
        janela->resize(alvo + moldura);
    } else {
        resize(alvo);
    }
    // The resize changed the height, so the buttons and the scroll area are placed again.
    Dispoe();
}

void frmParametros::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize, including the operator's, lays out again, so the buttons stay in the corner.
    Dispoe();
}

void frmParametros::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show fits and centres the window; later shows keep the size the operator
    // left.
    if (!m_centrado) {
        m_centrado = true;
        // After the MDI window has taken its final size.
        QTimer::singleShot(0, this, [this] {
            // The MDI area is known now: fit into it, then the first field
            // takes the focus.
            aplicaTamanho();
            m_cbTIpo->setFocus(Qt::OtherFocusReason);
            centraNaArea(this);
        });
    }
}

// Folders --------------------------------------------------------------------

void frmParametros::verificaPasta(QLineEdit *campo)
{
    const QString pasta = campo->text().trimmed();
    // An empty field is not flagged; only a non-empty path that is not a directory is.
    const bool falta = !pasta.isEmpty() && !QFileInfo(pasta).isDir();
    // The warning action is found by its object name; it is created the first time a folder is
    // missing and is shown or hidden after that.
    auto *aviso = campo->findChild<QAction *>(u"avisoPasta"_s);
    if (!aviso) {
        if (!falta)
            return;
        aviso = campo->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                 QLineEdit::TrailingPosition);
        aviso->setObjectName(u"avisoPasta"_s);
    }
    // Accepted all the same: the folder may be created before the export runs.
    const QString texto = falta ? u"A pasta não existe: crie-a antes de exportar."_s : QString();
    aviso->setVisible(falta);
    aviso->setToolTip(texto);
    // The field's own tooltip carries the same text, and it is cleared together with it.
    campo->setToolTip(texto);
}

void frmParametros::escolhePastaPara(QLineEdit *campo)
{
    const QString escolhida =
        m_escolhePasta(this, u"Select your Windows\\System\\ directory"_s, campo->text().trimmed());
    // Cancelling leaves the field as it was; setText triggers the folder check through
    // textChanged.
    if (!escolhida.isEmpty())
        campo->setText(escolhida);
}

void frmParametros::btLista_Click()
{
    escolhePastaPara(m_Campo[0]);
}

void frmParametros::zunBotao_Click(int indice)
{
    // Index 0 is warehouse 1's folder field 56; any other index selects field 58.
    escolhePastaPara(m_Campo[indice == 0 ? 56 : 58]);
}

// Buttons and keys -----------------------------------------------------------

void frmParametros::btConf_Click()
{
    // Nothing is lost when the file cannot be written: the screen stays open.
    if (GravaConfiguracao())
        close();
}

void frmParametros::btSair_Click()
{
    close();
}

bool frmParametros::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool lista = m_listasTeclado.contains(watched);
        const bool campo = qobject_cast<QLineEdit *>(watched) != nullptr;
        // Only keys without modifiers are handled; Shift+Return and similar pass through.
        if ((lista || campo) && tecla->modifiers() == Qt::NoModifier) {
            switch (tecla->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Return and Enter move on like Tab and are consumed, so the widget itself never
                // sees them.
                focusNextChild();
                return true;
            case Qt::Key_Escape:
                // Escape closes the screen without saving only from the listed combos; in a field
                // it goes on to the field's own handling.
                if (lista) {
                    close();
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zunedi::gui
