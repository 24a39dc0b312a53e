// The main window: geometry kept between runs, title, menus and toolbar,
// closing, and the arrangement of child windows.

#include "guitestutil.h"

#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/versao.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;

namespace {

// Holds the main window's four stored geometry values as raw strings, so a test can store
// unreadable text as easily as numbers. A default-constructed value has all four empty, which
// geometriaAoAbrir takes as nothing stored.
struct Chaves {
    QString left, top, width, height;
};

// Reads the four keys from the Settings group. A key that is absent comes back as an empty string,
// because an invalid QVariant converts to an empty QString.
Chaves leChaves()
{
    // These names and the Settings group are where the tests expect frmMain's geometry; under
    // other names the closing tests would read empty strings.
    QSettings s(QStringLiteral("Talvor"), QStringLiteral("zunEDI"));
    s.beginGroup(QStringLiteral("Settings"));
    return {s.value(QStringLiteral("MainLeft")).toString(),
            s.value(QStringLiteral("MainTop")).toString(),
            s.value(QStringLiteral("MainWidth")).toString(),
            s.value(QStringLiteral("MainHeight")).toString()};
}

// Writes all four values, empty ones included, into the same group that leChaves reads.
void gravaChaves(const Chaves &c)
{
    QSettings s(QStringLiteral("Talvor"), QStringLiteral("zunEDI"));
    s.beginGroup(QStringLiteral("Settings"));
    s.setValue(QStringLiteral("MainLeft"), c.left);
    s.setValue(QStringLiteral("MainTop"), c.top);
    s.setValue(QStringLiteral("MainWidth"), c.width);
    s.setValue(QStringLiteral("MainHeight"), c.height);
}

// Removes every key under these names, not only the Settings group, so no geometry saved by an
// earlier test reaches the next window.
void limpaChaves()
{
    QSettings s(QStringLiteral("Talvor"), QStringLiteral("zunEDI"));
    s.clear();
}

// The full geometry of the primary screen, not its available area. The stored-geometry branch of
// geometriaAoAbrir centres against this size.
QSize ecra()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace

// Drives frmMain with real widgets. One private environment and database file serve the whole run.
// Each test gets a fresh connection in m_db, a cleared settings store and no configuration file,
// plus a window in m_main that cleanup destroys before the connection.
class tst_frmMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometriaAoAbrir_data();
    void geometriaAoAbrir();
    void fechoGuardaGeometria();
    void fechoMinimizadoNaoGuarda();
    void fimFechaLigacaoEJanelas();
    void ecraOcupadoImpedeFecho();

    void tituloDaEmpresa_data();
    void tituloDaEmpresa();

    void estrutura();
    void menusAbremDialogos_data();
    void menusAbremDialogos();
    void processarNoMenuENaBarra();
    void parametros();

    void arranjos();
    void listaDeJanelas();

    void mensagensVaoParaOMensageiroInstalado();

private:
    // Opens a plain 200 by 120 widget as a child screen through mostraEcra and returns that widget
    // itself, not the MDI frame it ends up inside.
    QWidget *abreFilha(const QString &titulo);

    std::unique_ptr<AmbientePrivado> m_ambiente;
    QString m_config;
    QString m_baseDados;
    std::unique_ptr<Db> m_db;
    // Reset explicitly in cleanup before m_db, so the window that setMybd handed the connection to
    // never outlives it.
    std::unique_ptr<frmMain> m_main;
};

void tst_frmMain::initTestCase()
{
    // Created once; the configuration and database paths below live inside it for the whole run.
    m_ambiente = std::make_unique<AmbientePrivado>();
    // init deletes this file before each test, so every window starts without one and
    // menusAbremDialogos can check that nothing was written.
    m_config = m_ambiente->ficheiro(QStringLiteral("zunEdi.zun"));
    m_baseDados = m_ambiente->ficheiro(QStringLiteral("sage.db"));
    // The database file is built once, with one company name; init opens a new connection to it
    // for each test.
    criaBaseDados(m_baseDados, QStringLiteral("Talvor, Lda."));
}

void tst_frmMain::init()
{
    // Clears stored geometry so that one test's saved window size cannot change the next window's
    // opening size.
    limpaChaves();
    QFile::remove(m_config);
    m_db = std::make_unique<Db>();
    // A fresh open connection per test, because several tests check that the window's ending
    // closes it.
    m_db->openSqlite(m_baseDados);
}

