// The sales map screen on a small hand-made database: opened by the main
// window's dispatch for type 11, its defaults, extracting (and extracting
// nothing), failures that leave it usable, and the grid exported to .xls
// with its grouping, captions and hidden columns, read back with libfreexl.

#include "guitestutil.h"
#include "support/basedadosteste.h"
#include "support/livroxls.h"

#include "core/config/configuracao.h"
#include "core/edi/zeradazaru.h"
#include "core/platform/clock.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/edi/frmsal.h"
#include "gui/widgets/grelha.h"

#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// The fixed clock drives every date on the screen: the default period runs from the first of this
// month (1 March) to this day (20 March), and the export file name carries this day as 20260320.
const QDateTime kAgora(QDate(2026, 3, 20), QTime(10, 0));
const QString kFicheiro = u"exp_20260320.xls"_s;

// Columns of the map, counted from 0.
constexpr int cCalday = 0, cCompCode = 1, cCliente = 14, cValor = 20, cNumero = 35;
// With one column hidden before the export, the file has 37 columns instead of these 38.
constexpr int kColunasDoMapa = 38;

} // namespace

class tst_frmSal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void despachoAbreEcraDoMapa();
    void ecraAoAbrir();
    void extrairMostraGrelhaEPeriodoVazioEsconde();
    void extraccaoFalhadaAvisaEFicaUtilizavel();
    void exportaOQueAGrelhaMostra();
    void exportacaoFalhadaAvisaEFicaUtilizavel();

private:
    // Opens the screen through the main window's dispatch, as the menu does; qobject_cast yields
    // null if the dispatch opened a screen of another class, so callers QVERIFY the result.
    frmSal *abreEcra();
    // Default-constructed dates are invalid, so extrai(ecra) leaves both date fields as they are
    // and extracts over the screen's default period.
    void extrai(frmSal *ecra, const QDate &de = {}, const QDate &ate = {});
    QString pastaSaida() const { return m_dir->filePath(u"out"_s); }
    // Every message the screen raised since init, in order; tests compare its size before and
    // after a click, so each click's messages are counted.
    QList<GravadorMensagens::Registo> &mensagens() { return m_mensagens->m->mensagens; }

    // Built once for the whole test case; every other member below is rebuilt by init and released
    // by cleanup for each test.
    std::unique_ptr<AmbientePrivado> m_ambiente;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<GravaMensagens> m_mensagens;
};

void tst_frmSal::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    // Set before any screen opens, so the defaults and the file name checked in the tests are the
    // same on every run.
    Clock::setFixed(kAgora);
}

void tst_frmSal::cleanupTestCase()
{
    // Passes a null QDateTime to undo the fixed time, so later test cases in the same process are
    // not held to 20 March.
    Clock::setFixed(QDateTime());
}

