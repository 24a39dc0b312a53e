// The document processing screen on a small hand-made database, opened by
// the main window's dispatch: proposed bounds, the document-type check,
// the filter check boxes, the keyboard, the lookup lists, and runs that
// write EDI invoice files, meet failing documents or find nothing.

#include "guitestutil.h"

#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/edi/frmprocessamento.h"
#include "gui/widgets/listapesquisa.h"
#include "support/basedadosteste.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// The clock is fixed at 10:00 on this day, and the date fields open on it.
const QDate kHoje(2026, 3, 12);

// Builds a 2026 date-time on the hour; the hour is 0 unless given.
QDateTime em(int mes, int dia, int h = 0)
{
    return QDateTime(QDate(2026, mes, dia), QTime(h, 0));
}

// An invoice the EDI writer can write, with one priced line.
void factura(Db &db, const QString &serie, int numero, const QDateTime &data,
             const QString &cliente, const testes::Valores &extra = {})
{
    // Header values for a single priced line: goods 10, base 10, VAT 2.3, total 12.3.
    testes::Valores v{
        {u"TERCEIRO"_s, cliente}, {u"VNUMDOC"_s, QString(u"FAC "_s + QString::number(numero))},
        {u"DTVENC"_s, data},      {u"DTCARGA"_s, data},
        {u"TOTMERC"_s, 10},       {u"TOTDOC"_s, 12.3},
        {u"BASE1"_s, 10},         {u"BASE2"_s, 0},
        {u"BASE3"_s, 0},          {u"BASE4"_s, 0},
        {u"TOTIVA1"_s, 2.3},      {u"TOTIVA2"_s, 0},
        {u"TOTIVA3"_s, 0},        {u"TOTIVA4"_s, 0}};
    // Entries in extra are inserted after the defaults, so a key in both takes extra's value, as
    // NVIAS does for number 5.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    testes::insereDocumento(db, u"FAC"_s, serie, numero, 2026, data, v);
    // The line matches the header: 1 × 10 = 10 at 23% VAT gives the 2.3 and 12.3 above.
    testes::insereLinha(db, u"FAC"_s, serie, numero, 2026, 1,
                        {{u"ARTIGO"_s, u"A1"_s},
                         {u"QUANT"_s, 1},
                         {u"PRUNIT"_s, 10},
                         {u"VALOR"_s, 10},
                         {u"IVA"_s, 23},
                         {u"UNIDADE"_s, u"UN"_s}});
}

// FAC series 1: documents 1, 2 and 4; number 5 is cancelled and would widen
// every bound if it were counted. Series 2 has number 7.
void preencheBase(Db &db)
{
    demo::createSchema(db);
    // Each type differs only in NATCONTA (FAC 1, GR 2, ORC 0); tipoRecusadoMantemFoco shows ORC
    // refused while FAC and GR are let through.
    const auto tipo = [&](const QString &codigo, int natconta) {
        testes::insere(db, u"TpDoc"_s,
                       {{u"CODIGO"_s, codigo},
                        {u"DESCR"_s, QString(u"Tipo "_s + codigo)},
                        {u"AREAG"_s, 4},
                        {u"TPOPER"_s, 2},
                        {u"ENTIDADE"_s, 2},
                        {u"NATCONTA"_s, natconta},
                        {u"SINALCT"_s, 1}});
    };
    tipo(u"FAC"_s, 1);
    tipo(u"GR"_s, 2);
    tipo(u"ORC"_s, 0);
    // C9 appears only on the cancelled document, so it must never turn up as a proposed bound.
    for (const QString &c : {u"C1"_s, u"C2"_s, u"C9"_s})
        testes::insere(db, u"CLIENTES"_s,
                       {{u"CODIGO"_s, c}, {u"NOME"_s, QString(u"Cliente "_s + c)}});
    testes::insere(db, u"ARTIGOS"_s, {{u"CODIGO"_s, u"A1"_s}, {u"NOME"_s, u"Artigo"_s}});
    // Series 1 counted: numbers 1, 2 and 4, dated 2 to 10 March, customers C1 and C2; hence the
    // bounds 1 to 4, 2 to 10 March and C1 to C2.
    factura(db, u"1"_s, 1, em(3, 2, 9), u"C1"_s);
    factura(db, u"1"_s, 2, em(3, 10, 17), u"C2"_s);
    factura(db, u"1"_s, 4, em(3, 6, 12), u"C1"_s);
    // Were it counted, the bounds would become 1 to 5, 2 to 11 March and C1 to C9.
    factura(db, u"1"_s, 5, em(3, 11), u"C9"_s, {{u"NVIAS"_s, -1}});
    // Series 2 alone proposes 7 to 7.
    factura(db, u"2"_s, 7, em(2, 1), u"C1"_s);
}