void tst_frmMain::cleanup()
{
    // Drops the factories that processarNoMenuENaBarra and parametros register. Their lambdas
    // capture those tests' locals by reference, and those locals are gone once the test returns.
    anulaRegistoEcra(QStringLiteral("frmProcessamento"));
    anulaRegistoEcra(QStringLiteral("frmParametros"));
    // The window goes first, then the connection it was given.
    m_main.reset();
    m_db.reset();
}

QWidget *tst_frmMain::abreFilha(const QString &titulo)
{
    // Parented to the main window so it is deleted with it if the test never closes it.
    auto *w = new QWidget(m_main.get());
    w->setWindowTitle(titulo);
    w->resize(200, 120);
    // arranjos reaches the MDI frame of this widget through parentWidget, and listaDeJanelas finds
    // it by title in the window menu.
    m_main->mostraEcra(w);
    return w;
}

// Each row gives what is stored before the window is built and the height, in twips, that the
// window must then open with.
void tst_frmMain::geometriaAoAbrir_data()
{
    QTest::addColumn<Chaves>("guardadas"); // empty: first start
    QTest::addColumn<int>("alturaTwips");  // 0: a first start's

    // Nothing stored: the window must size itself as on a first start.
    QTest::newRow("primeiro arranque") << Chaves{} << 0;
    // Only the height survives; the stored place and width are overridden.
    QTest::newRow("guardada") << Chaves{QStringLiteral("1500"), QStringLiteral("45"),
                                        QStringLiteral("3000"), QStringLiteral("4500")}
                              << 4500;
    // Four non-numeric strings with expected height 0 send this row down the first-start checks,
    // so unreadable values must be handled as if nothing were stored.
    QTest::newRow("ilegível") << Chaves{QStringLiteral("x"), QStringLiteral("y"),
                                        QStringLiteral("z"), QStringLiteral("alto")}
                              << 0;
}

// Builds the window without a connection and without showing it, then checks the geometry its
// constructor chose.
void tst_frmMain::geometriaAoAbrir()
{
    QFETCH(Chaves, guardadas);
    QFETCH(int, alturaTwips);
    // The first-start row stores nothing and leaves the store as init cleared it; the other two
    // rows write all four keys.
    if (!guardadas.height.isEmpty())
        gravaChaves(guardadas);

    m_main = std::make_unique<frmMain>(m_config);
    const QRect g = m_main->geometry();
    // Zero selects first-start behaviour, which is checked against the primary screen's available
    // area rather than against exact numbers.
    if (alturaTwips == 0) {
        // As tall as the screen allows, up to what the screens need, and
        // within the screen's free area, centred in it.
        const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(livre.contains(g), qPrintable(QDebug::toString(g)));
        // 6500 twips at 15 per pixel is 433.3, so the window must be taller than 433 pixels.
        QVERIFY(g.height() > 6500 / 15);
        // 20000 twips, or what the screen has room for.
        QVERIFY(g.width() == 1333 || g.width() >= livre.width() - 20);
        // Horizontal centring is allowed one pixel of slack, since an odd difference cannot split
        // evenly.
        QVERIFY(qAbs(g.center().x() - livre.center().x()) <= 1);
        return;
    }
    // The stored width of 3000 is ignored. 20000 twips at 15 per pixel is 1333.3, so the window is
    // 1333 pixels wide.
    QCOMPARE(g.width(), 1333); // 20000 twips
    // For the "guardada" row, 4500 twips divided by 15 gives 300 pixels.
    QCOMPARE(g.height(), alturaTwips / 15);
    // Centred on the screen (to the pixel; twips do not divide evenly).
    QVERIFY2(qAbs(g.x() - (ecra().width() - g.width()) / 2) <= 1,
             qPrintable(QString::number(g.x())));
    // Vertical centring is also measured against the whole screen from ecra, not against the free
    // area used in the first-start branch.
    QVERIFY2(qAbs(g.y() - (ecra().height() - g.height()) / 2) <= 1,
             qPrintable(QString::number(g.y())));
}

