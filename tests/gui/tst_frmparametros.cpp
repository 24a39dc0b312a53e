// The parameters screen: which panels each export type shows, the stored
// list choices, the keyboard, the folder pickers and their warning mark, and
// what a confirmation writes (every key, and nothing lost of other types).

#include "guitestutil.h"

#include "core/config/configuracao.h"
#include "core/platform/codificador.h"
#include "core/platform/inifile.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/geometria.h"
#include "gui/config/frmparametros.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::config;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// Object names of the panels whose visibility the tests check. paineisVisiveis reports them in
// this order, so every expected list in the data tables follows it.
const QStringList kPaineis = {u"frame1"_s,           u"FrameRs"_s,     u"Frame"_s,
                              u"FrameProAlliance"_s, u"frameSMTP"_s,   u"frameRsContreras"_s,
                              u"FrameCTT"_s,         u"fr_Torrestir"_s};

/// Everything the configuration file holds, read through the routines.
struct Estado {
    QString directoria, ean;
    // The export type, which is also the row of the type list cbTIpo, as paineisAoAbrir checks.
    qint16 tipo = 0;
    ConfiguracaoCTT ctt;
    ConfiguracaoUrbanos urbanos;
    ConfiguracaoRsContreras rsContreras;
    ConfiguracaoTorresTir torresTir;
    ConfiguracaoProAlliance proAlliance;
    ConfiguracaoSMTP smtp;
    ConfiguracaoFTP ftp;
    ConfiguracaoSFTP sftp;
    ConfiguracaoSQL sql;
};

// Reads each section through the same routines the program uses. Comparisons are therefore made on
// parsed values, and any default a routine applies appears on both sides.
Estado leEstado(const QString &f)
{
    return {LeDirectoria(f),
            LeEAN(f),
            LeTipoExportacao(f),
            LeConfiguracaoCTT(f),
            LeConfiguracaoUrbanos(f),
            LeConfiguracaoRsContreras(f),
            LeConfiguracaoTorresTir(f),
            LeConfiguracaoProAlliance(f),
            LeConfiguracaoSMTP(f),
            LeConfiguracaoFTP(f),
            LeConfiguracaoSFTP(f),
            LeConfiguracaoSQL(f)};
}

/// A file with a value in every key of every section; list values away from
/// the first entry so that a lost choice shows.
void escreveFicheiroCompleto(const QString &f, qint16 tipo)
{
    // The output folder and the EAN are both non-empty, so the folder and EAN tests have a value
    // that could be kept or lost.
    GravaDirectoria(f, u"/srv/edi/saida"_s);
    GravaEAN(f, u"5601234000007"_s);
    // The type decides which panels the screen shows when it opens.
    GravaTipoExportacao(f, tipo);

    // Every flag is 1 and every string is distinct, so a value saved from the wrong field, or
    // dropped back to its default, shows as a difference.
    const ConfiguracaoCTT ctt{.Fatura = u"FTC"_s,
                              .SerieFatura1 = u"A"_s,
                              .Fatura2 = u"FT2"_s,
                              .SerieFatura2 = u"B"_s,
                              .GuiaRemessa = u"GR"_s,
                              .SerieGuiaRemessa = u"C"_s,
                              .GuiaTransporte = u"GT"_s,
                              .SerieGuiaTransporte = u"D"_s,
                              .GuiaTransporte2 = u"GT2"_s,
                              .SerieGuiaTransporte2 = u"E"_s,
                              .Back = 1,
                              .Sabado = 1,
                              .Fragil = 1,
                              .CobrancaPostalObjectos = u"CPO"_s,
                              .CobrancaContraReembolso = u"CCR"_s,
                              .CobrancaChequeNominativo = u"CCN"_s,
                              .CodigoMinuta = u"MIN"_s,
                              .SegundaEntrega = 1,
                              .Assinado = 1,
                              .SMS = 1,
                              .Impressora = u"HP1"_s,
                              .Etiquetadora = u"ZEB"_s,
                              .CodigoAT = u"AT9"_s,
                              .QualPeso = 1,
                              .Seleccao = u"DOCGCCAB.ZONA = 'N'"_s,
                              .Telefone = u"210000000"_s,
                              .Volumes = 1,
                              .Observacoes = 1,
                              .CodigoCliente = 1};
    GravaConfiguracaoCTT(f, ctt);
    // Positional values, each one distinct from the others in its section.
    GravaConfiguracaoUrbanos(f, {u"FU"_s, u"1"_s, u"VD"_s, u"2"_s, u"GRU"_s, u"3"_s, u"EXP"_s,
                                 u"KG"_s, u"M3"_s, u"20"_s, u"Talvor, Lda."_s, u"GTU"_s, u"4"_s});
    // Positional values. "/srv/a1" is the value mudarTipoMostraPaineis expects to find in Campo_56
    // after the switch.
    GravaConfiguracaoRsContreras(f, {u"FR"_s, u"R1"_s, u"R2"_s, u"GRR"_s, u"R3"_s, u"GTR"_s,
                                     u"R4"_s, u"A1"_s, u"/srv/a1"_s, u"A2"_s, u"/srv/a2"_s});
    // "C77" is the value mudarTipoMostraPaineis expects to find in tb_tt_campo_11.
    GravaConfiguracaoTorresTir(f, {u"FT"_s, u"T1"_s, u"FT2"_s, u"T2"_s, u"GRT"_s, u"T3"_s, u"GTT"_s,
                                   u"T4"_s, u"GT2"_s, u"T5"_s, u"SEL"_s, u"C77"_s, u"P"_s});
    GravaConfiguracaoProAlliance(
        f, {u"RM"_s, u"P1"_s, u"EXP"_s, u"TA"_s, u"P2"_s, u"LIS"_s, u"4000-001"_s, u"MB"_s});
    // A value with a default of its own and no field on the screen.
    IniFile::write(f, sec::ProAlliance, u"Contribuinte Transportadora"_s, u"509999990"_s);
    // Security mode, port and CA file are all set away from their defaults, so a screen that reset
    // any of them would fail the SMTP comparison.
    ConfiguracaoSMTP smtp;
    smtp.Servidor = u"smtp.talvor.pt"_s;
    smtp.Username = u"edi"_s;
    smtp.Password = u"segredo smtp"_s;
    smtp.DeNome = u"Talvor"_s;
    smtp.DeEmail = u"edi@talvor.pt"_s;
    smtp.Para = u"tas@example.pt"_s;
    smtp.Assunto = u"Entregas"_s;
    smtp.seguranca = ConfiguracaoSMTP::Seguranca::TlsImplicito;
    smtp.Porta = 2465;
    smtp.FicheiroCA = u"/etc/ssl/talvor.pem"_s;
    GravaConfiguracaoSMTP(f, smtp);

    ConfiguracaoFTP ftp;
    ftp.Servidor = u"ftp.talvor.pt"_s;
    ftp.UserName = u"up"_s;
    ftp.Password = u"segredo ftp"_s;
    ftp.Directoria = u"/in"_s;
    // Connection type and transfer mode are stored as text, here "1".
    ftp.TipoLigacao = u"1"_s;
    ftp.ModoTransferencia = u"1"_s;
    GravaConfiguracaoFTP(f, ftp);
    ConfiguracaoSFTP sftp;
    sftp.Servidor = u"sftp.urbanos.pt"_s;
    sftp.Porta = 2222;
    sftp.Utilizador = u"talvor"_s;
    sftp.Password = u"segredo sftp"_s;
    sftp.Directoria = u"/entrada"_s;
    sftp.ImpressaoDigital = u"SHA256:abc"_s;
    GravaConfiguracaoSFTP(f, sftp);
    ConfiguracaoSQL sql;
    sql.Servidor = u"sage01"_s;
    sql.BaseDados = u"EMPRESA1"_s;
    sql.Utilizador = u"sa"_s;
    sql.Password = u"segredo sql"_s;
    GravaConfiguracaoSQL(f, sql);
}

