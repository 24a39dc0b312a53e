// The settings dialogs: what they write into the configuration file, that a
// password never reaches it in clear, the connection test and the SFTP host key.

#include "guitestutil.h"

#include "core/config/configuracao.h"
#include "core/platform/codificador.h"
#include "core/platform/inifile.h"
#include "fixtures/sshdserver.h"
#include "gui/config/configuracaobasedados.h"
#include "gui/config/configuracaoftp.h"
#include "gui/config/configuracaosftp.h"
#include "gui/config/configuracaosql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;

namespace {

using Fabrica = std::function<QDialog *(const QString &ficheiro)>;

// Maps a dialog class name to a function that builds that dialog over a given configuration file.
// Any name not matched earlier yields ConfiguracaoSFTP, and ConfiguracaoSQL is always built in
// Menu mode. The caller owns the returned dialog, and each test wraps it in a unique_ptr.
Fabrica fabrica(const QString &nome)
{
    if (nome == QStringLiteral("ConfiguracaoSQL"))
        return [](const QString &f) { return new ConfiguracaoSQL(f, ConfiguracaoSQL::Modo::Menu); };
    if (nome == QStringLiteral("ConfiguracaoBaseDados"))
        return [](const QString &f) { return new ConfiguracaoBaseDados(f); };
    if (nome == QStringLiteral("ConfiguracaoFTP"))
        return [](const QString &f) { return new ConfiguracaoFTP(f); };
    return [](const QString &f) { return new ConfiguracaoSFTP(f); };
}

// Finds a descendant widget of type T by object name, searching recursively. A missing widget ends
// the whole test run through qFatal instead of failing one check, so a renamed control is reported
// by name at once.
template <typename T> T *campo(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        qFatal("campo %s não encontrado", nome);
    return c;
}

// setText emits textChanged but not textEdited, so the field changes without simulated keystrokes.
void texto(QWidget *w, const char *nome, const QString &valor)
{
    campo<QLineEdit>(w, nome)->setText(valor);
}

// Clicks through QTest, so the button's clicked signal and the dialog's slot for it run before
// this returns.
void carrega(QWidget *w, const char *botao)
{
    QTest::mouseClick(campo<QPushButton>(w, botao), Qt::LeftButton);
}

// The lines of one section of the file, as written.
QStringList linhasSeccao(const QString &ficheiro, const QString &seccao)
{
    // Returns the non-empty lines between the exact header "[seccao]" and the next line starting
    // with '[', accepting both CRLF and LF endings. With the file written by init, asking for
    // "Outra" gives {"Chave=valor"}. Lines come in their order on disk, which ftpChavesExactas
    // depends on.
    QStringList linhas;
    bool dentro = false;
    for (const QString &l :
         QString::fromUtf8(conteudo(ficheiro)).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (l.startsWith(u'[')) {
            // Every header resets the state, so a later section with the same name would be
            // collected as well.
            dentro = l == u'[' + seccao + u']';
            continue;
        }
        if (dentro && !l.isEmpty())
            linhas << l;
    }
    return linhas;
}

// A stored value encrypted with a key this machine does not have.
QString passwordIlegivel()
{
    // Returns the same value on every call, so a test can write it and later compare the stored
    // entry against a second call.
    return QStringLiteral("enc1:") + QString::fromLatin1(QByteArray(64, 'A').toBase64());
}

} // namespace

// One test function per slot; each *_data slot fills the rows QtTest runs its namesake with.
class tst_DialogosConfiguracao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void passwordGravadaCifrada_data();
    void passwordGravadaCifrada();
    void passwordIlegivelNaoSeApaga_data();
    void passwordIlegivelNaoSeApaga();
    void cancelarNaoGrava_data();
    void cancelarNaoGrava();

    void ftpChavesExactas_data();
    void ftpChavesExactas();
    void ftpMostraValoresGuardados();
    void ftpEnvioDirectoGuardado();

    void sqlTestarLigacao_data();
    void sqlTestarLigacao();
    void sqlMotorSqliteDispensaConta();
    void baseDadosMudaSoMotorEBase();

    void sftpImpressaoPresaAoEndereco();
    void sftpObterChave();
    void sftpServidorInacessivel();