// Closing a normal window stores its geometry in twips, and a window built later reopens with that
// height.
void tst_frmMain::fechoGuardaGeometria()
{
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    // Set after show, so the values saved are the geometry the window really has when it closes.
    m_main->setGeometry(30, 45, 600, 400);
    // close returns true only if the close event was accepted.
    QVERIFY(m_main->close());

    const Chaves c = leChaves();
    // Each pixel value is stored multiplied by 15: left 30 becomes 450, top 45 becomes 675, width
    // 600 becomes 9000 and height 400 becomes 6000.
    QCOMPARE(c.left, QStringLiteral("450"));
    QCOMPARE(c.top, QStringLiteral("675"));
    QCOMPARE(c.width, QStringLiteral("9000"));
    QCOMPARE(c.height, QStringLiteral("6000"));

    // The next start keeps that height.
    frmMain seguinte(m_config);
    // The stored 6000 twips divided by 15 gives back the 400 pixels set before closing. This
    // second window is a local and is destroyed when the test returns.
    QCOMPARE(seguinte.geometry().height(), 400);
}

// Closing while minimised must leave the stored keys exactly as they were, while the connection is
// still closed.
void tst_frmMain::fechoMinimizadoNaoGuarda()
{
    const Chaves antes{QStringLiteral("1500"), QStringLiteral("45"), QStringLiteral("3000"),
                       QStringLiteral("4500")};
    // Known values are stored first, so any overwrite would show up as a difference.
    gravaChaves(antes);
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    m_main->setGeometry(30, 45, 600, 400);
    // Minimised after the geometry change, so a save here would have written 450, 675, 9000 and
    // 6000.
    m_main->showMinimized();
    QVERIFY(m_main->isMinimized());
    QVERIFY(m_main->close());

    const Chaves depois = leChaves();
    // All four keys are compared, not only the height.
    QCOMPARE(depois.left, antes.left);
    QCOMPARE(depois.top, antes.top);
    QCOMPARE(depois.width, antes.width);
    QCOMPARE(depois.height, antes.height);
    QVERIFY(!m_db->isOpen()); // the connection is closed all the same
}

// The toolbar's end button must hide the window, close the connection, emit terminado once, delete
// open child screens and store the geometry.
void tst_frmMain::fimFechaLigacaoEJanelas()
{
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    // A QPointer turns null when its object is deleted, so the child's deletion can be checked
    // without touching freed memory.
    QPointer<QWidget> filha = abreFilha(QStringLiteral("Ecrã"));
    // Connected before the click so that the single emission is recorded.
    QSignalSpy terminado(m_main.get(), &frmMain::terminado);

    // The toolbar's "Terminar" button, pressed as the operator does.
    auto *tb = m_main->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(tb);
    auto *fim = m_main->findChild<QAction *>(QStringLiteral("Fim"));
    QVERIFY(fim);
    // widgetForAction returns the button the toolbar made for the action. Clicking it goes through
    // the toolbar instead of calling trigger directly.
    auto *botao = qobject_cast<QToolButton *>(tb->widgetForAction(fim));
    QVERIFY(botao);
    QTest::mouseClick(botao, Qt::LeftButton);

    QVERIFY(!m_main->isVisible());
    QVERIFY(!m_db->isOpen());
    QCOMPARE(terminado.size(), 1);
    // QTRY_VERIFY keeps processing events until the pointer is null, which allows for a deletion
    // carried out on a later pass of the event loop.
    QTRY_VERIFY(filha.isNull());
    // The geometry is also written on this path.
    QVERIFY(!leChaves().height.isEmpty());
}

// A child screen that ignores its close event must stop the main window from closing, and none of
// the ending may take place.
void tst_frmMain::ecraOcupadoImpedeFecho()
{
    // A screen in the middle of an export refuses to close.
    class Ocupado : public QWidget
    {
    protected:
        // Ignoring the event is how a screen refuses to close.
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    };
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    auto *ocupado = new Ocupado;
    // Parented to the main window so it is destroyed together with m_main in cleanup.
    ocupado->setParent(m_main.get());
    m_main->mostraEcra(ocupado);
    QSignalSpy terminado(m_main.get(), &frmMain::terminado);

    // close returns false because the child's refusal stops the close.
    QVERIFY(!m_main->close());
    QVERIFY(m_main->isVisible());
    // The connection stays open and terminado has no emission, so none of the closing steps ran
    // before the refusal.
    QVERIFY(m_db->isOpen());
    QCOMPARE(terminado.size(), 0);
}

