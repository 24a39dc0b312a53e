// The CTT shipment screen on the demo database: opened by the main window's
// dispatch, listing a day, changing the selection in the grid, exporting, and
// staying usable when the export fails.

#include "guitestutil.h"

#include "core/carriers/cl_ctt.h"
#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/formats.h"
#include "core/platform/inifile.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/geometria.h"
#include "gui/carriers/frmctt.h"
#include "gui/widgets/grelha.h"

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

namespace {

const QDate kDiaDemo(2026, 3, 10);
const QDateTime kAgora(kDiaDemo, QTime(14, 30, 5));
const QString kFicheiro = u"Ctt_20260310_143005.txt"_s;
const QString kMarca = u"10-03-2026"_s;

// Columns of the listing, counted from 0.
constexpr int cSel = 0;
constexpr int cAno = 30, cTpDoc = 31, cSerie = 32, cNNumDoc = 33;

struct Chave {
    int ano = 0;
    QString tipo, serie;
    qint64 numero = 0;
};

/// The document code the record carries in its 15th field.
QString codigo(const RecordSet &rs, int linha)
{
    return sTrataNulos(rs.value(linha, u"Código Documento em Anexo"_s));
}

Chave chave(const RecordSet &rs, int linha)
{
    return {rs.value(linha, cAno).toInt(), rs.value(linha, cTpDoc).toString(),
            rs.value(linha, cSerie).toString(), rs.value(linha, cNNumDoc).toLongLong()};
}

QStringList codigos(const RecordSet &rs)
{
    QStringList c;
    for (int r = 0; r < rs.RecordCount(); ++r)
        c << codigo(rs, r);
    c.sort();
    return c;
}

QStringList linhasDoFicheiro(const QString &ficheiro)
{
    const QByteArray bytes = conteudo(ficheiro);
    QStringList linhas = QString::fromLatin1(bytes).split(u"\r\n"_s);
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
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
    void totaisContamPesoNuloComoZero();
    void inverterSeleccaoDuasVezesRepoe();
    void exportaSoAsLinhasMarcadasEFecha();
    void progressoEBotoesDuranteExportacao();
    void segundaListagemExcluiEnviados();
    void diaSemDocumentosDaFicheiroVazio();
    void listagemFalhadaDesactivaExportacao();
    void pastaEmFaltaMantemEcraUtilizavel();
    void teclado();

private:
    frmCTT *abreEcra();
    void lista(frmCTT *ecra, const QDate &data = {}, bool incluirEnviados = false);
    void alternaViaGrelha(frmCTT *ecra, int linha);
    /// Documents given today's export mark since the demo was made (the demo
    /// has documents sent earlier, today among them).
    int marcados();
    QString pastaSaida() const { return m_dir->filePath(u"out"_s); }
    QStringList ficheirosCtt(const QString &pasta) const;
    QList<GravadorMensagens::Registo> &mensagens() { return m_mensagens->m->mensagens; }

    template <typename T> static T *controlo(QWidget *ecra, const QString &nome)
    {
        T *w = ecra->findChild<T *>(nome);
        if (!w)
            qFatal("controlo em falta: %s", qPrintable(nome));
        return w;
    }

    std::unique_ptr<AmbientePrivado> m_ambiente;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<GravaMensagens> m_mensagens;
    int m_marcasDaDemo = 0;
};

void tst_frmCTT::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    Clock::setFixed(kAgora);
}

void tst_frmCTT::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
}

