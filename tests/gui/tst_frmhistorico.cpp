// The history of exports on the demo database, with runs made through the
// same export drivers the screens use: opened from the menu and the toolbar,
// the list and its filters, the chosen run's files and delivery attempts, a
// resend refused because a file was changed and one sent to a local FTP
// server, and a database without the journal.

#include "gui/widgets/previsaoficheiro.h"
#include "janelademo.h"

#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/tipos/tiposexportacao.h"
#include "fixtures/ftpserver.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/transfer/frmhistorico.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// Fixed day for which the demo database is built and from which exporta lists documents; the date
// filters are checked against the current date instead, because runs are stamped with the
// machine's time.
const QDate kDiaDemo(2026, 3, 10);

// Reads column c of every top-level item in display order, so comparisons follow the list's
// current sort and filters; an empty tree gives an empty list.
QStringList coluna(QTreeWidget *l, int c)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(c);
    return out;
}

// Scrolls before clicking because visualItemRect only maps to the viewport for a visible item;
// without it a row below the fold would get a click on the wrong spot or none, and the selection
// would not change.
void clicaLinha(QTreeWidget *l, int linha)
{
    QTreeWidgetItem *item = l->topLevelItem(linha);
    l->scrollToItem(item);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
}

// Finds a row by the run number shown in column 0, so clicks do not depend on the sort order;
// gives -1 when the number is not listed.
int linhaDe(QTreeWidget *l, qint64 id)
{
    return int(coluna(l, 0).indexOf(QString::number(id)));
}

} // namespace

// Draws its demo database, main window, configuration and captured message boxes from JanelaDemo;
// the tests reach them through m_main, m_db, m_config and m_mensagens.
class tst_frmHistorico : public QObject, JanelaDemo
{
    Q_OBJECT

private slots:
    // Created once for the whole test case and kept until the test object goes away, so every test
    // slot runs inside it.
    void initTestCase() { m_ambiente = std::make_unique<AmbientePrivado>(); }

    // Each test starts from a newly created demo database and main window, which is why the list
    // in listaFiltraEDetalha is expected to hold exactly the three runs exported there.
    void init()
    {
        QVERIFY(criaDemo(kDiaDemo));
        QVERIFY(abreJanela());
    }
    void cleanup() { fechaTudo(); }

