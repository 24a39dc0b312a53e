// The CTT shipment screen on the CTT case's small database (support/casoctt.h):
// opened by the main window's dispatch, listing a day, changing the selection
// in the grid, exporting (the file byte for byte against the writer's
// reference files, the marks document by document), and staying usable when
// the export fails.

#include "guitestutil.h"

#include "core/carriers/cl_ctt.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/inifile.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/geometria.h"
#include "gui/carriers/frmctt.h"
#include "gui/widgets/grelha.h"
#include "support/casoctt.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;
using ctt::Dia;

namespace {

// The screen writes numbers in the system's locale; the texts below are the C
// locale's (the one ctest gives every test), whatever the shell that runs this.
const bool kLocaleC = qputenv("LC_ALL", "C.UTF-8");

const QDateTime kAgora(Dia, QTime(18, 30, 5));
const QString kFicheiro = u"Ctt_20261212_183005.txt"_s;

// Columns of the listing, counted from 0.
constexpr int cSel = 0;
constexpr int cAno = 30, cTpDoc = 31, cSerie = 32, cNNumDoc = 33;

/// The day's listing, in its order.
const QStringList kDocumentos = {u"FAC/1/1/2026"_s, u"FAC/2/7/2026"_s, u"GT/1/3/2026"_s,
                                 u"GT/O'1/9/2026"_s};
/// With the documents already sent: GR/1/4 too.
const QStringList kComEnviados = {u"FAC/1/1/2026"_s, u"FAC/2/7/2026"_s, u"GR/1/4/2026"_s,
                                  u"GT/1/3/2026"_s, u"GT/O'1/9/2026"_s};
/// The marks before any export: GR/1/4 sent earlier, GT/O'1/9 with a row but no mark.
const QStringList kMarcasIniciais = {u"GR/1/4/2026 01-12-2026"_s, u"GT/O'1/9/2026 "_s};

/// The document codes of a listing, in its order.
QStringList codigos(const RecordSet &rs)
{
    QStringList c;
    for (int r = 0; r < rs.RecordCount(); ++r)
        c << sTrataNulos(rs.value(r, u"Código Documento em Anexo"_s));
    return c;
}

QList<bool> seleccao(const RecordSet &rs)
{
    QList<bool> s;
    for (int r = 0; r < rs.RecordCount(); ++r)
        s << rs.value(r, cSel).toBool();
    return s;
}

/// Every row of CLDOCGC as "document mark", in key order.
QStringList marcas(Db &db)
{
    const RecordSet rs = db.query(
        u"SELECT TIPODOC, SERIE, NDOC, ANO, CL20 FROM CLDOCGC ORDER BY TIPODOC, SERIE, NDOC"_s);
    QStringList m;
    for (int r = 0; r < rs.RecordCount(); ++r)
        m << sTrataNulos(rs.value(r, 0)) + u'/' + sTrataNulos(rs.value(r, 1)) + u'/' +
                 sTrataNulos(rs.value(r, 2)) + u'/' + sTrataNulos(rs.value(r, 3)) + u' ' +
                 sTrataNulos(rs.value(r, 4));
    return m;
}

/// A reference file of the CTT writer's test, without the given lines (counted from 0).
QByteArray referenciaSem(const QString &nome, const QList<int> &fora = {})
{
    QList<QByteArray> linhas =
        leBytes(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/ctt/"_s + nome).split('\n');
    for (auto i = fora.crbegin(); i != fora.crend(); ++i)
        linhas.removeAt(*i);
    return linhas.join('\n');
}

} // namespace

class tst_frmCTT : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void despachoAbreEcraCTT();
    void ecraAoAbrir();
    void listagemDoDia();
    void totais_data();
    void totais();
    void inverterSeleccaoDuasVezesRepoe();
    void exportaSoAsLinhasMarcadasEFecha();
    void progressoEBotoesDuranteExportacao();
    void segundaListagemExcluiEnviados();
    void diaSemDocumentosDaFicheiroVazio();
    void listagemFalhadaDesactivaExportacao();
    void pastaEmFaltaMantemEcraUtilizavel();
    void teclado();

private:
    using Caso = CasoTransportadora<exports::Escritor>;