void tst_frmCTT::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    demo::Options o;
    o.documents = 300;
    o.seed = 7;
    o.date = kDiaDemo;
    demo::createDemo(m_dir->path(), o);
    m_config = m_dir->filePath(u"zunEdi.zun"_s);

    m_mensagens = std::make_unique<GravaMensagens>();
    m_db = std::make_unique<Db>();
    m_db->openSqlite(m_dir->filePath(u"demo.db"_s));
    m_marcasDaDemo = 0;
    m_marcasDaDemo = marcados();
    registaEcras();
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void tst_frmCTT::cleanup()
{
    m_main.reset();
    anulaRegistoEcra(u"frmCTT"_s);
    m_db.reset();
    m_mensagens.reset();
    m_dir.reset();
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

int tst_frmCTT::marcados()
{
    return m_db->scalar(u"SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = ?"_s, {kMarca}).toInt() -
           m_marcasDaDemo;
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
    QWidget *w = criaEcra({*m_db, m_config, pedido, &anfitriao});
    auto *criado = qobject_cast<frmCTT *>(w);
    QVERIFY(criado);
    QCOMPARE(criado->parentWidget(), &anfitriao);
    QCOMPARE(criado->bd, m_db.get());
    QCOMPARE(criado->ficheiroConfiguracao, m_config);
    QVERIFY(criado->octt());
    QCOMPARE(criado->octt()->bd, m_db.get());
    QCOMPARE(criado->octt()->ficheiroConfiguracao, m_config);

    // The demo configuration is set to CTT: "Processamento" opens it in an MDI window.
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
    QCOMPARE(campoData->date(), kDiaDemo);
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
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"btSair"_s, u"zunBotao"_s}) {
        const auto *b = controlo<QPushButton>(ecra, nome);
        QVERIFY2(!b->icon().isNull(), qPrintable(nome));
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(nome));
    }

    const Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QCOMPARE(g->groupPrompt(), u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    QCOMPARE(g->font().family(), u"Verdana"_s);
    QCOMPARE(g->font().pointSize(), 8);

    // btSair closes without writing anything.
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btSair"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(ficheirosCtt(pastaSaida()).isEmpty());
}

void tst_frmCTT::listagemDoDia()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);

    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(g->isVisibleTo(ecra));
    const RecordSet &rs = g->recordSet();
    QVERIFY2(rs.RecordCount() >= 3, "o dia de demonstração tem poucos documentos");
    QCOMPARE(rs.columnCount(), 34);
    QCOMPARE(g->rowCount(), rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QVERIFY2(rs.value(r, cSel).toBool(), qPrintable(QString::number(r)));
        QVERIFY(!codigo(rs, r).isEmpty());
        QVERIFY(!rs.value(r, cTpDoc).toString().isEmpty());
    }
    QVERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"zunBotao"_s)->isEnabled());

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

    const int r = 0;
    QCOMPARE(g->textoCelula(r, 3),
             formatNumber(cTrataNulos(rs.value(r, 3)), u"##0.00"_s, QLocale::system()));
    QCOMPARE(g->textoCelula(r, 4),
             formatNumber(cTrataNulos(rs.value(r, 4)), u"##0.00"_s, QLocale::system()));
    QCOMPARE(g->textoCelula(r, 2),
             formatNumber(cTrataNulos(rs.value(r, 2)), u"#####"_s, QLocale::system()));
    QCOMPARE(g->textoCelula(r, 5), codigo(rs, r));

    // Widths in twips, 15 to the pixel; column 6 keeps the grid's default.
    const QHeaderView *h = g->view()->header();
    QCOMPARE(h->sectionSize(cSel), Pixeis(500));
    QCOMPARE(h->sectionSize(1), Pixeis(1500));
    for (int c = 2; c <= 4; ++c)
        QCOMPARE(h->sectionSize(c), Pixeis(1000));

    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::totaisContamPesoNuloComoZero()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    const RecordSet primeira = controlo<Grelha>(ecra, u"Grelha"_s)->recordSet();
    const int n = primeira.RecordCount();
    QVERIFY(n >= 3);

    // Known weights: 1234.5 everywhere, none on the first document.
    for (int r = 0; r < n; ++r) {
        const Chave k = chave(primeira, r);
        const QVariant peso = r == 0 ? QVariant() : QVariant(1234.5);
        m_db->exec(u"UPDATE DOCGCCAB SET PESOTOT = ?, PESOLIQ = ? "
                   "WHERE ANO = ? AND TPDOC = ? AND SERIE = ? AND NNUMDOC = ?"_s,
                   {peso, peso, k.ano, k.tipo, k.serie, k.numero});
    }
    lista(ecra);
    const RecordSet &rs = controlo<Grelha>(ecra, u"Grelha"_s)->recordSet();
    QCOMPARE(rs.RecordCount(), n);
    const Currency total = Currency::fromString(u"1234.5"_s).value() * Currency::fromInt(n - 1);
    const QString esperado = u"Número linhas ="_s + QString::number(n) + u"      Total Peso: "_s +
                             formatNumberForDisplay(total, u"###,###.##"_s, QLocale::system());
    QCOMPARE(controlo<QLabel>(ecra, u"lbTotais"_s)->text(), esperado);
    QVERIFY(mensagens().isEmpty());
}

