/*
 * Builds the program's main window and routes its menus and toolbar to modal dialogs and to
 * screens shown in the MDI area. A screen is created by criaEcra only after ecraRegistado accepts
 * its name. It is tagged with a request key or matched by object name, so activaAberto can bring
 * an open one forward instead of opening a second. mostraEcra then places it. setMybd must supply
 * the connection first, because every opener returns early while m_bd is null. Geometry is read
 * from the per-user settings at construction and written back in closeEvent, which also closes the
 * connection once every child window has gone.
 */
#include "gui/app/frmmain.h"

#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/exports/empresa.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/geometria.h"
#include "gui/app/versao.h"
#include "gui/config/configuracaobasedados.h"
#include "gui/config/configuracaoftp.h"
#include "gui/config/configuracaosftp.h"
#include "gui/config/configuracaosql.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/mensagem.h"
#include "gui/widgets/sobreaplicacao.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace zunedi::gui {

namespace {

// Widths of the status bar panels, passed through Pixeis; only the fifth panel (index 4) takes the
// wider one.
constexpr int kLarguraPainel = 2540;
constexpr int kLarguraPainel5 = 4154;
// A first start gives the MDI area the height of the tallest screen (the
// parameters screen) so that the export screens open whole.
constexpr int kAlturaAreaEcras = 10000;
// What the window manager adds above (title bar) and around the window, not
// known before the window is shown.
constexpr int kBarraTituloPixeis = 32;
// Used on the left, right and bottom; carregaGeometria trims these only when the area is taller
// than 4 × (32 + 8) = 160 pixels.
constexpr int kBordaPixeis = 8;
// What "Processar" opened a screen for: the screen's name and the export type.
constexpr char kPropPedido[] = "zunediPedido";

// Key by which activaAberto finds the open screen for a request. A screen "frmX" of type 3 gives
// "frmX/3", so the same screen for two types counts as two different screens.
QString chavePedido(const PedidoEcra &pedido)
{
    return pedido.ecra + u'/' + QString::number(pedido.tipo);
}

} // namespace

// The order matters: the MDI area must exist before the menus connect to it, and carregaGeometria
// measures the menu bar, toolbar and status bar, so it has to run last.
frmMain::frmMain(const QString &ficheiroConfiguracao, QWidget *parent)
    : QMainWindow(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(QStringLiteral("frmMain"));
    // The title without a company; getNomeEmpresa replaces it once a connection is set.
    setWindowTitle(QStringLiteral("zun EDI "));
    // Its MDI children take the icon from it.
    setWindowIcon(IconePrograma());

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    criaMenus();
    criaBarraFerramentas();
    criaBarraEstado();
    carregaGeometria();
}

frmMain::~frmMain() = default;

// Adds the entry and gives it the object name nome, so it can be found with findChild; the caller
// makes the connection.
QAction *frmMain::accao(QMenu *menu, const QString &nome, const QString &texto)
{
    QAction *a = menu->addAction(texto);
    a->setObjectName(nome);
    return a;
}