void tst_frmSal::init()
{
    using testes::insere;
    using testes::insereDocumento;
    using testes::insereLinha;
    // A fresh temporary folder per test holds the configuration, the database and the output
    // folder, so no export from one test is seen by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(pastaSaida()));
    m_config = m_dir->filePath(u"zunEdi.zun"_s);
    // The export type Zeradazaru is what makes "Processamento" open frmSal; the output folder is
    // the one the export writes into and the one a test later points elsewhere.
    QVERIFY(config::GravaTipoExportacao(m_config, config::Zeradazaru));
    QVERIFY(config::GravaDirectoria(m_config, pastaSaida()));

    m_db = std::make_unique<Db>();
    m_db->openSqlite(m_dir->filePath(u"sage.db"_s), true);
    demo::createSchema(*m_db);
    for (const QString &artigo : {u"ART1"_s, u"ART2"_s})
        insere(*m_db, u"CLART"_s,
               {{u"CODIGO"_s, artigo}, {u"CL07"_s, u"1"_s}, {u"CL08"_s, u"1"_s}});
    struct Doc {
        int numero;
        QDate dia;
        QString cliente;
        QList<QPair<QString, double>> linhas; // article, value
    };
    // Three invoices fall in March and give four lines (invoice 1 has two), so the default period
    // 1–20 March yields 4 rows; invoice 4 on 10 February is outside it and is the only row for
    // February.
    const QList<Doc> docs = {
        {1, QDate(2026, 3, 5), u"1001"_s, {{u"ART1"_s, 10}, {u"ART2"_s, 4.5}}},
        {2, QDate(2026, 3, 6), u"1002"_s, {{u"ART1"_s, 15}}},
        {3, QDate(2026, 3, 6), u"1001"_s, {{u"ART2"_s, 7.25}}},
        {4, QDate(2026, 2, 10), u"1001"_s, {{u"ART1"_s, 1}}},
    };
    for (const Doc &d : docs) {
        // Every document is stamped at 09:00, so a period ending on 10 February must take in the
        // whole day for invoice 4 to appear.
        insereDocumento(*m_db, u"FAC"_s, u"1"_s, d.numero, 2026, QDateTime(d.dia, QTime(9, 0)),
                        {{u"TPTERC"_s, 2}, {u"TERCEIRO"_s, d.cliente}, {u"MOEDA"_s, u"EUR"_s}});
        // Line numbers start at 1 within each document.
        for (int n = 0; n < d.linhas.size(); ++n)
            insereLinha(*m_db, u"FAC"_s, u"1"_s, d.numero, 2026, n + 1,
                        {{u"ARTIGO"_s, d.linhas.at(n).first},
                         {u"QUANT"_s, 1},
                         {u"VALOR"_s, d.linhas.at(n).second}});
    }

    // The recorder exists before the main window, so every message the screen shows is captured
    // instead of waiting for the operator.
    m_mensagens = std::make_unique<GravaMensagens>();
    registaEcras();
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void tst_frmSal::cleanup()
{
    // The main window goes first: it was handed the database and owns the screens, so it must not
    // outlive them; then the frmSal registration made by registaEcras is undone before the next
    // init registers again.
    m_main.reset();
    anulaRegistoEcra(u"frmSal"_s);
    m_db.reset();
    m_mensagens.reset();
    m_dir.reset();
}

frmSal *tst_frmSal::abreEcra()
{
    return qobject_cast<frmSal *>(m_main->ChamaProcessamento());
}

void tst_frmSal::extrai(frmSal *ecra, const QDate &de, const QDate &ate)
{
    if (de.isValid())
        controlo<QDateEdit>(ecra, u"CampoData_0"_s)->setDate(de);
    if (ate.isValid())
        controlo<QDateEdit>(ecra, u"CampoData_1"_s)->setDate(ate);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btExtrair"_s), Qt::LeftButton);
}

void tst_frmSal::despachoAbreEcraDoMapa()
{
    // EcraDoTipo maps the configured export type to a request naming the screen; criaEcra builds
    // it directly, which checks the parent, database, configuration path and the zeradazaru object
    // sharing that database.
    const PedidoEcra pedido = EcraDoTipo(config::Zeradazaru);
    QCOMPARE(pedido.ecra, u"frmSal"_s);
    QWidget anfitriao;
    auto *criado = qobject_cast<frmSal *>(criaEcra({*m_db, m_config, pedido, &anfitriao}));
    QVERIFY(criado);
    QCOMPARE(criado->parentWidget(), &anfitriao);
    QCOMPARE(criado->bd, m_db.get());
    QCOMPARE(criado->ficheiroConfiguracao, m_config);
    QVERIFY(criado->zeradazaru());
    QCOMPARE(criado->zeradazaru()->bd, m_db.get());

    // The configuration says type 11: "Processamento" opens the map in an MDI window.
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    QVERIFY(qobject_cast<QMdiSubWindow *>(ecra->parentWidget()));
    QVERIFY(ecra->isVisible());
    QCOMPARE(ecra->windowTitle(), u"Processamento"_s);
    // Again: the open one comes forward.
    QCOMPARE(abreEcra(), ecra);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

void tst_frmSal::ecraAoAbrir()
{
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    QCOMPARE(controlo<QDateEdit>(ecra, u"CampoData_0"_s)->date(), QDate(2026, 3, 1));
    QCOMPARE(controlo<QDateEdit>(ecra, u"CampoData_1"_s)->date(), kAgora.date());
    QCOMPARE(controlo<QLabel>(ecra, u"Titulo_0"_s)->text(), u"Data Inicial"_s);
    QCOMPARE(controlo<QLabel>(ecra, u"Titulo_1"_s)->text(), u"Data Final"_s);
    QVERIFY(controlo<QLabel>(ecra, u"lbTotais"_s)->text().isEmpty());
    QVERIFY(ecra->findChild<QWidget *>(u"Frame"_s));
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());

    const Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    // Qualified with QWidget because Grelha has its own column-wise setHidden; this asks whether
    // the widget itself is hidden.
    QVERIFY(g->QWidget::isHidden());
    QCOMPARE(g->groupPrompt(), u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    QCOMPARE(g->font().family(), u"Verdana"_s);
}

void tst_frmSal::extrairMostraGrelhaEPeriodoVazioEsconde()
{
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    auto *g = controlo<Grelha>(ecra, u"Grelha"_s);
    auto *btConf = controlo<QPushButton>(ecra, u"btConf"_s);

    // Default period 1–20 March: invoices 1, 2 and 3 give four rows, and the first row belongs to
    // invoice 1.
    extrai(ecra);
    QVERIFY(g->isVisible());
    QVERIFY(btConf->isEnabled());
    QCOMPARE(g->rowCount(), 4); // the February invoice is outside the month
    QCOMPARE(g->columnCount(), kColunasDoMapa);
    QCOMPARE(g->value(0, cNumero).toInt(), 1);

    // May has no documents: the grid hides, export is disabled, the totals label stays empty and
    // no message is raised for an empty result.
    extrai(ecra, QDate(2026, 5, 1), QDate(2026, 5, 31));
    QVERIFY(g->QWidget::isHidden());
    QVERIFY(!btConf->isEnabled());
    QCOMPARE(g->rowCount(), 0);
    QVERIFY(controlo<QLabel>(ecra, u"lbTotais"_s)->text().isEmpty());

    extrai(ecra, QDate(2026, 2, 1), QDate(2026, 2, 10)); // the whole last day
    QVERIFY(g->isVisible());
    QCOMPARE(g->rowCount(), 1);
    QVERIFY(btConf->isEnabled());
    // Across all three extractions no message was shown; an empty period is not an error.
    QVERIFY(mensagens().isEmpty());
}

void tst_frmSal::extraccaoFalhadaAvisaEFicaUtilizavel()
{
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    extrai(ecra);
    QVERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());

    // Dropping a table the extraction reads makes the next extraction fail; exactly one error
    // message names it, the grid hides, export turns off, and extracting stays possible.
    m_db->exec(u"DROP TABLE CLART"_s);
    extrai(ecra);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QVERIFY2(mensagens().first().texto.contains(u"CLART"_s), qPrintable(mensagens().first().texto));
    QVERIFY(controlo<Grelha>(ecra, u"Grelha"_s)->QWidget::isHidden());
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QVERIFY(ecra->isVisible());
}

void tst_frmSal::exportaOQueAGrelhaMostra()
{
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    extrai(ecra);
    auto *g = controlo<Grelha>(ecra, u"Grelha"_s);
    auto *btConf = controlo<QPushButton>(ecra, u"btConf"_s);
    const QString ficheiro = QDir(pastaSaida()).filePath(kFicheiro);

    // As extracted: the headings, then the rows in the map's order.
    QTest::mouseClick(btConf, Qt::LeftButton);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().texto, u"Exportação concluida !"_s);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Informacao);
    QCOMPARE(mensagens().first().titulo, u"zun EDI"_s);
    {
        testes::LivroXls livro(ficheiro);
        QVERIFY(livro.ok());
        QCOMPARE(livro.linhas(), 5);
        QCOMPARE(livro.colunas(), kColunasDoMapa);
        QCOMPARE(livro.valor(0, cCliente), QVariant(u"0CUSTOMER"_s));
        QCOMPARE(livro.valor(1, cCalday), QVariant(u"20260305"_s));
        QCOMPARE(livro.valor(4, cNumero), QVariant(3.0));
        QCOMPARE(livro.valor(4, cValor), QVariant(7.25));
    }

    // Grouped by customer, then day; a caption of its own; one column hidden;
    // groups collapsed, which hides no row from the file. The second export
    // of the day replaces the file.
    g->setCaption(cCliente, u"Cliente"_s);
    g->setHidden(cCompCode, true);
    g->groupBy(cCliente);
    g->groupBy(cCalday);
    g->view()->collapseAll();
    QTest::mouseClick(btConf, Qt::LeftButton);
    QCOMPARE(mensagens().size(), 2);
    QCOMPARE(mensagens().last().texto, u"Exportação concluida !"_s);

    testes::LivroXls livro(ficheiro);
    QVERIFY(livro.ok());
    QCOMPARE(livro.colunas(), kColunasDoMapa - 1);
    // Maps a map column to its file column once cCompCode is gone: 0 stays 0, cCliente 14 becomes
    // 13, cValor 20 becomes 19 and cNumero 35 becomes 34; so file column 1 holds the map's column
    // 2, DISTR_CHAN.
    const auto visivel = [](int coluna) { return coluna > cCompCode ? coluna - 1 : coluna; };
    QCOMPARE(livro.valor(0, visivel(cCalday)), QVariant(u"CALDAY"_s));
    QCOMPARE(livro.valor(0, 1), QVariant(u"DISTR_CHAN"_s));
    QCOMPARE(livro.valor(0, visivel(cCliente)), QVariant(u"Cliente"_s));

    // Column 0 of each row: a heading's text, or the day of a data row.
    const QVariantList primeira = {u"Cliente: 1001PT (3)"_s,
                                   u"CALDAY: 20260305 (2)"_s,
                                   u"20260305"_s,
                                   u"20260305"_s,
                                   u"CALDAY: 20260306 (1)"_s,
                                   u"20260306"_s,
                                   u"Cliente: 1002PT (1)"_s,
                                   u"CALDAY: 20260306 (1)"_s,
                                   u"20260306"_s};
    const QVariantList numeros = {QVariant(), QVariant(), 1.0,        1.0, QVariant(),
                                  3.0,        QVariant(), QVariant(), 2.0};
    // 1 row of column headings plus the 9 rows above, 10 in all.
    QCOMPARE(livro.linhas(), 1 + primeira.size());
    for (int i = 0; i < primeira.size(); ++i) {
        const int r = i + 1;
        QCOMPARE(livro.valor(r, 0), primeira.at(i));
        QCOMPARE(livro.valor(r, visivel(cNumero)), numeros.at(i));
        if (numeros.at(i).isNull()) // a heading fills its first cell only
            QCOMPARE(livro.valor(r, 1), QVariant());
    }
    // File row 6 is list entry 5, invoice 3 with 7.25; file row 9 is the last entry, invoice 2
    // with 15.
    QCOMPARE(livro.valor(6, visivel(cValor)), QVariant(7.25));
    QCOMPARE(livro.valor(9, visivel(cValor)), QVariant(15.0));
    // Only one file is left in the folder, so the second export of the same day wrote over the
    // first instead of adding a new name.
    QCOMPARE(QDir(pastaSaida()).entryList(QDir::Files | QDir::Hidden), QStringList{kFicheiro});
}