// Writes one raw string straight into the file, bypassing the Grava routines. Tests can then store
// empty values, unreadable values or paths to missing folders.
void gravaValor(const QString &f, const QString &seccao, const QString &chave, const QString &valor)
{
    QVERIFY(IniFile::write(f, seccao, chave, valor));
}

// isVisible is true only for a widget that is shown together with all its parents, so the screen
// must be shown first, as abre does.
QStringList paineisVisiveis(const QWidget *ecra)
{
    QStringList v;
    for (const QString &p : kPaineis)
        if (controlo<QWidget>(ecra, p)->isVisible())
            v << p;
    return v;
}

// The EAN counts as visible only when both the field and its label are visible.
bool eanVisivel(const QWidget *ecra)
{
    return controlo<QWidget>(ecra, u"Campo_1"_s)->isVisible() &&
           controlo<QWidget>(ecra, u"Label2_0"_s)->isVisible();
}

/// The visible panels neither overlap nor leave the screen.
QString verificaDisposicao(const QWidget *ecra)
{
    // Rectangles accepted so far; each new control is tested against all of them.
    QList<QRect> rects;
    // The visible panels plus Frame2 and the two buttons, whose places must not clash with any
    // panel.
    for (const QString &p :
         paineisVisiveis(ecra) + QStringList{u"Frame2"_s, u"btConf"_s, u"btSair"_s}) {
        const QRect r = controlo<QWidget>(ecra, p)->geometry();
        // Child geometry is in the screen's own coordinates, so being contained in rect() means
        // the control lies wholly inside the screen.
        if (!ecra->rect().contains(r))
            return p + u" fora do ecrã"_s;
        for (const QRect &o : std::as_const(rects))
            if (o.intersects(r))
                return p + u" sobreposto"_s;
        rects << r;
    }
    // An empty string means the layout is valid. Callers compare the result with QString(), so a
    // failure prints the name of the offending control.
    return {};
}

// The folder warning is an action owned by the line edit under the name avisoPasta.
QAction *avisoPasta(const QLineEdit *campo)
{
    return campo->findChild<QAction *>(u"avisoPasta"_s);
}

bool avisoVisivel(const QLineEdit *campo)
{
    const QAction *a = avisoPasta(campo);
    // The mark counts only when the action exists, is visible and has a tooltip, so a warning with
    // no text fails as well.
    return a && a->isVisible() && !a->toolTip().isEmpty();
}

} // namespace

// Tests frmParametros on its own, with a fresh temporary folder and configuration path for each
// test. One test also opens the screen from frmMain's menu.
class tst_frmParametros : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paineisAoAbrir_data();
    void paineisAoAbrir();
    void mudarTipoMostraPaineis_data();
    void mudarTipoMostraPaineis();
    void listasMostramEscolhaGravada();

    void teclasNasListas_data();
    void teclasNasListas();
    void escolhaDePasta_data();
    void escolhaDePasta();
    void pastaInexistenteFicaMarcada_data();
    void pastaInexistenteFicaMarcada();

    void confirmarNaoApagaOutrosTipos_data();
    void confirmarNaoApagaOutrosTipos();
    void todasAsChavesIdaEVolta();
    void passwordIlegivelSoMudaSeEscrita_data();
    void passwordIlegivelSoMudaSeEscrita();
    void falhaDeEscritaAvisaEMantemEcra();

    void menuParametrosAbreEcra();

private:
    // Builds the screen on m_config and shows it so that panel visibility can be read. The
    // returned pointer destroys the screen when the test lets it go.
    std::unique_ptr<frmParametros> abre();

    std::unique_ptr<AmbientePrivado> m_ambiente;
    // Recreated in init and removed in cleanup, together with the configuration file inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
};

void tst_frmParametros::initTestCase()
{
    // Shared by every test for the whole run.
    m_ambiente = std::make_unique<AmbientePrivado>();
}

void tst_frmParametros::init()
{
    // A new folder per test means each test starts with no configuration file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_config = m_dir->filePath(u"zunEdi.zun"_s);
}

void tst_frmParametros::cleanup()
{
    // Deleting the folder removes everything the test wrote, including the blocking file that
    // falhaDeEscritaAvisaEMantemEcra creates.
    m_dir.reset();
}

std::unique_ptr<frmParametros> tst_frmParametros::abre()
{
    auto ecra = std::make_unique<frmParametros>(m_config);
    ecra->show();
    return ecra;
}

// Panels -----------------------------------------------------------------------