QString ficheiroFactura(int numero)
{
    // The number is padded to eight base-10 digits with zeros: 4 gives "INV00000004.txt".
    return u"INV%1.txt"_s.arg(numero, 8, 10, QChar(u'0'));
}

} // namespace

class tst_frmProcessamento : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void abreCentradoEPreparado();
    void serieVaziaCarregaLimites();
    void tipoRecusadoMantemFoco_data();
    void tipoRecusadoMantemFoco();
    void caixasActivamCampos_data();
    void caixasActivamCampos();
    void teclado();
    void processaEscreveFicheiros();
    void documentosFalhadosNumSoResumo();
    void semDocumentosMensagemCritica();
    void listaPesquisa_data();
    void listaPesquisa();
    void listasDoEcra();

private:
    frmProcessamento *abreEcra();
    /// Type FAC and series 1 entered as the operator does, bounds loaded.
    void preencheTipoESerie(frmProcessamento *ecra);
    // Clicks btConf; the run happens inside the click.
    void confirma(frmProcessamento *ecra);
    /// The main window active again once a list has closed, as the desktop does it.
    void reactiva();
    // Lists the files in the output folder only, in QDir's default name order, so it compares
    // directly with the ordered lists below.
    QStringList ficheiros() const { return QDir(m_saida).entryList(QDir::Files); }

    // As the tests use them: field 0 is the type, 1 the series, 2 and 3 the number bounds, 4 and 5
    // the customer bounds, 6 the year.
    static QLineEdit *campo(QWidget *ecra, int i)
    {
        return controlo<QLineEdit>(ecra, u"campo_%1"_s.arg(i));
    }

    std::unique_ptr<AmbientePrivado> m_ambiente;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    // The output folder, stored in the configuration as the directory the runs write to.
    QString m_saida;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<frmMain> m_main;
    // Records every message and question the screens raise; m_anterior keeps the messenger it
    // replaced, for cleanup.
    std::shared_ptr<GravadorMensagens> m_gravador;
    std::shared_ptr<Mensageiro> m_anterior;
};

void tst_frmProcessamento::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    // Date proposals and the year field depend on this fixed time.
    Clock::setFixed(QDateTime(kHoje, QTime(10, 0)));
}

void tst_frmProcessamento::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
}