    // Menu and toolbar open one window; runs newest first; type, state and
    // day filters; the chosen run's documents, files and attempts; which
    // runs can be sent again; the folder; Esc.
    void listaFiltraEDetalha()
    {
        // Exports of three types in a fixed order; the rising run numbers checked next are what
        // later prove the list is shown newest first.
        const qint64 torres = exporta(config::TorresTirProAlliance);
        const qint64 urbanos = exporta(config::Urbanos);
        const qint64 ctt = exporta(config::CTT);
        QVERIFY(torres > 0 && urbanos > torres && ctt > urbanos);

        // The toolbar button and then the menu entry are both used; the single subwindow
        // afterwards shows the second opening reused the first window.
        auto *tb = controlo<QToolBar>(m_main.get(), u"tbToolBar"_s);
        QTest::mouseClick(tb->widgetForAction(controlo<QAction>(m_main.get(), u"Historico"_s)),
                          Qt::LeftButton);
        controlo<QAction>(m_main.get(), u"mnuHistorico"_s)->trigger();
        const QList<QMdiSubWindow *> janelas = m_main->mdiArea()->subWindowList();
        QCOMPARE(janelas.size(), 1);
        auto *ecra = qobject_cast<frmHistorico *>(janelas.first()->widget());
        QVERIFY(ecra && ecra->isVisible());
        QCOMPARE(janelas.first()->windowTitle(), u"Histórico de exportações"_s);
        // On failure, value(0) reports the first captured message without indexing past the end of
        // an empty list.
        QVERIFY2((*m_mensagens)->mensagens.isEmpty(),
                 qPrintable((*m_mensagens)->mensagens.value(0).texto));

        auto *lista = controlo<QTreeWidget>(ecra, u"lvExecucoes"_s);
        const auto ids = [&] { return coluna(lista, 0); };
        const auto n = [](qint64 id) { return QString::number(id); };
        QCOMPARE(ids(), (QStringList{n(ctt), n(urbanos), n(torres)}));
        QCOMPARE(coluna(lista, 2), (QStringList{u"CTT"_s, u"Urbanos"_s, u"Torres Tir"_s}));
        // Two documents per run because exporta exports exactly two.
        QCOMPARE(coluna(lista, 3), (QStringList{u"2"_s, u"2"_s, u"2"_s}));
        // CTT is the type that does not deliver, so it reads "sem envio" while the others,
        // exported with semEnvio, wait as "por enviar".
        QCOMPARE(coluna(lista, 5), (QStringList{u"sem envio"_s, u"por enviar"_s, u"por enviar"_s}));
        QCOMPARE(coluna(lista, 7).first(), exports::Diario::maquina());
        // With only these three runs the button for more rows is expected to be disabled.
        QVERIFY(!controlo<QPushButton>(ecra, u"btMais"_s)->isEnabled());

        auto *tipo = controlo<QComboBox>(ecra, u"cbTipo"_s);
        auto *estado = controlo<QComboBox>(ecra, u"cbEstado"_s);
        QCOMPARE(tipo->itemText(0), u"Todos"_s);
        QCOMPARE(tipo->count(), int(exports::TiposExportacao().size()) + 1);
        tipo->setCurrentIndex(tipo->findText(u"Torres Tir"_s));
        QCOMPARE(ids(), QStringList{n(torres)});
        tipo->setCurrentIndex(0);
        estado->setCurrentIndex(estado->findText(u"Por enviar"_s));
        QCOMPARE(ids(), (QStringList{n(urbanos), n(torres)}));
        estado->setCurrentIndex(0);
        // Runs are stamped with the machine's time: none starts tomorrow.
        auto *de = controlo<QDateEdit>(ecra, u"dtDe"_s);
        // The default range covers the last 30 days up to today.
        QCOMPARE(de->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(controlo<QDateEdit>(ecra, u"dtAte"_s)->date(), QDate::currentDate());
        // Return applies the date at once; a start of tomorrow leaves no run, clears the chosen
        // run and disables resending.
        de->setDate(QDate::currentDate().addDays(1));
        QTest::keyClick(de, Qt::Key_Return);
        QVERIFY(ids().isEmpty());
        QVERIFY(!ecra->execucaoEscolhida());
        QVERIFY(!controlo<QPushButton>(ecra, u"btReenviar"_s)->isEnabled());
        de->setDate(QDate::currentDate());
        QTRY_COMPARE(ids().size(), 3); // read once the typing pauses

        // The Torres Tir run: what the journal holds, as the journal holds it.
        const std::optional<exports::Execucao> registo = exports::Diario::le(*m_db, torres);
        QVERIFY(registo && registo->ficheiros.size() == 2);
        clicaLinha(lista, linhaDe(lista, torres));
        QCOMPARE(ecra->execucaoEscolhida()->id, torres);
        QCOMPARE(controlo<QTreeWidget>(ecra, u"lvDocumentos"_s)->topLevelItemCount(), 2);
        auto *ficheiros = controlo<QTreeWidget>(ecra, u"lvFicheiros"_s);
        QCOMPARE(ficheiros->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString caminho = registo->ficheiros.at(i).caminho;
            // Paths are shown with native separators and sizes in the current locale, for example
            // 1234 bytes as "1,234" in an English locale.
            QCOMPARE(ficheiros->topLevelItem(i)->text(0), QDir::toNativeSeparators(caminho));
            QCOMPARE(ficheiros->topLevelItem(i)->text(1),
                     QLocale().toString(QFileInfo(caminho).size()));
        }
        auto *envios = controlo<QTreeWidget>(ecra, u"lvEnvios"_s);
        // No attempts yet, since exporta turns delivery off.
        QCOMPARE(envios->topLevelItemCount(), 0);
        QVERIFY(controlo<QPushButton>(ecra, u"btReenviar"_s)->isEnabled());

        // A failed attempt shows with its error, and the run as failed.
        const QDateTime quando = QDateTime::currentDateTime().addSecs(-5);
        // The attempt is written straight into the journal: time, channel, destination, a false
        // success flag and the server's error text.
        exports::Diario::registaEnvio(
            *m_db, torres,
            {quando, u"FTP"_s, u"127.0.0.1/entrada"_s, false, u"530 Login incorrect."_s});
        // Refreshing must keep the chosen run, which the next line checks before looking at its
        // attempts.
        ecra->actualiza();
        QCOMPARE(ecra->execucaoEscolhida()->id, torres);
        QCOMPARE(envios->topLevelItemCount(), 1);
        QCOMPARE(coluna(envios, 0), QStringList{quando.toString(u"dd-MM-yyyy HH:mm:ss"_s)});
        QCOMPARE(coluna(envios, 1), QStringList{u"FTP"_s});
        QCOMPARE(coluna(envios, 2), QStringList{u"127.0.0.1/entrada"_s});
        QCOMPARE(coluna(envios, 3), QStringList{u"falhou"_s});
        QCOMPARE(coluna(envios, 4), QStringList{u"530 Login incorrect."_s});
        // The run's state follows its latest attempt, so the row changes from "por enviar" to
        // "falhou" and the "Falhou" filter then finds it.
        QCOMPARE(lista->topLevelItem(linhaDe(lista, torres))->text(5), u"falhou"_s);
        estado->setCurrentIndex(estado->findText(u"Falhou"_s));
        QVERIFY2((*m_mensagens)->mensagens.isEmpty(),
                 qPrintable((*m_mensagens)->mensagens.value(0).texto));
        QCOMPARE(ids(), QStringList{n(torres)});
        estado->setCurrentIndex(0);

        // The folder of the first file.
        QStringList abertas;
        // Replaces the hook that opens a folder, so no file manager starts; it records the path
        // and reports success.
        ecra->abrePasta = [&](const QString &pasta) {
            abertas << pasta;
            return true;
        };
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btAbrirPasta"_s), Qt::LeftButton);
        QCOMPARE(abertas,
                 QStringList{QFileInfo(registo->ficheiros.first().caminho).absolutePath()});

        // CTT does not deliver: nothing to send again.
        clicaLinha(lista, linhaDe(lista, ctt));
        QCOMPARE(ecra->execucaoEscolhida()->id, ctt);
        QVERIFY(!controlo<QPushButton>(ecra, u"btReenviar"_s)->isEnabled());
        QVERIFY(controlo<QPushButton>(ecra, u"btAbrirPasta"_s)->isEnabled());

        QVERIFY2((*m_mensagens)->mensagens.isEmpty(),
                 qPrintable((*m_mensagens)->mensagens.value(0).texto));
        // Esc on the list closes the whole subwindow; QTRY waits because the MDI area removes it
        // afterwards.
        QTest::keyClick(lista, Qt::Key_Escape);
        QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    }

    // A changed file: the journal's refusal, nothing sent, nothing recorded,
    // the screen usable. Put back, the run goes to a local FTP server and the
    // attempt shows.
    void reenviar()
    {
        const qint64 torres = exporta(config::TorresTirProAlliance);
        QVERIFY(torres > 0);
        // Opens the screen through the main window and chooses the run by its number instead of by
        // clicking.
        auto *ecra = qobject_cast<frmHistorico *>(m_main->abreHistorico());
        QVERIFY(ecra);
        QVERIFY(ecra->escolhe(torres));
        auto *btReenviar = controlo<QPushButton>(ecra, u"btReenviar"_s);

        const QString alterado = exports::Diario::le(*m_db, torres)->ficheiros.last().caminho;
        // The bytes are kept so the file can be put back exactly as exported before the real send.
        const QByteArray original = conteudo(alterado);
        {
            // The scope closes the file before the journal checks it, so the appended byte is on
            // disk.
            QFile f(alterado);
            QVERIFY(f.open(QIODevice::Append));
            f.write("x");
        }
        QString esperado;
        // Asked first, the journal answers no files and fills esperado with its refusal, which
        // must name the changed file; the screen is expected to show exactly that text.
        QVERIFY(
            exports::Diario::ficheirosParaReenvio(*exports::Diario::le(*m_db, torres), &esperado)
                .isEmpty());
        QVERIFY(esperado.contains(QDir::toNativeSeparators(alterado)));

        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().texto, esperado);
        QCOMPARE((*m_mensagens)->mensagens.first().tipo, TipoMensagem::Aviso);
        // The refusal records no attempt, and the button and list stay enabled so the user can try
        // again.
        QVERIFY(exports::Diario::le(*m_db, torres)->envios.isEmpty());
        QVERIFY(btReenviar->isEnabled());
        QVERIFY(controlo<QTreeWidget>(ecra, u"lvExecucoes"_s)->isEnabled());

        // Without the local FTP fixture the rest of this test is skipped, leaving the refusal part
        // as the only check.
        if (!FtpServer::available())
            QSKIP("pyftpdlib is not installed for /usr/bin/python3");
        FtpServer servidor;
        QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
        // The stored FTP settings are pointed at the local server and saved, because resending
        // reads them from the configuration.
        config::ConfiguracaoFTP ftp = config::LeConfiguracaoFTP(m_config);
        ftp.Servidor = servidor.endereco();
        ftp.UserName = servidor.userName();
        ftp.Password = servidor.password();
        QVERIFY(config::GravaConfiguracaoFTP(m_config, ftp));
        {
            QFile f(alterado);
            // Truncate rewrites the file to its original bytes, so size and content match the
            // journal again.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(original);
        }
        (*m_mensagens)->mensagens.clear();
        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().texto,
                 u"Os ficheiros da exportação %1 foram enviados."_s.arg(torres));
        // Both lists are sorted by name, so the check is that every journal file reached the
        // server's root under its own name and nothing else did.
        QStringList recebidos = QDir(servidor.root()).entryList(QDir::Files, QDir::Name);
        QStringList enviados;
        const std::optional<exports::Execucao> enviada = exports::Diario::le(*m_db, torres);
        for (const exports::FicheiroRegistado &f : enviada->ficheiros)
            enviados << QFileInfo(f.caminho).fileName();
        enviados.sort();
        QCOMPARE(recebidos, enviados);
        auto *envios = controlo<QTreeWidget>(ecra, u"lvEnvios"_s);
        // The successful send adds one attempt and turns the run's state to "enviado"; resending
        // stays possible.
        QCOMPARE(coluna(envios, 3), QStringList{u"enviado"_s});
        QCOMPARE(coluna(envios, 1), QStringList{u"FTP"_s});
        auto *lista = controlo<QTreeWidget>(ecra, u"lvExecucoes"_s);
        QCOMPARE(lista->topLevelItem(linhaDe(lista, torres))->text(5), u"enviado"_s);
        QVERIFY(btReenviar->isEnabled());
    }

    // Without the journal: its explanation, "Fechar" and nothing else; the
    // main window's offer creates it.
    void semDiario()
    {
        // The main window is closed before the journal's four tables are dropped, zun_Exportacao
        // last.
        m_main.reset();
        for (const char *t : {"zun_ExportacaoEnvio", "zun_ExportacaoFicheiro",
                              "zun_ExportacaoDocumento", "zun_Exportacao"})
            m_db->exec(u"DROP TABLE "_s + QLatin1StringView(t));
        QVERIFY(ligaBaseDados()); // a new connection asks again
        QVERIFY(abreJanela());

        auto *ecra = qobject_cast<frmHistorico *>(m_main->abreHistorico());
        QVERIFY(ecra);
        // The screen still opens; only the explanation and "Fechar" are visible, the list,
        // filters, file list and action buttons hidden.
        QVERIFY(!ecra->temDiario());
        auto *texto = controlo<QLabel>(ecra, u"lbSemDiario"_s);
        QVERIFY(texto->isVisible());
        QCOMPARE(texto->text(), exports::Diario::textoSemDiario());
        for (const QString &nome : {u"lvExecucoes"_s, u"cbTipo"_s, u"lvFicheiros"_s})
            QVERIFY2(!ecra->findChild<QWidget *>(nome)->isVisible(), qPrintable(nome));
        for (const QString &nome : {u"btReenviar"_s, u"btAbrirPasta"_s, u"btMais"_s})
            QVERIFY2(!controlo<QPushButton>(ecra, nome)->isVisible(), qPrintable(nome));
        auto *fechar = controlo<QPushButton>(ecra, u"btFechar"_s);
        QVERIFY(fechar->isVisible() && fechar->isEnabled());
        QVERIFY((*m_mensagens)->mensagens.isEmpty()); // said in the window, not in a box

        QAction *criar = controlo<QAction>(m_main.get(), u"mCriaHistorico"_s);
        QVERIFY(!criar->isVisible()); // offered by the start-up only
        // Turning the offer on shows the action; triggering it creates the journal and hides the
        // action again.
        m_main->ofereceCriarHistorico(true);
        criar->trigger();
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QCOMPARE((*m_mensagens)->mensagens.first().tipo, TipoMensagem::Informacao);
        // The message reports what was created, four tables and five indexes.
        QVERIFY2(
            (*m_mensagens)->mensagens.first().texto.contains(u"criado (4 tabelas, 5 índices)"_s),
            qPrintable((*m_mensagens)->mensagens.first().texto));
        QVERIFY(!criar->isVisible());
        // The journal is usable again and holds no runs.
        QVERIFY(exports::Diario::disponivel(*m_db));
        QVERIFY(exports::Diario::lista(*m_db, {}).isEmpty());
        QTest::mouseClick(fechar, Qt::LeftButton);
        QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    }

    // «Pré-visualizar» shows the chosen file with the field under the
    // cursor for a described layout; a workbook goes to the desktop.
    void previsualiza()
    {
        // An Urbanos run gives three files: the delivery notes and a control file at index 2.
        const qint64 urbanos = exporta(config::Urbanos);
        QVERIFY(urbanos > 0);
        controlo<QAction>(m_main.get(), u"mnuHistorico"_s)->trigger();
        auto *ecra =
            qobject_cast<frmHistorico *>(m_main->mdiArea()->subWindowList().first()->widget());
        QVERIFY(ecra);
        auto *lista = controlo<QTreeWidget>(ecra, u"lvExecucoes"_s);
        // setCurrentItem selects without a mouse click; the file list follows the current run.
        lista->setCurrentItem(lista->topLevelItem(0));
        auto *ficheiros = controlo<QTreeWidget>(ecra, u"lvFicheiros"_s);
        QCOMPARE(ficheiros->topLevelItemCount(), 3);
        ficheiros->setCurrentItem(ficheiros->topLevelItem(0)); // the delivery notes
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btPrevisualizar"_s), Qt::LeftButton);
        auto *previsao = ecra->findChild<PrevisaoFicheiro *>(u"Previsao"_s);
        QVERIFY(previsao);
        previsao->posiciona(1, 2);
        QVERIFY2(previsao->textoEstado().contains(u"registo FIL"_s),
                 qPrintable(previsao->textoEstado()));
        previsao->window()->close();
        QVERIFY((*m_mensagens)->mensagens.isEmpty());

        // The control file beside them is separated: a table of its fields,
        // its title line left out.
        QTRY_VERIFY(!ecra->findChild<PrevisaoFicheiro *>(u"Previsao"_s));
        ficheiros->setCurrentItem(ficheiros->topLevelItem(2));
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btPrevisualizar"_s), Qt::LeftButton);
        previsao = ecra->findChild<PrevisaoFicheiro *>(u"Previsao"_s);
        QVERIFY(previsao);
        QVERIFY(previsao->tabela()->isVisibleTo(previsao));
        // The control file is shown as a table: two rows once its title line is left out, with
        // "Cliente" as the header of column 2.
        QCOMPARE(previsao->tabela()->model()->rowCount(), 2);
        QCOMPARE(previsao->tabela()->model()->headerData(2, Qt::Horizontal).toString(),
                 u"Cliente"_s);
        QVERIFY2(previsao->textoEstado().startsWith(u"Linha 2, campo 1 Documento: «"_s),
                 qPrintable(previsao->textoEstado()));
        previsao->window()->close();
        QVERIFY((*m_mensagens)->mensagens.isEmpty());

        // A file gone from the folder is said, not shown.
        QVERIFY(QFile::remove(exports::Diario::le(*m_db, urbanos)->ficheiros.at(1).caminho));
        ficheiros->setCurrentItem(ficheiros->topLevelItem(1));
        QTest::mouseClick(controlo<QPushButton>(ecra, u"btPrevisualizar"_s), Qt::LeftButton);
        QCOMPARE((*m_mensagens)->mensagens.size(), 1);
        QVERIFY((*m_mensagens)->mensagens.first().texto.contains(u"já não existe"_s));
    }