    frmCTT *abreEcra();
    void lista(frmCTT *ecra, const QDate &data = {}, bool incluirEnviados = false);
    void alternaViaGrelha(frmCTT *ecra, int linha);
    Db &db() { return *m_caso->db; }
    const QString &ficheiroConfig() const { return m_caso->config; }
    QString pastaSaida() const { return m_caso->pasta; }
    QStringList ficheirosCtt(const QString &pasta) const;
    QList<GravadorMensagens::Registo> &mensagens() { return m_mensagens->m->mensagens; }

    std::unique_ptr<AmbientePrivado> m_ambiente;
    std::unique_ptr<QTemporaryDir> m_raiz;
    int m_n = 0;
    std::unique_ptr<Caso> m_caso;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<GravaMensagens> m_mensagens;
};

void tst_frmCTT::initTestCase()
{
    QVERIFY(kLocaleC);
    QCOMPARE(QLocale::system().decimalPoint(), u"."_s);
    m_ambiente = std::make_unique<AmbientePrivado>();
    m_raiz = std::make_unique<QTemporaryDir>();
    QVERIFY(m_raiz->isValid());
    Clock::setFixed(kAgora);
}

void tst_frmCTT::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
    m_raiz.reset();
}

void tst_frmCTT::init()
{
    m_caso = std::make_unique<Caso>(novoCaso<exports::Escritor>(*m_raiz, m_n));
    QVERIFY(config::GravaConfiguracaoCTT(ficheiroConfig(), ctt::configuracaoBase()));
    QVERIFY(config::GravaTipoExportacao(ficheiroConfig(), config::CTT));
    ctt::preencheBase(db());
    QCOMPARE(marcas(db()), kMarcasIniciais);

    m_mensagens = std::make_unique<GravaMensagens>();
    registaEcras();
    m_main = std::make_unique<frmMain>(ficheiroConfig());
    m_main->setMybd(db());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void tst_frmCTT::cleanup()
{
    m_main.reset();
    anulaRegistoEcra(u"frmCTT"_s);
    m_caso.reset();
    m_mensagens.reset();
}

frmCTT *tst_frmCTT::abreEcra()
{
    return qobject_cast<frmCTT *>(m_main->ChamaProcessamento());
}

void tst_frmCTT::lista(frmCTT *ecra, const QDate &data, bool incluirEnviados)
{
    if (data.isValid())
        controlo<QDateEdit>(ecra, u"CampoData"_s)->setDate(data);
    controlo<QCheckBox>(ecra, u"cbApagados"_s)->setChecked(incluirEnviados);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btExtrair"_s), Qt::LeftButton);
}

// Through the grid as the operator does it: current row on the check box,
// then space.
void tst_frmCTT::alternaViaGrelha(frmCTT *ecra, int linha)
{
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QTreeView *v = g->view();
    const QModelIndex i = v->model()->index(linha, cSel);
    QVERIFY(i.isValid());
    v->setCurrentIndex(i);
    QTest::keyClick(v, Qt::Key_Space);
}

QStringList tst_frmCTT::ficheirosCtt(const QString &pasta) const
{
    return QDir(pasta).entryList({u"Ctt_*"_s, u"*.tmp"_s, u".*"_s},
                                 QDir::Files | QDir::Hidden | QDir::System);
}

void tst_frmCTT::despachoAbreEcraCTT()
{
    // The table entry itself, through the registry the desktop program fills.
    const PedidoEcra pedido = EcraDoTipo(config::CTT);
    QCOMPARE(pedido.ecra, u"frmCTT"_s);
    QWidget anfitriao;
    QWidget *w = criaEcra({db(), ficheiroConfig(), pedido, &anfitriao});
    auto *criado = qobject_cast<frmCTT *>(w);
    QVERIFY(criado);
    QCOMPARE(criado->parentWidget(), &anfitriao);
    QCOMPARE(criado->bd, &db());
    QCOMPARE(criado->ficheiroConfiguracao, ficheiroConfig());
    const carriers::cl_Ctt *octt = escritorDe<carriers::cl_Ctt>(criado);
    QVERIFY(octt);
    QCOMPARE(octt->objectName(), u"octt"_s);
    QCOMPARE(octt->bd, &db());
    QCOMPARE(octt->ficheiroConfiguracao, ficheiroConfig());

    // The configuration is set to CTT: "Processamento" opens it in an MDI window.
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    auto *janela = qobject_cast<QMdiSubWindow *>(ecra->parentWidget());
    QVERIFY(janela);
    QVERIFY(janela->isVisible());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(ecra->objectName(), u"frmCTT"_s);
    QCOMPARE(ecra->windowTitle(), u"Processamento"_s);

    // Called again, it comes forward instead of a second screen.
    QCOMPARE(abreEcra(), ecra);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::ecraAoAbrir()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    for (const QString &nome : {u"Frame"_s, u"Titulo"_s, u"Data"_s, u"lbTotais"_s})
        QVERIFY2(ecra->findChild<QWidget *>(nome), qPrintable(nome));

    const auto *campoData = controlo<QDateEdit>(ecra, u"CampoData"_s);
    QCOMPARE(campoData->date(), Dia);
    QVERIFY(campoData->calendarPopup());
    QCOMPARE(controlo<QCheckBox>(ecra, u"cbApagados"_s)->text(),
             u"Incluir documentos já enviados"_s);
    QVERIFY(!controlo<QCheckBox>(ecra, u"cbApagados"_s)->isChecked());

    // Nothing listed yet: nothing to export or invert.
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btSair"_s)->isEnabled());
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(!controlo<QPushButton>(ecra, u"zunBotao"_s)->isEnabled());
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QVERIFY(controlo<QLabel>(ecra, u"lbTotais"_s)->text().isEmpty());
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"btSair"_s, u"zunBotao"_s}) {
        const auto *b = controlo<QPushButton>(ecra, nome);
        QVERIFY2(!b->icon().isNull(), qPrintable(nome));
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(nome));
    }

    const Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(!g->isVisibleTo(ecra));
    QCOMPARE(g->groupPrompt(), u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    QCOMPARE(g->font().family(), u"Verdana"_s);
    QCOMPARE(g->font().pointSize(), 8);

    // btSair closes without writing anything.
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btSair"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(ficheirosCtt(pastaSaida()).isEmpty());
    QCOMPARE(marcas(db()), kMarcasIniciais);
}