void tst_frmProcessamento::init()
{
    // A new temporary folder for each test, so neither the SQLite file nor the output files carry
    // over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<Db>();
    m_db->openSqlite(m_dir->filePath(u"sage.db"_s), true);
    preencheBase(*m_db);
    m_config = m_dir->filePath(u"zunEdi.zun"_s);
    m_saida = m_dir->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_saida));
    // The configuration is complete before frmMain is built with its path.
    QVERIFY(config::GravaDirectoria(m_config, m_saida));
    QVERIFY(config::GravaEAN(m_config, u"5607310999991"_s));
    QVERIFY(config::GravaTipoExportacao(m_config, config::ZirazezizidErUvizeduv));

    m_gravador = std::make_shared<GravadorMensagens>();
    m_gravador->respostaSemFila = false;
    // instalaMensageiro returns the previous messenger, which cleanup puts back.
    m_anterior = instalaMensageiro(m_gravador);
    // cleanup undoes the frmProcessamento registration made here.
    registaEcras();
    m_main = std::make_unique<frmMain>(m_config);
    m_main->setMybd(*m_db);
    m_main->show();
    m_main->activateWindow();
    // The tests check focus, and focus only moves within an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void tst_frmProcessamento::cleanup()
{
    // The main window goes first while the database still exists, the messenger is restored before
    // the recorder is released, and the folder holding the SQLite file goes last.
    m_main.reset();
    anulaRegistoEcra(u"frmProcessamento"_s);
    instalaMensageiro(m_anterior);
    m_gravador.reset();
    m_db.reset();
    m_dir.reset();
}

frmProcessamento *tst_frmProcessamento::abreEcra()
{
    auto *ecra = qobject_cast<frmProcessamento *>(m_main->ChamaProcessamento());
    // Let the MDI window finish its activation before the operator types.
    QCoreApplication::processEvents();
    return ecra;
}

void tst_frmProcessamento::preencheTipoESerie(frmProcessamento *ecra)
{
    // The type field gets focus first, so the typing goes where an operator's would.
    campo(ecra, 0)->setFocus();
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());
    QTest::keyClicks(campo(ecra, 0), u"FAC"_s);
    // Enter accepts FAC and moves on to the series.
    QTest::keyClick(campo(ecra, 0), Qt::Key_Return);
    QTRY_VERIFY(campo(ecra, 1)->hasFocus());
    // Enter on the empty series loads the bounds and jumps to the year, field 6.
    QTest::keyClick(campo(ecra, 1), Qt::Key_Return);
    QTRY_VERIFY(campo(ecra, 6)->hasFocus());
}

void tst_frmProcessamento::confirma(frmProcessamento *ecra)
{
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
}

void tst_frmProcessamento::reactiva()
{
    // After a list dialog closes, the main window is made active again so the focus checks that
    // follow can hold.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void tst_frmProcessamento::abreCentradoEPreparado()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    // The dispatch hands the screen the main window's database and configuration path.
    QCOMPARE(ecra->bd, m_db.get());
    QCOMPARE(ecra->ficheiroConfiguracao, m_config);
    QCOMPARE(ecra->windowTitle(), u"Processamento"_s);
    auto *janela = qobject_cast<QMdiSubWindow *>(ecra->parentWidget());
    QVERIFY(janela);

    // The year comes from the fixed clock, and both dates are that day.
    QCOMPARE(campo(ecra, 6)->text(), u"2026"_s);
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_0"_s)->date(), kHoje);
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_1"_s)->date(), kHoje);
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QCOMPARE(controlo<QCheckBox>(ecra, u"Ck_1"_s)->text(), u"Por Número"_s);
    QCOMPARE(controlo<QCheckBox>(ecra, u"Ck_0"_s)->text(), u"Por Data"_s);

    // Centred in the main window's client area.
    const QWidget *area = janela->parentWidget();
    // Half the free space, clamped at 0: with an area 800 wide and a window 500 wide, x is 150; a
    // window wider than the area sits at 0.
    const auto centro = [&](int livre) { return std::max(0, livre / 2); };
    // QTRY, because the placement can land after the window is shown.
    QTRY_COMPARE(janela->pos(), QPoint(centro(area->width() - janela->width()),
                                       centro(area->height() - janela->height())));
    QVERIFY(m_gravador->mensagens.isEmpty());
}

