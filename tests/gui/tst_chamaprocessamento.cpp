// The dispatch from export type to screen, and how the main window opens the
// screens it dispatches to.

#include "guitestutil.h"

#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/inifile.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/carriers/frmurbanos.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;

namespace {

// Every screen name the dispatch can return; registaGravador registers these and cleanup
// unregisters them, so a name missing here would keep its registration into the next test.
const QStringList kEcras = {QStringLiteral("frmUrbanos"),      QStringLiteral("frmProAlliance"),
                            QStringLiteral("frmRsContreras"),  QStringLiteral("frmCTT"),
                            QStringLiteral("frmTape"),         QStringLiteral("frmSal"),
                            QStringLiteral("frmProcessamento")};

} // namespace

class tst_ChamaProcessamento : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ecraDoTipo_data();
    void ecraDoTipo();
    void tipoConfiguradoEscolheEcra_data();
    void tipoConfiguradoEscolheEcra();
    void umEcraPorTipo();
    void ecraSemRegistoAvisaSemAbrir();
    void ecraQueSeFechaLevaAJanela();
    void fabricaQueRecusaNaoAbreJanela();
    void cadaTipoAbreOSeuEcra_data();
    void cadaTipoAbreOSeuEcra();

private:
    void escreveTipo(const QString &texto);
    void registaGravador();

    std::unique_ptr<AmbientePrivado> m_ambiente;
    QString m_config;
    QString m_baseDados;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<frmMain> m_main;
    std::vector<ContextoEcra> m_pedidos; // a reference member: not assignable
};

// All tests share this database with the "Empresa Teste" row.
void tst_ChamaProcessamento::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    m_config = m_ambiente->ficheiro(QStringLiteral("zunEdi.zun"));
    m_baseDados = m_ambiente->ficheiro(QStringLiteral("sage.db"));
    criaBaseDados(m_baseDados, QStringLiteral("Empresa Teste"));
}

// Each test gets a fresh connection and window; with the file removed, "Tipo de Exportacao" is
// absent unless the test writes it.
void tst_ChamaProcessamento::init()
{
    QFile::remove(m_config);
    m_db = std::make_unique<Db>();
    m_db->openSqlite(m_baseDados);
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    m_pedidos.clear();
}

// Registrations outlive a test unless removed here; the window goes before the connection it was
// given.
void tst_ChamaProcessamento::cleanup()
{
    for (const QString &e : kEcras)
        anulaRegistoEcra(e);
    m_main.reset();
    m_db.reset();
}

void tst_ChamaProcessamento::escreveTipo(const QString &texto)
{
    // A QVERIFY inside this void helper returns from the helper only, so the calling test goes on
    // after a failed write.
    QVERIFY(IniFile::write(m_config, QStringLiteral("Configuracao"),
                           QStringLiteral("Tipo de Exportacao"), texto));
}

// Each factory records the context it was given and returns a plain 300×200 widget named after the
// requested screen, whose parent is the context's parent.
void tst_ChamaProcessamento::registaGravador()
{
    for (const QString &e : kEcras)
        registaEcra(e, [this](const ContextoEcra &ctx) -> QWidget * {
            m_pedidos.push_back(ctx);
            auto *w = new QWidget(ctx.parent);
            w->setObjectName(ctx.pedido.ecra);
            w->resize(300, 200);
            return w;
        });
}

void tst_ChamaProcessamento::ecraDoTipo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("ecra");
    // The screen's extra value; an invalid QVariant means "not set".
    QTest::addColumn<QVariant>("argumento");

    // Rows are named by their number, for example "6"; an empty argument stands for none.
    const auto linha = [&](int tipo, const char *ecra, QVariant argumento = {}) {
        QTest::addRow("%d", tipo) << tipo << QString::fromLatin1(ecra) << argumento;
    };
    linha(0, "frmProcessamento");
    linha(1, "frmProcessamento");
    linha(2, "frmProcessamento");
    // Types 3 and 5 share frmUrbanos; the argument 0 or 1 tells them apart.
    linha(3, "frmUrbanos", 0); // Tas = False
    linha(4, "frmProAlliance");
    linha(5, "frmUrbanos", 1); // Tas = True
    linha(6, "frmRsContreras", 6);
    linha(7, "frmCTT");
    linha(8, "frmTape", 8);
    linha(9, "frmRsContreras", 9);
    linha(10, "frmTape", 10);
    linha(11, "frmSal");
    linha(12, "frmRsContreras", 12);
    linha(13, "frmProcessamento");
    // Out-of-range numbers fall back to the generic screen with no argument.
    linha(-1, "frmProcessamento");
    linha(99, "frmProcessamento");
}