void tst_frmCTT::listagemDoDia()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);

    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(g->isVisibleTo(ecra));
    const RecordSet &rs = g->recordSet();
    QCOMPARE(codigos(rs), kDocumentos);
    QCOMPARE(seleccao(rs), (QList<bool>{true, true, true, true}));
    QCOMPARE(rs.columnCount(), 34);
    QCOMPARE(g->rowCount(), 4);
    QVERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"zunBotao"_s)->isEnabled());
    // 12.5 + 1.25 + nothing (GT/1/3 has no weight) + 0.5.
    QCOMPARE(controlo<QLabel>(ecra, u"lbTotais"_s)->text(),
             u"Número linhas =4      Total Peso: 14.25"_s);

    // Captions, formats and the hidden document key.
    const QStringList titulos = {u"Sel"_s,
                                 u"Cliente"_s,
                                 u"Qtd"_s,
                                 u"Peso"_s,
                                 u"Valor"_s,
                                 u"Documento"_s,
                                 u"Nome do Destinatário"_s};
    for (int c = 0; c < titulos.size(); ++c)
        QCOMPARE(g->caption(c), titulos.at(c));
    QCOMPARE(g->caption(29), u"CodigoAT"_s);
    for (int c = 0; c < 34; ++c)
        QVERIFY2(g->isHidden(c) == (c >= cAno), qPrintable(QString::number(c)));

    // The cells as the grid shows them: quantity "#####" (blank when the
    // document has no lines), weight and amount "##0.00" (a weight the
    // document lacks is 0, an amount is there only for a collection mode).
    const QStringList celulas[] = {
        {u"C1"_s, u"5"_s, u"12.50"_s, u"123.45"_s, u"FAC/1/1/2026"_s,
         u"Oficina Conceição & Filhos, Lda."_s},
        {u"C2"_s, u"1"_s, u"1.25"_s, u"40000.00"_s, u"FAC/2/7/2026"_s, u"Łukasz Dvořák"_s},
        {u"C3"_s, QString(), u"0.00"_s, u"0.00"_s, u"GT/1/3/2026"_s, QString()},
        {u"C3"_s, QString(), u"0.50"_s, u"0.00"_s, u"GT/O'1/9/2026"_s, u"O'Neil"_s},
    };
    const struct {
        int ano;
        const char *tipo, *serie;
        int numero;
    } chaves[] = {
        {2026, "FAC", "1", 1}, {2026, "FAC", "2", 7}, {2026, "GT", "1", 3}, {2026, "GT", "O'1", 9}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 1; c <= 6; ++c)
            QVERIFY2(g->textoCelula(r, c) == celulas[r].at(c - 1),
                     qPrintable(u"%1,%2: %3"_s.arg(r).arg(c).arg(g->textoCelula(r, c))));
        QCOMPARE(rs.value(r, cAno).toInt(), chaves[r].ano);
        QCOMPARE(rs.value(r, cTpDoc).toString(), QString::fromLatin1(chaves[r].tipo));
        QCOMPARE(rs.value(r, cSerie).toString(), QString::fromLatin1(chaves[r].serie));
        QCOMPARE(rs.value(r, cNNumDoc).toInt(), chaves[r].numero);
    }

    // Widths in twips, 15 to the pixel; column 6 keeps the grid's default.
    const QHeaderView *h = g->view()->header();
    QCOMPARE(h->sectionSize(cSel), larguraMostrada(h, Pixeis(500)));
    QCOMPARE(h->sectionSize(1), Pixeis(1500));
    for (int c = 2; c <= 4; ++c)
        QCOMPARE(h->sectionSize(c), Pixeis(1000));

    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::totais_data()
{
    QTest::addColumn<QString>("alteracao"); // run between the first listing and the second
    QTest::addColumn<bool>("incluirEnviados");
    QTest::addColumn<QString>("texto");
    QTest::newRow("as listed, NULL weight as zero")
        << QString() << false << u"Número linhas =4      Total Peso: 14.25"_s;
    QTest::newRow("thousands grouped")
        << u"UPDATE DOCGCCAB SET PESOTOT = 1234.5 WHERE TPDOC = 'FAC' AND NNUMDOC = 1"_s << false
        << u"Número linhas =4      Total Peso: 1,236.25"_s;
    QTest::newRow("whole total, no lone separator")
        << u"UPDATE DOCGCCAB SET PESOTOT = 12.25 WHERE TPDOC = 'FAC' AND NNUMDOC = 1"_s << false
        << u"Número linhas =4      Total Peso: 14"_s;
    QTest::newRow("no weight at all") << u"UPDATE DOCGCCAB SET PESOTOT = NULL"_s << false
                                      << u"Número linhas =4      Total Peso: 0"_s;
    QTest::newRow("documents already sent included")
        << QString() << true << u"Número linhas =5      Total Peso: 16.25"_s;
}

