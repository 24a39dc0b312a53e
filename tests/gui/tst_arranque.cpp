// The start-up: which configuration file, the SQL settings dialog before the
// main window when values are missing, and a connection that fails.

#include "guitestutil.h"
#include "support/variaveispasta.h"

#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/codificador.h"
#include "core/platform/inifile.h"
#include "gui/app/arranque.h"
#include "gui/app/frmmain.h"
#include "gui/app/versao.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;

namespace {

// An ODBC driver that is not installed: the "SQL Server" engine then fails
// in the driver manager, with its own words.
const QString kSemControlador = QStringLiteral("zunedi-controlador-inexistente");

// Picks the engine by its visible text and fills the database field, finding both controls by
// their object names "cbMotor" and "txtBaseDados", so renaming either in the dialog breaks every
// test that uses this.
void preencheSqlite(QWidget *dialogo, const QString &ficheiro)
{
    auto *motor = dialogo->findChild<QComboBox *>(QStringLiteral("cbMotor"));
    motor->setCurrentIndex(motor->findText(QStringLiteral("SQLite")));
    dialogo->findChild<QLineEdit *>(QStringLiteral("txtBaseDados"))->setText(ficheiro);
}

// Clicks through QTest, so the button's clicked handler runs as if the operator pressed it; when
// that handler opens a modal window, this call returns only after that window closes.
void carrega(QWidget *janela, const QString &botao)
{
    QTest::mouseClick(janela->findChild<QPushButton *>(botao), Qt::LeftButton);
}

// Looks for the window by its object name among the visible top-level windows rather than asking
// Arranque, so it also works from inside a watch, before executa returns.
bool janelaPrincipalVisivel()
{
    return janelaVisivel(QStringLiteral("frmMain")) != nullptr;
}

// Where a start-up must succeed, a failure box would wait for an answer for
// ever: this answers "Sair" and keeps its text for the failure message.
std::shared_ptr<QString> falhaInesperada(Vigia &vigia)
{
    // Shared so that the watch's action, stored in the timer, and the caller see the same text
    // after this function returns; it stays empty when no failure box appears, and qPrintable then
    // prints nothing.
    auto texto = std::make_shared<QString>();
    vigia.quandoAparecer(QStringLiteral("FalhaLigacao"), [texto](QWidget *w) {
        *texto = qobject_cast<QMessageBox *>(w)->text();
        // Pressing "Sair" makes executa return false, so the caller's QVERIFY2 fails and shows the
        // kept text.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btSair")), Qt::LeftButton);
    });
    return texto;
}

} // namespace

// QTest runs the slots in declaration order, with initTestCase once before all of them and init
// before each one.
class tst_Arranque : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ficheiroConfiguracao_data();
    void ficheiroConfiguracao();

    void valoresEmFaltaAbremDialogoAntesDaJanela();
    void servidorNaBarraDeEstado();
    void falhaDeLigacaoOferecerSair();
    void falhaDeLigacaoOferecerAlterar();
    void dialogoCanceladoNaoAbreJanelaVazia();
    void baseDadosSemEmpresaRecusada();
    void passwordIlegivelPedidaDeNovo();
    void exportacaoInterrompidaTerminada();
    void semDiarioOfereceCriar();
    // Last: the translation stays installed for the rest of the process.
    void botoesDoQtEmPortugues();

private:
    // Created once and kept for the whole run, so the environment variables and the QSettings path
    // keep pointing into its temporary folder until the test object is destroyed.
    std::unique_ptr<AmbientePrivado> m_ambiente;
    QString m_config;
    // One SQLite database with the EMPRESA row "Talvor", shared by the tests; every expected title
    // "zun EDI [Talvor]" comes from that row.
    QString m_baseDados;
};

// The private environment must exist before anything reads the settings or the per-user folders.
void tst_Arranque::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    m_config = m_ambiente->ficheiro(QStringLiteral("zunEdi.zun"));
    m_baseDados = m_ambiente->ficheiro(QStringLiteral("sage.db"));
    criaBaseDados(m_baseDados, QStringLiteral("Talvor"));
}

// Removing the file makes each test start with no stored SQL values unless it writes its own.
void tst_Arranque::init()
{
    QFile::remove(m_config);
}