void tst_frmProcessamento::serieVaziaCarregaLimites()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    preencheTipoESerie(ecra);

    // The empty series is filled in with 1, and the bounds from preencheBase follow.
    QCOMPARE(campo(ecra, 1)->text(), u"1"_s);
    QCOMPARE(campo(ecra, 2)->text(), u"1"_s);
    QCOMPARE(campo(ecra, 3)->text(), u"4"_s);
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_0"_s)->date(), QDate(2026, 3, 2));
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_1"_s)->date(), QDate(2026, 3, 10));
    QCOMPARE(campo(ecra, 4)->text(), u"C1"_s);
    QCOMPARE(campo(ecra, 5)->text(), u"C2"_s);

    // Another series proposes its own bounds.
    campo(ecra, 1)->setFocus();
    QTRY_VERIFY(campo(ecra, 1)->hasFocus());
    // Set while the field has focus; Tab leaving it triggers loading the new series' bounds.
    campo(ecra, 1)->setText(u"2"_s);
    QTest::keyClick(campo(ecra, 1), Qt::Key_Tab);
    // QTRY waits for the load that follows Tab: series 2 holds only number 7.
    QTRY_COMPARE(campo(ecra, 2)->text(), u"7"_s);
    QCOMPARE(campo(ecra, 3)->text(), u"7"_s);
    QVERIFY(m_gravador->mensagens.isEmpty());
}

void tst_frmProcessamento::tipoRecusadoMantemFoco_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("tecla"); // 0: a click on another field
    QTest::addColumn<bool>("sai");
    QTest::newRow("vazio, Enter") << QString() << int(Qt::Key_Return) << false;
    QTest::newRow("orçamento, Tab") << u"ORC"_s << int(Qt::Key_Tab) << false;
    QTest::newRow("orçamento, Esc") << u"ORC"_s << int(Qt::Key_Escape) << false;
    QTest::newRow("desconhecido, clique") << u"ZZZ"_s << 0 << false;
    QTest::newRow("factura, Enter") << u"FAC"_s << int(Qt::Key_Return) << true;
    QTest::newRow("guia, clique") << u"GR"_s << 0 << true;
}

void tst_frmProcessamento::tipoRecusadoMantemFoco()
{
    QFETCH(QString, tipo);
    QFETCH(int, tecla);
    QFETCH(bool, sai);
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    QLineEdit *tipoDoc = campo(ecra, 0);
    QTRY_VERIFY(tipoDoc->hasFocus());
    QTest::keyClicks(tipoDoc, tipo);

    QLineEdit *outro = campo(ecra, 4);
    // A field given focus with a mouse reason stands for a click on it.
    if (tecla == 0)
        outro->setFocus(Qt::MouseFocusReason);
    else
        QTest::keyClick(tipoDoc, Qt::Key(tecla));
    QCoreApplication::processEvents();
    // An accepted type lets focus go; a refused one must hold it, with no message either way.
    if (sai) {
        QTRY_VERIFY(!tipoDoc->hasFocus());
        if (tecla == 0)
            QVERIFY(outro->hasFocus());
    } else {
        QTRY_VERIFY(tipoDoc->hasFocus());
        QTest::qWait(50); // a refused type does not let go a moment later either
        QVERIFY(tipoDoc->hasFocus());
    }
    // The text typed stays in the field, refused or not.
    QCOMPARE(tipoDoc->text(), tipo);
    QVERIFY(m_gravador->mensagens.isEmpty());
}

void tst_frmProcessamento::caixasActivamCampos_data()
{
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QStringList>("controlos");
    QTest::addColumn<QStringList>("outros");
    // The number group: fields 2 and 3, list buttons 1 and 2, labels 4 and 5; the date group has
    // two date fields and two labels.
    const QStringList numeros{u"campo_2"_s,   u"campo_3"_s,  u"btLista_1"_s,
                              u"btLista_2"_s, u"Label1_4"_s, u"Label1_5"_s};
    const QStringList datas{u"DTCampo_0"_s, u"DTCampo_1"_s, u"Label1_2"_s, u"Label1_3"_s};
    QTest::newRow("Por Número") << u"Ck_1"_s << numeros << datas;
    QTest::newRow("Por Data") << u"Ck_0"_s << datas << numeros;
}