// The label under the grid counts the rows and adds their weights, and a
// new listing on the same screen brings it up to date.
void tst_frmCTT::totais()
{
    QFETCH(QString, alteracao);
    QFETCH(bool, incluirEnviados);
    QFETCH(QString, texto);
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    // The first listing is the other one of the check box, so that the label
    // has something else to show before.
    lista(ecra, {}, !incluirEnviados);
    auto *totais = controlo<QLabel>(ecra, u"lbTotais"_s);
    QVERIFY(!totais->text().isEmpty());
    if (!alteracao.isEmpty())
        db().exec(alteracao);
    lista(ecra, {}, incluirEnviados);
    QCOMPARE(totais->text(), texto);
    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::inverterSeleccaoDuasVezesRepoe()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);

    alternaViaGrelha(ecra, 1);
    const QList<bool> antes = {true, false, true, true};
    QCOMPARE(seleccao(g->recordSet()), antes);

    auto *inverter = controlo<QPushButton>(ecra, u"zunBotao"_s);
    QTest::mouseClick(inverter, Qt::LeftButton);
    const QList<bool> invertida = {false, true, false, false};
    QCOMPARE(seleccao(g->recordSet()), invertida);
    // The grid shows it too.
    for (int r = 0; r < 4; ++r)
        QCOMPARE(g->view()->model()->index(r, cSel).data(Qt::CheckStateRole).toInt(),
                 int(invertida.at(r) ? Qt::Checked : Qt::Unchecked));
    QTest::mouseClick(inverter, Qt::LeftButton);
    QCOMPARE(seleccao(g->recordSet()), antes);
}