void tst_ChamaProcessamento::ecraDoTipo()
{
    QFETCH(int, tipo);
    QFETCH(QString, ecra);
    QFETCH(QVariant, argumento);

    const PedidoEcra p = EcraDoTipo(tipo);
    QCOMPARE(p.ecra, ecra);
    QCOMPARE(p.tipo, tipo);
    // The argument is present exactly when the row gives one.
    QCOMPARE(p.argumento.has_value(), argumento.isValid());
    if (argumento.isValid())
        QCOMPARE(*p.argumento, argumento.toInt());
}

void tst_ChamaProcessamento::tipoConfiguradoEscolheEcra_data()
{
    QTest::addColumn<QString>("texto"); // as stored in the configuration file
    QTest::addColumn<int>("tipo");      // the type the dispatch must see
    QTest::addColumn<QString>("ecra");

    QTest::newRow("GoExpress") << QStringLiteral("9") << 9 << QStringLiteral("frmRsContreras");
    QTest::newRow("CTM") << QStringLiteral("10") << 10 << QStringLiteral("frmTape");
    QTest::newRow("TAS") << QStringLiteral("5") << 5 << QStringLiteral("frmUrbanos");
    QTest::newRow("Dachser") << QStringLiteral("13") << 13 << QStringLiteral("frmProcessamento");
    // A null text skips escreveTipo, so the key is absent and the type read is 0.
    QTest::newRow("vazio") << QString() << 0 << QStringLiteral("frmProcessamento");
    // Text that is not a number is also read as 0.
    QTest::newRow("texto") << QStringLiteral("abc") << 0 << QStringLiteral("frmProcessamento");
    // An unknown number is passed on as it is, but gets the generic screen.
    QTest::newRow("desconhecido") << QStringLiteral("99") << 99
                                  << QStringLiteral("frmProcessamento");
}

void tst_ChamaProcessamento::tipoConfiguradoEscolheEcra()
{
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    QFETCH(QString, ecra);

    registaGravador();
    if (!texto.isNull())
        escreveTipo(texto);

    QWidget *aberto = m_main->ChamaProcessamento();
    QVERIFY(aberto);
    QCOMPARE(m_pedidos.size(), std::size_t(1));
    const ContextoEcra &ctx = m_pedidos.front();
    QCOMPARE(ctx.pedido, EcraDoTipo(tipo));
    QCOMPARE(ctx.pedido.ecra, ecra);
    // Compares addresses: the factory got the same Db object, not a copy.
    QCOMPARE(&ctx.bd, m_db.get());
    QCOMPARE(ctx.ficheiroConfiguracao, m_config);
    QCOMPARE(ctx.parent, m_main.get());
    QCOMPARE(aberto->objectName(), ecra);
}

// Types 8 and 10 both name frmTape, so the reuse of an open screen goes by type and not by screen
// name.
void tst_ChamaProcessamento::umEcraPorTipo()
{
    registaGravador();
    escreveTipo(QStringLiteral("8"));
    QWidget *primeiro = m_main->ChamaProcessamento();
    QVERIFY(primeiro);
    // The MDI window keeps the size the screen gave itself.
    QCOMPARE(primeiro->size(), QSize(300, 200));
    // Again for the same type: the open screen, not a second one.
    QCOMPARE(m_main->ChamaProcessamento(), primeiro);
    QCOMPARE(m_pedidos.size(), std::size_t(1));

    // The same screen for another type is another screen.
    escreveTipo(QStringLiteral("10"));
    QWidget *segundo = m_main->ChamaProcessamento();
    QVERIFY(segundo && segundo != primeiro);
    QCOMPARE(segundo->objectName(), primeiro->objectName());
    const QList<QMdiSubWindow *> janelas = m_main->mdiArea()->subWindowList();
    QCOMPARE(janelas.size(), 2);
    QCOMPARE(janelas.at(1)->widget(), segundo);
    // The newly opened screen's subwindow is the active one.
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), janelas.at(1));

    escreveTipo(QStringLiteral("8"));
    // Returning to type 8 reactivates the first subwindow instead of opening another.
    QCOMPARE(m_main->ChamaProcessamento(), primeiro);
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), janelas.at(0));
}