private:
    // Kept for the whole run; the configuration file and the SQLite database both live in it.
    std::unique_ptr<AmbientePrivado> m_ambiente;
    QString m_config;
    QString m_baseDados;
};

// Runs once, so every test reuses the database created here with company "Talvor", which
// sqlTestarLigacao expects to see as "Empresa: Talvor".
void tst_DialogosConfiguracao::initTestCase()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    m_config = m_ambiente->ficheiro(QStringLiteral("zunEdi.zun"));
    m_baseDados = m_ambiente->ficheiro(QStringLiteral("sage.db"));
    criaBaseDados(m_baseDados, QStringLiteral("Talvor"));
}

// QtTest calls this before every row of every test, so no test sees what a previous one saved.
void tst_DialogosConfiguracao::init()
{
    // Every file starts with a comment and a section no dialog knows.
    QFile f(m_config);
    // Truncate discards whatever the last test left; the file is closed when f goes out of scope
    // at the end of init.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The CRLF endings and the leading comment line are what passwordGravadaCifrada checks survive
    // a save.
    f.write("; zunEDI\r\n[Configuracao]\r\nTipo de Exportacao=7\r\n[Outra]\r\nChave=valor\r\n");
}

void tst_DialogosConfiguracao::passwordGravadaCifrada_data()
{
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<QString>("seccao");
    QTest::newRow("SQL") << QStringLiteral("ConfiguracaoSQL") << QStringLiteral("SQL");
    QTest::newRow("FTP") << QStringLiteral("ConfiguracaoFTP") << QStringLiteral("FTP");
    QTest::newRow("SFTP") << QStringLiteral("ConfiguracaoSFTP") << QStringLiteral("SFTP");
}