void tst_frmCTT::exportaSoAsLinhasMarcadasEFecha()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    alternaViaGrelha(ecra, 1); // FAC/2/7 stays behind
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);

    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(mensagens().isEmpty());

    QCOMPARE(ficheirosCtt(pastaSaida()), QStringList{kFicheiro});
    ZUNEDI_COMPARE_REFERENCE(leBytes(QDir(pastaSaida()).filePath(kFicheiro)),
                             u"ctt/desmarcado.txt"_s);

    // Exactly the written documents carry today's mark; FAC/2/7 gets no row,
    // GR/1/4 (not listed) keeps its own.
    QCOMPARE(marcas(db()),
             (QStringList{u"FAC/1/1/2026 12-12-2026"_s, u"GR/1/4/2026 01-12-2026"_s,
                          u"GT/1/3/2026 12-12-2026"_s, u"GT/O'1/9/2026 12-12-2026"_s}));
}

void tst_frmCTT::progressoEBotoesDuranteExportacao()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    const int n = 4;
    QCOMPARE(controlo<Grelha>(ecra, u"Grelha"_s)->rowCount(), n);

    auto *pb = controlo<QProgressBar>(ecra, u"Pb"_s);
    auto *conf = controlo<QPushButton>(ecra, u"btConf"_s);
    QList<int> valores, linhas;
    bool sempreVisivel = true, bloqueado = true, fechouDurante = false;
    connect(
        ecra->exportacao(), &carriers::ExportacaoDia::Progresso, this, [&](int atual, int total) {
            valores << pb->value();
            linhas << atual;
            sempreVisivel = sempreVisivel && pb->isVisible() && pb->minimum() == 0 &&
                            pb->maximum() == total && total == n;
            for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"zunBotao"_s, u"btSair"_s})
                bloqueado = bloqueado && !controlo<QPushButton>(ecra, nome)->isEnabled();
            if (atual == 1) {
                // A second click and a close in the middle of the run change nothing.
                QTest::mouseClick(conf, Qt::LeftButton);
                fechouDurante = ecra->close();
            }
        });
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(conf, Qt::LeftButton);

    // Every row reported; the bar, paced, never runs ahead of the rows nor
    // back, and ends full.
    QCOMPARE(linhas, (QList<int>{1, 2, 3, 4}));
    for (int i = 0; i < n; ++i) {
        QVERIFY(valores.at(i) <= linhas.at(i));
        QVERIFY(i == 0 || valores.at(i) >= valores.at(i - 1));
    }
    QCOMPARE(valores.last(), n);
    QVERIFY(sempreVisivel);
    QVERIFY(bloqueado);
    QVERIFY(!fechouDurante);
    QTRY_VERIFY(!vivo);
    QCOMPARE(ficheirosCtt(pastaSaida()), QStringList{kFicheiro});
    ZUNEDI_COMPARE_REFERENCE(leBytes(QDir(pastaSaida()).filePath(kFicheiro)), u"ctt/base.txt"_s);
    QCOMPARE(marcas(db()), (QStringList{u"FAC/1/1/2026 12-12-2026"_s, u"FAC/2/7/2026 12-12-2026"_s,
                                        u"GR/1/4/2026 01-12-2026"_s, u"GT/1/3/2026 12-12-2026"_s,
                                        u"GT/O'1/9/2026 12-12-2026"_s}));
}

