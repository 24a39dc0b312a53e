// The shipment screens frmTape (Tape, CTM) and frmRsContreras (CARF,
// GoExpress, Torrestir) on a small hand-made database, with the real
// writers: dispatch, listing and grid layout, export, progress, and a failed
// export that leaves the screen usable.

#include "guitestutil.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/formats.h"
#include "core/platform/inifile.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/geometria.h"
#include "gui/carriers/frmrscontreras.h"
#include "gui/carriers/frmtape.h"
#include "gui/widgets/grelha.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// Every listing and export here uses this day. The clock is fixed to kAgora, so the expected
// output names carry the stamp 20260310143005.
const QDate kDia(2026, 3, 10);
const QDateTime kAgora(kDia, QTime(14, 30, 5));
// The mark that marcados() looks for in CL20: the day written as dd-MM-yyyy.
const QString kMarca = u"10-03-2026"_s;

/// Listed rows per export type on kDia (Torrestir has no carrier filter here:
/// it lists every document of the configured types).
int linhasDoDia(int tipo)
{
    switch (tipo) {
    case config::Tape:
    case config::CTM:
        return 3;
    case config::TorrestirEdi:
        return 7;
    default:
        return 2;
    }
}

/// The day's documents: three of the Tape/CTM modes, two of a CARF mode, two
/// of GoExpress modes. Every document has one article line without a
/// warehouse (the first CARF/GoExpress file).
void preencheBase(Db &db)
{
    demo::createSchema(db);
    insere(db, u"EMPRESA"_s, {{u"CODIGO"_s, 0}, {u"NOME"_s, u"Expedidor, Lda."_s}});
    const std::pair<QString, QString> modos[] = {{u"T00"_s, u"Tape Norte"_s},
                                                 {u"100"_s, u"Carf Lisboa"_s},
                                                 {u"GE1"_s, u"Go Express"_s},
                                                 {u"GF2"_s, u"Go Express Frio"_s}};
    for (const auto &[codigo, descr] : modos)
        insere(db, u"EXPEDIR"_s, {{u"CODIGO"_s, codigo}, {u"DESCR"_s, descr}});
    for (const QString &c : {u"C1"_s, u"C2"_s})
        insere(db, u"CLIENTES"_s, {{u"CODIGO"_s, c}, {u"NOME"_s, QString(u"Cliente "_s + c)}});

    // Document 3 at 23:30 is still listed for kDia; weights such as 1234.5 give the grouped amount
    // format something to show.
    const struct {
        int numero;
        const char *expedir;
        const char *cliente;
        double peso;
        QTime hora;
    } docs[] = {
        {1, "T00", "C1", 1234.5, QTime(9, 0)}, {2, "T00", "C2", 12.5, QTime(10, 0)},
        {3, "T00", "C1", 0.25, QTime(23, 30)}, {11, "100", "C1", 3, QTime(11, 0)},
        {12, "100", "C2", 4, QTime(12, 0)},    {21, "GE1", "C1", 5, QTime(13, 0)},
        {22, "GF2", "C2", 6, QTime(14, 0)},
    };
    for (const auto &d : docs) {
        const QString cliente = QString::fromLatin1(d.cliente);
        insereDocumento(db, u"FAC"_s, u"1"_s, d.numero, 2026, QDateTime(kDia, d.hora),
                        {{u"TERCEIRO"_s, cliente},
                         {u"EXPEDIR"_s, QString::fromLatin1(d.expedir)},
                         {u"PESOTOT"_s, d.peso},
                         {u"TOTDOC"_s, 100},
                         {u"TOTDOCMB"_s, 100},
                         {u"NCONTRIB"_s, u"500000000"_s}});
        insereTerceiro(db, u"FAC"_s, u"1"_s, d.numero, 2026,
                       {{u"NOME"_s, QString(u"Cliente "_s + cliente)},
                        {u"MORADA"_s, QString(u"Rua "_s + QString::number(d.numero))},
                        {u"LOCALIDA"_s, u"Lisboa"_s},
                        {u"CODPOST"_s, u"1000-001"_s}});
        insereLinha(db, u"FAC"_s, u"1"_s, d.numero, 2026, 1,
                    {{u"ARTIGO"_s, u"ART"_s}, {u"QUANT"_s, 2}});
    }
    // The next day: never listed for kDia.
    insereDocumento(db, u"FAC"_s, u"1"_s, 4, 2026, QDateTime(kDia.addDays(1), QTime(0, 0)),
                    {{u"TERCEIRO"_s, u"C1"_s}, {u"EXPEDIR"_s, u"T00"_s}});
    insereTerceiro(db, u"FAC"_s, u"1"_s, 4, 2026, {{u"NOME"_s, u"Cliente C1"_s}});
}