void tst_frmParametros::paineisAoAbrir_data()
{
    // Each row gives a type, the panels that must show, whether the EAN shows and the size in
    // twips that the type fixes.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QStringList>("visiveis");
    QTest::addColumn<bool>("ean");
    QTest::addColumn<QSize>("tamanhoTwips"); // width x height; 0 = not fixed by the type

    // The size most types share.
    const QSize normal(6000, 10000);
    QTest::newRow("0 EDI") << 0 << QStringList{u"frame1"_s} << true << normal;
    QTest::newRow("1 Dodadovez") << 1 << QStringList{u"frame1"_s} << false << normal;
    QTest::newRow("2 Dodadovez - Loja") << 2 << QStringList{u"frame1"_s} << false << normal;
    QTest::newRow("3 Urbanos") << 3 << QStringList{u"frame1"_s, u"Frame"_s} << false << normal;
    QTest::newRow("4 Torres Tir") << 4 << QStringList{u"frame1"_s, u"FrameProAlliance"_s} << false
                                  << normal;
    // The width is 0 because this type's width follows its SMTP panel, which is checked
    // separately.
    QTest::newRow("5 TAS") << 5 << QStringList{u"frame1"_s, u"Frame"_s, u"frameSMTP"_s} << false
                           << QSize(0, 10000);
    QTest::newRow("6 CARF") << 6 << QStringList{u"FrameRs"_s, u"frameRsContreras"_s} << false
                            << normal;
    QTest::newRow("8 Tape") << 8 << QStringList{u"frame1"_s, u"frameRsContreras"_s} << false
                            << normal;
    QTest::newRow("9 GoExpress") << 9 << QStringList{u"FrameRs"_s, u"frameRsContreras"_s} << false
                                 << normal;
    QTest::newRow("10 CTM") << 10 << QStringList{u"frame1"_s, u"frameRsContreras"_s} << false
                            << normal;
    // Types 7, 11 and 12 each fix a size of their own. Row order does not matter, since each row
    // carries its type.
    QTest::newRow("7 CTT") << 7 << QStringList{u"frame1"_s, u"FrameCTT"_s} << true
                           << QSize(6000, 9250);
    QTest::newRow("11 Zeradazaru") << 11 << QStringList{u"frame1"_s} << false << QSize(6075, 3030);
    QTest::newRow("12 Torrestir") << 12 << QStringList{u"frame1"_s, u"fr_Torrestir"_s} << false
                                  << QSize(6000, 6500);
    QTest::newRow("13 Dachser") << 13 << QStringList{u"frame1"_s} << true << normal;
}

// Opens the screen on a file of each type and checks which panels show, how they are laid out and
// the window's size.
void tst_frmParametros::paineisAoAbrir()
{
    QFETCH(int, tipo);
    QFETCH(QStringList, visiveis);
    QFETCH(bool, ean);
    QFETCH(QSize, tamanhoTwips);

    // A full file, so hidden panels hold values as well.
    escreveFicheiroCompleto(m_config, qint16(tipo));
    const auto ecra = abre();

    // The type list opens on the stored type, with its index equal to the type number.
    QCOMPARE(controlo<QComboBox>(ecra.get(), u"cbTIpo"_s)->currentIndex(), tipo);
    QCOMPARE(paineisVisiveis(ecra.get()), visiveis);
    QCOMPARE(eanVisivel(ecra.get()), ean);
    // An empty result means no overlap and nothing outside the screen.
    QCOMPARE(verificaDisposicao(ecra.get()), QString());

    // frame1's rectangle is the anchor for the panels placed beneath it.
    const QRect frame1 = controlo<QWidget>(ecra.get(), u"frame1"_s)->geometry();
    for (const QString &p : {u"FrameCTT"_s, u"fr_Torrestir"_s, u"Frame"_s, u"FrameProAlliance"_s,
                             u"frameRsContreras"_s}) {
        const QWidget *w = controlo<QWidget>(ecra.get(), p);
        if (w->isVisible()) {
            // Each visible secondary panel starts Pixeis(120) from the left edge and lies wholly
            // below frame1.
            QCOMPARE(w->x(), Pixeis(120));
            QVERIFY2(w->y() > frame1.bottom(), qPrintable(p));
        }
    }
    // The warehouses take the output folder's place.
    QCOMPARE(controlo<QWidget>(ecra.get(), u"FrameRs"_s)->pos(), frame1.topLeft());
    // The SMTP panel is level with frame1 and to its right. The window ends one margin past that
    // panel's right edge, and since QRect::right is left plus width minus 1, the + 1 is needed.
    if (tipo == TAS) {
        const QRect smtp = controlo<QWidget>(ecra.get(), u"frameSMTP"_s)->geometry();
        QCOMPARE(smtp.top(), frame1.top());
        QVERIFY(smtp.left() > frame1.right());
        QCOMPARE(ecra->width(), smtp.right() + 1 + Pixeis(120));
    }
    // A zero width skips the width check.
    if (tamanhoTwips.width() > 0)
        QCOMPARE(ecra->width(), Pixeis(tamanhoTwips.width()));
    // The height the type fixes, in pixels. A taller window is accepted only on the terms checked
    // below.
    const int alturaDada = Pixeis(tamanhoTwips.height());
    if (ecra->height() != alturaDada) {
        // Grown only where this platform's fonts make a panel taller, and
        // then only as far as the panels need.
        QVERIFY(ecra->height() > alturaDada);
        // The lowest bottom edge among the visible panels.
        int fundo = 0;
        for (const QString &p : paineisVisiveis(ecra.get()))
            fundo = std::max(fundo, controlo<QWidget>(ecra.get(), p)->geometry().bottom());
        // The confirm button must then sit no more than one margin below that edge, so the extra
        // height is no more than the panels need.
        QVERIFY(controlo<QWidget>(ecra.get(), u"btConf"_s)->y() - fundo <= Pixeis(120));
    }

    // Confirm and close stay 120 twips above the bottom edge.
    for (const QString &b : {u"btConf"_s, u"btSair"_s})
        QCOMPARE(controlo<QWidget>(ecra.get(), b)->geometry().bottom() + 1,
                 ecra->height() - Pixeis(120));
}