void tst_frmCTT::segundaListagemExcluiEnviados()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    // Documents of the day sent on earlier days are listed only on request.
    lista(ecra, {}, true);
    QCOMPARE(codigos(controlo<Grelha>(ecra, u"Grelha"_s)->recordSet()), kComEnviados);
    lista(ecra);
    QCOMPARE(codigos(controlo<Grelha>(ecra, u"Grelha"_s)->recordSet()), kDocumentos);
    alternaViaGrelha(ecra, 0); // FAC/1/1 stays behind
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);

    // A new screen lists only the document left out.
    frmCTT *segundo = abreEcra();
    QVERIFY(segundo);
    lista(segundo);
    const RecordSet &rs = controlo<Grelha>(segundo, u"Grelha"_s)->recordSet();
    QCOMPARE(codigos(rs), QStringList{u"FAC/1/1/2026"_s});
    QCOMPARE(seleccao(rs), QList<bool>{true});
    QCOMPARE(controlo<QLabel>(segundo, u"lbTotais"_s)->text(),
             u"Número linhas =1      Total Peso: 12.5"_s);

    // With "Incluir documentos já enviados" the exported ones are back, ticked.
    lista(segundo, {}, true);
    const RecordSet &todos = controlo<Grelha>(segundo, u"Grelha"_s)->recordSet();
    QCOMPARE(codigos(todos), kComEnviados);
    QCOMPARE(seleccao(todos), (QList<bool>{true, true, true, true, true}));
    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::diaSemDocumentosDaFicheiroVazio()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra, QDate(2020, 1, 1));

    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(g->isVisibleTo(ecra));
    QCOMPARE(g->rowCount(), 1);
    const RecordSet &rs = g->recordSet();
    QCOMPARE(seleccao(rs), QList<bool>{false});
    QCOMPARE(codigos(rs), QStringList{QString()});
    QVERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QCOMPARE(controlo<QLabel>(ecra, u"lbTotais"_s)->text(),
             u"Número linhas =1      Total Peso: 0"_s);

    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QCOMPARE(ficheirosCtt(pastaSaida()), QStringList{kFicheiro});
    QCOMPARE(QFileInfo(QDir(pastaSaida()).filePath(kFicheiro)).size(), 0);
    QCOMPARE(marcas(db()), kMarcasIniciais);
    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::listagemFalhadaDesactivaExportacao()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    auto *totais = controlo<QLabel>(ecra, u"lbTotais"_s);
    QVERIFY(!totais->text().isEmpty());

    // The administrator's condition is run as it is; a broken one fails the listing.
    QVERIFY(
        IniFile::write(ficheiroConfig(), config::sec::CTT, u"Seleccao"_s, u"(DOCGCCAB.NADA ="_s));
    lista(ecra);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QVERIFY2(mensagens().first().texto.contains(u"Na função GetRs do cl_Ctt"_s),
             qPrintable(mensagens().first().texto));

    QVERIFY(!controlo<Grelha>(ecra, u"Grelha"_s)->isVisibleTo(ecra));
    QCOMPARE(controlo<Grelha>(ecra, u"Grelha"_s)->rowCount(), 0);
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(!controlo<QPushButton>(ecra, u"zunBotao"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QVERIFY(totais->text().isEmpty());
}

void tst_frmCTT::pastaEmFaltaMantemEcraUtilizavel()
{
    const QString pasta = m_caso->raiz + u"/saida-nova"_s;
    QVERIFY(config::GravaDirectoria(ficheiroConfig(), pasta));
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    alternaViaGrelha(ecra, 2); // GT/1/3 stays behind
    const QList<bool> escolha = {true, true, false, true};
    QCOMPARE(seleccao(g->recordSet()), escolha);

    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QVERIFY2(mensagens().first().texto.contains(u"A pasta de destino não existe"_s),
             qPrintable(mensagens().first().texto));
    QCoreApplication::processEvents();
    QVERIFY(vivo);
    QVERIFY(ecra->isVisible());
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"zunBotao"_s, u"btSair"_s})
        QVERIFY2(controlo<QPushButton>(ecra, nome)->isEnabled(), qPrintable(nome));
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QVERIFY(g->isVisibleTo(ecra));
    QCOMPARE(codigos(g->recordSet()), kDocumentos);
    QCOMPARE(seleccao(g->recordSet()), escolha);
    QVERIFY(!QFileInfo::exists(pasta));
    QVERIFY(ficheirosCtt(pastaSaida()).isEmpty());
    QCOMPARE(marcas(db()), kMarcasIniciais);

    // Folder made, confirmed again: the same selection is written (the
    // reference file without its third line) and the screen closes.
    QVERIFY(QDir().mkpath(pasta));
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(ficheirosCtt(pasta), QStringList{kFicheiro});
    QCOMPARE(leBytes(QDir(pasta).filePath(kFicheiro)), referenciaSem(u"base.txt"_s, {2}));
    QCOMPARE(marcas(db()),
             (QStringList{u"FAC/1/1/2026 12-12-2026"_s, u"FAC/2/7/2026 12-12-2026"_s,
                          u"GR/1/4/2026 01-12-2026"_s, u"GT/O'1/9/2026 12-12-2026"_s}));
}