void tst_frmProcessamento::caixasActivamCampos()
{
    QFETCH(QString, caixa);
    QFETCH(QStringList, controlos);
    QFETCH(QStringList, outros);
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    const auto estado = [&](const QStringList &nomes) {
        QList<bool> e;
        for (const QString &n : nomes)
            e << controlo(ecra, n)->isEnabled();
        return e;
    };
    const QList<bool> todos(controlos.size(), true), nenhum(controlos.size(), false);
    const QList<bool> outrosDesligados(outros.size(), false);
    // Both groups start off when the screen opens.
    QCOMPARE(estado(controlos), nenhum);

    auto *ck = controlo<QCheckBox>(ecra, caixa);
    QTest::mouseClick(ck, Qt::LeftButton);
    QVERIFY(ck->isChecked());
    QCOMPARE(estado(controlos), todos);
    // Ticking one box leaves the other group off: each box drives only its own controls.
    QCOMPARE(estado(outros), outrosDesligados);
    QTest::mouseClick(ck, Qt::LeftButton);
    QCOMPARE(estado(controlos), nenhum);
    // Always enabled, whatever the boxes say.
    for (const QString &n : {u"campo_0"_s, u"campo_1"_s, u"campo_4"_s, u"campo_5"_s, u"campo_6"_s,
                             u"btLista_0"_s, u"btLista_3"_s, u"btLista_4"_s})
        QVERIFY2(controlo(ecra, n)->isEnabled(), qPrintable(n));
}

void tst_frmProcessamento::teclado()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    auto *ck1 = controlo<QCheckBox>(ecra, u"Ck_1"_s);
    auto *ck0 = controlo<QCheckBox>(ecra, u"Ck_0"_s);

    // On a check box Enter goes on (past the disabled number fields), Esc goes back.
    ck1->setFocus();
    QTRY_VERIFY(ck1->hasFocus());
    // Enter does not toggle the box; it skips the disabled number fields and lands on Ck_0.
    QTest::keyClick(ck1, Qt::Key_Return);
    QTRY_VERIFY(ck0->hasFocus());
    QVERIFY(!ck1->isChecked());
    QTest::keyClick(ck0, Qt::Key_Escape);
    QTRY_VERIFY(ck1->hasFocus());

    // On a date, Enter goes on too.
    QTest::mouseClick(ck0, Qt::LeftButton);
    auto *dt0 = controlo<QDateEdit>(ecra, u"DTCampo_0"_s);
    dt0->setFocus();
    QTRY_VERIFY(dt0->hasFocus());
    QTest::keyClick(dt0, Qt::Key_Return);
    QTRY_VERIFY(controlo<QDateEdit>(ecra, u"DTCampo_1"_s)->hasFocus());

    // Esc on a field goes back, on the year it closes the screen.
    campo(ecra, 5)->setFocus();
    QTRY_VERIFY(campo(ecra, 5)->hasFocus());
    QTest::keyClick(campo(ecra, 5), Qt::Key_Escape);
    QTRY_VERIFY(campo(ecra, 4)->hasFocus());
    // The QPointer becomes null once the screen is deleted.
    QPointer<frmProcessamento> vivo(ecra);
    QTest::keyClick(campo(ecra, 6), Qt::Key_Escape);
    QTRY_VERIFY(!vivo);
    // Its MDI sub-window is removed as well.
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