// Each row opens the screen on type de, switches the list to para, and gives the panels and EAN
// state that must result.
void tst_frmParametros::mudarTipoMostraPaineis_data()
{
    QTest::addColumn<int>("de");
    QTest::addColumn<int>("para");
    QTest::addColumn<QStringList>("visiveis");
    QTest::addColumn<bool>("ean");

    QTest::newRow("0 -> 5") << 0 << 5 << QStringList{u"frame1"_s, u"Frame"_s, u"frameSMTP"_s}
                            << false;
    // Going from 5 to 4 hides both panels that type 5 showed and shows the one that type 4 uses.
    QTest::newRow("5 -> 4") << 5 << 4 << QStringList{u"frame1"_s, u"FrameProAlliance"_s} << false;
    QTest::newRow("3 -> 1") << 3 << 1 << QStringList{u"frame1"_s} << false;
    QTest::newRow("5 -> 13") << 5 << 13 << QStringList{u"frame1"_s} << true;
    QTest::newRow("0 -> 6") << 0 << 6 << QStringList{u"FrameRs"_s, u"frameRsContreras"_s} << false;
    // The warehouse panel from type 6 stays, frame1 comes back and type 7's panel joins them. The
    // EAN stays hidden as type 6 left it, whereas "0 -> 7" keeps it shown.
    QTest::newRow("6 -> 7") << 6 << 7
                            << QStringList{u"frame1"_s, u"frameRsContreras"_s, u"FrameCTT"_s}
                            << false;
    QTest::newRow("0 -> 7") << 0 << 7 << QStringList{u"frame1"_s, u"FrameCTT"_s} << true;
    QTest::newRow("0 -> 12") << 0 << 12 << QStringList{u"frame1"_s, u"fr_Torrestir"_s} << false;
    // A type that does not name a panel leaves it as the type before left it.
    QTest::newRow("4 -> 9") << 4 << 9
                            << QStringList{u"FrameRs"_s, u"FrameProAlliance"_s,
                                           u"frameRsContreras"_s}
                            << false;
    // Type 11 leaves in place the panel that type 12 showed.
    QTest::newRow("12 -> 11") << 12 << 11 << QStringList{u"frame1"_s, u"fr_Torrestir"_s} << false;
    // Type 13 shows the EAN and leaves type 7's panel showing.
    QTest::newRow("7 -> 13") << 7 << 13 << QStringList{u"frame1"_s, u"FrameCTT"_s} << true;
}

// Switches the type on a shown screen by setting the list's index.
void tst_frmParametros::mudarTipoMostraPaineis()
{
    QFETCH(int, de);
    QFETCH(int, para);
    QFETCH(QStringList, visiveis);
    QFETCH(bool, ean);

    escreveFicheiroCompleto(m_config, qint16(de));
    const auto ecra = abre();
    // setCurrentIndex emits currentIndexChanged when the index changes, and it does change here
    // because every row has two different types.
    controlo<QComboBox>(ecra.get(), u"cbTIpo"_s)->setCurrentIndex(para);

    QCOMPARE(paineisVisiveis(ecra.get()), visiveis);
    QCOMPARE(eanVisivel(ecra.get()), ean);
    QCOMPARE(verificaDisposicao(ecra.get()), QString());
    // The newly shown panel already holds the stored values.
    if (para == TorrestirEdi)
        QCOMPARE(controlo<QLineEdit>(ecra.get(), u"tb_tt_campo_11"_s)->text(), u"C77"_s);
    // Campo_56 must already show "/srv/a1", the first warehouse path written by
    // escreveFicheiroCompleto.
    if (para == CARF)
        QCOMPARE(controlo<QLineEdit>(ecra.get(), u"Campo_56"_s)->text(), u"/srv/a1"_s);
}

// Each type 7 flag list must show the stored choice: "1" selects the second entry, and an empty or
// unreadable value selects the first.
void tst_frmParametros::listasMostramEscolhaGravada()
{
    // Only the type and the flags are stored; every other key is absent.
    GravaTipoExportacao(m_config, CTT);
    // Empty and unreadable values read as the first entry.
    const QList<std::tuple<QString, QString, QString>> casos = {
        {u"Back"_s, u"1"_s, u"Com Back"_s},
        {u"Sabado"_s, u""_s, u"Sem Sabado"_s},
        {u"Fragil"_s, u"1"_s, u"Com Frágil"_s},
        {u"SegundaEntrega"_s, u"1"_s, u"Com 2ª Entrega Agendada"_s},
        {u"Assinado"_s, u"x"_s, u"Sem DDA"_s},
        {u"SMS"_s, u"1"_s, u"Com SMS"_s},
        {u"QualPeso"_s, u"1"_s, u"Peso Liquido"_s},
        {u"Volumes"_s, u"1"_s, u"Volumes Total (Cabecalho)"_s},
        {u"Observacoes"_s, u"1"_s, u"Expedição Doc."_s},
        {u"CodigoCliente"_s, u"1"_s, u"Código do documento"_s},
    };
    // The same order as casos; the loop below pairs the two lists by index.
    const QStringList listas = {
        u"cbBack"_s, u"cbSabado"_s, u"CbFragil"_s,  u"cb2Entrega"_s,    u"cbDevDocAss"_s,
        u"cbSMS"_s,  u"CbPeso"_s,   u"CbVolumes"_s, u"cbObservacoes"_s, u"cbRefCliente"_s};
    // Raw writes, so the empty value and "x" reach the file unchanged.
    for (const auto &[chave, valor, texto] : casos)
        gravaValor(m_config, sec::CTT, chave, valor);

    const auto ecra = abre();
    // Type 7 opens with its panel showing.
    QVERIFY(controlo<QWidget>(ecra.get(), u"FrameCTT"_s)->isVisible());
    for (int i = 0; i < listas.size(); ++i) {
        const QComboBox *cb = controlo<QComboBox>(ecra.get(), listas.at(i));
        // Each list has two entries, so index 1 is the last one.
        QCOMPARE(cb->count(), 2);
        // The Sabado and Assinado rows, holding "" and "x", expect the first entry; rows holding
        // "1" expect the second.
        QCOMPARE(cb->currentText(), std::get<2>(casos.at(i)));
    }
}

// Keyboard and folders -----------------------------------------------------------