void tst_frmCTT::teclado()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    auto *campoData = controlo<QDateEdit>(ecra, u"CampoData"_s);
    campoData->setFocus();
    QTRY_VERIFY(campoData->hasFocus());

    // A day typed over the field's text: over the day the focus selected,
    // after a click (nothing selected), and over the whole text.
    auto *texto = campoData->findChild<QLineEdit *>();
    QVERIFY(texto);
    campoData->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(campoData, u"15"_s);
    QCOMPARE(campoData->date(), QDate(2026, 12, 15));
    QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(3, texto->height() / 2));
    QVERIFY(!texto->hasSelectedText());
    QTest::keyClicks(campoData, u"13"_s);
    QCOMPARE(campoData->date(), QDate(2026, 12, 13));
    texto->selectAll();
    QTest::keyClicks(campoData, u"09"_s);
    QCOMPARE(campoData->date(), QDate(2026, 12, 9));
    // The arrows as ever.
    campoData->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(campoData, Qt::Key_Up);
    QCOMPARE(campoData->date(), QDate(2026, 12, 10));

    // Enter moves on to the next control, as Tab does, and keeps the day.
    QTest::keyClick(campoData, Qt::Key_Return);
    QTRY_VERIFY(controlo<QCheckBox>(ecra, u"cbApagados"_s)->hasFocus());
    QCOMPARE(campoData->date(), QDate(2026, 12, 10));

    // Esc closes the screen.
    QPointer<frmCTT> vivo(ecra);
    QTest::keyClick(controlo<QCheckBox>(ecra, u"cbApagados"_s), Qt::Key_Escape);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

QTEST_MAIN(tst_frmCTT)
#include "tst_frmctt.moc"