// True only if all three buttons are enabled. botoesInactivos needs all three disabled, so a mixed
// state fails both.
bool botoesActivos(QWidget *ecra)
{
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"btSair"_s})
        if (!controlo<QPushButton>(ecra, nome)->isEnabled())
            return false;
    return true;
}

bool botoesInactivos(QWidget *ecra)
{
    for (const QString &nome : {u"btExtrair"_s, u"btConf"_s, u"btSair"_s})
        if (controlo<QPushButton>(ecra, nome)->isEnabled())
            return false;
    return true;
}

/// Rows of the export-type table, one per type these screens serve.
void linhasPorTipo()
{
    QTest::addColumn<int>("tipo");
    for (const int t :
         {config::Tape, config::CTM, config::CARF, config::GoExpress, config::TorrestirEdi})
        QTest::addRow("%d", t) << t;
}

} // namespace

// Each test opens a screen through the main window over a fresh case built in init();
// GravaMensagens records the messages issued.
class tst_EcraListagem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void despacho_data();
    void despacho();
    void tipoSemEscritorNaoAbre_data();
    void tipoSemEscritorNaoAbre();
    void ecraAoAbrir();
    void listagemSemLinhas_data();
    void listagemSemLinhas();
    void colunasDaListagem_data();
    void colunasDaListagem();
    void exportaMarcaEFecha_data();
    void exportaMarcaEFecha();
    void progressoEBotoesDuranteExportacao_data();
    void progressoEBotoesDuranteExportacao();
    void exportacaoFalhadaMantemEcraUtilizavel_data();
    void exportacaoFalhadaMantemEcraUtilizavel();
    void documentosLevadosEntretanto();

private:
    /// Opens the screen of `tipo` as the operator does: configured type,
    /// "Processamento" in the main window.
    EcraListagem *abre(int tipo);
    // Sets the date field and clicks btExtrair, which lists that day into the grid.
    void lista(QWidget *ecra, const QDate &data = kDia);
    /// A folder of the case: "out", or a warehouse's "arm1" and "arm2".
    QString pasta(const QString &nome) const { return m_caso->raiz + u'/' + nome; }
    Db &db() { return *m_caso->db; }
    const QString &ficheiroConfig() const { return m_caso->config; }
    /// Every file in the output folders, as "folder/name".
    QStringList ficheirosEscritos() const;
    QStringList marcados();
    QList<GravadorMensagens::Registo> &mensagens() { return m_mensagens->m->mensagens; }

    // Kept for the whole run, like m_raiz; the case, main window and message recorder are rebuilt
    // for every row.
    std::unique_ptr<AmbientePrivado> m_ambiente;
    using Caso = CasoTransportadora<carriers::EscritorTransportadora>;
    // One temporary root for all cases, removed in cleanupTestCase.
    std::unique_ptr<QTemporaryDir> m_raiz;
    int m_n = 0;
    std::unique_ptr<Caso> m_caso;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<GravaMensagens> m_mensagens;
};

// Fixing the clock makes the date field open on kDia and the file names predictable.
// cleanupTestCase undoes it with a null QDateTime.
void tst_EcraListagem::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    m_raiz = std::make_unique<QTemporaryDir>();
    QVERIFY(m_raiz->isValid());
    Clock::setFixed(kAgora);
}

void tst_EcraListagem::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
    m_raiz.reset();
}

