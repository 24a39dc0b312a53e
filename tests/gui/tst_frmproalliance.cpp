// The Torres Tir expedition screen on the demo database: opened by the main
// window's dispatch, listing a day, selection and PDF through the grid, the
// highlighting of numbered documents, and an export that keeps the screen
// open. The FTP transfer itself is covered by the writer's test.

#include "janelademo.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/tipos/tiposexportacao.h"
#include "fixtures/ftpserver.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/carriers/frmproalliance.h"
#include "gui/transfer/frmtransfile.h"
#include "gui/widgets/grelha.h"
#include "support/contaftp.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {
// The fixed demo day: init builds the demo data for it, and the clock is frozen on it at 14:30:05,
// so the screen's date field opens on this day.
const QDate kDiaDemo(2026, 3, 10);
const QDateTime kAgora(kDiaDemo, QTime(14, 30, 5));
// Column of the Sel tick in the view's model, used to make a row current before space is pressed
// on it.
constexpr int cSel = 0;

// The screen's writer, for what the test sets and reads on it.
carriers::ProAlliance *escritor(frmProAlliance *ecra)
{
    // qobject_cast gives null when the object behind the screen's export is not a ProAlliance, so
    // every caller that dereferences the result relies on init having stored the Torres Tir export
    // type.
    return qobject_cast<carriers::ProAlliance *>(&ecra->exportacao()->escritor().objecto());
}
} // namespace