private:
    // Exports the day's first two documents of `tipo` through the drivers
    // the screens use, without delivery; answers the journal's run number.
    qint64 exporta(int tipo)
    {
        // Any failure answers 0, which the tests reject with their > 0 checks.
        auto d = exports::ExportacaoDoTipo(tipo);
        if (!d)
            return 0;
        // The driver is bound to the test's database and configuration before listing.
        d->liga(*m_db, m_config);
        RecordSet rs;
        if (!d->lista(kDiaDemo, false, rs))
            return 0;
        // Only the first two chosen documents are exported; fewer than two makes the run unusable
        // here and answers 0.
        const QList<int> linhas = d->linhasEscolhidas(rs, -1).mid(0, 2);
        carriers::OpcoesDia opcoes;
        // Delivery is switched off so the run stays "por enviar" and no server is contacted.
        opcoes.semEnvio = true;
        if (linhas.size() != 2 || !d->exporta(rs, linhas, opcoes))
            return 0;
        // The run just written is read back from the journal, filtered by its type.
        const QList<exports::Execucao> ultima =
            exports::Diario::lista(*m_db, {tipo, {}, {}, {}, 1});
        (*m_mensagens)->mensagens.clear(); // the writers' own notices
        return ultima.isEmpty() ? 0 : ultima.first().id;
    }

    // Made in initTestCase and kept for every test.
    std::unique_ptr<AmbientePrivado> m_ambiente;
};

// The moc output is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_frmHistorico)
#include "tst_frmhistorico.moc"