// Each row builds its own database, either with the given company name or, when the name is null,
// with no company row.
void tst_frmMain::tituloDaEmpresa_data()
{
    QTest::addColumn<QString>("empresa"); // null: EMPRESA has no row
    QTest::addColumn<QString>("titulo");

    QTest::newRow("com empresa") << QStringLiteral("Talvor, Lda.")
                                 << QStringLiteral("zun EDI [Talvor, Lda.]");
    // Accented letters and the ampersand appear in the title unchanged; a window title does not
    // treat & as a mnemonic marker.
    QTest::newRow("acentos") << QStringLiteral("Açores & Cª")
                             << QStringLiteral("zun EDI [Açores & Cª]");
    // With no company, the title is the base text followed by one space and no brackets.
    QTest::newRow("sem linha") << QString() << QStringLiteral("zun EDI ");
}

void tst_frmMain::tituloDaEmpresa()
{
    QFETCH(QString, empresa);
    QFETCH(QString, titulo);

    // Each row's database goes into its own temporary directory, which leaves the shared file and
    // m_db untouched.
    QTemporaryDir dir;
    const QString ficheiro = dir.filePath(QStringLiteral("empresa.db"));
    criaBaseDados(ficheiro, empresa);
    // Declared after the directory and before the window. The window is therefore destroyed first,
    // the connection next and the directory last.
    Db db;
    db.openSqlite(ficheiro);

    frmMain janela(m_config);
    janela.setMybd(db);
    janela.show();
    // Called explicitly after show, and the title is read only afterwards.
    janela.getNomeEmpresa();
    QCOMPARE(janela.windowTitle(), titulo);
}

// Checks the menus, toolbar and status bar as the constructor builds them, with no connection set
// and the window never shown.
void tst_frmMain::estrutura()
{
    m_main = std::make_unique<frmMain>(m_config);

    QStringList topo;
    // Top-level menu titles in order, mnemonic markers included.
    for (QAction *a : m_main->menuBar()->actions())
        topo << a->text();
    QCOMPARE(topo, (QStringList{QStringLiteral("&Processamento"), QStringLiteral("&Configuração"),
                                QStringLiteral("&Janelas"), QStringLiteral("Aj&uda")}));

    // The processing command first, then the history.
    auto *processamento = m_main->findChild<QMenu *>(QStringLiteral("mnuProcessamento"));
    QVERIFY(processamento);
    QStringList itens;
    // The objectName and the text are recorded together, so both the identifier that code looks up
    // and the label the operator sees are checked.
    for (QAction *a : processamento->actions())
        itens << a->objectName() + u'=' + a->text();
    QCOMPARE(itens, (QStringList{QStringLiteral("MP=&Processamento"),
                                 QStringLiteral("mnuHistorico=&Histórico de exportações")}));

    // Configuration menu, separators included, in order; the journal's
    // creation is offered only when the start-up found none.
    auto *tools = m_main->findChild<QMenu *>(QStringLiteral("mnuTools"));
    QVERIFY(tools);
    itens.clear();
    // Hidden actions are left out and separators are listed as a dash, so the list matches what
    // the operator sees.
    for (QAction *a : tools->actions())
        if (a->isVisible())
            itens << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
    const QStringList configuracao{QStringLiteral("mnuToolsOptions=&Ligação a Base de Dados"),
                                   QStringLiteral("Conf_SQL=Ligação ao Servidor &SQL"),
                                   QStringLiteral("mConf_t=-"),
                                   QStringLiteral("MC_Ftp=Servidor FTP"),
                                   QStringLiteral("MC_sFTP=Servidor SFTP"),
                                   QStringLiteral("mc2=-"),
                                   QStringLiteral("mCong_Parametros=&Parametros")};
    QCOMPARE(itens, configuracao);
    // After this call the history-creation entry and its separator are visible at the end of the
    // configuration menu; before it they were absent from the visible list.
    m_main->ofereceCriarHistorico(true);
    itens.clear();
    for (QAction *a : tools->actions())
        if (a->isVisible())
            itens << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(itens, (configuracao + QStringList{QStringLiteral("mc3=-"),
                                                QStringLiteral("mCriaHistorico=Criar histórico de "
                                                               "exportações")}));

    auto *janelas = m_main->findChild<QMenu *>(QStringLiteral("mnuWindow"));
    QVERIFY(janelas);
    itens.clear();
    for (QAction *a : janelas->actions())
        itens << a->objectName() + u'=' + a->text();
    QCOMPARE(itens,
             (QStringList{QStringLiteral("mnuWindowCascade=Em &cascata"),
                          QStringLiteral("mnuWindowTileHorizontal=Arranjar &horizontalmente"),
                          QStringLiteral("mnuWindowTileVertical=Arranjar &verticalmente"),
                          QStringLiteral("mnuWindowArrangeIcons=&Arrangar icons")}));

    auto *tb = m_main->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(tb);
    itens.clear();
    // Toolbar entries are identified here by their data rather than by objectName.
    for (QAction *a : tb->actions())
        itens << (a->isSeparator() ? QStringLiteral("-") : a->data().toString() + u'=' + a->text());
    QCOMPARE(itens, (QStringList{QStringLiteral("Processamento=Processar"),
                                 QStringLiteral("Historico=Histórico"), QStringLiteral("-"),
                                 QStringLiteral("Fim=Terminar")}));

    // Six panels of 2540 twips, the fifth of 4154.
    QVERIFY(m_main->findChild<QStatusBar *>(QStringLiteral("StatusBar")));
    // At 15 twips per pixel, 2540 twips is 169.3 and 4154 twips is 276.9. The expected widths of
    // 169 and 277 therefore come from rounding to the nearest pixel.
    for (int i = 1; i <= 6; ++i) {
        QLabel *p = m_main->painel(i);
        QVERIFY(p);
        QCOMPARE(p->width(), i == 5 ? 277 : 169);
    }
    // Panel numbering starts at 1, and the first panel's text is "Status".
    QCOMPARE(m_main->painel(1)->text(), QStringLiteral("Status"));
    // An index past the sixth panel gives nullptr rather than a label.
    QCOMPARE(m_main->painel(7), nullptr);
}