// For every row, builds a new case with the arm1 and arm2 warehouse folders and writes the
// CARF/GoExpress and Torrestir settings to its file. It then fills the database, registers the
// screens and shows the main window over that database.
void tst_EcraListagem::init()
{
    // out/ for Tape, CTM and Torrestir; CARF and GoExpress write a file per
    // warehouse, in arm1/ and arm2/.
    m_caso = std::make_unique<Caso>(novoCaso<carriers::EscritorTransportadora>(
        *m_raiz, m_n, {.armazens = {u"arm1"_s, u"arm2"_s}}));
    config::ConfiguracaoRsContreras rs;
    rs.Fatura = u"FAC"_s;
    rs.SerieFatura1 = u"1"_s;
    rs.SerieFatura2 = u"2"_s;
    rs.GuiaRemessa = u"GR"_s;
    rs.SerieGuiaRemessa = u"1"_s;
    rs.GuiaTransporte = u"GT"_s;
    rs.SerieGuiaTransporte = u"1"_s;
    rs.Armazem1 = u"A1"_s;
    // Warehouses A1 and A2 route to the case's two warehouse folders, where the CARF and GoExpress
    // files land.
    rs.Percurso1 = m_caso->armazens.at(0);
    rs.Armazem2 = u"A2"_s;
    rs.Percurso2 = m_caso->armazens.at(1);
    QVERIFY(config::GravaConfiguracaoRsContreras(ficheiroConfig(), rs));
    config::ConfiguracaoTorresTir tt;
    tt.Fatura = u"FAC"_s;
    tt.SerieFatura1 = u"1"_s;
    tt.CodCliente = u"999"_s;
    QVERIFY(config::GravaConfiguracaoTorresTir(ficheiroConfig(), tt));

    // Created before any screen exists, so every message of the row is recorded.
    m_mensagens = std::make_unique<GravaMensagens>();
    preencheBase(db());
    registaEcras();
    m_main = std::make_unique<frmMain>(ficheiroConfig());
    m_main->setMybd(db());
    m_main->show();
    // Waiting for exposure lets the focus and key events in ecraAoAbrir reach the screens.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void tst_EcraListagem::cleanup()
{
    // The main window is destroyed before the screen registrations are dropped and before the case
    // and its database, which its screens use.
    m_main.reset();
    anulaRegistoEcra(u"frmCTT"_s);
    anulaRegistoEcra(u"frmTape"_s);
    anulaRegistoEcra(u"frmRsContreras"_s);
    m_caso.reset();
    m_mensagens.reset();
}

// Writes the export type into the configuration, then lets the main window choose and open the
// screen. Returns null if the write fails or if the opened widget is not an EcraListagem.
EcraListagem *tst_EcraListagem::abre(int tipo)
{
    if (!config::GravaTipoExportacao(ficheiroConfig(), qint16(tipo)))
        return nullptr;
    return qobject_cast<EcraListagem *>(m_main->ChamaProcessamento());
}

void tst_EcraListagem::lista(QWidget *ecra, const QDate &data)
{
    controlo<QDateEdit>(ecra, u"CampoData"_s)->setDate(data);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btExtrair"_s), Qt::LeftButton);
}

// Scans out, arm1 and arm2 in that order, with names sorted within each folder. A folder that no
// longer exists adds nothing, and hidden files count.
QStringList tst_EcraListagem::ficheirosEscritos() const
{
    QStringList todos;
    for (const QString &p : {u"out"_s, u"arm1"_s, u"arm2"_s})
        for (const QString &f : QDir(pasta(p)).entryList(QDir::Files | QDir::Hidden))
            todos << p + u'/' + f;
    return todos;
}

QStringList tst_EcraListagem::marcados()
{
    // Selects by the mark alone, so any document carrying kMarca counts, whether or not the screen
    // listed it.
    const RecordSet rs = db().query(
        u"SELECT TIPODOC, SERIE, NDOC, ANO FROM CLDOCGC WHERE CL20 = ? ORDER BY NDOC"_s, {kMarca});
    QStringList chaves;
    for (int r = 0; r < rs.RecordCount(); ++r)
        chaves << carriers::ChaveDocumento{rs.value(r, 3).toInt(), rs.value(r, 0).toString(),
                                           rs.value(r, 1).toString(), rs.value(r, 2).toLongLong()}
                      .texto();
    return chaves;
}

// Each row holds a type number, a screen object name, a window title and a writer class name. The
// Tape and CTM titles begin with a space.
void tst_EcraListagem::despacho_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("ecra");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("classe");
    QTest::newRow("8 Tape") << 8 << u"frmTape"_s << u" Processamento Tape"_s << u"cl_TAPE"_s;
    QTest::newRow("10 CTM") << 10 << u"frmTape"_s << u" Processamento CTM"_s << u"cl_CTM"_s;
    QTest::newRow("6 CARF") << 6 << u"frmRsContreras"_s << u"Processamento"_s
                            << u"cl_rsContreras"_s;
    QTest::newRow("9 GoExpress") << 9 << u"frmRsContreras"_s << u"Processamento"_s
                                 << u"cl_rsContreras"_s;
    QTest::newRow("12 Torrestir") << 12 << u"frmRsContreras"_s << u"Processamento"_s
                                  << u"cl_TorresTir"_s;
}

