// The program on a 1366×768 laptop screen, the smallest it is used on: the
// main window's first start, export screens whole inside it, the parameters
// screen's buttons in sight, one screen per export type, the program's icon.

#include "janelademo.h"

#include "core/carriers/cl_ctt.h"
#include "core/carriers/escritordia.h"
#include "core/platform/clock.h"
#include "core/platform/inifile.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/mensageirogui.h"
#include "gui/app/versao.h"
#include "gui/carriers/frmctt.h"
#include "gui/widgets/grelha.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

const QDate kDiaDemo(2026, 3, 10);

/// Where `w` lies in the MDI area's viewport.
QRect naArea(const QWidget *w, const QWidget *area)
{
    return QRect(w->mapTo(area, QPoint(0, 0)), w->size());
}

} // namespace

class tst_EcraPortatil : public QObject, JanelaDemo
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void primeiroArranqueMostraEcraInteiro();
    void segundoProcessarTrazOAberto();
    void botoesDosParametrosVisiveis_data();
    void botoesDosParametrosVisiveis();
    void mensagemLongaCabeNoEcra_data();
    void mensagemLongaCabeNoEcra();

private:
    QWidget *area() const { return m_main->mdiArea()->viewport(); }

    std::unique_ptr<AmbientePrivado> m_ambiente;
};

void tst_EcraPortatil::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    Clock::setFixed(QDateTime(kDiaDemo, QTime(14, 30, 5)));
    const QScreen *ecra = QGuiApplication::primaryScreen();
    QVERIFY(ecra);
    QCOMPARE(ecra->availableGeometry(), QRect(0, 0, 1366, 768));
    registaEcras();
}

void tst_EcraPortatil::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
}

void tst_EcraPortatil::init()
{
    // No stored geometry: a first start.
    QSettings(u"Talvor"_s, u"zunEDI"_s).clear();
    QVERIFY(criaDemo(kDiaDemo));
    QVERIFY(abreJanela());
}

void tst_EcraPortatil::cleanup()
{
    fechaTudo();
}

void tst_EcraPortatil::primeiroArranqueMostraEcraInteiro()
{
    const QRect disponivel = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(disponivel.contains(m_main->frameGeometry()),
             qPrintable(QDebug::toString(m_main->frameGeometry())));

    // The demo is set to CTT: its screen opens whole, centred in the MDI area.
    auto *ecra = qobject_cast<frmCTT *>(m_main->ChamaProcessamento());
    QVERIFY(ecra);
    auto *janela = qobject_cast<QMdiSubWindow *>(ecra->parentWidget());
    QVERIFY(janela);
    // At the size it gives itself: the MDI area has room for it.
    QCOMPARE(ecra->size(), QSize(900, 540));
    QVERIFY2(area()->rect().contains(janela->geometry()),
             qPrintable(QDebug::toString(janela->geometry()) + u" em "_s +
                        QDebug::toString(area()->rect())));
    QTRY_VERIFY(qAbs(janela->geometry().center().x() - area()->rect().center().x()) <= 1);
    QVERIFY(qAbs(janela->geometry().center().y() - area()->rect().center().y()) <= 1);
    QCOMPARE(janela->windowIcon().pixmap(32).toImage(), IconePrograma().pixmap(32).toImage());
    QVERIFY(!IconePrograma().pixmap(32).isNull());

    QTest::mouseClick(controlo<QPushButton>(ecra, u"btExtrair"_s), Qt::LeftButton);
    auto *grelha = controlo<Grelha>(ecra, u"Grelha"_s);
    QVERIFY(grelha->isVisible());
    QVERIFY(grelha->rowCount() > 0);
    QVERIFY(area()->rect().contains(naArea(grelha, area())));

    // The bar, while the export runs, is in sight whole, next to the grid.
    auto *pb = controlo<QProgressBar>(ecra, u"Pb"_s);
    bool barraInteira = true, grelhaInteira = true;
    connect(ecra->exportacao(), &carriers::ExportacaoDia::Progresso, this, [&] {
        barraInteira =
            barraInteira && pb->isVisible() && area()->rect().contains(naArea(pb, area()));
        grelhaInteira = grelhaInteira && area()->rect().contains(naArea(grelha, area()));
    });
    QPointer<frmCTT> vivo(ecra);
    QTest::mouseClick(controlo<QPushButton>(ecra, u"btConf"_s), Qt::LeftButton);
    QVERIFY(barraInteira);
    QVERIFY(grelhaInteira);
    QTRY_VERIFY(!vivo);
    QVERIFY2((*m_mensagens)->mensagens.isEmpty(),
             qPrintable((*m_mensagens)->mensagens.value(0).texto));
}