void tst_frmProcessamento::processaEscreveFicheiros()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    preencheTipoESerie(ecra);

    // Looked at from inside the run, while it lets the window breathe.
    bool desactivado = false, barraVisivel = false;
    // A 0 ms single shot fires during the run's event processing, so it sees the screen disabled
    // with the bar shown.
    QTimer::singleShot(0, ecra, [&] {
        desactivado = !ecra->isEnabled();
        barraVisivel = controlo<QProgressBar>(ecra, u"Pb"_s)->isVisible();
    });
    auto *pb = controlo<QProgressBar>(ecra, u"Pb"_s);
    QList<QPair<int, int>> passos; // value, maximum
    // Each value step is stored with the maximum at that moment.
    connect(pb, &QProgressBar::valueChanged, this,
            [&](int valor) { passos << qMakePair(valor, pb->maximum()); });
    confirma(ecra);

    QVERIFY(desactivado);
    QVERIFY(barraVisivel);
    // The bar reached its end before it was put away.
    QVERIFY(!passos.isEmpty());
    // The last step is equal to the maximum, meaning the bar was full before it was hidden.
    QCOMPARE(passos.last().first, passos.last().second);
    QVERIFY2(m_gravador->mensagens.isEmpty(), qPrintable(m_gravador->mensagens.value(0).texto));
    // Documents 1, 2 and 4 of series 1 are written; number 5 and series 2 are not.
    QCOMPARE(ficheiros(),
             (QStringList{ficheiroFactura(1), ficheiroFactura(2), ficheiroFactura(4)}));

    // Usable again, dates and year reset, the selection kept.
    QVERIFY(ecra->isEnabled());
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_0"_s)->date(), kHoje);
    QCOMPARE(controlo<QDateEdit>(ecra, u"DTCampo_1"_s)->date(), kHoje);
    QCOMPARE(campo(ecra, 0)->text(), u"FAC"_s);
    // The type and customer bounds remain for the next run.
    QCOMPARE(campo(ecra, 5)->text(), u"C2"_s);
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());

    // Number filter: only document 2.
    QTest::mouseClick(controlo<QCheckBox>(ecra, u"Ck_1"_s), Qt::LeftButton);
    campo(ecra, 2)->setText(u"2"_s);
    campo(ecra, 3)->setText(u"3"_s);
    // Files 2 and 4 are removed: afterwards 1 is left from the first run, 2 is written again and 4
    // is not.
    QVERIFY(QFile::remove(QDir(m_saida).filePath(ficheiroFactura(2))));
    QVERIFY(QFile::remove(QDir(m_saida).filePath(ficheiroFactura(4))));
    confirma(ecra);
    QCOMPARE(ficheiros(), (QStringList{ficheiroFactura(1), ficheiroFactura(2)}));
    QVERIFY(m_gravador->mensagens.isEmpty());
}

void tst_frmProcessamento::documentosFalhadosNumSoResumo()
{
    // With no goods total, documents 1 and 4 fail while 2 is still written.
    m_db->exec(u"UPDATE DOCGCCAB SET TOTMERC = NULL WHERE NNUMDOC IN (1, 4)"_s);
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    preencheTipoESerie(ecra);
    confirma(ecra);

    QCOMPARE(m_gravador->mensagens.size(), 1);
    const auto &m = m_gravador->mensagens.first();
    QCOMPARE(m.tipo, TipoMensagem::Erro);
    QVERIFY2(m.texto.contains(u"FAC/1/1/2026"_s) && m.texto.contains(u"FAC/1/4/2026"_s) &&
                 !m.texto.contains(u"FAC/1/2/2026"_s),
             qPrintable(m.texto));
    // Both for the same cause: one line names them; the details list each.
    QCOMPARE(m.texto.count(u"•"_s), 1);
    // One line of details for each failed document, so two.
    QCOMPARE(m.detalhes.split(u'\n').size(), 2);
    QCOMPARE(ficheiros(), QStringList{ficheiroFactura(2)});
    QVERIFY(ecra->isEnabled());

    // A run that cannot write at all: told so, the screen still usable.
    QVERIFY(config::GravaDirectoria(m_config, m_dir->filePath(u"em-falta"_s)));
    confirma(ecra);
    // Exactly one new message for the failed run.
    QCOMPARE(m_gravador->mensagens.size(), 2);
    QCOMPARE(m_gravador->mensagens.last().tipo, TipoMensagem::Erro);
    QVERIFY(ecra->isEnabled());
    QVERIFY(controlo<QProgressBar>(ecra, u"Pb"_s)->isHidden());
}