// Builds each screen straight from the registry under a host widget. It checks the parent, title,
// shared database and the type held by the screen. It then checks the writer behind it: class
// name, type, database and configuration file. No message may be issued.
void tst_EcraListagem::despacho()
{
    QFETCH(int, tipo);
    QFETCH(QString, ecra);
    QFETCH(QString, legenda);
    QFETCH(QString, classe);

    QWidget anfitriao;
    QWidget *w = criaEcra({db(), ficheiroConfig(), EcraDoTipo(tipo), &anfitriao});
    auto *criado = qobject_cast<EcraListagem *>(w);
    QVERIFY(criado);
    QCOMPARE(criado->objectName(), ecra);
    QCOMPARE(criado->parentWidget(), &anfitriao);
    QCOMPARE(criado->windowTitle(), legenda);
    QCOMPARE(criado->bd, &db());
    if (auto *tape = qobject_cast<frmTape *>(w))
        QCOMPARE(int(tape->TipoExportacao), tipo);
    else
        QCOMPARE(int(qobject_cast<frmRsContreras *>(w)->TipoDeJanela), tipo);

    const auto *escritor = escritorDe<carriers::EscritorTransportadora>(criado);
    QVERIFY(escritor);
    QCOMPARE(escritor->nomeClasse(), classe);
    QCOMPARE(int(escritor->TipoDeExportacao), tipo);
    QCOMPARE(escritor->bd, &db());
    QCOMPARE(escritor->ficheiroConfiguracao, ficheiroConfig());
    QVERIFY(mensagens().isEmpty());
}

void tst_EcraListagem::tipoSemEscritorNaoAbre_data()
{
    QTest::addColumn<QString>("ecra");
    QTest::addColumn<int>("tipo");
    // CTT has a screen of its own; frmTape serves Tape and CTM only.
    QTest::newRow("frmRsContreras 7") << u"frmRsContreras"_s << 7;
    QTest::newRow("frmTape 9") << u"frmTape"_s << 9;
}

// The request names the screen directly, so the type itself must be refused. The result is no
// widget, one message naming the type by number or by name, and nothing left under the host.
void tst_EcraListagem::tipoSemEscritorNaoAbre()
{
    QFETCH(QString, ecra);
    QFETCH(int, tipo);
    PedidoEcra pedido;
    pedido.ecra = ecra;
    pedido.tipo = tipo;
    pedido.argumento = tipo;

    QWidget anfitriao;
    QVERIFY(!criaEcra({db(), ficheiroConfig(), pedido, &anfitriao}));
    QCOMPARE(mensagens().size(), 1);
    QVERIFY2(mensagens().first().texto.contains(QString::number(tipo)) ||
                 mensagens().first().texto.contains(exports::NomeTipoExportacao(tipo)),
             qPrintable(mensagens().first().texto));
    QVERIFY(anfitriao.findChildren<EcraListagem *>().isEmpty());
}