// Each row pairs an action's objectName with the object name of the dialog it must open and that
// dialog's title.
void tst_frmMain::menusAbremDialogos_data()
{
    QTest::addColumn<QString>("accao");
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<QString>("titulo");

    QTest::newRow("base de dados")
        << QStringLiteral("mnuToolsOptions") << QStringLiteral("ConfiguracaoBaseDados")
        << QStringLiteral("Ligação a Base de Dados");
    QTest::newRow("sql") << QStringLiteral("Conf_SQL") << QStringLiteral("ConfiguracaoSQL")
                         << QStringLiteral("Ligação ao Servidor SQL");
    QTest::newRow("ftp") << QStringLiteral("MC_Ftp") << QStringLiteral("ConfiguracaoFTP")
                         << QStringLiteral("Servidor FTP");
    QTest::newRow("sftp") << QStringLiteral("MC_sFTP") << QStringLiteral("ConfiguracaoSFTP")
                          << QStringLiteral("Servidor SFTP");
    QTest::newRow("sobre") << QStringLiteral("mnuHelpAbout") << QStringLiteral("SobreAplicacao")
                           << QStringLiteral("Acerca de zun EDI");
}

// Each action must open its dialog modally. Rejecting the dialog must write no configuration file
// and leave the connection open.
void tst_frmMain::menusAbremDialogos()
{
    // Declared before the window, so it is destroyed after the window.
    Vigia vigia;
    QFETCH(QString, accao);
    QFETCH(QString, dialogo);
    QFETCH(QString, titulo);

    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    auto *a = m_main->findChild<QAction *>(accao);
    QVERIFY(a);

    QString visto;
    bool modal = false;
    QStringList rotulos;
    // quandoAparecer runs the callback when a widget named by dialogo appears; the returned value
    // tells afterwards whether it ran.
    const auto feito = vigia.quandoAparecer(dialogo, [&](QWidget *w) {
        visto = w->windowTitle();
        modal = w->isModal();
        // Label texts are collected before the rejection, while the dialog still exists.
        for (QLabel *l : w->findChildren<QLabel *>())
            rotulos << l->text();
        // Rejecting is the same as leaving the dialog without saving; the cast relies on the
        // widget being a QDialog.
        qobject_cast<QDialog *>(w)->reject();
    });
    a->trigger();
    // False here would mean the dialog never appeared, and the checks below would compare empty
    // values.
    QVERIFY(*feito);
    QCOMPARE(visto, titulo);
    QVERIFY(modal);
    // Leaving a settings dialog without saving writes nothing.
    QVERIFY(!QFile::exists(m_config));
    // The connection dialogs say when new values apply; the about box says the version.
    if (accao == QStringLiteral("Conf_SQL") || accao == QStringLiteral("mnuToolsOptions"))
        QVERIFY(rotulos.contains(
            QStringLiteral("Os novos valores são usados no próximo arranque do programa.")));
    // The about box must show "Versão " followed by exactly what VersaoPrograma returns.
    if (accao == QStringLiteral("mnuHelpAbout"))
        QVERIFY(rotulos.contains(QStringLiteral("Versão ") + VersaoPrograma()));
    QVERIFY(m_db->isOpen()); // the open connection is left alone
}