void tst_Arranque::ficheiroConfiguracao_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("pastaUtilizadorUtil");
    QTest::addColumn<QString>("esperado"); // relative to the per-user data folder, or absolute

    // The expected result when the per-user data folder is chosen; the test body puts the folder
    // in front of it.
    const QString talvor = QStringLiteral("Talvor/zunEdi.zun");
    const QString prog = QStringLiteral("zunedi");
    // The text is taken as it is: blanks, inner quotes and all, existing or not.
    const QString estranho = QStringLiteral(" /não/existe/\"config\" final.zun ");
    // The command line wins even when the per-user folder cannot be made, as the next row checks.
    QTest::newRow("linha de comandos") << QStringList{prog, estranho} << true << estranho;
    QTest::newRow("linha de comandos, pasta inútil")
        << QStringList{prog, estranho} << false << estranho;
    // A path with blanks, from a shortcut that quotes it or not.
    const QString comBrancos = QStringLiteral("/pasta com brancos/zun  edi.zun");
    // The parts are joined with one blank each, so the empty part stands for the second blank:
    // "brancos/zun" + " " + "" + " " + "edi.zun" gives "brancos/zun  edi.zun".
    QTest::newRow("caminho com brancos em partes") << QStringList{prog,
                                                                  QStringLiteral("/pasta"),
                                                                  QStringLiteral("com"),
                                                                  QStringLiteral("brancos/zun"),
                                                                  QString(),
                                                                  QStringLiteral("edi.zun")}
                                                   << true << comBrancos;
    // The surrounding quotes are dropped.
    QTest::newRow("caminho entre aspas")
        << QStringList{prog, QString(u'"' + comBrancos + u'"')} << true << comBrancos;
    // A quote opened in one part and closed in another; after joining, the quotes are dropped as
    // in the row above.
    QTest::newRow("aspas em partes") << QStringList{prog, QStringLiteral("\"/pasta com"),
                                                    QStringLiteral("brancos/zun  edi.zun\"")}
                                     << true << comBrancos;
    QTest::newRow("pasta do utilizador") << QStringList{prog} << true << talvor;
    // An empty argument counts as no argument.
    QTest::newRow("argumento vazio") << QStringList{prog, QString()} << true << talvor;
    // "<programa>" is a marker that the test body replaces with the program folder's file.
    QTest::newRow("pasta do programa")
        << QStringList{prog} << false << QStringLiteral("<programa>");
}

void tst_Arranque::ficheiroConfiguracao()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, pastaUtilizadorUtil);
    QFETCH(QString, esperado);

    // Holds both the per-user data folder and the program path; "programa" itself is never
    // created.
    QTemporaryDir dir;
    QString dados = dir.filePath(QStringLiteral("data"));
    // A regular file in the path makes any mkpath below it fail, which forces the fallback to the
    // program folder.
    if (!pastaUtilizadorUtil) {
        // A regular file where the folder would have to be: nothing can be made below it.
        QFile bloqueio(dir.filePath(QStringLiteral("ficheiro")));
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        dados = bloqueio.fileName() + QStringLiteral("/data");
    }
    // The variable is put back before any check, since a failing QCOMPARE returns at once and
    // would otherwise leave it changed for the later tests.
    const QByteArray anterior = qgetenv(kVariavelPastaDados);
    qputenv(kVariavelPastaDados, QFile::encodeName(dados));
    const QString programa = dir.filePath(QStringLiteral("programa"));
    const QString obtido = FicheiroConfiguracaoDosArgumentos(argumentos, programa);
    qputenv(kVariavelPastaDados, anterior);

    // Markers become full paths: for example "Talvor/zunEdi.zun" becomes dados +
    // "/Talvor/zunEdi.zun".
    if (esperado == QStringLiteral("<programa>"))
        esperado = programa + QStringLiteral("/zunEdi.zun");
    else if (esperado.startsWith(QStringLiteral("Talvor/")))
        esperado = dados + u'/' + esperado;
    // The result may carry native separators, so it is compared in the "/" form.
    QCOMPARE(QDir::fromNativeSeparators(obtido), esperado);
    // Only the per-user rows must have made the Talvor folder.
    if (esperado.startsWith(dados))
        QVERIFY(QFileInfo(dados + QStringLiteral("/Talvor")).isDir());
    QVERIFY(!QFile::exists(obtido)); // nothing is created but the folder
}