// Runs once per row for SQL, FTP and SFTP: types a password through the dialog, saves, and checks
// that the file holds only an encoded form under [seccao] Password, which decodes back to the
// exact text.
void tst_DialogosConfiguracao::passwordGravadaCifrada()
{
    QFETCH(QString, dialogo);
    QFETCH(QString, seccao);
    // The secret mixes ';', '}', '=' and a non-ASCII letter, characters that could be read as INI
    // syntax or mangled by encoding if written in clear.
    const QString segredo = QStringLiteral("Pa55;}wörd=");

    std::unique_ptr<QDialog> d(fabrica(dialogo)(m_config));
    d->show();
    // The field must already mask input before anything is typed.
    auto *password = campo<QLineEdit>(d.get(), "txtPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    texto(d.get(), "txtServidor", QStringLiteral("servidor"));
    password->setText(segredo);
    carrega(d.get(), "btConf");
    // btConf must accept the dialog; a rejected result would mean nothing was saved.
    QCOMPARE(d->result(), int(QDialog::Accepted));

    const QByteArray ficheiro = conteudo(m_config);
    QVERIFY(!ficheiro.contains(segredo.toUtf8()));
    // Also checked as a fragment, so a partial leak of the text is caught too.
    QVERIFY(!ficheiro.contains("Pa55"));
    const QString guardada = IniFile::read(m_config, seccao, QStringLiteral("Password"));
    QVERIFY(Codificador::isEncoded(guardada));
    QCOMPARE(Codificador::Descodifica(guardada), std::optional<QString>(segredo));
    // Nothing else in the file was lost.
    QCOMPARE(IniFile::read(m_config, QStringLiteral("Outra"), QStringLiteral("Chave")),
             QStringLiteral("valor"));
    // The first line and its CRLF ending from init must come through the rewrite unchanged.
    QVERIFY(ficheiro.startsWith("; zunEDI\r\n"));

    // Opened again, the field holds it masked.
    std::unique_ptr<QDialog> outra(fabrica(dialogo)(m_config));
    auto *denovo = campo<QLineEdit>(outra.get(), "txtPassword");
    QCOMPARE(denovo->echoMode(), QLineEdit::Password);
    QCOMPARE(denovo->text(), segredo);
}

void tst_DialogosConfiguracao::passwordIlegivelNaoSeApaga_data()
{
    passwordGravadaCifrada_data();
}

// Seeds the section with a value that cannot be decrypted here. The dialog must flag it and leave
// the field blank. Saving must then rewrite the other keys while keeping the unreadable value byte
// for byte.
void tst_DialogosConfiguracao::passwordIlegivelNaoSeApaga()
{
    QFETCH(QString, dialogo);
    QFETCH(QString, seccao);
    QVERIFY(IniFile::write(m_config, seccao, QStringLiteral("Password"), passwordIlegivel()));

    std::unique_ptr<QDialog> d(fabrica(dialogo)(m_config));
    d->show();
    // Visibility needs the dialog shown, which is why show() comes first.
    QVERIFY(campo<QLabel>(d.get(), "lbErroPassword")->isVisible());
    QVERIFY(campo<QLineEdit>(d.get(), "txtPassword")->text().isEmpty());
    texto(d.get(), "txtServidor", QStringLiteral("outro"));
    // The password field is still empty here; saving must not take that as a new, empty password.
    carrega(d.get(), "btConf");

    // Saving other values keeps the stored password for the operator to retype.
    QCOMPARE(IniFile::read(m_config, seccao, QStringLiteral("Password")), passwordIlegivel());
    QCOMPARE(IniFile::read(m_config, seccao, QStringLiteral("Servidor")), QStringLiteral("outro"));
}

void tst_DialogosConfiguracao::cancelarNaoGrava_data()
{
    QTest::addColumn<QString>("dialogo");
    QTest::newRow("SQL") << QStringLiteral("ConfiguracaoSQL");
    QTest::newRow("base de dados") << QStringLiteral("ConfiguracaoBaseDados");
    QTest::newRow("FTP") << QStringLiteral("ConfiguracaoFTP");
    QTest::newRow("SFTP") << QStringLiteral("ConfiguracaoSFTP");
}

// For every dialog, fills each editable QLineEdit found recursively and presses btSair. The file
// must then be byte-identical to the snapshot taken before the dialog opened.
void tst_DialogosConfiguracao::cancelarNaoGrava()
{
    QFETCH(QString, dialogo);
    const QByteArray antes = conteudo(m_config);
    std::unique_ptr<QDialog> d(fabrica(dialogo)(m_config));
    d->show();
    // Read-only fields, such as the SFTP fingerprint, are left as loaded.
    for (QLineEdit *e : d->findChildren<QLineEdit *>())
        if (!e->isReadOnly())
            e->setText(QStringLiteral("alterado"));
    carrega(d.get(), "btSair");
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(conteudo(m_config), antes);
}

void tst_DialogosConfiguracao::ftpChavesExactas_data()
{
    // Each row pairs the two controls with the digits expected on disk: "1" for passive or binary,
    // "0" otherwise.
    QTest::addColumn<bool>("passivo");
    QTest::addColumn<bool>("binario");
    QTest::addColumn<QString>("tipoLigacao");
    QTest::addColumn<QString>("modoTransferencia");
    QTest::newRow("passivo, binário") << true << true << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("activo, ASCII") << false << false << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("activo, binário") << false << true << QStringLiteral("0") << QStringLiteral("1");
}

// Saves a complete FTP form into a file that has no FTP section yet, and checks the exact lines
// written and their order.
void tst_DialogosConfiguracao::ftpChavesExactas()
{
    QFETCH(bool, passivo);
    QFETCH(bool, binario);
    QFETCH(QString, tipoLigacao);
    QFETCH(QString, modoTransferencia);

    ConfiguracaoFTP d(m_config);
    d.show();
    texto(&d, "txtServidor", QStringLiteral("ftp.exemplo.pt"));
    texto(&d, "txtUserName", QStringLiteral("envio"));
    texto(&d, "txtPassword", QStringLiteral("x"));
    texto(&d, "txtDirectoria", QStringLiteral("/entrada"));
    campo<QCheckBox>(&d, "ckPassivo")->setChecked(passivo);
    campo<QRadioButton>(&d, binario ? "opBinario" : "opAscii")->setChecked(true);
    carrega(&d, "btConf");

    QStringList linhas = linhasSeccao(m_config, QStringLiteral("FTP"));
    // Six lines: the five compared below plus the encrypted password. No other key, Envio Directo
    // included, appears in this section.
    QCOMPARE(linhas.size(), 6);
    // The password must be third, after Servidor and UserName. Taking it out lets the rest be
    // compared as plain text, since only its prefix is known.
    const QString password = linhas.takeAt(2);
    QVERIFY(password.startsWith(QStringLiteral("Password=enc1:")));
    QCOMPARE(linhas,
             (QStringList{QStringLiteral("Servidor=ftp.exemplo.pt"),
                          QStringLiteral("UserName=envio"), QStringLiteral("Directoria=/entrada"),
                          QStringLiteral("Tipo Ligacao=") + tipoLigacao,
                          QStringLiteral("Modo Transferencia=") + modoTransferencia}));
}

// Writes the two FTP keys directly, then reads the passive box and binary radio back from a fresh,
// unshown dialog.
void tst_DialogosConfiguracao::ftpMostraValoresGuardados()
{
    const auto abre = [&] {
        // The dialog is destroyed when the lambda returns; only the two states leave it.
        auto d = std::make_unique<ConfiguracaoFTP>(m_config);
        return std::pair(campo<QCheckBox>(d.get(), "ckPassivo")->isChecked(),
                         campo<QRadioButton>(d.get(), "opBinario")->isChecked());
    };
    const auto grava = [&](const char *tipo, const char *modo) {
        IniFile::write(m_config, QStringLiteral("FTP"), QStringLiteral("Tipo Ligacao"),
                       QString::fromLatin1(tipo));
        IniFile::write(m_config, QStringLiteral("FTP"), QStringLiteral("Modo Transferencia"),
                       QString::fromLatin1(modo));
    };
    // "1" is yes; anything else, empty included, is no.
    grava("1", "1");
    QCOMPARE(abre(), std::pair(true, true));
    grava("", "");
    QCOMPARE(abre(), std::pair(false, false));
    // "2" and "sim" must read as unchecked, just as empty does.
    grava("2", "sim");
    QCOMPARE(abre(), std::pair(false, false));
}

void tst_DialogosConfiguracao::ftpEnvioDirectoGuardado()
{
    // Set for a server that cannot rename: saving the dialog for something
    // else keeps it, unticking it writes it off.
    IniFile::write(m_config, QStringLiteral("FTP"), QStringLiteral("Envio Directo"),
                   QStringLiteral("1"));
    // Opens a dialog and records whether Envio Directo loaded ticked. It then sets a server,
    // changes the box only when a value is given, saves, and returns the loaded state.
    const auto grava = [&](const QString &servidor, std::optional<bool> envioDirecto) {
        ConfiguracaoFTP d(m_config);
        d.show();
        const bool antes = campo<QCheckBox>(&d, "ckEnvioDirecto")->isChecked();
        texto(&d, "txtServidor", servidor);
        if (envioDirecto)
            campo<QCheckBox>(&d, "ckEnvioDirecto")->setChecked(*envioDirecto);
        carrega(&d, "btConf");
        return antes;
    };
    const auto chave = [&] {
        return IniFile::read(m_config, QStringLiteral("FTP"), QStringLiteral("Envio Directo"));
    };
    // Stored "1" loads ticked and survives a save that leaves the box alone.
    QVERIFY(grava(QStringLiteral("ftp.exemplo.pt"), std::nullopt));
    QCOMPARE(chave(), QStringLiteral("1"));
    // Still loaded ticked; unticking writes "0" rather than removing the key.
    QVERIFY(grava(QStringLiteral("ftp.exemplo.pt"), false));
    QCOMPARE(chave(), QStringLiteral("0"));
    // With "0" stored, the next dialog loads the box unticked.
    QVERIFY(!grava(QStringLiteral("ftp.exemplo.pt"), std::nullopt));
}

// Three cases: a reachable SQLite file, a missing SQLite file, and SQL Server through an ODBC
// driver name that is not installed. Each row expects one message of the given type that contains
// the given text.
void tst_DialogosConfiguracao::sqlTestarLigacao_data()
{
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("baseDados");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("contem");

    QTest::newRow("sqlite") << QStringLiteral("SQLite") << QStringLiteral("<sage>") << QString()
                            << int(TipoMensagem::Informacao) << QStringLiteral("Empresa: Talvor");
    QTest::newRow("ficheiro em falta")
        << QStringLiteral("SQLite") << QStringLiteral("/nao/existe.db") << QString()
        << int(TipoMensagem::Erro) << QStringLiteral("/nao/existe.db");
    QTest::newRow("controlador em falta")
        << QStringLiteral("SQL Server") << QStringLiteral("SAGE")
        << QStringLiteral("zunedi-sem-controlador") << int(TipoMensagem::Erro)
        << QStringLiteral("zunedi-sem-controlador");
}

// Fills the SQL form for the row's engine and presses btTestar. It expects exactly one message of
// the row's type, with nothing saved.
void tst_DialogosConfiguracao::sqlTestarLigacao()
{
    QFETCH(QString, motor);
    QFETCH(QString, baseDados);
    QFETCH(QString, driver);
    QFETCH(int, tipo);
    QFETCH(QString, contem);
    // Rows naming "<sage>" use the path of the database made in initTestCase, which is only known
    // at run time.
    if (baseDados == QStringLiteral("<sage>"))
        baseDados = m_baseDados;

    // The program's own connection stays open and usable throughout.
    Db principal;
    // Opened before the dialog, so the checks at the end show that the test connection neither
    // closed nor disturbed it.
    principal.openSqlite(m_baseDados);

    // Collects the messages the dialog issues; it must exist before the dialog acts.
    GravaMensagens mensagens;
    ConfiguracaoSQL d(m_config, ConfiguracaoSQL::Modo::Menu);
    d.show();
    auto *cb = campo<QComboBox>(&d, "cbMotor");
    cb->setCurrentIndex(cb->findText(motor));
    texto(&d, "txtServidor", QStringLiteral("servidor"));
    texto(&d, "txtBaseDados", baseDados);
    texto(&d, "txtUtilizador", QStringLiteral("sa"));
    texto(&d, "txtPassword", QStringLiteral("segredo-de-teste"));
    // Only the SQL Server row sets a driver; the SQLite rows leave the field as loaded.
    if (!driver.isEmpty())
        texto(&d, "txtDriverODBC", driver);
    carrega(&d, "btTestar");

    QCOMPARE(mensagens->mensagens.size(), 1);
    const auto &m = mensagens->mensagens.first();
    QCOMPARE(int(m.tipo), tipo);
    QVERIFY2(m.texto.contains(contem), qPrintable(m.texto));
    // The password typed above must not appear in the message, whatever its type.
    QVERIFY(!m.texto.contains(QStringLiteral("segredo-de-teste")));
    QVERIFY(d.isVisible());                            // testing does not close the dialog…
    QVERIFY(!conteudo(m_config).contains("servidor")); // …nor save anything
    QVERIFY(principal.isOpen());
    QCOMPARE(principal.scalar(QStringLiteral("SELECT NOME FROM EMPRESA")).toString(),
             QStringLiteral("Talvor"));
}

// Start-up mode: there is no lbNota label, SQLite disables the account fields and shows the browse
// button, and a path alone must make a complete SQL configuration.
void tst_DialogosConfiguracao::sqlMotorSqliteDispensaConta()
{
    ConfiguracaoSQL d(m_config, ConfiguracaoSQL::Modo::Arranque);
    d.show();
    QVERIFY(
        !d.findChild<QLabel *>(QStringLiteral("lbNota"))); // at start-up the values apply at once
    auto *cb = campo<QComboBox>(&d, "cbMotor");
    cb->setCurrentIndex(cb->findText(QStringLiteral("SQLite")));
    QVERIFY(!campo<QLineEdit>(&d, "txtUtilizador")->isEnabled());
    QVERIFY(!campo<QLineEdit>(&d, "txtPassword")->isEnabled());
    QVERIFY(campo<QPushButton>(&d, "btProcurar")->isVisible());
    texto(&d, "txtBaseDados", m_baseDados);
    carrega(&d, "btConf");

    // Read back through the configuration layer rather than the raw file, so the check does not
    // depend on key names.
    const config::ConfiguracaoSQL c = config::LeConfiguracaoSQL(m_config);
    QCOMPARE(c.motor, config::ConfiguracaoSQL::Motor::SQLite);
    QCOMPARE(c.BaseDados, m_baseDados);
    QVERIFY(c.completa());
}

// Stores a full SQL Server configuration, then changes only the database name through
// ConfiguracaoBaseDados. The whole structure read back must equal the original with that one field
// altered, so server, account, password and ODBC settings must all survive.
void tst_DialogosConfiguracao::baseDadosMudaSoMotorEBase()
{
    config::ConfiguracaoSQL antes;
    antes.Servidor = QStringLiteral("SAGE01");
    antes.BaseDados = QStringLiteral("PRIEMPRE");
    antes.Utilizador = QStringLiteral("sa");
    antes.Password = QStringLiteral("segredo");
    antes.DriverODBC = QStringLiteral("ODBC Driver 18 for SQL Server");
    antes.AtributosODBC = QStringLiteral("Encrypt=no");
    QVERIFY(config::GravaConfiguracaoSQL(m_config, antes));

    ConfiguracaoBaseDados d(m_config);
    d.show();
    QCOMPARE(campo<QLineEdit>(&d, "txtBaseDados")->text(), QStringLiteral("PRIEMPRE"));
    texto(&d, "txtBaseDados", QStringLiteral("PRIEMPRE2"));
    carrega(&d, "btConf");

    config::ConfiguracaoSQL esperado = antes;
    esperado.BaseDados = QStringLiteral("PRIEMPRE2");
    QCOMPARE(config::LeConfiguracaoSQL(m_config), esperado);
    // The password stays encoded after this dialog rewrites the section.
    QVERIFY(!conteudo(m_config).contains("segredo"));
}

// The stored fingerprint belongs to server and port together. Changing either empties the
// read-only field, and returning to the stored pair shows it again. Saving after a port change
// writes port 22 with an empty fingerprint.
void tst_DialogosConfiguracao::sftpImpressaoPresaAoEndereco()
{
    config::ConfiguracaoSFTP c;
    c.Servidor = QStringLiteral("sftp.exemplo.pt");
    c.Porta = 2222;
    c.ImpressaoDigital = QStringLiteral("SHA256:abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG");
    QVERIFY(config::GravaConfiguracaoSFTP(m_config, c));

    ConfiguracaoSFTP d(m_config);
    d.show();
    auto *impressao = campo<QLineEdit>(&d, "txtImpressaoDigital");
    auto *servidor = campo<QLineEdit>(&d, "txtServidor");
    auto *porta = campo<QSpinBox>(&d, "txtPorta");
    QVERIFY(impressao->isReadOnly());
    QCOMPARE(impressao->text(), c.ImpressaoDigital);

    servidor->setText(QStringLiteral("outro.exemplo.pt"));
    QVERIFY(impressao->text().isEmpty());
    servidor->setText(QStringLiteral("sftp.exemplo.pt"));
    QCOMPARE(impressao->text(), c.ImpressaoDigital); // the same address again
    // The server is restored but the port moves from 2222, so the pair no longer matches the
    // stored one.
    porta->setValue(22);
    QVERIFY(impressao->text().isEmpty());
    carrega(&d, "btConf");

    const config::ConfiguracaoSFTP gravado = config::LeConfiguracaoSFTP(m_config);
    QCOMPARE(gravado.Porta, 22);
    QVERIFY(gravado.ImpressaoDigital.isEmpty());
}

// Runs against a local sshd. Refusing the offered host key leaves the field empty, and accepting
// it fills the field with the server's fingerprint. A third test with the same key asks nothing.
void tst_DialogosConfiguracao::sftpObterChave()
{
    if (!SshdServer::sshdAvailable())
        QSKIP("/usr/sbin/sshd is not installed (scripts/bootstrap installs openssh-server)");
    SshdServer::Options opcoes;
    opcoes.clientKeyType.clear();
    SshdServer servidor(opcoes);
    QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));

    GravaMensagens mensagens;
    ConfiguracaoSFTP d(m_config);
    d.show();
    texto(&d, "txtServidor", servidor.host());
    campo<QSpinBox>(&d, "txtPorta")->setValue(servidor.port());
    texto(&d, "txtUtilizador", QStringLiteral("envio"));
    auto *impressao = campo<QLineEdit>(&d, "txtImpressaoDigital");

    // Refused: nothing is taken.
    mensagens->respostas = {false};
    carrega(&d, "btTestar");
    QCOMPARE(mensagens->perguntas.size(), 1);
    // The question put to the operator must carry the fingerprint on offer.
    QVERIFY2(mensagens->perguntas.last().contains(servidor.hostKeyFingerprint()),
             qPrintable(mensagens->perguntas.last()));
    QVERIFY(impressao->text().isEmpty());

    // Accepted: shown, and stored on saving.
    mensagens->respostas = {true};
    carrega(&d, "btTestar");
    QCOMPARE(mensagens->perguntas.size(), 2);
    QCOMPARE(impressao->text(), servidor.hostKeyFingerprint());

    // Asked again, the same key needs no answer.
    carrega(&d, "btTestar");
    QCOMPARE(mensagens->perguntas.size(), 2);
    // Across the three tests only one message was recorded, and it is informational.
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.last().tipo, TipoMensagem::Informacao);

    // Saving stores the accepted fingerprint together with the server's host and port.
    carrega(&d, "btConf");
    const config::ConfiguracaoSFTP gravado = config::LeConfiguracaoSFTP(m_config);
    QCOMPARE(gravado.ImpressaoDigital, servidor.hostKeyFingerprint());
    QCOMPARE(gravado.Servidor, servidor.host());
    QCOMPARE(gravado.Porta, servidor.port());
}