// Checks the fresh screen: the date on kDia, the "already sent" box off, Export disabled until
// something is listed, and bar and grid hidden with their prompt and font. It then checks the
// keyboard handling.
void tst_EcraListagem::ecraAoAbrir()
{
    EcraListagem *ecra = abre(config::Tape);
    QVERIFY(ecra);
    for (const QString &nome : {u"Frame"_s, u"Titulo"_s, u"Data"_s})
        QVERIFY2(ecra->findChild<QWidget *>(nome), qPrintable(nome));
    auto *campoData = controlo<QDateEdit>(ecra, u"CampoData"_s);
    QCOMPARE(campoData->date(), kDia);
    auto *apagados = controlo<QCheckBox>(ecra, u"cbApagados"_s);
    QCOMPARE(apagados->text(), u"Incluir documentos já enviados"_s);
    QVERIFY(!apagados->isChecked());

    // Nothing listed yet: nothing to export.
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QVERIFY(controlo<QPushButton>(ecra, u"btSair"_s)->isEnabled());
    QVERIFY(!controlo<QPushButton>(ecra, u"btConf"_s)->isEnabled());
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    const Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(!g->isVisibleTo(ecra));
    QCOMPARE(g->groupPrompt(), u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    QCOMPARE(g->font().family(), u"Verdana"_s);
    QCOMPARE(g->font().pointSize(), 8);

    // Enter moves on as Tab does; Esc closes without writing.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    campoData->setFocus();
    QTRY_VERIFY(campoData->hasFocus());
    QTest::keyClick(campoData, Qt::Key_Return);
    QTRY_VERIFY(apagados->hasFocus());
    QCOMPARE(campoData->date(), kDia);
    // The QPointer becomes null when Esc destroys the screen, which QTRY_VERIFY waits for.
    QPointer<EcraListagem> vivo(ecra);
    QTest::keyClick(apagados, Qt::Key_Escape);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(ficheirosEscritos().isEmpty());
    QVERIFY(mensagens().isEmpty());
}

void tst_EcraListagem::listagemSemLinhas_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("expedicao"); // Torrestir's administrator condition
    QTest::addColumn<bool>("erro");
    QTest::newRow("Tape, day without documents") << 8 << QString() << false;
    QTest::newRow("CARF, day without documents") << 6 << QString() << false;
    QTest::newRow("Torrestir, broken condition") << 12 << u"AND (Cab.NADA = 1)"_s << true;
}

// Lists kDia to fill the grid, then lists again with no rows: another day, or for Torrestir a
// condition naming a missing column. Either way the grid is hidden, Export disabled, row count
// zero and Extract still enabled. Only the broken condition yields an error message.
void tst_EcraListagem::listagemSemLinhas()
{
    QFETCH(int, tipo);
    QFETCH(QString, expedicao);
    QFETCH(bool, erro);
    EcraListagem *ecra = abre(tipo);
    QVERIFY(ecra);
    auto *g = controlo<Grelha>(ecra, u"Grelha"_s);
    auto *conf = controlo<QPushButton>(ecra, u"btConf"_s);
    lista(ecra);
    QVERIFY(g->isVisibleTo(ecra));
    QVERIFY(conf->isEnabled());

    // A second listing with nothing in it takes the first one away.
    QDate outroDia = kDia;
    if (erro)
        QVERIFY(
            IniFile::write(ficheiroConfig(), config::sec::TorresTir, u"Expedicao"_s, expedicao));
    else
        outroDia = QDate(2020, 1, 1);
    lista(ecra, outroDia);
    QVERIFY(!g->isVisibleTo(ecra));
    QVERIFY(!conf->isEnabled());
    QCOMPARE(g->rowCount(), 0);
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
    QCOMPARE(mensagens().size(), erro ? 1 : 0);
    if (erro)
        QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
}

void tst_EcraListagem::colunasDaListagem_data()
{
    QTest::addColumn<int>("tipo");
    // Widths in twips for the leading columns, the column indexes formatted as amounts, and the
    // names of the columns the grid hides, in column order.
    QTest::addColumn<QList<int>>("larguras"); // twips of the first columns
    QTest::addColumn<QList<int>>("formatadas");
    QTest::addColumn<QStringList>("escondidas");
    const QList<int> tape = {1000, 1200, 5000, 5000, 1500, 2000, 500, 500, 1250, 1250, 3000, 2000};
    const QStringList chaveTape = {u"TPDOC"_s, u"SERIE"_s, u"NNUMDOC"_s, u"Ano"_s};
    QTest::newRow("8") << 8 << tape << QList<int>{8, 9} << chaveTape;
    QTest::newRow("10") << 10 << tape << QList<int>{8, 9} << chaveTape;
    const QStringList chaveCarf = {u"TipoDoc"_s, u"NumDoc"_s,    u"Serie"_s,
                                   u"Ano"_s,     u"Expedicao"_s, u"Armazem"_s};
    // CARF, GoExpress and Torrestir set only the first column's width and format no column.
    QTest::newRow("6") << 6 << QList<int>{500} << QList<int>{} << chaveCarf;
    QTest::newRow("9") << 9 << QList<int>{500} << QList<int>{} << chaveCarf;
    QTest::newRow("12") << 12 << QList<int>{500} << QList<int>{}
                        << QStringList{u"TPDOC"_s, u"SERIE"_s, u"NNUMDOC"_s, u"ANO"_s};
}