void tst_Arranque::valoresEmFaltaAbremDialogoAntesDaJanela()
{
    Vigia vigia;
    // Both start true, so a watch that never runs makes the checks fail instead of passing by
    // default.
    bool principalVisivel = true;
    bool ampulheta = true;
    QString afazer;
    QString versao;
    const auto dialogo = vigia.quandoAparecer(QStringLiteral("ConfiguracaoSQL"), [&](QWidget *w) {
        principalVisivel = janelaPrincipalVisivel();
        ampulheta = QGuiApplication::overrideCursor() != nullptr;
        // When the splash is gone, both strings stay empty and the QCOMPAREs below fail.
        if (QWidget *splash = janelaVisivel(QStringLiteral("frmSplash"))) {
            afazer = splash->findChild<QLabel *>(QStringLiteral("AFazer"))->text();
            versao = splash->findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        }
        // The dialog is filled and confirmed from inside its own event loop, which lets executa go
        // on.
        preencheSqlite(w, m_baseDados);
        carrega(w, QStringLiteral("btConf"));
    });

    const auto falha = falhaInesperada(vigia);
    Arranque arranque(m_config);
    // executa runs the modal windows itself, and the watches set up above answer them while it
    // waits.
    QVERIFY2(arranque.executa(), qPrintable(*falha));
    // The flag is true only when the watch found the dialog and ran its action.
    QVERIFY(*dialogo);
    QVERIFY(!principalVisivel);
    QVERIFY(!ampulheta); // the operator types with a normal pointer
    QCOMPARE(afazer, QStringLiteral("Ligar ao Servidor SQL"));
    QCOMPARE(versao, QStringLiteral("Versão ") + VersaoPrograma());

    frmMain *principal = arranque.janelaPrincipal();
    QVERIFY(principal && principal->isVisible());
    QCOMPARE(principal->windowTitle(), QStringLiteral("zun EDI [Talvor]"));
    // The dialog set only the engine and the file, so the server is empty and the panel shows
    // "(local)", followed by five blanks.
    QCOMPARE(principal->painel(4)->text(), QStringLiteral("Servidor SQL: (local)     "));
    // The main window works on the same connection object that Arranque holds.
    QCOMPARE(principal->mybd(), arranque.ligacao());
    QVERIFY(arranque.ligacao()->isOpen());
    QVERIFY(!janelaVisivel(QStringLiteral("frmSplash")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // What was typed is in the file for the next start.
    QCOMPARE(config::LeConfiguracaoSQL(m_config).BaseDados, m_baseDados);
}

// A SQLite configuration that still names a server: the status bar shows the stored server, not
// the file.
void tst_Arranque::servidorNaBarraDeEstado()
{
    Vigia vigia;
    config::ConfiguracaoSQL c;
    c.motor = config::ConfiguracaoSQL::Motor::SQLite;
    c.Servidor = QStringLiteral("SAGE01\\SQL2019");
    c.BaseDados = m_baseDados;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    // Complete values: no dialog, straight to the main window.
    bool houveDialogo = false;
    // The deadline is shorter here because the dialog is not expected; if it does appear, it is
    // rejected so that executa can go on, and houveDialogo makes the test fail.
    vigia.quandoAparecer(
        QStringLiteral("ConfiguracaoSQL"),
        [&](QWidget *w) {
            houveDialogo = true;
            qobject_cast<QDialog *>(w)->reject();
        },
        3000);
    const auto falha = falhaInesperada(vigia);
    Arranque arranque(m_config);
    QVERIFY2(arranque.executa(), qPrintable(*falha));
    QVERIFY(!houveDialogo);
    QCOMPARE(arranque.janelaPrincipal()->painel(4)->text(),
             QStringLiteral("Servidor SQL: SAGE01\\SQL2019     "));
    QCOMPARE(arranque.janelaPrincipal()->windowTitle(), QStringLiteral("zun EDI [Talvor]"));
}

void tst_Arranque::falhaDeLigacaoOferecerSair()
{
    Vigia vigia;
    // The engine is left at its default, with a driver that does not exist, so the connection
    // fails at once, without any server.
    config::ConfiguracaoSQL c;
    c.Servidor = QStringLiteral("sage");
    c.BaseDados = QStringLiteral("SAGE");
    c.Utilizador = QStringLiteral("sa");
    c.DriverODBC = kSemControlador;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    QString texto;
    bool principalVisivel = true;
    const auto falha = vigia.quandoAparecer(QStringLiteral("FalhaLigacao"), [&](QWidget *w) {
        texto = qobject_cast<QMessageBox *>(w)->text();
        principalVisivel = janelaPrincipalVisivel();
        carrega(w, QStringLiteral("btSair"));
    });
    Arranque arranque(m_config);
    // "Sair" on the failure box ends the start-up with false.
    QVERIFY(!arranque.executa());
    QVERIFY(*falha);
    QVERIFY(!principalVisivel);
    QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível ligar ao Servidor SQL.")),
             qPrintable(texto));
    // The driver manager's own words name the driver it could not load.
    QVERIFY2(texto.contains(kSemControlador), qPrintable(texto));
    QCOMPARE(arranque.janelaPrincipal(), nullptr);
    // Even after a failure, ligacao() returns an object, which this check dereferences.
    QVERIFY(!arranque.ligacao()->isOpen());
    QVERIFY(!janelaPrincipalVisivel());
    QVERIFY(!janelaVisivel(QStringLiteral("frmSplash")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Choosing "Alterar" on the failure box reopens the SQL dialog, and a valid database then lets the
// start-up finish.
void tst_Arranque::falhaDeLigacaoOferecerAlterar()
{
    Vigia vigia;
    config::ConfiguracaoSQL c;
    c.motor = config::ConfiguracaoSQL::Motor::SQLite;
    // A path that does not exist; the last check shows that opening it did not create it.
    c.BaseDados = m_ambiente->ficheiro(QStringLiteral("nao-existe.db"));
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    QString texto;
    std::shared_ptr<bool> dialogo;
    const auto falha = vigia.quandoAparecer(QStringLiteral("FalhaLigacao"), [&](QWidget *w) {
        texto = qobject_cast<QMessageBox *>(w)->text();
        // Registered before the click, because "btAlterar" opens the dialog modally and the click
        // only returns after that dialog closes.
        dialogo = vigia.quandoAparecer(QStringLiteral("ConfiguracaoSQL"), [&](QWidget *d) {
            preencheSqlite(d, m_baseDados);
            carrega(d, QStringLiteral("btConf"));
        });
        carrega(w, QStringLiteral("btAlterar"));
    });
    Arranque arranque(m_config);
    // After the values are changed to a working database, executa succeeds.
    QVERIFY(arranque.executa());
    QVERIFY(*falha);
    QVERIFY(dialogo && *dialogo);
    QVERIFY2(texto.contains(QStringLiteral("nao-existe.db")), qPrintable(texto));
    QVERIFY(arranque.janelaPrincipal()->isVisible());
    QCOMPARE(arranque.janelaPrincipal()->windowTitle(), QStringLiteral("zun EDI [Talvor]"));
    // No database file was made where the configured one was missing.
    QVERIFY(!QFile::exists(c.BaseDados));
}

void tst_Arranque::dialogoCanceladoNaoAbreJanelaVazia()
{
    Vigia vigia;
    // No values at all, and the operator cancels the dialog: the start-up goes on
    // with what is stored, which cannot connect, so the choice comes next.
    QString texto;
    std::shared_ptr<bool> falha;
    const auto dialogo = vigia.quandoAparecer(QStringLiteral("ConfiguracaoSQL"), [&](QWidget *d) {
        // Registered before "Sair" is pressed on the dialog, because the failure box follows while
        // that click is still running.
        falha = vigia.quandoAparecer(QStringLiteral("FalhaLigacao"), [&](QWidget *w) {
            texto = qobject_cast<QMessageBox *>(w)->text();
            carrega(w, QStringLiteral("btSair"));
        });
        carrega(d, QStringLiteral("btSair"));
    });
    Arranque arranque(m_config);
    QVERIFY(!arranque.executa());
    QVERIFY(*dialogo);
    QVERIFY(falha && *falha);
    QVERIFY2(texto.contains(QStringLiteral("Falta indicar")), qPrintable(texto));
    QVERIFY(!janelaPrincipalVisivel());
}

// The file opens, but without the EMPRESA table the start-up refuses it and names the table in its
// text.
void tst_Arranque::baseDadosSemEmpresaRecusada()
{
    Vigia vigia;
    // A database that opens but is not a Sage company database.
    const QString outra = m_ambiente->ficheiro(QStringLiteral("outra.db"));
    {
        Db db;
        db.openSqlite(outra, true);
        db.exec(QStringLiteral("CREATE TABLE CLIENTES (CLIENTE int)"));
    }
    config::ConfiguracaoSQL c;
    c.motor = config::ConfiguracaoSQL::Motor::SQLite;
    c.BaseDados = outra;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    QString texto;
    const auto falha = vigia.quandoAparecer(QStringLiteral("FalhaLigacao"), [&](QWidget *w) {
        texto = qobject_cast<QMessageBox *>(w)->text();
        carrega(w, QStringLiteral("btSair"));
    });
    Arranque arranque(m_config);
    QVERIFY(!arranque.executa());
    QVERIFY(*falha);
    QVERIFY2(texto.contains(QStringLiteral("EMPRESA")), qPrintable(texto));
}

void tst_Arranque::passwordIlegivelPedidaDeNovo()
{
    Vigia vigia;
    config::ConfiguracaoSQL c;
    c.Servidor = QStringLiteral("sage");
    c.BaseDados = QStringLiteral("SAGE");
    c.Utilizador = QStringLiteral("sa");
    c.DriverODBC = kSemControlador;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));
    // Encrypted with a key this machine does not have.
    QVERIFY(IniFile::write(m_config, QStringLiteral("SQL"), QStringLiteral("Password"),
                           QStringLiteral("enc1:") +
                               QString::fromLatin1(QByteArray(64, 'A').toBase64())));

    // Records the messenger's messages while in scope, so the test reads them instead of answering
    // message boxes.
    GravaMensagens mensagens;
    bool avisoVisivel = false;
    // Starts at -1, so the comparison fails if the dialog never appears.
    qsizetype mensagensAntesDoDialogo = -1;
    const auto dialogo = vigia.quandoAparecer(QStringLiteral("ConfiguracaoSQL"), [&](QWidget *d) {
        // The count taken the moment the dialog shows is what came before it.
        mensagensAntesDoDialogo = mensagens->mensagens.size();
        auto *aviso = d->findChild<QLabel *>(QStringLiteral("lbErroPassword"));
        avisoVisivel = aviso && aviso->isVisible();
        // A distinctive value, so the raw-file check further down can search for it.
        d->findChild<QLineEdit *>(QStringLiteral("txtPassword"))
            ->setText(QStringLiteral("n0va;pass"));
        carrega(d, QStringLiteral("btConf"));
    });
    // No server here: the attempt with the new password fails, and we leave.
    const auto falha = vigia.quandoAparecer(
        QStringLiteral("FalhaLigacao"), [](QWidget *w) { carrega(w, QStringLiteral("btSair")); });
    Arranque arranque(m_config);
    QVERIFY(!arranque.executa());
    QVERIFY(*dialogo);
    QVERIFY(*falha);
    QVERIFY(avisoVisivel);
    // The operator was told first, then given the dialog.
    QCOMPARE(mensagensAntesDoDialogo, qsizetype(1));
    QVERIFY(mensagens->mensagens.first().texto.contains(QStringLiteral("Introduza-a novamente")));

    // The typed password must not appear as plain bytes in the configuration file.
    QVERIFY(!conteudo(m_config).contains("n0va;pass"));
    // Reading the file back yields the new password and no password error, so it was stored in a
    // form this machine can read again.
    const config::ConfiguracaoSQL lido = config::LeConfiguracaoSQL(m_config);
    QVERIFY(lido.erroPassword.isEmpty());
    QCOMPARE(lido.Password, QStringLiteral("n0va;pass"));
}

// A run of this machine committed, its file still under the temporary name
// (the program stopped between the two): the start-up puts it in place, marks
// the run complete and tells the operator.
void tst_Arranque::exportacaoInterrompidaTerminada()
{
    Vigia vigia;
    const QString base = m_ambiente->ficheiro(QStringLiteral("interrompida.db"));
    criaBaseDados(base, QStringLiteral("Talvor"));
    const QString pasta = m_ambiente->ficheiro(QStringLiteral("saida"));
    QVERIFY(QDir().mkpath(pasta));
    const QString final = pasta + QStringLiteral("/ENTRADA.TXT");
    // The name the journal records as temporary; the start-up is expected to move it to the final
    // name.
    const QString temporario = final + QStringLiteral(".parcial");
    const QByteArray texto = "0001 ENTRADA\r\n";
    {
        QFile f(temporario);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    qint64 id = 0;
    {
        Db db;
        db.openSqlite(base);
        exports::Diario::cria(db);
        exports::Execucao e;
        e.inicio = e.fim = QDateTime::currentDateTime();
        e.tipo = 4;
        // Marks the run as this machine's, matching the start-up's own machine name.
        e.maquina = exports::Diario::maquina();
        e.chaves << exports::ChaveDocumento{2026, QStringLiteral("GR"), QStringLiteral("1"), 7};
        // The recorded size and SHA-256 hex digest match the written bytes exactly.
        e.ficheiros << exports::FicheiroRegistado{
            final, temporario, texto.size(),
            QString::fromLatin1(
                QCryptographicHash::hash(texto, QCryptographicHash::Sha256).toHex()),
            false};
        // The run's id is kept so the test can read it back after the start-up.
        id = exports::Diario::regista(db, e);
    }
    config::ConfiguracaoSQL c;
    c.motor = config::ConfiguracaoSQL::Motor::SQLite;
    c.BaseDados = base;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    GravaMensagens mensagens;
    const auto falha = falhaInesperada(vigia);
    Arranque arranque(m_config);
    QVERIFY2(arranque.executa(), qPrintable(*falha));
    // Exactly one message: the journal exists here, so the "no journal" message must not join it.
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Informacao);
    const QString dito = mensagens->mensagens.first().texto;
    QVERIFY2(dito.startsWith(
                 QStringLiteral("Foram colocados os ficheiros de uma exportação interrompida")) &&
                 dito.contains(QDir::toNativeSeparators(final)),
             qPrintable(dito));
    QCOMPARE(conteudo(final), texto);
    QVERIFY(!QFile::exists(temporario));
    // A valid "concluida" time means the start-up marked the run complete.
    QVERIFY(exports::Diario::le(*arranque.ligacao(), id)->concluida.isValid());
    // The offer to create the journal stays hidden because the journal exists.
    QVERIFY(!arranque.janelaPrincipal()
                 ->findChild<QAction *>(QStringLiteral("mCriaHistorico"))
                 ->isVisible());
}

// Without the journal the start-up says so once and the main window offers
// to create it; created, the offer goes away.
void tst_Arranque::semDiarioOfereceCriar()
{
    Vigia vigia;
    const QString base = m_ambiente->ficheiro(QStringLiteral("semdiario.db"));
    // criaBaseDados makes only the EMPRESA table, so there are no journal tables.
    criaBaseDados(base, QStringLiteral("Talvor"));
    config::ConfiguracaoSQL c;
    c.motor = config::ConfiguracaoSQL::Motor::SQLite;
    c.BaseDados = base;
    QVERIFY(config::GravaConfiguracaoSQL(m_config, c));

    GravaMensagens mensagens;
    const auto falha = falhaInesperada(vigia);
    Arranque arranque(m_config);
    QVERIFY2(arranque.executa(), qPrintable(*falha));
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.first().texto, exports::Diario::textoSemDiario());
    QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Informacao);

    auto *criar =
        arranque.janelaPrincipal()->findChild<QAction *>(QStringLiteral("mCriaHistorico"));
    QVERIFY(criar && criar->isVisible());
    // trigger runs the handler at once: it creates the tables, adds a second message and hides the
    // action.
    criar->trigger();
    QCOMPARE(mensagens->mensagens.size(), 2);
    QCOMPARE(mensagens->mensagens.last().tipo, TipoMensagem::Informacao);
    QVERIFY(!criar->isVisible());
    QVERIFY(exports::Diario::lista(*arranque.ligacao(), {}).isEmpty()); // the tables are there
}

void tst_Arranque::botoesDoQtEmPortugues()
{
    // When the call reports zero installed translations, the checks below could not pass, so the
    // test is skipped.
    if (InstalaTraducoesQt() == 0)
        QSKIP("Qt's translations are not installed (scripts/bootstrap installs "
              "qt6-translations-l10n)");
    QDialogButtonBox caixa(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // Removing '&' drops the mnemonic markers, so for example "&Sim" compares as "Sim".
    QCOMPARE(caixa.button(QDialogButtonBox::Cancel)->text().remove(u'&'),
             QStringLiteral("Cancelar"));
    QCOMPARE(caixa.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
    QCOMPARE(caixa.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Não"));
    QFileDialog dialogo;
    // Only Qt's own dialog has the child label "fileNameLabel"; a native dialog has no such
    // widget.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // European where it has the text, Brazilian for the rest ("Nome do arquivo").
    const QString rotulo =
        dialogo.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text().remove(u'&');
    QVERIFY2(rotulo.startsWith(QStringLiteral("Nome do ")), qPrintable(rotulo));
}

QTEST_MAIN(tst_Arranque)
#include "tst_arranque.moc"