void tst_frmCTT::inverterSeleccaoDuasVezesRepoe()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    const int n = g->rowCount();
    QVERIFY(n >= 3);

    alternaViaGrelha(ecra, 1);
    QVERIFY(!g->recordSet().value(1, cSel).toBool());
    const auto seleccao = [g] {
        QList<bool> s;
        for (int r = 0; r < g->rowCount(); ++r)
            s << g->recordSet().value(r, cSel).toBool();
        return s;
    };
    const QList<bool> antes = seleccao();

    auto *inverter = controlo<QPushButton>(ecra, u"zunBotao"_s);
    QTest::mouseClick(inverter, Qt::LeftButton);
    const QList<bool> invertida = seleccao();
    for (int r = 0; r < n; ++r) {
        QCOMPARE(invertida.at(r), !antes.at(r));
        // The grid shows it too.
        const QModelIndex i = g->view()->model()->index(r, cSel);
        QCOMPARE(i.data(Qt::CheckStateRole).toInt(),
                 int(invertida.at(r) ? Qt::Checked : Qt::Unchecked));
    }
    QTest::mouseClick(inverter, Qt::LeftButton);
    QCOMPARE(seleccao(), antes);
}

void tst_frmCTT::exportaSoAsLinhasMarcadasEFecha()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    const RecordSet listagem = g->recordSet();
    const int n = listagem.RecordCount();
    QVERIFY(n >= 3);

    alternaViaGrelha(ecra, 1);
    const QString deFora = codigo(listagem, 1);
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);

    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(mensagens().isEmpty());

    const QString ficheiro = QDir(pastaSaida()).filePath(kFicheiro);
    QVERIFY2(QFileInfo::exists(ficheiro), qPrintable(ficheirosCtt(pastaSaida()).join(u' ')));
    QCOMPARE(ficheirosCtt(pastaSaida()), QStringList{kFicheiro});
    const QStringList linhas = linhasDoFicheiro(ficheiro);
    QCOMPARE(linhas.size(), n - 1);
    for (int r = 0; r < n; ++r) {
        const QString campo = u'+' + codigo(listagem, r).left(20) + u'+';
        const bool escrito = std::any_of(linhas.cbegin(), linhas.cend(),
                                         [&](const QString &l) { return l.contains(campo); });
        QVERIFY2(escrito == (r != 1), qPrintable(codigo(listagem, r)));
    }
    for (const QString &l : linhas)
        QVERIFY(!l.contains(u'+' + deFora + u'+'));

    // Exactly the written documents carry today's mark.
    QCOMPARE(marcados(), n - 1);
    for (int r = 0; r < n; ++r) {
        const Chave k = chave(listagem, r);
        const QVariant cl20 = m_db->scalar(
            u"SELECT CL20 FROM CLDOCGC WHERE ANO = ? AND TIPODOC = ? AND SERIE = ? AND NDOC = ?"_s,
            {k.ano, k.tipo, k.serie, k.numero});
        QCOMPARE(sTrataNulos(cl20), r == 1 ? QString() : kMarca);
    }
}