// Walks every column of the listing. The caption must equal the field name, and leading widths
// must match in twips and in displayed pixels, with the rest at -1. Formats must match, and the
// hidden columns must equal both the row's list and the writer's own list.
void tst_EcraListagem::colunasDaListagem()
{
    QFETCH(int, tipo);
    QFETCH(QList<int>, larguras);
    QFETCH(QList<int>, formatadas);
    QFETCH(QStringList, escondidas);

    EcraListagem *ecra = abre(tipo);
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    const RecordSet &rs = g->recordSet();
    QCOMPARE(rs.RecordCount(), linhasDoDia(tipo));
    QVERIFY(rs.columnCount() > larguras.size());

    const QHeaderView *h = g->view()->header();
    QStringList ocultas;
    for (int c = 0; c < rs.columnCount(); ++c) {
        const QByteArray coluna = rs.columnName(c).toUtf8();
        QVERIFY2(g->caption(c) == rs.columnName(c), coluna.constData());
        if (c < larguras.size()) {
            QVERIFY2(g->columnWidthTwips(c) == larguras.at(c), coluna.constData());
            QVERIFY2(h->sectionSize(c) == larguraMostrada(h, Pixeis(larguras.at(c))),
                     coluna.constData());
        } else {
            QVERIFY2(g->columnWidthTwips(c) == -1, coluna.constData());
        }
        QVERIFY2(g->format(c) == (formatadas.contains(c) ? u"###,##0.00"_s : QString()),
                 coluna.constData());
        if (g->isHidden(c))
            ocultas << rs.columnName(c);
    }
    QCOMPARE(ocultas, escondidas);
    QCOMPARE(ocultas, ecra->exportacao()->escritor().colunasEscondidas());

    // Weight and amount as the grid shows them: grouped, two decimals.
    for (const int c : std::as_const(formatadas))
        for (int r = 0; r < rs.RecordCount(); ++r)
            QCOMPARE(g->textoCelula(r, c),
                     formatNumber(cTrataNulos(rs.value(r, c)), u"###,##0.00"_s, QLocale::system()));
    QVERIFY(mensagens().isEmpty());
}

void tst_EcraListagem::exportaMarcaEFecha_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QStringList>("ficheiros");
    // Paths are relative to the case root, and each stamp is kAgora.
    QTest::newRow("8") << 8 << QStringList{u"out/TAPE_20260310143005.txt"_s};
    QTest::newRow("10") << 10 << QStringList{u"out/CTM_20260310143005.txt"_s};
    // Every document here belongs to warehouse 1: the empty second file goes.
    QTest::newRow("6") << 6 << QStringList{u"arm1/CARF_20260310143005.txt"_s};
    QTest::newRow("9") << 9 << QStringList{u"arm1/GOExpress_20260310143005.txt"_s};
    // Torrestir writes DEST.txt beside the EDI file; the last entry is the file whose lines are
    // counted.
    QTest::newRow("12") << 12 << QStringList{u"out/DEST.txt"_s, u"out/EDI20260310143005.txt"_s};
}