void tst_frmProcessamento::semDocumentosMensagemCritica()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    preencheTipoESerie(ecra);
    // A customer range that none of the documents' customers fall in.
    campo(ecra, 4)->setText(u"X1"_s);
    campo(ecra, 5)->setText(u"X9"_s);
    confirma(ecra);

    QCOMPARE(m_gravador->mensagens.size(), 1);
    QCOMPARE(m_gravador->mensagens.first().texto, u"Não existem documentos para processar"_s);
    QCOMPARE(m_gravador->mensagens.first().tipo, TipoMensagem::Erro);
    // The message is titled zun_EDI.
    QCOMPARE(m_gravador->titulos(), QStringList{u"zun_EDI"_s});
    QVERIFY(ficheiros().isEmpty());
    QVERIFY(ecra->isEnabled());
}

void tst_frmProcessamento::listaPesquisa_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("accao");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("Enter na primeira") << QString() << u"enter"_s << u"FAC"_s;
    // "guia" matches only the description column, in the GR row.
    QTest::newRow("filtro noutra coluna") << u"guia"_s << u"enter"_s << u"GR"_s;
    // The down arrow moves from the first row to the second, GR.
    QTest::newRow("seta abaixo") << QString() << u"abaixo"_s << u"GR"_s;
    // A double click on row 2 picks ORC.
    QTest::newRow("duplo clique") << QString() << u"duplo"_s << u"ORC"_s;
    QTest::newRow("Esc") << u"guia"_s << u"esc"_s << QString();
    QTest::newRow("filtro sem linhas") << u"nada"_s << u"enter-esc"_s << QString();
}

void tst_frmProcessamento::listaPesquisa()
{
    QFETCH(QString, filtro);
    QFETCH(QString, accao);
    QFETCH(QString, esperado);
    const RecordSet rs(
        {u"Código"_s, u"Descrição"_s},
        {{u"FAC"_s, u"Factura"_s}, {u"GR"_s, u"Guia de remessa"_s}, {u"ORC"_s, u"Orçamento"_s}});
    // Escolhe blocks until the list closes, so the steps run from inside it when the Vigia sees a
    // ListaPesquisa appear; feito tells whether they ran.
    Vigia vigia;
    QString titulo;
    bool abertaSemLinhas = false, fechada = false;
    const auto feito = vigia.quandoAparecer(u"ListaPesquisa"_s, [&](QWidget *w) {
        auto *lista = static_cast<ListaPesquisa *>(w);
        titulo = lista->windowTitle();
        QTest::keyClicks(lista->filtro(), filtro);
        QTableView *v = lista->lista();
        if (accao == u"enter") {
            QTest::keyClick(lista->filtro(), Qt::Key_Return);
        } else if (accao == u"abaixo") {
            QTest::keyClick(lista->filtro(), Qt::Key_Down);
            QTest::keyClick(lista->filtro(), Qt::Key_Return);
        } else if (accao == u"duplo") {
            // Row 2, in column 1 (Descrição).
            const QRect r = v->visualRect(v->model()->index(2, 1));
            // A double click starts with a click, as the view expects.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        } else if (accao == u"enter-esc") {
            // Nothing to choose: Enter leaves the list open.
            QTest::keyClick(lista->filtro(), Qt::Key_Return);
            abertaSemLinhas = v->model()->rowCount() == 0 && lista->isVisible();
            QTest::keyClick(lista->filtro(), Qt::Key_Escape);
        } else {
            QTest::keyClick(v, Qt::Key_Escape);
        }
        fechada = !lista->isVisible();
        if (!fechada)
            lista->reject(); // the step above failed: do not hang
    });
    // Returns the first column of the chosen row, or an empty string when nothing is chosen.
    const QString escolha = ListaPesquisa::Escolhe(u"Lista de teste"_s, rs, m_main.get());
    QVERIFY(*feito);
    QVERIFY(fechada);
    QCOMPARE(titulo, u"Lista de teste"_s);
    if (accao == u"enter-esc")
        QVERIFY(abertaSemLinhas);
    QCOMPARE(escolha, esperado);
}