void tst_frmSal::exportacaoFalhadaAvisaEFicaUtilizavel()
{
    frmSal *ecra = abreEcra();
    QVERIFY(ecra);
    extrai(ecra);
    auto *btConf = controlo<QPushButton>(ecra, u"btConf"_s);

    // Two failing exports in turn: a folder that does not exist, then an empty folder setting;
    // each one gives a single error and leaves the grid and the button as they were.
    QVERIFY(config::GravaDirectoria(m_config, m_dir->filePath(u"nao-existe/sub"_s)));
    QTest::mouseClick(btConf, Qt::LeftButton);
    QVERIFY(config::GravaDirectoria(m_config, u""_s));
    QTest::mouseClick(btConf, Qt::LeftButton);
    QCOMPARE(mensagens().size(), 2);
    for (const auto &m : std::as_const(mensagens()))
        QCOMPARE(m.tipo, TipoMensagem::Erro);
    QVERIFY2(mensagens().at(0).texto.contains(kFicheiro), qPrintable(mensagens().at(0).texto));
    QCOMPARE(mensagens().at(1).texto, u"A directoria de ficheiros não está configurada."_s);
    QVERIFY(btConf->isEnabled());
    QVERIFY(controlo<Grelha>(ecra, u"Grelha"_s)->isVisible());

    // Once the folder is right, the same screen exports.
    QVERIFY(config::GravaDirectoria(m_config, pastaSaida()));
    QTest::mouseClick(btConf, Qt::LeftButton);
    QCOMPARE(mensagens().last().texto, u"Exportação concluida !"_s);
    QVERIFY(QFileInfo::exists(QDir(pastaSaida()).filePath(kFicheiro)));
}

QTEST_MAIN(tst_frmSal)
#include "tst_frmsal.moc"