// Lists, then takes the document keys from the writer before the screen is gone. After confirming,
// the screen and its subwindow must close and the files must match. The main file needs one CRLF
// line per row, exactly the listed documents must be marked, and one simple message must name the
// file.
void tst_EcraListagem::exportaMarcaEFecha()
{
    QFETCH(int, tipo);
    QFETCH(QStringList, ficheiros);
    EcraListagem *ecra = abre(tipo);
    QVERIFY(ecra);
    lista(ecra);
    const RecordSet listagem = controlo<Grelha>(ecra, u"Grelha"_s)->recordSet();
    const int n = listagem.RecordCount();
    QCOMPARE(n, linhasDoDia(tipo));
    QStringList chaves;
    for (int r = 0; r < n; ++r)
        chaves << ecra->exportacao()->escritor().chave(listagem, r)->texto();

    QPointer<EcraListagem> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());

    QCOMPARE(ficheirosEscritos(), ficheiros);
    const QString principal = pasta(ficheiros.last());
    int linhas = 0;
    // Counts lines that end in CRLF; a final line without an ending is not counted.
    for (const QByteArray &l : conteudo(principal).split('\n'))
        linhas += l.endsWith('\r') ? 1 : 0;
    QCOMPARE(linhas, n);

    // Every listed document, and only those, carries today's mark.
    chaves.sort();
    QStringList feitos = marcados();
    feitos.sort();
    QCOMPARE(feitos, chaves);

    // The writer's closing notice names the file.
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Simples);
    // Either separator form is accepted for the path in the message.
    QVERIFY2(mensagens().first().texto.contains(QDir::toNativeSeparators(principal)) ||
                 mensagens().first().texto.contains(principal),
             qPrintable(mensagens().first().texto));
}

void tst_EcraListagem::progressoEBotoesDuranteExportacao_data()
{
    linhasPorTipo();
}

// Follows the run through the Progresso signal. Every row must be reported once, in order, and the
// bar must stay visible with range 0 to n and never run ahead of the rows. All three buttons must
// stay disabled, and a second click and a close at row 1 must have no effect.
void tst_EcraListagem::progressoEBotoesDuranteExportacao()
{
    QFETCH(int, tipo);
    EcraListagem *ecra = abre(tipo);
    QVERIFY(ecra);
    lista(ecra);
    const int n = linhasDoDia(tipo);
    QCOMPARE(controlo<Grelha>(ecra, u"Grelha"_s)->rowCount(), n);

    auto *pb = controlo<QProgressBar>(ecra, u"Pb"_s);
    auto *conf = controlo<QPushButton>(ecra, u"btConf"_s);
    QList<int> valores, linhas;
    bool barraCerta = true, bloqueado = true, fechouDurante = false;
    // Connected after the screen: it sees the bar as the screen left it.
    connect(ecra->exportacao(), &carriers::ExportacaoDia::Progresso, this, [&](int atual, int) {
        valores << pb->value();
        linhas << atual;
        barraCerta = barraCerta && pb->isVisible() && pb->minimum() == 0 && pb->maximum() == n;
        bloqueado = bloqueado && botoesInactivos(ecra);
        if (atual == 1) {
            // A second click and a close in the middle of the run change nothing.
            QTest::mouseClick(conf, Qt::LeftButton);
            // close() returns false when the screen refuses to close, and fechouDurante must stay
            // false.
            fechouDurante = ecra->close();
        }
    });
    QPointer<EcraListagem> vivo(ecra);
    // The checks below run straight after this click, so the whole export happens within it.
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
    QVERIFY(barraCerta);
    QVERIFY(bloqueado);
    QVERIFY(!fechouDurante);
    // The screen closes after the run, once pending events are processed.
    QTRY_VERIFY(!vivo);
    QCOMPARE(marcados().size(), n);
}

void tst_EcraListagem::exportacaoFalhadaMantemEcraUtilizavel_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("pastaSaida");
    // Also gives the output folder to remove.
    QTest::addColumn<bool>("aMeio"); // fails at the second row, not at the start
    QTest::newRow("Tape, folder gone") << 8 << u"out"_s << false;
    QTest::newRow("CARF, folder gone") << 6 << u"arm1"_s << false;
    QTest::newRow("Tape, second row") << 8 << u"out"_s << true;
    QTest::newRow("Torrestir, second row") << 12 << u"out"_s << true;
}