void tst_frmProcessamento::listasDoEcra()
{
    frmProcessamento *ecra = abreEcra();
    QVERIFY(ecra);
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());

    // The customer lists need a type and a series first.
    campo(ecra, 0)->setText(u"FAC"_s);
    // With a type but no series, the customer list button opens no list and sends focus to the
    // series.
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btLista_3"_s), Qt::LeftButton);
    QTRY_VERIFY(campo(ecra, 1)->hasFocus());
    QVERIFY(!janelaVisivel(u"ListaPesquisa"_s));

    // Chosen from a list: the field takes the first column and Enter's way on.
    campo(ecra, 1)->setText(u"1"_s);
    QString titulo;
    int linhas = -1;
    {
        Vigia vigia;
        vigia.quandoAparecer(u"ListaPesquisa"_s, [&](QWidget *w) {
            auto *lista = static_cast<ListaPesquisa *>(w);
            titulo = lista->windowTitle();
            // Three rows, C1, C2 and C9, so the list shows every customer.
            linhas = lista->lista()->model()->rowCount();
            QTest::keyClicks(lista->filtro(), u"C2"_s);
            QTest::keyClick(lista->filtro(), Qt::Key_Return);
        });
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btLista_4"_s), Qt::LeftButton);
    }
    // Restores the active main window after the list, before focus is checked.
    reactiva();
    QCOMPARE(titulo, u"Lista de Clientes"_s);
    QCOMPARE(linhas, 3);
    QCOMPARE(campo(ecra, 5)->text(), u"C2"_s);
    // From field 5, Enter's way on leads to btConf.
    QTRY_VERIFY(controlo<QPushButton>(ecra, u"btConf"_s)->hasFocus());

    // Cancelled: the field keeps its text and gets the focus.
    campo(ecra, 4)->setText(u"C1"_s);
    {
        Vigia vigia;
        vigia.quandoAparecer(u"ListaPesquisa"_s, [&](QWidget *w) {
            QTest::keyClick(static_cast<ListaPesquisa *>(w)->filtro(), Qt::Key_Escape);
        });
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btLista_3"_s), Qt::LeftButton);
    }
    reactiva();
    QCOMPARE(campo(ecra, 4)->text(), u"C1"_s);
    QTRY_VERIFY(campo(ecra, 4)->hasFocus());

    // F4 on the type opens the type list; a quotation chosen there is refused.
    campo(ecra, 0)->setFocus();
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());
    {
        Vigia vigia;
        vigia.quandoAparecer(u"ListaPesquisa"_s, [&](QWidget *w) {
            auto *lista = static_cast<ListaPesquisa *>(w);
            titulo = lista->windowTitle();
            QTest::keyClicks(lista->filtro(), u"ORC"_s);
            QTest::keyClick(lista->filtro(), Qt::Key_Return);
        });
        // F4 on the type field opens the type list.
        QTest::keyClick(campo(ecra, 0), Qt::Key_F4);
    }
    reactiva();
    QCOMPARE(titulo, u"Lista de Documentos"_s);
    // The chosen ORC stays in the field, but it is refused, so focus stays there even after a
    // short wait.
    QCOMPARE(campo(ecra, 0)->text(), u"ORC"_s);
    QTRY_VERIFY(campo(ecra, 0)->hasFocus());
    QTest::qWait(50);
    QVERIFY(campo(ecra, 0)->hasFocus());
    // Neither the lists nor the refusal produced a message.
    QVERIFY(m_gravador->mensagens.isEmpty());
}

QTEST_MAIN(tst_frmProcessamento)
#include "tst_frmprocessamento.moc"