// Nothing is registered in this test, so type 7 (frmCTT) finds no factory: an informational
// message names "CTT" and no subwindow opens.
void tst_ChamaProcessamento::ecraSemRegistoAvisaSemAbrir()
{
    GravaMensagens mensagens;
    escreveTipo(QStringLiteral("7"));
    QCOMPARE(m_main->ChamaProcessamento(), nullptr);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Informacao);
    QVERIFY2(mensagens->mensagens.first().texto.contains(QStringLiteral("\"CTT\"")),
             qPrintable(mensagens->mensagens.first().texto));
}

void tst_ChamaProcessamento::ecraQueSeFechaLevaAJanela()
{
    registaGravador();
    QPointer<QWidget> ecra = m_main->ChamaProcessamento();
    QVERIFY(ecra);
    QPointer<QMdiSubWindow> janela = m_main->mdiArea()->subWindowList().value(0);
    QVERIFY(janela);
    ecra->close(); // as a screen does when its export is done
    // QTRY_VERIFY waits through the event loop, because the subwindow goes away some time after
    // close().
    QTRY_VERIFY(janela.isNull());
    QVERIFY(ecra.isNull());
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

// No type is written, so the dispatch asks for frmProcessamento, whose factory returns nullptr; no
// window opens and no message is given.
void tst_ChamaProcessamento::fabricaQueRecusaNaoAbreJanela()
{
    GravaMensagens mensagens;
    registaEcra(QStringLiteral("frmProcessamento"), [](const ContextoEcra &) { return nullptr; });
    QCOMPARE(m_main->ChamaProcessamento(), nullptr);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(mensagens->mensagens.isEmpty());
}

// Every type of the table opens a real screen of the kind the table names,
// on the demo database and its configuration.
void tst_ChamaProcessamento::cadaTipoAbreOSeuEcra_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("ecra");
    // One row per entry of the type table, named by the type's name.
    for (const exports::TipoExportacao &t : exports::TiposExportacao())
        QTest::newRow(qPrintable(t.nome())) << t.numero << t.ecra;
}

void tst_ChamaProcessamento::cadaTipoAbreOSeuEcra()
{
    QFETCH(int, tipo);
    QFETCH(QString, ecra);
    // Static, so all rows share one demo, made only when its configuration file is not there yet;
    // it lives until the program exits.
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("zunEdi.zun"));
    if (!QFileInfo::exists(config)) {
        demo::Options o;
        o.documents = 50;
        demo::createDemo(dir.path(), o);
    }
    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    GravaMensagens mensagens;
    // Registers the real screens; cleanup then unregisters the names in kEcras.
    registaEcras();
    const PedidoEcra pedido = EcraDoTipo(tipo);
    QCOMPARE(pedido.ecra, ecra);
    QWidget anfitriao;
    // The context fields go in the order bd, configuration file, request and parent, the same
    // fields checked in tipoConfiguradoEscolheEcra.
    QWidget *w = criaEcra({db, config, pedido, &anfitriao});
    QVERIFY(w);
    QCOMPARE(w->objectName(), ecra);
    QCOMPARE(w->parentWidget(), &anfitriao);
    // One screen serves Urbanos and TAS: the row's value tells it which.
    if (auto *urbanos = qobject_cast<frmUrbanos *>(w))
        QCOMPARE(urbanos->Tas, tipo == config::TAS);
    // value(0) gives an empty message when there is none, so the failure text is empty only on
    // success.
    QVERIFY2(mensagens->mensagens.isEmpty(), qPrintable(mensagens->mensagens.value(0).texto));
    delete w; // before the connection it uses
}

QTEST_MAIN(tst_ChamaProcessamento)
#include "tst_chamaprocessamento.moc"