void tst_frmParametros::teclasNasListas_data()
{
    // The type list and the six flag lists each get a row.
    QTest::addColumn<QString>("lista");
    for (const char *l :
         {"cbTIpo", "cbBack", "cbSabado", "CbFragil", "cb2Entrega", "cbDevDocAss", "cbSMS"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

// Return moves focus on from each list, and Esc closes the screen without writing anything, even
// after changes.
void tst_frmParametros::teclasNasListas()
{
    QFETCH(QString, lista);

    escreveFicheiroCompleto(m_config, CTT);
    // The file's bytes before any key is pressed, for a byte-for-byte comparison afterwards.
    const QByteArray antes = conteudo(m_config);
    const auto ecra = abre();
    // Focus and key events reach the list only in an active window, so the test waits for
    // activation.
    ecra->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ecra.get()));
    auto *cb = controlo<QComboBox>(ecra.get(), lista);

    // Enter moves on.
    cb->setFocus();
    // Focus moves through events, so the check retries until the list has it.
    QTRY_COMPARE(QApplication::focusWidget(), cb);
    QTest::keyClick(cb, Qt::Key_Return);
    // Focus moved on and the screen stayed open.
    QVERIFY(QApplication::focusWidget() != cb);
    QVERIFY(ecra->isVisible());

    // Esc closes and writes nothing, whatever was changed.
    controlo<QLineEdit>(ecra.get(), u"Campo_37"_s)->setText(u"XX"_s);
    // For the two-entry flag lists this swaps 0 and 1. The file stored 1, so the list goes to 0,
    // which is a real change.
    cb->setCurrentIndex(cb->count() - 1 - cb->currentIndex());
    QTest::keyClick(cb, Qt::Key_Escape);
    // Esc closes the screen.
    QVERIFY(!ecra->isVisible());
    // Not a byte of the file changed.
    QCOMPARE(conteudo(m_config), antes);
}

// Each folder button, with the field it fills, is tried once with the dialog cancelled and once
// with a folder chosen.
void tst_frmParametros::escolhaDePasta_data()
{
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("escolha"); // "" = cancelled

    // The three buttons and the field each one fills: the output folder and the two warehouse
    // paths.
    const struct {
        const char *botao, *campo;
    } pares[] = {{"btLista", "Campo_0"}, {"zunBotao_0", "Campo_56"}, {"zunBotao_1", "Campo_58"}};
    for (const auto &p : pares) {
        // addRow formats the row name with the button's name, which keeps the two rows of each
        // button apart.
        QTest::addRow("%s cancelado", p.botao)
            << QString::fromLatin1(p.botao) << QString::fromLatin1(p.campo) << QString();
        QTest::addRow("%s escolhido", p.botao)
            << QString::fromLatin1(p.botao) << QString::fromLatin1(p.campo) << u"/srv/nova"_s;
    }
}

// The folder dialog is replaced by a function, so no dialog opens.
void tst_frmParametros::escolhaDePasta()
{
    QFETCH(QString, botao);
    QFETCH(QString, campo);
    QFETCH(QString, escolha);

    // 6 shows the warehouse panel, 0 the output folder.
    escreveFicheiroCompleto(m_config, botao == u"btLista"_s ? ZirazezizidErUvizeduv : CARF);
    const auto ecra = abre();
    auto *e = controlo<QLineEdit>(ecra.get(), campo);
    const QString antes = e->text();
    // The full file put a value in the field, so a cancelled choice can be told apart from one
    // that cleared the field.
    QVERIFY(!antes.isEmpty());

    QString pastaActual;
    int chamadas = 0;
    // setEscolhePasta swaps the folder dialog for this function. The function gets the parent and
    // two strings, the last being the current folder. It counts its calls, keeps that folder and
    // returns the row's choice.
    ecra->setEscolhePasta([&](QWidget *, const QString &, const QString &actual) {
        ++chamadas;
        pastaActual = actual;
        return escolha;
    });
    QTest::mouseClick(controlo<QPushButton>(ecra.get(), botao), Qt::LeftButton);

    // One call per click.
    QCOMPARE(chamadas, 1);
    QCOMPARE(pastaActual, antes); // the browser starts at the current folder
    // An empty return keeps the old text; a chosen folder replaces it.
    QCOMPARE(e->text(), escolha.isEmpty() ? antes : escolha);
}

void tst_frmParametros::pastaInexistenteFicaMarcada_data()
{
    // Each row gives a type whose screen shows the field, the field itself and its section/key.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("chave"); // section/key

    QTest::newRow("Directoria") << 0 << u"Campo_0"_s << u"Configuracao/Directoria"_s;
    // Types 6 and 9 both show the warehouse panel, which holds the two path fields.
    QTest::newRow("Percurso1") << 6 << u"Campo_56"_s << u"Armazens/Percurso1"_s;
    QTest::newRow("Percurso2") << 9 << u"Campo_58"_s << u"Armazens/Percurso2"_s;
}

// A missing folder is marked but still saved, and a folder that exists when the screen opens shows
// no mark.
void tst_frmParametros::pastaInexistenteFicaMarcada()
{
    QFETCH(int, tipo);
    QFETCH(QString, campo);
    QFETCH(QString, chave);

    // For example, "Armazens/Percurso1" splits into the section "Armazens" and the key
    // "Percurso1".
    const QString seccao = chave.section(u'/', 0, 0);
    const QString nome = chave.section(u'/', 1);
    // A path inside the test's folder that nothing creates until near the end of the test.
    const QString falta = m_dir->filePath(u"ainda-nao-existe"_s);
    GravaTipoExportacao(m_config, qint16(tipo));
    // A raw write, so the missing path reaches the file exactly as it is.
    gravaValor(m_config, seccao, nome, falta);

    auto ecra = abre();
    auto *e = controlo<QLineEdit>(ecra.get(), campo);
    // The field is marked as soon as the screen opens.
    QVERIFY(avisoVisivel(e));

    // An existing folder clears the mark, a missing one brings it back.
    e->setText(m_dir->path());
    // The mark follows the text as it changes, with no save needed.
    QVERIFY(!avisoVisivel(e));
    e->setText(falta);
    QVERIFY(avisoVisivel(e));

    // Accepted all the same.
    QVERIFY(ecra->GravaConfiguracao());
    // The path is saved exactly as typed even though the folder is missing.
    QCOMPARE(IniFile::read(m_config, seccao, nome), falta);

    // Present at opening: no mark.
    QVERIFY(QDir().mkpath(falta));
    // The old screen is destroyed when the new one takes its place in the pointer.
    ecra = abre();
    QVERIFY(!avisoVisivel(controlo<QLineEdit>(ecra.get(), campo)));
}

// Saving ---------------------------------------------------------------------------

void tst_frmParametros::confirmarNaoApagaOutrosTipos_data()
{
    // Each row gives the type to open on and one field to change, spread over several sections.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("campo");

    QTest::newRow("CTT, Fatura") << 7 << u"Campo_37"_s;
    QTest::newRow("EDI, EAN") << 0 << u"Campo_1"_s;
    QTest::newRow("Torrestir, CodCliente") << 12 << u"tb_tt_campo_11"_s;
    QTest::newRow("TAS, Assunto") << 5 << u"Campo_29"_s;
    QTest::newRow("CARF, Armazem2") << 6 << u"Campo_59"_s;
}

// Confirming after one change must keep every other value in the file, including those of panels
// the type hides.
void tst_frmParametros::confirmarNaoApagaOutrosTipos()
{
    QFETCH(int, tipo);
    QFETCH(QString, campo);

    escreveFicheiroCompleto(m_config, qint16(tipo));
    // The expected state is read back through the routines, then the one field is changed in it
    // below.
    Estado esperado = leEstado(m_config);
    const QString novo = u"NOVO"_s;
    // Points at the member of esperado that matches the row's field. Campo_59 falls through to the
    // last branch, the second warehouse name.
    QString *alterado = campo == u"Campo_37"_s         ? &esperado.ctt.Fatura
                        : campo == u"Campo_1"_s        ? &esperado.ean
                        : campo == u"tb_tt_campo_11"_s ? &esperado.torresTir.CodCliente
                        : campo == u"Campo_29"_s       ? &esperado.smtp.Assunto
                                                       : &esperado.rsContreras.Armazem2;
    *alterado = novo;

    const auto ecra = abre();
    controlo<QLineEdit>(ecra.get(), campo)->setText(novo);
    QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btConf"_s), Qt::LeftButton);
    // Confirming closes the screen once the save is done.
    QVERIFY(!ecra->isVisible());

    // Compared section by section so that a failure names the section; the structures are compared
    // whole with ==.
    const Estado lido = leEstado(m_config);
    QCOMPARE(lido.directoria, esperado.directoria);
    QCOMPARE(lido.ean, esperado.ean);
    QCOMPARE(lido.tipo, esperado.tipo);
    QVERIFY(lido.ctt == esperado.ctt);
    QVERIFY(lido.urbanos == esperado.urbanos);
    QVERIFY(lido.rsContreras == esperado.rsContreras);
    QVERIFY(lido.torresTir == esperado.torresTir);
    QVERIFY(lido.proAlliance == esperado.proAlliance);
    QVERIFY(lido.smtp == esperado.smtp);
    QVERIFY(lido.ftp == esperado.ftp);
    QVERIFY(lido.sftp == esperado.sftp);
    QVERIFY(lido.sql == esperado.sql);
}

// Every key the screen writes gets a distinct value. Each value must be stored exactly and must
// show again on a new screen.
void tst_frmParametros::todasAsChavesIdaEVolta()
{
    // section, key, control: every key the screen writes.
    const QList<std::tuple<QString, QString, QString>> chaves = {
        {u"Configuracao"_s, u"Directoria"_s, u"Campo_0"_s},
        {u"Configuracao"_s, u"EAN"_s, u"Campo_1"_s},
        {u"Configuracao"_s, u"Tipo de Exportacao"_s, u"cbTIpo"_s},
        {u"Urbanos"_s, u"Fatura"_s, u"Campo_2"_s},
        {u"Urbanos"_s, u"Serie Fatura"_s, u"Campo_5"_s},
        {u"Urbanos"_s, u"VendaDinheiro"_s, u"Campo_3"_s},
        {u"Urbanos"_s, u"Serie VendaDinheiro"_s, u"Campo_6"_s},
        {u"Urbanos"_s, u"Guia Remessa"_s, u"Campo_4"_s},
        {u"Urbanos"_s, u"Serie Guia Remessa"_s, u"Campo_7"_s},
        {u"Urbanos"_s, u"Guia Transporte"_s, u"Campo_13"_s},
        {u"Urbanos"_s, u"Serie Guia Transporte"_s, u"Campo_14"_s},
        {u"Urbanos"_s, u"Expedicao"_s, u"Campo_8"_s},
        {u"Urbanos"_s, u"Unidade Peso"_s, u"Campo_9"_s},
        {u"Urbanos"_s, u"Unidade Volume"_s, u"Campo_10"_s},
        {u"Urbanos"_s, u"Campo Livre Nº"_s, u"Campo_11"_s},
        {u"Urbanos"_s, u"Nome da Empresa"_s, u"Campo_12"_s},
        {u"ProAlliance"_s, u"Remessa"_s, u"Campo_15"_s},
        {u"ProAlliance"_s, u"Serie Remessa"_s, u"Campo_16"_s},
        {u"ProAlliance"_s, u"Expedicao"_s, u"Campo_17"_s},
        {u"ProAlliance"_s, u"Transferencia Armazem"_s, u"Campo_18"_s},
        {u"ProAlliance"_s, u"Serie Transferencia Armazem"_s, u"Campo_19"_s},
        {u"ProAlliance"_s, u"Delegacao de origem"_s, u"Campo_20"_s},
        {u"ProAlliance"_s, u"CodigoPostalLocalExpedicao"_s, u"Campo_21"_s},
        {u"ProAlliance"_s, u"ModoPagamento"_s, u"Campo_22"_s},
        {u"SMTP"_s, u"Servidor"_s, u"Campo_23"_s},
        {u"SMTP"_s, u"Username"_s, u"Campo_24"_s},
        {u"SMTP"_s, u"DeNome"_s, u"Campo_26"_s},
        {u"SMTP"_s, u"DeEmail"_s, u"Campo_27"_s},
        {u"SMTP"_s, u"Para"_s, u"Campo_28"_s},
        {u"SMTP"_s, u"Assunto"_s, u"Campo_29"_s},
        {u"SMTP"_s, u"Seguranca"_s, u"cbSeguranca"_s},
        {u"SMTP"_s, u"Porta"_s, u"txtPorta"_s},
        {u"SMTP"_s, u"Certificados CA"_s, u"txtFicheiroCA"_s},
        {u"RsContreras"_s, u"Fatura"_s, u"Campo_30"_s},
        {u"RsContreras"_s, u"Serie Fatura 1"_s, u"Campo_32"_s},
        {u"RsContreras"_s, u"Serie Fatura 2"_s, u"Campo_34"_s},
        {u"RsContreras"_s, u"Guia Remessa"_s, u"Campo_31"_s},
        {u"RsContreras"_s, u"Serie Guia Remessa"_s, u"Campo_33"_s},
        {u"RsContreras"_s, u"Guia Transporte"_s, u"Campo_35"_s},
        {u"RsContreras"_s, u"Serie Guia Transporte"_s, u"Campo_36"_s},
        {u"Armazens"_s, u"Armazem1"_s, u"Campo_57"_s},
        {u"Armazens"_s, u"Percurso1"_s, u"Campo_56"_s},
        {u"Armazens"_s, u"Armazem2"_s, u"Campo_59"_s},
        {u"Armazens"_s, u"Percurso2"_s, u"Campo_58"_s},
        {u"CTT"_s, u"Fatura"_s, u"Campo_37"_s},
        {u"CTT"_s, u"Serie Fatura 1"_s, u"Campo_39"_s},
        {u"CTT"_s, u"Fatura2"_s, u"Campo_53"_s},
        {u"CTT"_s, u"Serie Fatura 2"_s, u"Campo_41"_s},
        {u"CTT"_s, u"Guia Remessa"_s, u"Campo_38"_s},
        {u"CTT"_s, u"Serie Guia Remessa"_s, u"Campo_40"_s},
        {u"CTT"_s, u"Guia Transporte"_s, u"Campo_43"_s},
        {u"CTT"_s, u"Serie Guia Transporte"_s, u"Campo_42"_s},
        {u"CTT"_s, u"Guia Transporte2"_s, u"Campo_55"_s},
        {u"CTT"_s, u"Serie Guia Transporte2"_s, u"Campo_54"_s},
        {u"CTT"_s, u"CobrancaPostalObjectos"_s, u"Campo_44"_s},
        {u"CTT"_s, u"CobrancaContraReembolso"_s, u"Campo_45"_s},
        {u"CTT"_s, u"CobrancaChequeNominativo"_s, u"Campo_46"_s},
        {u"CTT"_s, u"CodigoMinuta"_s, u"Campo_47"_s},
        {u"CTT"_s, u"Impressora"_s, u"Campo_48"_s},
        {u"CTT"_s, u"Etiquetadora"_s, u"Campo_49"_s},
        {u"CTT"_s, u"CodigoAT"_s, u"Campo_50"_s},
        {u"CTT"_s, u"Seleccao"_s, u"Campo_51"_s},
        {u"CTT"_s, u"Telefone"_s, u"Campo_52"_s},
        {u"CTT"_s, u"Back"_s, u"cbBack"_s},
        {u"CTT"_s, u"Sabado"_s, u"cbSabado"_s},
        {u"CTT"_s, u"Fragil"_s, u"CbFragil"_s},
        {u"CTT"_s, u"SegundaEntrega"_s, u"cb2Entrega"_s},
        {u"CTT"_s, u"Assinado"_s, u"cbDevDocAss"_s},
        {u"CTT"_s, u"SMS"_s, u"cbSMS"_s},
        {u"CTT"_s, u"QualPeso"_s, u"CbPeso"_s},
        {u"CTT"_s, u"Volumes"_s, u"CbVolumes"_s},
        {u"CTT"_s, u"Observacoes"_s, u"cbObservacoes"_s},
        {u"CTT"_s, u"CodigoCliente"_s, u"cbRefCliente"_s},
        {u"TorresTir"_s, u"Fatura"_s, u"tb_tt_campo_0"_s},
        {u"TorresTir"_s, u"Serie Fatura 1"_s, u"tb_tt_campo_1"_s},
        {u"TorresTir"_s, u"Fatura2"_s, u"tb_tt_campo_2"_s},
        {u"TorresTir"_s, u"Serie Fatura 2"_s, u"tb_tt_campo_3"_s},
        {u"TorresTir"_s, u"Guia Remessa"_s, u"tb_tt_campo_4"_s},
        {u"TorresTir"_s, u"Serie Guia Remessa"_s, u"tb_tt_campo_5"_s},
        {u"TorresTir"_s, u"Guia Transporte"_s, u"tb_tt_campo_6"_s},
        {u"TorresTir"_s, u"Serie Guia Transporte"_s, u"tb_tt_campo_7"_s},
        {u"TorresTir"_s, u"Guia Transporte2"_s, u"tb_tt_campo_8"_s},
        {u"TorresTir"_s, u"Serie Guia Transporte2"_s, u"tb_tt_campo_9"_s},
        {u"TorresTir"_s, u"Expedicao"_s, u"tb_tt_campo_10"_s},
        {u"TorresTir"_s, u"CodCliente"_s, u"tb_tt_campo_11"_s},
        {u"TorresTir"_s, u"Modopagamento"_s, u"tb_tt_campo_12"_s},
    };
    // A space, an equals sign and a non-ASCII letter, all of which must survive the file format
    // and the encryption.
    const QString password = u"pa ss=wörd"_s;

    // A distinct value in every control, typed on a screen opened on no file.
    QHash<QString, QString> valores;
    // Opened with no file, because init gave this test a fresh folder.
    auto ecra = abre();
    for (const auto &[seccao, chave, nome] : chaves) {
        QObject *c = controlo<QObject>(ecra.get(), nome);
        if (auto *e = qobject_cast<QLineEdit *>(c)) {
            // "v " plus the control's name makes every value distinct.
            valores[nome] = u"v "_s + nome;
            e->setText(valores[nome]);
        } else if (auto *cb = qobject_cast<QComboBox *>(c)) {
            // The type list goes to 12 and every other list to its last entry. The check ensures
            // each of these is a real change.
            const int i = nome == u"cbTIpo"_s ? 12 : cb->count() - 1;
            QVERIFY2(cb->currentIndex() != i, qPrintable(nome));
            cb->setCurrentIndex(i);
            valores[nome] = QString::number(i);
        } else if (auto *sb = qobject_cast<QSpinBox *>(c)) {
            // A spin box's number is expected in the file as its decimal text.
            sb->setValue(2525);
            valores[nome] = u"2525"_s;
        }
    }
    // The password field is left out of the list because it is stored encrypted rather than as
    // typed.
    controlo<QLineEdit>(ecra.get(), u"Campo_25"_s)->setText(password);
    QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btConf"_s), Qt::LeftButton);
    QVERIFY(!ecra->isVisible());

    QStringList diferencas;
    for (const auto &[seccao, chave, nome] : chaves) {
        // Raw text comparison. A list stores the index of its choice, so cbTIpo must read "12".
        const QString lido = IniFile::read(m_config, seccao, chave);
        if (lido != valores.value(nome))
            diferencas << seccao + u'/' + chave + u" = "_s + lido;
    }
    QCOMPARE(diferencas, QStringList());

    // The password only encrypted.
    const QString guardada = IniFile::read(m_config, sec::SMTP, u"Password"_s);
    // The password is stored in encoded form.
    QVERIFY(Codificador::isEncoded(guardada));
    // The plain password's UTF-8 bytes appear nowhere in the file.
    QVERIFY(!conteudo(m_config).contains(password.toUtf8()));
    // It decodes back to the original through the reading routine.
    QCOMPARE(LeConfiguracaoSMTP(m_config).Password, password);

    // And back onto a new screen.
    ecra = abre();
    for (const auto &[seccao, chave, nome] : chaves) {
        QObject *c = controlo<QObject>(ecra.get(), nome);
        // Each control is turned into text the same way its value was recorded: the index for
        // lists and the number for spin boxes.
        QString mostrado;
        if (auto *e = qobject_cast<QLineEdit *>(c))
            mostrado = e->text();
        else if (auto *cb = qobject_cast<QComboBox *>(c))
            mostrado = QString::number(cb->currentIndex());
        else if (auto *sb = qobject_cast<QSpinBox *>(c))
            mostrado = QString::number(sb->value());
        if (mostrado != valores.value(nome))
            diferencas << nome + u" = "_s + mostrado;
    }
    auto *campoPassword = controlo<QLineEdit>(ecra.get(), u"Campo_25"_s);
    QCOMPARE(campoPassword->echoMode(), QLineEdit::Password);
    // The password is shown decrypted in the field, in password echo mode.
    QCOMPARE(campoPassword->text(), password);
    // diferencas was empty after the first loop, so anything in it now comes from the second.
    QCOMPARE(diferencas, QStringList());
}

// Either nothing typed, or a new password typed.
void tst_frmParametros::passwordIlegivelSoMudaSeEscrita_data()
{
    QTest::addColumn<QString>("escrita");
    QTest::newRow("nada escrito") << QString();
    QTest::newRow("nova password") << u"nova"_s;
}

// A stored password that cannot be decrypted must show as an empty field with a warning. It stays
// as stored unless a new one is typed, and a typed one replaces it, encrypted.
void tst_frmParametros::passwordIlegivelSoMudaSeEscrita()
{
    QFETCH(QString, escrita);

    // Encrypted with a key this user no longer has.
    const QString ilegivel = u"enc1:"_s + QString::fromLatin1(QByteArray(60, 'A').toBase64());
    GravaTipoExportacao(m_config, TAS);
    gravaValor(m_config, sec::SMTP, u"Password"_s, ilegivel);
    gravaValor(m_config, sec::SMTP, u"Servidor"_s, u"smtp.talvor.pt"_s);

    const auto ecra = abre();
    // On opening, the warning label is visible and has text.
    auto *aviso = controlo<QLabel>(ecra.get(), u"lbErroPassword"_s);
    QVERIFY(aviso->isVisible());
    QVERIFY(!aviso->text().isEmpty());
    auto *campo = controlo<QLineEdit>(ecra.get(), u"Campo_25"_s);
    QCOMPARE(campo->echoMode(), QLineEdit::Password);
    // The field stays empty rather than showing the stored text.
    QCOMPARE(campo->text(), QString());

    campo->setText(escrita);
    // Typing hides the warning; leaving the field empty keeps it shown.
    QCOMPARE(aviso->isVisible(), escrita.isEmpty());
    // Saved directly, without the confirm button.
    QVERIFY(ecra->GravaConfiguracao());

    const QString guardada = IniFile::read(m_config, sec::SMTP, u"Password"_s);
    if (escrita.isEmpty()) {
        // The undecryptable value is kept exactly as it was stored.
        QCOMPARE(guardada, ilegivel);
    } else {
        QVERIFY(Codificador::isEncoded(guardada));
        // The new password is stored encrypted and can be read back through the routine.
        QCOMPARE(LeConfiguracaoSMTP(m_config).Password, escrita);
    }
    // The other SMTP key written beforehand survives the save.
    QCOMPARE(IniFile::read(m_config, sec::SMTP, u"Servidor"_s), u"smtp.talvor.pt"_s);
}

// When the file cannot be written, confirming must show one error naming the file and leave the
// screen open with the typed value.
void tst_frmParametros::falhaDeEscritaAvisaEMantemEcra()
{
    GravaMensagens mensagens;
    // A file where the configuration's folder should be.
    const QString bloqueio = m_dir->filePath(u"bloqueio"_s);
    // An empty regular file takes the name that the configuration's folder would need.
    QFile f(bloqueio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // A path whose parent is that file, so the configuration file cannot be created.
    m_config = bloqueio + u"/zunEdi.zun"_s;
    const auto ecra = abre();
    controlo<QLineEdit>(ecra.get(), u"Campo_1"_s)->setText(u"5601234000007"_s);
    QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btConf"_s), Qt::LeftButton);

    // Exactly one message, of error type, and its text includes the path.
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Erro);
    QVERIFY(mensagens->mensagens.first().texto.contains(m_config));
    // The screen stays open after the failed confirm, and the typed EAN is still in its field.
    QVERIFY(ecra->isVisible());
    QCOMPARE(controlo<QLineEdit>(ecra.get(), u"Campo_1"_s)->text(), u"5601234000007"_s);
}

// Main window ----------------------------------------------------------------------

void tst_frmParametros::menuParametrosAbreEcra()
{
    // From the main window, the parameters entry opens one screen in an MDI subwindow and a second
    // trigger opens no other. A type change resizes the subwindow, and confirming saves and closes
    // it.
    const QString baseDados = m_dir->filePath(u"sage.db"_s);
    criaBaseDados(baseDados, u"Talvor, Lda."_s);
    Db db;
    db.openSqlite(baseDados);
    // Written with type ZirazezizidErUvizeduv, whose screen shows frame1, as checked below.
    escreveFicheiroCompleto(m_config, ZirazezizidErUvizeduv);

    // Registers the application's screens so the menu entry finds frmParametros; the registration
    // is undone at the end of the test.
    registaEcras();
    frmMain main(m_config);
    main.setMybd(db);
    main.show();
    QAction *menu = main.findChild<QAction *>(u"mCong_Parametros"_s);
    QVERIFY(menu);
    QCOMPARE(menu->text(), u"&Parametros"_s);

    menu->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    // The widget inside the only subwindow must be the parameters screen.
    auto *ecra = qobject_cast<frmParametros *>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(ecra);
    QCOMPARE(ecra->windowTitle(), u"Configuração"_s);
    QVERIFY(controlo<QWidget>(ecra, u"frame1"_s)->isVisible());

    // A second one would later overwrite what the first one saved.
    menu->trigger();
    // Still one subwindow after the second trigger.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

    // Switching to Torrestir resizes the MDI window with the screen.
    controlo<QComboBox>(ecra, u"cbTIpo"_s)->setCurrentIndex(TorrestirEdi);
    // The height the newly chosen type fixes. The resize reaches the screen inside its subwindow
    // through events, hence the retry.
    QTRY_COMPARE(ecra->height(), Pixeis(6500));

    // Confirming saves and closes the MDI window.
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    // The subwindow is removed after the save.
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
    // The stored type is the one just chosen.
    QCOMPARE(LeTipoExportacao(m_config), qint16(TorrestirEdi));
    // Removes the registration so that later tests start without it.
    anulaRegistoEcra(u"frmParametros"_s);
}

// Generates main, which runs every private slot of tst_frmParametros as a test.
QTEST_MAIN(tst_frmParametros)
#include "tst_frmparametros.moc"