void tst_EcraPortatil::segundoProcessarTrazOAberto()
{
    QAction *processar = m_main->findChild<QAction *>(u"MP"_s);
    QVERIFY(processar);
    processar->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *ctt = m_main->mdiArea()->subWindowList().first();
    QVERIFY(qobject_cast<frmCTT *>(ctt->widget()));

    // Minimised, another window in front: "Processar" brings back the open one.
    ctt->showMinimized();
    m_main->findChild<QAction *>(u"mCong_Parametros"_s)->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    QVERIFY(m_main->mdiArea()->activeSubWindow() != ctt);
    processar->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), ctt);
    QVERIFY(!ctt->isMinimized());

    // Closed, the next "Processar" opens a new one.
    ctt->widget()->close();
    QTRY_COMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    processar->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    QVERIFY((*m_mensagens)->mensagens.isEmpty());
}

void tst_EcraPortatil::botoesDosParametrosVisiveis_data()
{
    QTest::addColumn<int>("tipo");
    // The tallest panel, the widest, and a plain one.
    QTest::newRow("7 CTT") << 7;
    QTest::newRow("5 TAS") << 5;
    QTest::newRow("3 Urbanos") << 3;
}

void tst_EcraPortatil::botoesDosParametrosVisiveis()
{
    QFETCH(int, tipo);
    QVERIFY(IniFile::write(m_config, u"Configuracao"_s, u"Tipo de Exportacao"_s,
                           QString::number(tipo)));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    m_main->findChild<QAction *>(u"mCong_Parametros"_s)->trigger();
    QWidget *ecra = m_main->findChild<QWidget *>(u"frmParametros"_s);
    QVERIFY(ecra);
    auto *tipos = controlo<QComboBox>(ecra, u"cbTIpo"_s);
    QTRY_VERIFY(tipos->hasFocus());

    QVERIFY(area()->rect().contains(ecra->parentWidget()->geometry()));
    for (const QString &nome : {u"btConf"_s, u"btSair"_s}) {
        const QRect r = naArea(controlo<QWidget>(ecra, nome), area());
        QVERIFY2(area()->rect().contains(r),
                 qPrintable(nome + u' ' + QDebug::toString(r) + u" em "_s +
                            QDebug::toString(area()->rect())));
    }

    if (tipo == 7) {
        // Room for a printer's network name and a selection condition.
        for (const auto &[nome, valor] :
             {std::pair{u"Campo_48"_s, u"\\\\armazem-srv\\Zebra GK420d"_s},
              std::pair{u"Campo_51"_s, u"DOCGCCAB.ARMAZEM IN ('01', '02')"_s}}) {
            auto *campo = controlo<QLineEdit>(ecra, nome);
            QVERIFY2(campo->width() > campo->fontMetrics().horizontalAdvance(valor),
                     qPrintable(nome + u' ' + QString::number(campo->width())));
        }
    }
}

void tst_EcraPortatil::mensagemLongaCabeNoEcra_data()
{
    QTest::addColumn<bool>("comDetalhes");
    QTest::newRow("texto de 300 linhas") << false;
    QTest::newRow("resumo com a lista nos detalhes") << true;
}

// A box with hundreds of lines keeps its button on the screen: what does not
// fit is behind its details.
void tst_EcraPortatil::mensagemLongaCabeNoEcra()
{
    QFETCH(bool, comDetalhes);
    QStringList linhas;
    for (int i = 1; i <= 300; ++i)
        linhas << u"FAC/1/%1/2026: o documento não tem linhas."_s.arg(i);

    QRect caixa;
    QString detalhes;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        caixa = box->frameGeometry();
        detalhes = box->detailedText();
        box->accept();
    });
    MensageiroGui m;
    if (comDetalhes)
        m.mostraComDetalhes(
            u"Não foi possível processar 300 documentos:\n• o documento não tem linhas. (300)"_s,
            TipoMensagem::Erro, linhas.join(u'\n'));
    else
        m.mostra(linhas.join(u'\n'), TipoMensagem::Erro);

    QVERIFY(caixa.isValid());
    QVERIFY2(caixa.height() <= 768, qPrintable(QString::number(caixa.height())));
    QVERIFY(detalhes.count(u'\n') + 1 >= 300);
    QVERIFY(detalhes.contains(u"FAC/1/300/2026"_s));
}

int main(int argc, char *argv[])
{
    // A laptop screen on the offscreen platform. The platform's options are
    // split at ":", so the file goes by a path without a drive letter: in a
    // folder under the current one.
    QTemporaryDir dir(u"ecra-XXXXXX"_s);
    const QString configuracao = QDir::current().relativeFilePath(dir.filePath(u"ecra.json"_s));
    QFile f(configuracao);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [{"name": "portatil", "x": 0, "y": 0, "width": 1366,)"
                R"( "height": 768, "logicalDpi": 96}]})") < 0)
        return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configuracao));
    QApplication app(argc, argv);
    tst_EcraPortatil t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ecraportatil.moc"