void frmMain::criaMenus()
{
    QMenuBar *barra = menuBar();

    QMenu *processamento = barra->addMenu(QStringLiteral("&Processamento"));
    processamento->setObjectName(QStringLiteral("mnuProcessamento"));
    // The screen that ChamaProcessamento returns is dropped here; only direct callers use it.
    connect(accao(processamento, QStringLiteral("MP"), QStringLiteral("&Processamento")),
            &QAction::triggered, this, [this] { ChamaProcessamento(); });
    connect(accao(processamento, QStringLiteral("mnuHistorico"),
                  QStringLiteral("&Histórico de exportações")),
            &QAction::triggered, this, [this] { abreHistorico(); });

    QMenu *tools = barra->addMenu(QStringLiteral("&Configuração"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    connect(
        accao(tools, QStringLiteral("mnuToolsOptions"), QStringLiteral("&Ligação a Base de Dados")),
        &QAction::triggered, this, &frmMain::abreLigacaoBaseDados);
    connect(accao(tools, QStringLiteral("Conf_SQL"), QStringLiteral("Ligação ao Servidor &SQL")),
            &QAction::triggered, this, &frmMain::abreLigacaoServidorSQL);
    tools->addSeparator()->setObjectName(QStringLiteral("mConf_t"));
    connect(accao(tools, QStringLiteral("MC_Ftp"), QStringLiteral("Servidor FTP")),
            &QAction::triggered, this, &frmMain::abreServidorFTP);
    connect(accao(tools, QStringLiteral("MC_sFTP"), QStringLiteral("Servidor SFTP")),
            &QAction::triggered, this, &frmMain::abreServidorSFTP);
    tools->addSeparator()->setObjectName(QStringLiteral("mc2"));
    connect(accao(tools, QStringLiteral("mCong_Parametros"), QStringLiteral("&Parametros")),
            &QAction::triggered, this, &frmMain::abreParametros);
    // Offered only while the database has no journal (see ofereceCriarHistorico).
    m_separadorHistorico = tools->addSeparator();
    m_separadorHistorico->setObjectName(QStringLiteral("mc3"));
    m_criaHistorico = accao(tools, QStringLiteral("mCriaHistorico"),
                            QStringLiteral("Criar histórico de exportações"));
    connect(m_criaHistorico, &QAction::triggered, this, &frmMain::criaHistorico);
    // Hidden from the start and shown only when ofereceCriarHistorico(true) is called.
    ofereceCriarHistorico(false);

    // Kept as a member because preencheMenuJanelas appends the open windows after these four fixed
    // entries.
    m_menuJanelas = barra->addMenu(QStringLiteral("&Janelas"));
    m_menuJanelas->setObjectName(QStringLiteral("mnuWindow"));
    connect(accao(m_menuJanelas, QStringLiteral("mnuWindowCascade"), QStringLiteral("Em &cascata")),
            &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    connect(accao(m_menuJanelas, QStringLiteral("mnuWindowTileHorizontal"),
                  QStringLiteral("Arranjar &horizontalmente")),
            &QAction::triggered, this, &frmMain::arranjaHorizontal);
    connect(accao(m_menuJanelas, QStringLiteral("mnuWindowTileVertical"),
                  QStringLiteral("Arranjar &verticalmente")),
            &QAction::triggered, this, &frmMain::arranjaVertical);
    connect(accao(m_menuJanelas, QStringLiteral("mnuWindowArrangeIcons"),
                  QStringLiteral("&Arrangar icons")),
            &QAction::triggered, this, &frmMain::arranjaIcones);
    // Rebuilt each time the menu opens, so the list matches the windows open at that moment.
    connect(m_menuJanelas, &QMenu::aboutToShow, this, &frmMain::preencheMenuJanelas);

    QMenu *ajuda = barra->addMenu(QStringLiteral("Aj&uda"));
    ajuda->setObjectName(QStringLiteral("mnuHelp"));
    connect(accao(ajuda, QStringLiteral("mnuHelpAbout"), QStringLiteral("&A cerca de...")),
            &QAction::triggered, this, &frmMain::abreSobre);
}

// Each button carries a key in its data, and one actionTriggered connection hands that key to
// carregaBotao. A new button therefore needs only a key that carregaBotao knows.
void frmMain::criaBarraFerramentas()
{
    QToolBar *tb = addToolBar(QStringLiteral("Barra de ferramentas"));
    tb->setObjectName(QStringLiteral("tbToolBar"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    QAction *processar =
        tb->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Processar"));
    processar->setObjectName(QStringLiteral("Processamento"));
    processar->setData(QStringLiteral("Processamento"));
    QAction *historico = tb->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                       QStringLiteral("Histórico"));
    historico->setObjectName(QStringLiteral("Historico"));
    historico->setData(QStringLiteral("Historico"));
    historico->setToolTip(QStringLiteral("Histórico de exportações"));
    tb->addSeparator();
    QAction *terminar = tb->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                      QStringLiteral("Terminar"));
    terminar->setObjectName(QStringLiteral("Fim"));
    terminar->setData(QStringLiteral("Fim"));

    connect(tb, &QToolBar::actionTriggered, this,
            [this](QAction *a) { carregaBotao(a->data().toString()); });
}

// Creates one fixed-width sunken label per slot of m_paineis, named Panel1 to Panel6; painel(n)
// hands them out 1-based.
void frmMain::criaBarraEstado()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBar"));
    barra->setSizeGripEnabled(true);
    for (int i = 0; i < int(m_paineis.size()); ++i) {
        auto *p = new QLabel(barra);
        p->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // Index 4, that is Panel5, is the only wider panel.
        p->setFixedWidth(Pixeis(i == 4 ? kLarguraPainel5 : kLarguraPainel));
        barra->addWidget(p);
        m_paineis[std::size_t(i)] = p;
    }
    m_paineis[0]->setText(QStringLiteral("Status"));
}

// 1-based: painel(1) is m_paineis[0]. Zero, negatives and anything above 6 answer nullptr, so
// callers must check the result.
QLabel *frmMain::painel(int numero) const
{
    if (numero < 1 || numero > int(m_paineis.size()))
        return nullptr;
    return m_paineis[std::size_t(numero - 1)];
}

// Two cases. With a stored height, only that height is kept, and the window is centred on the full
// primary screen at the fixed width. On a first start, it is sized to hold the export screens
// within the screen's available area. The arithmetic is done in twips and converted back to pixels
// at the end.
void frmMain::carregaGeometria()
{
    const auto settings = DefinicoesUtilizador();
    const std::optional<GeometriaTwips> guardada = LeGeometria(*settings);
    const QScreen *s = QGuiApplication::primaryScreen();
    GeometriaTwips g;
    if (guardada) {
        // With no primary screen, an 800×600 pixel screen is assumed.
        QSize ecra(Twips(800), Twips(600));
        if (s)
            ecra = QSize(Twips(s->geometry().width()), Twips(s->geometry().height()));
        g = GeometriaAoCarregar(*guardada, ecra);
    } else {
        QRect disponivel(0, 0, 800, 600);
        if (s)
            disponivel = s->availableGeometry();
        // Room for the title bar and frame comes off only on an area taller than 160 pixels. A
        // 1920×1080 area becomes 1904×1040, starting 8 to the right and 32 lower.
        if (disponivel.height() > 4 * (kBarraTituloPixeis + kBordaPixeis))
            disponivel.adjust(kBordaPixeis, kBarraTituloPixeis, -kBordaPixeis, -kBordaPixeis);
        // Everything around the MDI area. findChild would answer null before criaBarraFerramentas
        // has run, which is why the constructor calls this last.
        const int contorno =
            menuBar()->sizeHint().height() +
            findChild<QToolBar *>(QStringLiteral("tbToolBar"))->sizeHint().height() +
            statusBar()->sizeHint().height() + 2 * m_mdi->frameWidth();
        // The MDI height in twips is added to the converted surround; GeometriaInicial then caps
        // the sum at the available height.
        g = GeometriaInicial(Twips(contorno) + kAlturaAreaEcras,
                             QRect(Twips(disponivel.x()), Twips(disponivel.y()),
                                   Twips(disponivel.width()), Twips(disponivel.height())));
    }
    // setGeometry sets the window without its frame, which is why the frame room was taken out
    // above.
    setGeometry(Pixeis(g.left), Pixeis(g.top), Pixeis(g.width), Pixeis(g.height));
}

// Skipped while minimised, leaving the previously stored values in place; all four values are
// written although loading keeps only the height.
void frmMain::guardaGeometria()
{
    if (isMinimized())
        return;
    const QRect r = geometry();
    const auto settings = DefinicoesUtilizador();
    GravaGeometria(*settings, {Twips(r.x()), Twips(r.y()), Twips(r.width()), Twips(r.height())});
}

// With no connection, no company row, or a database error (shown with Mensagem), the title is just
// the program's name.
void frmMain::getNomeEmpresa()
{
    QString nome;
    if (m_bd) {
        try {
            if (const auto empresa = exports::NomeEmpresa(*m_bd))
                nome = u'[' + *empresa + u']';
        } catch (const DbError &e) {
            Mensagem(e.message(), 2);
        }
    }
    setWindowTitle(QStringLiteral("zun EDI ") + nome);
}

// The export type comes from the configuration file on every call, so a changed type opens that
// type's screen on the next call.
QWidget *frmMain::ChamaProcessamento()
{
    if (!m_bd)
        return nullptr;
    const PedidoEcra pedido = EcraDoTipo(config::LeTipoExportacao(m_ficheiro));
    if (!ecraRegistado(pedido.ecra)) {
        // A type that TipoPorNumero does not know is shown as its bare number, for example 7,
        // instead of a quoted name.
        const QString tipo = exports::TipoPorNumero(pedido.tipo)
                                 ? u'"' + exports::NomeTipoExportacao(pedido.tipo) + u'"'
                                 : QString::number(pedido.tipo);
        Mensagem(QStringLiteral("O ecrã do tipo de exportação %1 não está disponível nesta versão.")
                     .arg(tipo),
                 1);
        return nullptr;
    }
    // One screen per export type: a second one would list, and could mark,
    // the same documents. The open one comes forward instead.
    if (QWidget *aberto = activaAberto(chavePedido(pedido), kPropPedido))
        return aberto;
    // A null answer from criaEcra leaves nothing shown and is passed back to the caller.
    QWidget *ecra = criaEcra({*m_bd, m_ficheiro, pedido, this});
    if (ecra) {
        // The tag is what activaAberto compares as a string on the next call for the same request.
        ecra->setProperty(kPropPedido, chavePedido(pedido));
        mostraEcra(ecra);
    }
    return ecra;
}

void frmMain::mostraEcra(QWidget *ecra)
{
    // Read before the screen goes into an MDI window; WA_Resized tells whether the screen had set
    // a size of its own.
    const bool dimensionado = ecra->testAttribute(Qt::WA_Resized);
    const QSize tamanho = ecra->size();
    // A screen that closes itself (its export done) takes its MDI window with it.
    ecra->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *janela = m_mdi->addSubWindow(ecra);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so the MDI window closes on a later event loop pass rather than inside the screen's
    // own destruction.
    connect(ecra, &QObject::destroyed, janela, &QWidget::close, Qt::QueuedConnection);
    janela->show();
    // The MDI window does not take the screen's size by itself; it stays
    // within the MDI area, where the screen's own layout makes room for its
    // bottom row, and opens centred.
    if (dimensionado)
        janela->resize(tamanho + (janela->size() - janela->contentsRect().size()));
    else
        janela->adjustSize();
    // The viewport size means something only while the area is visible; before the main window
    // shows, the window keeps its size and is not centred.
    if (m_mdi->isVisible()) {
        const QSize area = m_mdi->viewport()->size();
        // Capped at the viewport but never below minimumSizeHint, so on a small area the window
        // can still exceed it.
        janela->resize(janela->size().boundedTo(area).expandedTo(janela->minimumSizeHint()));
        centraNaArea(janela);
    }
    m_mdi->setActiveSubWindow(janela);
}

void frmMain::abreLigacaoBaseDados()
{
    // Modal: exec returns only when the dialog closes, and its result is not used; each dialog
    // works on the configuration file m_ficheiro.
    ConfiguracaoBaseDados dialogo(m_ficheiro, this);
    dialogo.exec();
}

void frmMain::abreLigacaoServidorSQL()
{
    // The open connection stays as it is; the new values apply at the next start.
    ConfiguracaoSQL dialogo(m_ficheiro, ConfiguracaoSQL::Modo::Menu, this);
    dialogo.exec();
}

void frmMain::abreServidorFTP()
{
    // Modal, like the other configuration dialogs.
    ConfiguracaoFTP dialogo(m_ficheiro, this);
    dialogo.exec();
}

void frmMain::abreServidorSFTP()
{
    ConfiguracaoSFTP dialogo(m_ficheiro, this);
    dialogo.exec();
}

// Matches by object name, or by the string value of propriedade when one is given. The first match
// is restored if minimised and made active; matching stops there.
QWidget *frmMain::activaAberto(const QString &nome, const char *propriedade)
{
    for (QMdiSubWindow *janela : m_mdi->subWindowList()) {
        QWidget *ecra = janela->widget();
        // A closed screen is hidden until it goes; a minimised one is hidden too.
        if (!ecra || (ecra->isHidden() && !janela->isMinimized()))
            continue;
        if ((propriedade ? ecra->property(propriedade).toString() : ecra->objectName()) == nome) {
            if (janela->isMinimized())
                janela->showNormal();
            m_mdi->setActiveSubWindow(janela);
            return ecra;
        }
    }
    return nullptr;
}

void frmMain::abreParametros()
{
    const QString nome = QStringLiteral("frmParametros");
    // One at a time: a second screen would later save the values it read
    // before the first one was confirmed.
    if (activaAberto(nome))
        return;
    // A missing connection and an unregistered screen get the same message.
    if (!m_bd || !ecraRegistado(nome)) {
        Mensagem(QStringLiteral("O ecrã de parâmetros não está disponível nesta versão."), 1);
        return;
    }
    // No tag is set, so later reuse is found by object name alone. That works only if the created
    // screen is named frmParametros.
    PedidoEcra pedido;
    pedido.ecra = nome;
    pedido.tipo = config::LeTipoExportacao(m_ficheiro);
    if (QWidget *ecra = criaEcra({*m_bd, m_ficheiro, pedido, this}))
        mostraEcra(ecra);
}

QWidget *frmMain::abreHistorico()
{
    const QString nome = QStringLiteral("frmHistorico");
    // One is enough: it lists every type, and "Mais" pages further back.
    if (QWidget *aberto = activaAberto(nome))
        return aberto;
    if (!m_bd || !ecraRegistado(nome)) {
        Mensagem(QStringLiteral("O histórico de exportações não está disponível nesta versão."), 1);
        return nullptr;
    }
    PedidoEcra pedido;
    pedido.ecra = nome;
    // The configured type is passed along, though the history screen is matched by name only.
    pedido.tipo = config::LeTipoExportacao(m_ficheiro);
    QWidget *ecra = criaEcra({*m_bd, m_ficheiro, pedido, this});
    if (ecra)
        mostraEcra(ecra);
    return ecra;
}

void frmMain::ofereceCriarHistorico(bool oferecer)
{
    // The separator and the entry hide together, so no stray separator is left at the menu's end.
    m_separadorHistorico->setVisible(oferecer);
    m_criaHistorico->setVisible(oferecer);
}

// Diario::cria answers the names of the objects it created. An empty list means everything already
// existed. On success the offer is withdrawn either way; on a database error it stays, so the
// entry can be tried again.
void frmMain::criaHistorico()
{
    if (!m_bd)
        return;
    try {
        const QStringList criados = exports::Diario::cria(*m_bd);
        ofereceCriarHistorico(false);
        // Names starting with IX_ count as indices and the rest as tables: {A, B, IX_A} reports 2
        // tables and 1 index.
        const qsizetype indices = criados.filter(QRegularExpression(QStringLiteral("^IX_"))).size();
        Mensagem(criados.isEmpty()
                     ? QStringLiteral("O histórico de exportações já existia.")
                     : QStringLiteral("O histórico de exportações foi criado (%1 tabelas, %2 "
                                      "índices). As próximas exportações ficam registadas.")
                           .arg(criados.size() - indices)
                           .arg(indices),
                 1);
    } catch (const DbError &e) {
        Mensagem(QStringLiteral("Não foi possível criar o histórico de exportações.\n\n") +
                     e.message(),
                 2);
    }
}

void frmMain::abreSobre()
{
    SobreAplicacao dialogo(TituloAplicacao(), VersaoPrograma(), this);
    dialogo.exec();
}

void frmMain::carregaBotao(const QString &chave)
{
    // Keys are compared exactly, including case.
    if (chave == QStringLiteral("Processamento"))
        ChamaProcessamento();
    else if (chave == QStringLiteral("Historico"))
        abreHistorico();
    else if (chave == QStringLiteral("Fim"))
        close();
}

// Removes the entries added last time, the separator included, before adding one entry per MDI
// window. deleteLater is used because the menu is in the middle of opening.
void frmMain::preencheMenuJanelas()
{
    for (QAction *a : std::as_const(m_listaJanelas)) {
        m_menuJanelas->removeAction(a);
        a->deleteLater();
    }
    m_listaJanelas.clear();
    const QList<QMdiSubWindow *> janelas = m_mdi->subWindowList();
    if (janelas.isEmpty())
        return;
    m_listaJanelas << m_menuJanelas->addSeparator();
    int n = 0;
    for (QMdiSubWindow *janela : janelas) {
        ++n;
        QString titulo = janela->windowTitle();
        // Doubled so that a title such as "A&B" shows as written instead of making B a shortcut.
        titulo.replace(u'&', QStringLiteral("&&"));
        QAction *a = m_menuJanelas->addAction(
            (n < 10 ? u'&' + QString::number(n) : QString::number(n)) + u' ' + titulo);
        a->setCheckable(true);
        a->setChecked(janela == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, janela] {
            // The captured window may have closed since the menu was filled, so it is looked up
            // before use.
            if (m_mdi->subWindowList().contains(janela)) {
                if (janela->isMinimized())
                    janela->showNormal();
                m_mdi->setActiveSubWindow(janela);
            }
        });
        m_listaJanelas << a;
    }
}

// Splits the viewport into n bands, one per visible, non-minimised window, in list order. Each
// band runs from size*i/n to size*(i+1)/n, so the bands cover the area with no gap: a height of
// 100 and 3 windows gives 0–33, 33–66 and 66–100.
void frmMain::arranjaEmFaixas(bool horizontal)
{
    QList<QMdiSubWindow *> janelas;
    for (QMdiSubWindow *j : m_mdi->subWindowList())
        if (j->isVisible() && !j->isMinimized())
            janelas << j;
    if (janelas.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(janelas.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *j = janelas.at(i);
        // A maximised window would ignore the band geometry, so it is restored first.
        if (j->isMaximized())
            j->showNormal();
        if (horizontal) {
            // One above the other, each the full width.
            const int y0 = area.height() * i / n;
            const int y1 = area.height() * (i + 1) / n;
            j->setGeometry(area.x(), area.y() + y0, area.width(), y1 - y0);
        } else {
            // Side by side, each the full height.
            const int x0 = area.width() * i / n;
            const int x1 = area.width() * (i + 1) / n;
            j->setGeometry(area.x() + x0, area.y(), x1 - x0, area.height());
        }
    }
}

void frmMain::arranjaHorizontal()
{
    arranjaEmFaixas(true);
}

void frmMain::arranjaVertical()
{
    arranjaEmFaixas(false);
}

// Places minimised windows from the bottom-left corner rightwards. When the next one would pass
// the right edge, a new row starts above, raised by the tallest window of the row just filled. y
// is the bottom line of the current row.
void frmMain::arranjaIcones()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = area.left();
    int y = area.bottom() + 1;
    int alturaLinha = 0;
    for (QMdiSubWindow *j : m_mdi->subWindowList()) {
        if (!j->isVisible() || !j->isMinimized())
            continue;
        const QSize s = j->size();
        // The x > left test lets a window wider than the area still go first in its row, instead
        // of leaving an empty row behind.
        if (x > area.left() && x + s.width() > area.right() + 1) {
            x = area.left();
            y -= alturaLinha;
            alturaLinha = 0;
        }
        alturaLinha = std::max(alturaLinha, s.height());
        // A viewport whose bottom is 399 starts y at 400, so a 30 pixel high window lands at y
        // 370.
        j->move(x, y - s.height());
        x += s.width();
    }
}

// Once m_terminado is set, a later close is accepted at once, so terminado is emitted only once.
// Otherwise every child is asked to close, and if any stays visible nothing is saved. Only then
// come the geometry, the connection and the signal, in that order.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_terminado) {
        event->accept();
        return;
    }
    m_mdi->closeAllSubWindows();
    const QList<QMdiSubWindow *> restantes = m_mdi->subWindowList();
    // Closed children with WA_DeleteOnClose may still be listed until deleted; visibility tells
    // them apart from the ones that refused.
    if (std::any_of(restantes.cbegin(), restantes.cend(),
                    [](const QMdiSubWindow *j) { return j->isVisible(); })) {
        // A screen in the middle of an export refused to close: the program
        // goes on rather than pull the connection from under it.
        event->ignore();
        return;
    }
    guardaGeometria();
    if (m_bd)
        m_bd->close();
    m_terminado = true;
    event->accept();
    emit terminado();
}

} // namespace zunedi::gui