// The processing screen, asked for from the menu and then from the toolbar, must be created once
// and sit in a single MDI subwindow.
void tst_frmMain::processarNoMenuENaBarra()
{
    int abertos = 0;
    // registaEcra files this factory under the screen's name. The factory counts its calls and
    // returns a plain widget with the parent the context gives.
    registaEcra(QStringLiteral("frmProcessamento"), [&](const ContextoEcra &ctx) -> QWidget * {
        ++abertos;
        return new QWidget(ctx.parent);
    });
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();

    // The menu action goes first; then the toolbar button of the action named Processamento asks
    // for the same screen a second time.
    m_main->findChild<QAction *>(QStringLiteral("MP"))->trigger();
    auto *tb = m_main->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    auto *processar = m_main->findChild<QAction *>(QStringLiteral("Processamento"));
    QTest::mouseClick(tb->widgetForAction(processar), Qt::LeftButton);

    // The second brings the first forward.
    QCOMPARE(abertos, 1);
    // One factory call and one subwindow mean the second request reused the open screen instead of
    // building another.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

// With no frmParametros factory registered, the parameters entry gives one information message and
// opens nothing. Once a factory is registered, it opens the screen.
void tst_frmMain::parametros()
{
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    QAction *parametros = m_main->findChild<QAction *>(QStringLiteral("mCong_Parametros"));
    QVERIFY(parametros);

    {
        // Messages are gathered while this object lives, and the block confines the gathering to
        // the first trigger.
        GravaMensagens mensagens;
        parametros->trigger();
        QCOMPARE(mensagens->mensagens.size(), 1);
        QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Informacao);
        // The message came instead of a screen.
        QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    }

    QString pedido;
    // The factory records the screen name carried in the request.
    registaEcra(QStringLiteral("frmParametros"), [&](const ContextoEcra &ctx) -> QWidget * {
        pedido = ctx.pedido.ecra;
        return new QWidget(ctx.parent);
    });
    parametros->trigger();
    QCOMPARE(pedido, QStringLiteral("frmParametros"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

// Each window-menu arrangement is checked through the geometry of two subwindows measured against
// the MDI viewport.
void tst_frmMain::arranjos()
{
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    QWidget *a = abreFilha(QStringLiteral("A"));
    QWidget *b = abreFilha(QStringLiteral("B"));
    // The subwindow frames are the parents of the widgets that abreFilha returned, and the
    // arrangements move those frames.
    QMdiSubWindow *ja = qobject_cast<QMdiSubWindow *>(a->parentWidget());
    QMdiSubWindow *jb = qobject_cast<QMdiSubWindow *>(b->parentWidget());
    QVERIFY(ja && jb);
    // The viewport's rectangle is the space the tiled windows must fill.
    const QRect area = m_main->mdiArea()->viewport()->rect();
    // Triggers the window-menu action with the given objectName; the action must exist under that
    // name.
    const auto dispara = [&](const char *nome) {
        m_main->findChild<QAction *>(QString::fromLatin1(nome))->trigger();
    };

    // Horizontally: one above the other, each as wide as the area.
    dispara("mnuWindowTileHorizontal");
    QCOMPARE(ja->width(), area.width());
    QCOMPARE(jb->width(), area.width());
    // QRect::bottom is top plus height minus 1. bottom + 1 equal to the next top therefore means
    // the two windows touch with no gap and no overlap.
    QCOMPARE(ja->geometry().bottom() + 1, jb->geometry().top());
    // Heights that add up to the area's height mean the two windows together fill it.
    QCOMPARE(ja->height() + jb->height(), area.height());

    // Vertically: side by side, each as high as the area.
    dispara("mnuWindowTileVertical");
    QCOMPARE(ja->height(), area.height());
    QCOMPARE(jb->height(), area.height());
    // The same check for widths: right + 1 meets the next window's left edge.
    QCOMPARE(ja->geometry().right() + 1, jb->geometry().left());

    dispara("mnuWindowCascade");
    // Cascading places the second window below and to the right of the first.
    QVERIFY(jb->x() > ja->x() && jb->y() > ja->y());

    // Icons: the minimised windows in a row along the bottom.
    ja->showMinimized();
    jb->showMinimized();
    dispara("mnuWindowArrangeIcons");
    // Both minimised frames rest on the bottom of the area, the first at x 0 and the second
    // starting where the first ends.
    QCOMPARE(ja->geometry().bottom(), area.bottom());
    QCOMPARE(jb->geometry().bottom(), area.bottom());
    QCOMPARE(ja->x(), 0);
    QCOMPARE(jb->x(), ja->width());
}

void tst_frmMain::listaDeJanelas()
{
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    // A title containing an ampersand, which the menu must double so that it shows literally.
    QWidget *a = abreFilha(QStringLiteral("CTT & Cª"));
    abreFilha(QStringLiteral("Tape"));
    auto *menu = m_main->findChild<QMenu *>(QStringLiteral("mnuWindow"));

    // Emitting aboutToShow makes the menu rebuild its window list as it does when opened. Entries
    // without an objectName are the listed windows, since the fixed arrangement actions have
    // names, and " *" marks a checked entry.
    const auto lista = [&] {
        emit menu->aboutToShow();
        QStringList textos;
        for (QAction *x : menu->actions())
            if (x->objectName().isEmpty() && !x->isSeparator())
                textos << x->text() + (x->isChecked() ? QStringLiteral(" *") : QString());
        return textos;
    };
    // "&1" and "&2" are mnemonics and "&&" is the title's own ampersand. The window opened last is
    // active, so its entry is checked.
    QCOMPARE(lista(), (QStringList{QStringLiteral("&1 CTT && Cª"), QStringLiteral("&2 Tape *")}));

    // Choosing an entry activates that window; the list follows the windows.
    for (QAction *x : menu->actions())
        if (x->text().startsWith(QStringLiteral("&1")))
            x->trigger();
    // Triggering the "&1" entry makes the first window the active subwindow.
    QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), a);
    // Closing it leaves one window, which is then numbered 1 and active. QTRY_COMPARE retries
    // while events remove the closed subwindow.
    a->close();
    QTRY_COMPARE(lista(), (QStringList{QStringLiteral("&1 Tape *")}));
}

// Expands to main, which creates the application and runs every private slot of tst_frmMain as a
// test.
QTEST_MAIN(tst_frmMain)
void tst_frmMain::mensagensVaoParaOMensageiroInstalado()
{
    // A recorder installed as the messenger. instalaMensageiro returns the previous messenger,
    // which is put back afterwards so later messages go where they did before.
    auto g = std::make_shared<testes::GravadorMensagens>();
    auto anterior = instalaMensageiro(g);
    // Kinds 0 and 2 are both recorded, and kind 2 is counted among the errors checked below.
    Mensagem(QStringLiteral("aviso"), 0);
    Mensagem(QStringLiteral("erro"), 2);
    Mensagem(QStringLiteral("nada"), 3); // unknown kinds show nothing
    // A writer's notice keeps its own title; without one it gets the usual.
    Comunica({QStringLiteral("falhou"), TipoMensagem::Erro, QStringLiteral("zun EDI")});
    Comunica({QStringLiteral("feito"), TipoMensagem::Simples, {}});
    instalaMensageiro(anterior);
    // The texts arrive in the order sent, and "nada" is missing.
    QCOMPARE(g->textos(), (QStringList{QStringLiteral("aviso"), QStringLiteral("erro"),
                                       QStringLiteral("falhou"), QStringLiteral("feito")}));
    // Entries 1 to 3 are the titles of "erro", "falhou" and "feito". Messages without a title of
    // their own get "EDI", while the notice that had one keeps it.
    QCOMPARE(g->titulos().mid(1, 3), (QStringList{QStringLiteral("EDI"), QStringLiteral("zun EDI"),
                                                  QStringLiteral("EDI")}));
    // Two errors: kind 2 through Mensagem and TipoMensagem::Erro through Comunica. Only the
    // Simples notice lands in simples.
    QCOMPARE(g->erros.size(), 2);
    QCOMPARE(g->simples, QStringList{QStringLiteral("feito")});
}

#include "tst_frmmain.moc"