// The database, configuration path, main window, message recorder and temporary folder used below
// through m_db, m_config, m_main, m_mensagens and m_dir come from JanelaDemo, together with
// criaDemo, abreJanela and fechaTudo.
class tst_frmProAlliance : public QObject, JanelaDemo
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_ambiente = std::make_unique<AmbientePrivado>();
        // Each screen that reads Clock sees kAgora, so the proposed date and the dates stored by
        // an export are the same on every run.
        Clock::setFixed(kAgora);
    }
    // An invalid QDateTime lifts the fixed time again.
    void cleanupTestCase() { Clock::setFixed(QDateTime()); }

    void init()
    {
        QVERIFY(criaDemo(kDiaDemo));
        // With this export type stored, the main window's dispatch opens frmProAlliance; each test
        // checks that through the qobject_cast on ChamaProcessamento's result.
        QVERIFY(config::GravaTipoExportacao(m_config, config::TorresTirProAlliance));
        // The main window is opened only after the configuration has been written.
        QVERIFY(abreJanela());
    }
    void cleanup() { fechaTudo(); }

    // Dispatch, listing, Sel by button and space, the PDF cell, the export
    // (numbers, files, message) and the highlighting after listing again.
    void listaMarcaExportaEDestaca()
    {
        // The cast yields null if the dispatch opened some other screen, which the next check
        // catches.
        auto *ecra = qobject_cast<frmProAlliance *>(m_main->ChamaProcessamento());
        QVERIFY(ecra);
        QVERIFY(ecra->isVisible());
        QCOMPARE(ecra->findChild<QDateEdit *>(u"CampoData"_s)->date(), kDiaDemo);
        auto *btConf = ecra->findChild<QPushButton *>(u"btConf"_s);
        // Confirming is refused until something has been listed; the listing below turns the
        // button on.
        QVERIFY(!btConf->isEnabled());
        // With enviar off, the export writes its files and numbers the documents without any
        // transfer, so no FTP server is needed here.
        escritor(ecra)->enviar = false;

        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        Grelha *g = ecra->findChild<Grelha *>(u"Grelha"_s);
        QVERIFY(g->isVisible());
        QVERIFY(btConf->isEnabled());
        RecordSet &rs = g->recordSet();
        // Row 0 must stay ticked and row 1 untoggled, so the day needs at least two rows for the
        // checks on Sel below.
        QVERIFY2(rs.RecordCount() >= 2, "the demo day needs two Torres Tir documents");
        // Serie and Ano stay in the record set for the export but are hidden in the grid.
        QVERIFY(g->isHidden(rs.columnIndex(u"Serie"_s)));
        QVERIFY(g->isHidden(rs.columnIndex(u"Ano"_s)));
        // Widths are kept in twips, at 1440 per inch: 6000 twips is about 4.17 inches, or 400
        // pixels at 96 dpi.
        QCOMPARE(g->columnWidthTwips(rs.columnIndex(u"PDF"_s)), 6000);

        // btMarcar ticks every row; space on row 1 unticks it again.
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btMarcar"_s), Qt::LeftButton);
        QTreeView *v = g->view();
        // The current index is put on row 1 in the Sel column, so the space below toggles that row
        // alone.
        v->setCurrentIndex(v->model()->index(1, cSel));
        QTest::keyClick(v, Qt::Key_Space);
        // Row 0 still holds the tick from btMarcar, which shows that space changed only the
        // current row.
        QVERIFY(rs.value(0, u"Sel"_s).toBool());
        QVERIFY(!rs.value(1, u"Sel"_s).toBool());

        // A click in the PDF cell takes the dialog's answer.
        const QString pdf = m_dir->filePath(u"doc.pdf"_s);
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF");
        }
        // escolhePdf is swapped for a lambda, so no file dialog opens and the click on the cell
        // gets this path as the operator's answer.
        ecra->escolhePdf = [&](QWidget *) { return pdf; };
        const QModelIndex celula = g->viewIndex(0, rs.columnIndex(u"PDF"_s));
        // Scrolled first, because the 6000-twip column may lie outside the viewport and a click
        // outside it would not reach the cell.
        v->scrollTo(celula);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(celula).center());
        QCOMPARE(rs.value(0, u"PDF"_s).toString(), pdf);

        // Type and number are read before the export, since the second listing is matched against
        // them row by row.
        const QString tipo = rs.value(0, u"Tipo"_s).toString();
        const int numero = rs.value(0, u"Número"_s).toInt();
        // The export runs inside the click; every check after it relies on the run being finished
        // when the click returns.
        QTest::mouseClick(btConf, Qt::LeftButton);
        QVERIFY(ecra->isVisible()); // the screen stays open
        QVERIFY(!ecra->findChild<QProgressBar *>(u"Pb"_s)->isVisible());
        // Only row 0 was given a PDF, so the attachment list is exactly that one path.
        QCOMPARE(escritor(ecra)->ficheirosAnexos(), QStringList{pdf});
        QCOMPARE(escritor(ecra)->ficheiros().size(), 2);
        // A single message, the completion one: no empty-file warning came before it.
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().texto, u"Exportação terminada !"_s);
        // The export stamps a PROCESSO on the header row in DOCGCCAB found by type and number;
        // that value is what the screen must show after the next listing.
        const QString processo =
            m_db->scalar(u"SELECT PROCESSO FROM DOCGCCAB WHERE TPDOC = ? AND NNUMDOC = ?"_s,
                         {tipo, numero})
                .toString();
        QVERIFY(!processo.isEmpty());

        // Listed again: the exported document shows its number in red.
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        // Read again, since btExtrair has filled the grid with a new listing.
        RecordSet &depois = g->recordSet();
        for (int r = 0; r < depois.RecordCount(); ++r) {
            const bool exportado = depois.value(r, u"Tipo"_s).toString() == tipo &&
                                   depois.value(r, u"Número"_s).toInt() == numero;
            if (exportado)
                QCOMPARE(depois.value(r, u"Processo"_s).toString(), processo);
            // The rule for each row: corLinha gives a valid colour exactly when Processo, passed
            // through sTrataNulos, is not empty.
            QCOMPARE(ecra->corLinha(r).isValid(),
                     !sTrataNulos(depois.value(r, u"Processo"_s)).isEmpty());
            if (exportado) {
                QCOMPARE(ecra->corLinha(r), QColor(Qt::red));
                // The grid draws it so (readable when selected: tst_grelha).
                QCOMPARE(g->viewIndex(r, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                         QColor(Qt::red));
            }
        }
    }

    // Exported rows come back red and unticked. Ticked again with others,
    // they go only after "Sim"; "Não" sends nothing and keeps the ticks.
    void reexportaSoDepoisDePerguntar_data()
    {
        // Each row runs with its own init, so "Sim" does not see what "Não" left behind.
        QTest::addColumn<bool>("resposta");
        QTest::newRow("Não") << false;
        QTest::newRow("Sim") << true;
    }
    void reexportaSoDepoisDePerguntar()
    {
        QFETCH(bool, resposta);
        auto *ecra = qobject_cast<frmProAlliance *>(m_main->ChamaProcessamento());
        QVERIFY(ecra);
        escritor(ecra)->enviar = false;
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        RecordSet &rs = ecra->findChild<Grelha *>(u"Grelha"_s)->recordSet();
        const int listados = rs.RecordCount();
        // Rows 0 and 2 are exported first and row 1 is left out, so three rows are needed for the
        // question below to count two exported documents.
        QVERIFY2(listados >= 3, "the demo day needs three Torres Tir documents");
        // Counts the export runs recorded in the Diario for the Torres Tir type.
        const auto runs = [this] {
            return exports::Diario::lista(*m_db, {config::TorresTirProAlliance, {}, {}, {}, 10});
        };
        // Takes a snapshot of the Processo column, to compare the numbers before and after the
        // answer.
        const auto processos = [&] {
            QStringList v;
            for (int r = 0; r < rs.RecordCount(); ++r)
                v << rs.value(r, u"Processo"_s).toString();
            return v;
        };
        // Counts the ticked rows, after an export and after a refusal.
        const auto marcadas = [&] {
            int n = 0;
            for (int r = 0; r < rs.RecordCount(); ++r)
                n += rs.value(r, u"Sel"_s).toBool() ? 1 : 0;
            return n;
        };
        auto *btConf = ecra->findChild<QPushButton *>(u"btConf"_s);

        // Ticks are set straight in the record set, on rows 0 and 2 only.
        rs.setValue(0, u"Sel"_s, true);
        rs.setValue(2, u"Sel"_s, true);
        // First export: none of these documents was numbered yet, so no question is asked.
        QTest::mouseClick(btConf, Qt::LeftButton);
        QVERIFY((*m_mensagens)->perguntas.isEmpty());
        QCOMPARE(runs().size(), 1);
        // The export keeps the listing as it was: the same rows, with their ticks cleared.
        QCOMPARE(rs.RecordCount(), listados);
        QCOMPARE(marcadas(), 0);
        // Rows 0 and 2 are now coloured and row 1, left out, is not.
        QVERIFY(ecra->corLinha(0).isValid() && !ecra->corLinha(1).isValid() &&
                ecra->corLinha(2).isValid());

        // btMarcar ticks every listed row, the two red ones included.
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btMarcar"_s), Qt::LeftButton);
        // Snapshot taken before the question, for the "Não" branch to prove nothing changed.
        const QStringList numeros = processos();
        (*m_mensagens)->mensagens.clear();
        (*m_mensagens)->respostas = {resposta};
        QTest::mouseClick(btConf, Qt::LeftButton);
        // Three or more rows are ticked, and two of them (rows 0 and 2) already have a Processo,
        // hence "2 dos documentos".
        QCOMPARE(
            (*m_mensagens)->perguntas,
            QStringList{u"2 dos documentos escolhidos já foram exportados. Exportar de novo?"_s});
        // "Não" stops the whole export: no message, no new run, and the ticks and numbers stay as
        // they were.
        if (!resposta) {
            QVERIFY((*m_mensagens)->mensagens.isEmpty());
            QCOMPARE(runs().size(), 1);
            QCOMPARE(marcadas(), listados);
            QCOMPARE(processos(), numeros);
            // The button stays on, so the operator can confirm again.
            QVERIFY(btConf->isEnabled());
            return;
        }
        QCOMPARE((*m_mensagens)->textos(), QStringList{u"Exportação terminada !"_s});
        QCOMPARE(runs().size(), 2);
        // The first run covered rows 0 and 2 only; a count equal to listados (three or more) shows
        // that lista gives the newest run first and that it carried every ticked row.
        QCOMPARE(runs().first().documentos, listados);
        QCOMPARE(marcadas(), 0);
        const QStringList depois = processos();
        // The red ones keep their numbers; every row is numbered now.
        QCOMPARE(depois.at(0), numeros.at(0));
        QCOMPARE(depois.at(2), numeros.at(2));
        // Row 1, numbered only now, is coloured too.
        for (int r = 0; r < listados; ++r)
            QVERIFY(ecra->corLinha(r).isValid());
    }

    // Nothing ticked: both empty-file warnings and the error, nothing numbered.
    void semSeleccao()
    {
        auto *ecra = qobject_cast<frmProAlliance *>(m_main->ChamaProcessamento());
        QVERIFY(ecra);
        escritor(ecra)->enviar = false;
        // Listed, but nothing is ticked before confirming.
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btConf"_s), Qt::LeftButton);
        QStringList textos;
        for (const auto &m : (*m_mensagens)->mensagens)
            textos << m.texto;
        // The order is asserted: the entries warning, then the outputs warning, then the error
        // about no selection.
        QCOMPARE(textos, (QStringList{u"O ficheiro de entradas esta vazio !"_s,
                                      u"O ficheiro de saidas esta vazio !"_s,
                                      u"Não foram selecionados documentos para exportar !"_s}));
        // No row in zun_TorresTirCodigo means no document was given a code by this run.
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM zun_TorresTirCodigo"_s).toInt(), 0);
    }

    // Sent through the transfer window to a real local FTP server: the
    // entry file, the shipment file and the PDF; the window goes away after.
    void enviaPelaJanelaDeTransferencia()
    {
        // The fixture needs a Python FTP server; without it the test is skipped, not failed.
        if (!FtpServer::available())
            QSKIP("pyftpdlib is not installed for /usr/bin/python3");
        FtpServer servidor;
        QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
        // contaFtp builds the configured account for this server, read by the transfer when the
        // export sends.
        QVERIFY(config::GravaConfiguracaoFTP(m_config, testes::contaFtp(servidor)));

        auto *ecra = qobject_cast<frmProAlliance *>(m_main->ChamaProcessamento());
        QVERIFY(ecra);
        // enviar is left as it is here, so confirming goes through the transfer window.
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        RecordSet &rs = ecra->findChild<Grelha *>(u"Grelha"_s)->recordSet();
        QVERIFY(rs.RecordCount() > 0);
        const QString pdf = m_dir->filePath(u"anexo.pdf"_s);
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4");
        }
        // Tick and PDF are set in the record set directly, with no dialog.
        rs.setValue(0, u"Sel"_s, true);
        rs.setValue(0, u"PDF"_s, pdf);

        QStringList contadores;
        // The click only returns after the transfer, so the counter label is sampled by a 0 ms
        // timer that fires during the event processing inside it, keeping each distinct text once.
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *j = qobject_cast<frmTransFile *>(w))
                    if (auto *l = j->lbContaFicheiros(); !contadores.contains(l->text()))
                        contadores << l->text();
        });
        vigia.start(0);
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btConf"_s), Qt::LeftButton);
        vigia.stop();

        QCOMPARE((*m_mensagens)->mensagens.last().texto, u"Exportação terminada !"_s);
        // The server root must hold the PDF plus each file the writer produced, compared by name
        // after sorting both lists.
        QStringList recebidos = QDir(servidor.root()).entryList(QDir::Files);
        QStringList esperado{u"anexo.pdf"_s};
        for (const QString &f : escritor(ecra)->ficheiros())
            esperado << QFileInfo(f).fileName();
        recebidos.sort();
        esperado.sort();
        QCOMPARE(recebidos, esperado);
        // Two written files plus the PDF make three, so the counter must have reached "Ficheiro 3
        // de 3".
        QVERIFY(contadores.contains(u"Ficheiro 3 de 3"_s));
        const auto janelaAberta = [] {
            const QWidgetList janelas = QApplication::topLevelWidgets();
            return std::any_of(janelas.cbegin(), janelas.cend(), [](QWidget *w) {
                return qobject_cast<frmTransFile *>(w) != nullptr;
            });
        };
        // The transfer window goes away only after the click, so QTRY_VERIFY polls until no
        // frmTransFile is left among the top-level widgets.
        QTRY_VERIFY(!janelaAberta());
    }

    // «Reenviar»: with every export delivered it says so; an export kept
    // without sending goes to a local FTP server, and then nothing is left.
    void reenviaAUltimaPorEnviar()
    {
        auto *ecra = qobject_cast<frmProAlliance *>(m_main->ChamaProcessamento());
        QVERIFY(ecra);
        auto *btReenviar = ecra->findChild<QPushButton *>(u"btReenviar"_s);
        // The button is on even before any export.
        QVERIFY(btReenviar && btReenviar->isEnabled());
        const QString nadaPorEnviar = u"Não há nenhuma exportação Torres Tir por enviar."_s;
        // On fresh demo data there is nothing left to send, and this one message says so.
        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().texto, nadaPorEnviar);

        // Kept without sending, the export must be recorded as PorEnviar.
        escritor(ecra)->enviar = false;
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btExtrair"_s), Qt::LeftButton);
        ecra->findChild<Grelha *>(u"Grelha"_s)->recordSet().setValue(0, u"Sel"_s, true);
        QTest::mouseClick(ecra->findChild<QPushButton *>(u"btConf"_s), Qt::LeftButton);
        // The run just made is read back with its delivery state.
        const QList<exports::Execucao> runs = exports::Diario::lista(
            *m_db, {config::TorresTirProAlliance, {}, {}, {}, 1, exports::TiposComEntrega()});
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().estado, exports::EstadoEnvio::PorEnviar);
        // The written file list is kept for both sending attempts below.
        const QStringList escritos = escritor(ecra)->ficheiros();

        // Everything above needs no server; only the sending part is skipped without pyftpdlib.
        if (!FtpServer::available())
            QSKIP("pyftpdlib is not installed for /usr/bin/python3");
        FtpServer servidor;
        QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
        config::ConfiguracaoFTP ftp = config::LeConfiguracaoFTP(m_config);

        // Nobody listening: one message tells the whole story, no box from
        // the transfer window before it.
        {
            // A server started and stopped at once leaves an address where nothing listens.
            FtpServer parado;
            QVERIFY2(parado.start(), qPrintable(parado.errorString()));
            ftp.Servidor = parado.endereco();
            parado.stop();
            QVERIFY(config::GravaConfiguracaoFTP(m_config, ftp));
            (*m_mensagens)->mensagens.clear();
            QTest::mouseClick(btReenviar, Qt::LeftButton);
            QCOMPARE((*m_mensagens)->mensagens.size(), 1);
            const auto &m = (*m_mensagens)->mensagens.first();
            QCOMPARE(m.tipo, TipoMensagem::Erro);
            // Native separators, as the message shows the local folder.
            const QString pasta =
                QDir::toNativeSeparators(QFileInfo(escritos.first()).absolutePath());
            QVERIFY2(m.texto.startsWith(u"Os ficheiros não foram todos enviados por FTP para "_s +
                                        ftp.Servidor) &&
                         m.texto.contains(pasta) && m.texto.contains(u"«Reenviar»"_s),
                     qPrintable(m.texto));
            // The failed attempt is recorded as Falhou, so «Reenviar» can still pick it up.
            QCOMPARE(exports::Diario::le(*m_db, runs.first().id)->estado,
                     exports::EstadoEnvio::Falhou);
        }
        // The real server's address and account replace the dead one.
        ftp.Servidor = servidor.endereco();
        ftp.UserName = servidor.userName();
        ftp.Password = servidor.password();
        QVERIFY(config::GravaConfiguracaoFTP(m_config, ftp));
        (*m_mensagens)->mensagens.clear();
        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        // The message names the run by its id.
        QCOMPARE((*m_mensagens)->mensagens.first().texto,
                 u"Os ficheiros da exportação %1 foram enviados."_s.arg(runs.first().id));
        QStringList esperado;
        for (const QString &f : escritos)
            esperado << QFileInfo(f).fileName();
        esperado.sort();
        // No PDF was attached to this run, so the server holds just the written files, listed by
        // name.
        QCOMPARE(QDir(servidor.root()).entryList(QDir::Files, QDir::Name), esperado);
        QCOMPARE(exports::Diario::le(*m_db, runs.first().id)->estado,
                 exports::EstadoEnvio::Enviado);
        // The button stays on after a successful send.
        QVERIFY(btReenviar->isEnabled());

        (*m_mensagens)->mensagens.clear();
        // A third press finds the run Enviado and nothing else to send.
        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().texto, nadaPorEnviar);
    }

private:
    std::unique_ptr<AmbientePrivado> m_ambiente;
};

// QTEST_MAIN builds the QApplication that the widgets and top-level window lists need.
QTEST_MAIN(tst_frmProAlliance)
#include "tst_frmproalliance.moc"