// Points the dialog at a local port with no listener and a stored fingerprint. The test must fail
// with one error naming the port, ask no question and keep the fingerprint.
void tst_DialogosConfiguracao::sftpServidorInacessivel()
{
    // A port that was free a moment ago: nothing answers there.
    QTcpServer livre;
    // listen() without a port lets the system choose a free one; closing it again leaves nothing
    // to answer there.
    QVERIFY(livre.listen(QHostAddress::LocalHost));
    const int porta = livre.serverPort();
    livre.close();

    config::ConfiguracaoSFTP c;
    c.Servidor = QStringLiteral("127.0.0.1");
    c.Porta = porta;
    c.ImpressaoDigital = QStringLiteral("SHA256:abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG");
    QVERIFY(config::GravaConfiguracaoSFTP(m_config, c));

    GravaMensagens mensagens;
    ConfiguracaoSFTP d(m_config);
    d.show();
    carrega(&d, "btTestar");
    QCOMPARE(mensagens->perguntas.size(), 0);
    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.first().tipo, TipoMensagem::Erro);
    QVERIFY(mensagens->mensagens.first().texto.contains(QString::number(porta)));
    // The key accepted before stays as it was.
    QCOMPARE(campo<QLineEdit>(&d, "txtImpressaoDigital")->text(), c.ImpressaoDigital);
}

QTEST_MAIN(tst_DialogosConfiguracao)
#include "tst_dialogosconfiguracao.moc"