// Makes the export fail, either by removing the output folder before confirming or by renaming the
// marks table after the first row. The screen must recover: one error, still shown with buttons
// on, bar hidden, same rows, and no file or mark kept. Once the cause is undone, a second confirm
// must succeed.
void tst_EcraListagem::exportacaoFalhadaMantemEcraUtilizavel()
{
    QFETCH(int, tipo);
    QFETCH(QString, pastaSaida);
    QFETCH(bool, aMeio);
    EcraListagem *ecra = abre(tipo);
    QVERIFY(ecra);
    lista(ecra);
    Grelha *g = controlo<Grelha>(ecra, u"Grelha"_s);
    const int n = g->rowCount();
    QCOMPARE(n, linhasDoDia(tipo));

    if (aMeio) {
        // The marks table vanishes once the first row is written; the run's
        // rollback brings it back.
        auto ligacao = std::make_shared<QMetaObject::Connection>();
        *ligacao =
            connect(ecra->exportacao(), &carriers::ExportacaoDia::Progresso, this, [this, ligacao] {
                // Disconnecting on the first call means the rename happens once, so the retry runs
                // against the restored table.
                disconnect(*ligacao);
                db().exec(u"ALTER TABLE CLDOCGC RENAME TO CLDOCGC_FORA"_s);
            });
    } else {
        // The folder goes away between the listing and the confirmation.
        QVERIFY(QDir(pasta(pastaSaida)).removeRecursively());
    }
    QPointer<EcraListagem> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QCOMPARE(mensagens().size(), 1);
    QCOMPARE(mensagens().first().tipo, TipoMensagem::Erro);
    QCoreApplication::processEvents();
    QVERIFY(vivo);
    QVERIFY(ecra->isVisible());
    QVERIFY(botoesActivos(ecra));
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QVERIFY(g->isVisibleTo(ecra));
    QCOMPARE(g->rowCount(), n);
    // A file started before the failure must not remain.
    QVERIFY(ficheirosEscritos().isEmpty());
    QVERIFY(marcados().isEmpty());

    // Cause removed, confirmed again: every row is written and the screen closes.
    QVERIFY(QDir().mkpath(pasta(pastaSaida)));
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QTRY_VERIFY(!vivo);
    // The error from the first attempt plus the retry's closing notice.
    QCOMPARE(mensagens().size(), 2);
    QCOMPARE(mensagens().last().tipo, TipoMensagem::Simples);
    QCOMPARE(marcados().size(), n);
    QVERIFY(!ficheirosEscritos().isEmpty());
}

// Another workstation exports the day between this screen's listing and
// its «Exportar» (the same database, another connection): the screen's
// export keeps no file and no mark, says which run took the documents, and
// the screen stays usable to list again.
void tst_EcraListagem::documentosLevadosEntretanto()
{
    // Called on the database before the screen lists, so both runs below use it.
    exports::Diario::cria(db());
    EcraListagem *ecra = abre(config::Tape);
    QVERIFY(ecra);
    lista(ecra);
    QVERIFY(linhasDoDia(config::Tape) > 0);
    {
        // A second connection to the case's database file; the block closes it before the screen's
        // own export.
        Db outro;
        outro.openSqlite(m_caso->raiz + u"/t.db"_s);
        auto d = exports::ExportacaoDoTipo(config::Tape);
        d->liga(outro, ficheiroConfig());
        RecordSet rs;
        QVERIFY(d->lista(kDia, false, rs));
        // Exports the day through that connection, with the rows given by linhasEscolhidas(rs,
        // -1).
        QVERIFY(d->exporta(rs, d->linhasEscolhidas(rs, -1)));
    }
    const QStringList escritos = ficheirosEscritos();
    const QStringList marcas = marcados();
    QVERIFY(!marcas.isEmpty());
    // Cleared so that the only message counted below is the screen's.
    mensagens().clear();

    // The screen still holds the listing taken before the other run.
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QCOMPARE(ficheirosEscritos(), escritos);
    QCOMPARE(marcados(), marcas);
    QCOMPARE(mensagens().size(), 1);
    const QString &texto = mensagens().first().texto;
    QVERIFY2(texto.contains(u"exportados entretanto pela exportação 1 "_s) &&
                 texto.contains(u"Nada foi guardado: liste de novo."_s),
             qPrintable(texto));
    QVERIFY(ecra->isVisible());
    QVERIFY(controlo<QPushButton>(ecra, u"btExtrair"_s)->isEnabled());
}

QTEST_MAIN(tst_EcraListagem)
#include "tst_ecralistagem.moc"