void tst_frmCTT::progressoEBotoesDuranteExportacao()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    const int n = controlo<Grelha>(ecra, u"Grelha"_s)->rowCount();
    QVERIFY(n >= 3);

    auto *pb = controlo<QProgressBar>(ecra, u"Pb"_s);
    auto *conf = controlo<QPushButton>(ecra, u"btConf"_s);
    QList<int> valores, linhas;
    bool sempreVisivel = true, bloqueado = true, fechouDurante = false;
    connect(ecra->octt(), &carriers::cl_Ctt::Progresso, this, [&](int atual, int total) {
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
    QList<int> todas;
    for (int i = 1; i <= n; ++i)
        todas << i;
    QCOMPARE(linhas, todas);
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
    QCOMPARE(linhasDoFicheiro(QDir(pastaSaida()).filePath(kFicheiro)).size(), n);
    QCOMPARE(marcados(), n);
}

void tst_frmCTT::segundaListagemExcluiEnviados()
{
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    // Documents of the day sent on earlier days are listed only on request.
    lista(ecra, {}, true);
    const QStringList todosAntes = codigos(controlo<Grelha>(ecra, u"Grelha"_s)->recordSet());
    lista(ecra);
    const RecordSet primeira = controlo<Grelha>(ecra, u"Grelha"_s)->recordSet();
    const int n = primeira.RecordCount();
    QVERIFY(n >= 3);
    for (const QString &c : codigos(primeira))
        QVERIFY(todosAntes.contains(c));
    alternaViaGrelha(ecra, 0);
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);

    // A new screen lists only the document left out.
    frmCTT *segundo = abreEcra();
    QVERIFY(segundo);
    lista(segundo);
    const RecordSet &rs = controlo<Grelha>(segundo, u"Grelha"_s)->recordSet();
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(codigo(rs, 0), codigo(primeira, 0));
    QVERIFY(rs.value(0, cSel).toBool());
    QVERIFY(controlo<QLabel>(segundo, u"lbTotais"_s)->text().startsWith(u"Número linhas =1 "_s));

    // With "Incluir documentos já enviados" the exported ones are back.
    lista(segundo, {}, true);
    const RecordSet &todos = controlo<Grelha>(segundo, u"Grelha"_s)->recordSet();
    QCOMPARE(codigos(todos), todosAntes);
    for (int r = 0; r < todos.RecordCount(); ++r)
        QVERIFY(todos.value(r, cSel).toBool());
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
    QVERIFY(!rs.value(0, cSel).toBool());
    QVERIFY(codigo(rs, 0).isEmpty());
    QVERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QCOMPARE(controlo<QLabel>(ecra, u"lbTotais"_s)->text(),
             u"Número linhas =1      Total Peso: 0"_s);

    const int antes = marcados();
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    const QString ficheiro = QDir(pastaSaida()).filePath(kFicheiro);
    QVERIFY(QFileInfo::exists(ficheiro));
    QCOMPARE(QFileInfo(ficheiro).size(), 0);
    QCOMPARE(marcados(), antes);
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
    QVERIFY(IniFile::write(m_config, config::sec::CTT, u"Seleccao"_s, u"(DOCGCCAB.NADA ="_s));
    lista(ecra);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QVERIFY2(mensagens().first().texto.contains(u"GetRs"_s), qPrintable(mensagens().first().texto));

    QVERIFY(!controlo<Grelha>(ecra, u"Grelha"_s)->isVisibleTo(ecra));
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(!controlo<QPushButton>(ecra, u"zunBotao"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QVERIFY(totais->text().isEmpty());
}

void tst_frmCTT::pastaEmFaltaMantemEcraUtilizavel()
{
    const QString pasta = m_dir->filePath(u"saida-nova"_s);
    QVERIFY(config::GravaDirectoria(m_config, pasta));
    frmCTT *ecra = abreEcra();
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    const int n = g->rowCount();
    QVERIFY(n >= 3);
    alternaViaGrelha(ecra, 2);

    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QCoreApplication::processEvents();
    QVERIFY(vivo);
    QVERIFY(ecra->isVisible());
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"zunBotao"_s, u"btSair"_s})
        QVERIFY2(controlo<QPushButton>(ecra, nome)->isEnabled(), qPrintable(nome));
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QVERIFY(g->isVisibleTo(ecra));
    QCOMPARE(g->rowCount(), n);
    QVERIFY(!g->recordSet().value(2, cSel).toBool());
    QVERIFY(!QFileInfo::exists(pasta));
    QVERIFY(ficheirosCtt(pastaSaida()).isEmpty());
    QCOMPARE(marcados(), 0);

    // Folder made, confirmed again: the same selection is written and the screen closes.
    QVERIFY(QDir().mkpath(pasta));
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(ficheirosCtt(pasta), QStringList{kFicheiro});
    QCOMPARE(linhasDoFicheiro(QDir(pasta).filePath(kFicheiro)).size(), n - 1);
    QCOMPARE(marcados(), n - 1);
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
    QCOMPARE(campoData->date(), QDate(2026, 3, 15));
    QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(3, texto->height() / 2));
    QVERIFY(!texto->hasSelectedText());
    QTest::keyClicks(campoData, u"12"_s);
    QCOMPARE(campoData->date(), QDate(2026, 3, 12));
    texto->selectAll();
    QTest::keyClicks(campoData, u"09"_s);
    QCOMPARE(campoData->date(), QDate(2026, 3, 9));
    // The arrows as ever.
    campoData->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(campoData, Qt::Key_Up);
    QCOMPARE(campoData->date(), QDate(2026, 3, 10));

    // Enter moves on to the next control, as Tab does.
    QTest::keyClick(campoData, Qt::Key_Return);
    QTRY_VERIFY(controlo<QCheckBox>(ecra, u"cbApagados"_s)->hasFocus());
    QCOMPARE(campoData->date(), kDiaDemo);

    // Esc closes the screen.
    QPointer<frmCTT> vivo(ecra);
    QTest::keyClick(controlo<QCheckBox>(ecra, u"cbApagados"_s), Qt::Key_Escape);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

QTEST_MAIN(tst_frmCTT)
#include "tst_frmctt.moc"
