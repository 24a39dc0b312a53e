/*
 * Tests the SFTP uploader EnvioSFTP against two local sshd fixtures, one reached by password and
 * one whose client key has a passphrase. initTestCase starts both servers and writes three local
 * files; init empties the remote login folder and recreates "entrada" before every test. Each test
 * starts from base() and, for data-driven rows, applies an Ajuste lambda to that configuration.
 * The checks cover upload order, files staying hidden while partial, replacing old copies and
 * leftovers, stopping on a server-side failure, refusing when a local file is missing, and
 * refusals that must show in sshd's log as no login attempt where the host is not trusted.
 */
#include "core/transfer/enviosftp.h"
#include "fixtures/sshdserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zunedi;
using namespace zunedi::transfer;
using namespace Qt::StringLiterals;

namespace {

// Password of the main fixture; also checked never to appear in the saved configuration file or in
// error messages.
const QString kPassword = u"Palavra-passe de teste 1!"_s;
const QString kFrase = u"frase da chave"_s;

// A missing file yields a fixed marker instead of empty bytes, so a comparison with the expected
// content fails visibly.
QByteArray conteudo(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<em falta>");
    return f.readAll();
}

// Everything in a folder, hidden files included.
QStringList entradas(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns a port that was free a moment ago; the probe is closed on return, so nothing listens
// there. 0 if listening failed.
int portaLivre()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

using Ajuste = std::function<void(config::ConfiguracaoSFTP &)>;
Q_DECLARE_METATYPE(Ajuste)

class TstEnvioSftp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void enviaPelaOrdem_data();
    void enviaPelaOrdem();
    void substituiFicheiroExistente();
    void falhaNoServidorNaoDeixaParcial();
    void ficheiroLocalEmFaltaNadaEnvia();
    void recusa_data();
    void recusa();

private:
    config::ConfiguracaoSFTP base() const;
    // Absolute path of the folder that base() names relatively as "entrada", so checks see the
    // folder the uploader writes into.
    QString remota() const { return m_servidor.filesNoServidor() + u"/entrada"_s; }
    // Records the path and bytes in two parallel lists; later tests refer to the three files by
    // index 0, 1 and 2.
    void escreve(const QString &nome, const QByteArray &bytes);

    // Set up by an immediately invoked lambda so the member can take Options with only the
    // password set.
    SshdServer m_servidor{[] {
        SshdServer::Options o;
        o.password = kPassword;
        return o;
    }()};
    // A second account whose key has a passphrase.
    SshdServer m_servidorFrase{[] {
        SshdServer::Options o;
        o.clientKeyPassphrase = kFrase;
        return o;
    }()};
    QTemporaryDir m_local;
    QStringList m_ficheiros;
    QList<QByteArray> m_bytes;
};

config::ConfiguracaoSFTP TstEnvioSftp::base() const
{
    config::ConfiguracaoSFTP c;
    c.Servidor = m_servidor.host();
    c.Porta = m_servidor.port();
    c.Utilizador = m_servidor.userName();
    c.Password = kPassword;
    c.Directoria = u"entrada"_s;
    c.ImpressaoDigital = m_servidor.hostKeyFingerprint();
    return c;
}

// Truncate lets a rerun overwrite an older file of the same name.
void TstEnvioSftp::escreve(const QString &nome, const QByteArray &bytes)
{
    QFile f(m_local.filePath(nome));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    m_ficheiros << f.fileName();
    m_bytes << bytes;
}

void TstEnvioSftp::initTestCase()
{
    if (!SshdServer::sshdAvailable())
        QSKIP("/usr/sbin/sshd is not installed (scripts/bootstrap installs openssh-server)");
    // Both servers must be running before any row; recusa reads only this first server's log.
    QVERIFY2(m_servidor.start(), qPrintable(m_servidor.errorString()));
    QVERIFY2(m_servidorFrase.start(), qPrintable(m_servidorFrase.errorString()));
    QVERIFY(m_local.isValid());

    // The three files of one delivery, Windows-1252 and CR LF; the middle one
    // spans several blocks and ends inside one, with a pattern that shows any
    // block written twice, dropped or out of place.
    escreve(u"Entregas_20240105101500.txt"_s,
            "FIL0001Jos\xE9 Ant\xF3nio \x80 12,50\r\nL01S\xE3o Jo\xE3o da Madeira\x96\r\n");
    QByteArray grande;
    // Two full blocks plus 1000 bytes: three blocks, the last one partly filled.
    for (qint64 i = 0; i < 2 * EnvioSFTP::TamanhoBloco + 1000; ++i)
        grande.append(char(i % 251));
    escreve(u"Materiais_20240105101500.txt"_s, grande);
    escreve(u"Control_20240105101500.csv"_s, "Documento;Cliente\r\nFT A/12;Concei\xE7\xE3o\r\n");
}

// Runs before every test: removes "entrada" and any other entry left in the login folder, hidden
// leftovers included, then recreates an empty "entrada".
void TstEnvioSftp::init()
{
    QDir files(m_servidor.files());
    QDir(remota()).removeRecursively();
    for (const QString &e : entradas(files.path()))
        QVERIFY(QFile::remove(files.filePath(e)) || QDir(files.filePath(e)).removeRecursively());
    QVERIFY(files.mkpath(u"entrada"_s));
}

void TstEnvioSftp::enviaPelaOrdem_data()
{
    QTest::addColumn<Ajuste>("ajuste");
    QTest::addColumn<bool>("doFicheiro"); // through the configuration file
    QTest::newRow("password, directoria relativa") << Ajuste([](auto &) {}) << false;
    QTest::newRow("chave privada, directoria absoluta")
        << Ajuste([this](config::ConfiguracaoSFTP &c) {
               c.ChavePrivada = m_servidor.clientKeyPath();
               c.Password.clear();
               // An absolute path with a trailing slash, which the uploader must accept as the
               // same folder.
               c.Directoria = remota() + u'/';
           })
        << false;
    QTest::newRow("chave com frase-passe na password")
        << Ajuste([this](config::ConfiguracaoSFTP &c) {
               c.Porta = m_servidorFrase.port();
               c.ImpressaoDigital = m_servidorFrase.hostKeyFingerprint();
               c.ChavePrivada = m_servidorFrase.clientKeyPath();
               c.Password = kFrase;
               c.Directoria = remota(); // the other server runs as the same user
           })
        << false;
    // Same base configuration, but saved with GravaConfiguracaoSFTP and read back with
    // LeConfiguracaoSFTP.
    QTest::newRow("ficheiro de configuração") << Ajuste([](auto &) {}) << true;
}

void TstEnvioSftp::enviaPelaOrdem()
{
    QFETCH(Ajuste, ajuste);
    QFETCH(bool, doFicheiro);
    config::ConfiguracaoSFTP c = base();
    // Applies the row's edit to a fresh copy of base().
    ajuste(c);

    QTemporaryDir pastaConfig;
    const QString ficheiroConfig = pastaConfig.filePath(u"zunedi.ini"_s);
    if (doFicheiro) {
        QVERIFY(config::GravaConfiguracaoSFTP(ficheiroConfig, c));
        // The saved file must not hold the password as plain text.
        QVERIFY(!conteudo(ficheiroConfig).contains(kPassword.toUtf8()));
    }
    // A pointer lets either constructor be chosen while the signal spies and lambdas below take
    // one object.
    const auto proprio =
        doFicheiro ? std::make_unique<EnvioSFTP>(config::LeConfiguracaoSFTP(ficheiroConfig))
                   : std::make_unique<EnvioSFTP>(c);
    EnvioSFTP &envio = *proprio;
    QSignalSpy erros(&envio, &EnvioSFTP::Erro);
    QSignalSpy progresso(&envio, &EnvioSFTP::Progresso);
    QSignalSpy enviados(&envio, &EnvioSFTP::FicheiroEnviado);

    // While a file goes up, the receiver must not see it under its own name:
    // at every progress step the visible names are those already announced.
    QStringList anunciados;
    QString vistoCedo;
    bool vistoParcial = false;
    connect(&envio, &EnvioSFTP::FicheiroEnviado, this,
            [&](const QString &f) { anunciados << QFileInfo(f).fileName(); });
    // Runs inside each Progress emission, while the upload is still under way.
    connect(&envio, &EnvioSFTP::Progresso, this, [&] {
        QStringList visiveis;
        for (const QString &e : entradas(remota())) {
            // A dot-prefixed entry is a partial upload under its hidden name; seeing one at least
            // once proves that path was taken.
            if (e.startsWith(u'.'))
                vistoParcial = true;
            else
                visiveis << e;
        }
        QStringList esperados = anunciados;
        esperados.sort();
        // Records only the first moment the visible names differed from those already announced.
        if (visiveis != esperados && vistoCedo.isEmpty())
            vistoCedo = visiveis.join(u", ");
    });

    QCOMPARE(envio.verificaConfiguracao(), QString());
    QVERIFY2(envio.envia(m_ficheiros), qPrintable(envio.errorString()));
    QVERIFY2(vistoCedo.isEmpty(), qPrintable(vistoCedo));
    QVERIFY(vistoParcial);
    QCOMPARE(envio.errorString(), QString());
    QCOMPARE(erros.size(), 0);

    // Byte for byte under their own names in the remote folder, nothing else
    // there, nothing in the login folder beside it.
    QStringList nomes;
    // Each file must arrive byte for byte under its own name in the remote folder.
    for (int i = 0; i < m_ficheiros.size(); ++i) {
        nomes << QFileInfo(m_ficheiros[i]).fileName();
        QCOMPARE(conteudo(remota() + u'/' + nomes.last()), m_bytes[i]);
    }
    nomes.sort();
    QCOMPARE(entradas(remota()), nomes);
    // Only "entrada" in the login folder: nothing was written beside it.
    QCOMPARE(entradas(m_servidor.files()), QStringList{u"entrada"_s});

    QStringList ordem;
    for (const QList<QVariant> &s : enviados)
        ordem << s.at(0).toString();
    // FicheiroEnviado must fire once per file, in the order the list was given.
    QCOMPARE(ordem, m_ficheiros);

    // Progress per block, never backwards, ending at the total.
    qint64 total = 0;
    int blocos = 0;
    for (const QByteArray &b : m_bytes) {
        total += b.size();
        // Ceiling division counts blocks per file; the large file gives 3, so at least that many
        // progress signals are expected from it.
        blocos += int((b.size() + EnvioSFTP::TamanhoBloco - 1) / EnvioSFTP::TamanhoBloco);
    }
    QVERIFY2(progresso.size() >= blocos, qPrintable(QString::number(progresso.size())));
    qint64 antes = 0;
    for (const QList<QVariant> &s : progresso) {
        // The second argument is the total of all files; the first is the running count, which
        // must never drop and must end at that total.
        QCOMPARE(s.at(1).toLongLong(), total);
        QVERIFY(s.at(0).toLongLong() >= antes);
        antes = s.at(0).toLongLong();
    }
    QCOMPARE(antes, total);
}

// Plants an older 5000-byte copy and a 7000-byte hidden ".part" leftover, both longer than the
// file sent, so a write that does not truncate would leave their tails.
void TstEnvioSftp::substituiFicheiroExistente()
{
    // A longer old file and a longer leftover of a transfer that broke off:
    // the new file must keep the tail of neither.
    const QString nome = QFileInfo(m_ficheiros[2]).fileName();
    QFile antigo(remota() + u'/' + nome);
    QVERIFY(antigo.open(QIODevice::WriteOnly));
    antigo.write(QByteArray(5000, 'x'));
    antigo.close();
    QFile resto(remota() + u"/."_s + nome + u".part"_s);
    QVERIFY(resto.open(QIODevice::WriteOnly));
    resto.write(QByteArray(7000, 'y'));
    resto.close();

    EnvioSFTP envio(base());
    QVERIFY2(envio.envia({m_ficheiros[2]}), qPrintable(envio.errorString()));
    QCOMPARE(conteudo(remota() + u'/' + nome), m_bytes[2]);
    // Only the final name remains: the leftover ".part" was replaced or removed.
    QCOMPARE(entradas(remota()), QStringList{nome});
    // Sending the same file again replaces it as well.
    QVERIFY2(envio.envia({m_ficheiros[2]}), qPrintable(envio.errorString()));
    QCOMPARE(entradas(remota()), QStringList{nome});
}

// A folder carrying the second file's name blocks that file's final rename, so the send must stop
// there after the first file.
void TstEnvioSftp::falhaNoServidorNaoDeixaParcial()
{
    // A folder in the way of the second file: it is uploaded, cannot take its
    // name, and the upload stops there.
    const QString segundo = QFileInfo(m_ficheiros[1]).fileName();
    QVERIFY(QDir(remota()).mkdir(segundo));

    EnvioSFTP envio(base());
    QSignalSpy erros(&envio, &EnvioSFTP::Erro);
    QSignalSpy enviados(&envio, &EnvioSFTP::FicheiroEnviado);
    QVERIFY(!envio.envia(m_ficheiros));
    QCOMPARE(erros.size(), 1);
    QCOMPARE(erros.at(0).at(0).toString(), envio.errorString());
    QVERIFY2(envio.errorString().contains(segundo), qPrintable(envio.errorString()));
    // Only the first file was announced; the third was never attempted.
    QCOMPARE(enviados.size(), 1);

    const QString primeiro = QFileInfo(m_ficheiros[0]).fileName();
    QCOMPARE(conteudo(remota() + u'/' + primeiro), m_bytes[0]);
    QStringList esperado{primeiro, segundo};
    esperado.sort();
    // The remote folder holds the first file and the blocking folder, with no hidden partial
    // upload left of the second file.
    QCOMPARE(entradas(remota()), esperado);
}

// A missing file in the middle must stop the send before the first file goes up; the error names
// it with native separators.
void TstEnvioSftp::ficheiroLocalEmFaltaNadaEnvia()
{
    const QString emFalta = m_local.filePath(u"Materiais_inexistente.txt"_s);
    EnvioSFTP envio(base());
    QSignalSpy erros(&envio, &EnvioSFTP::Erro);
    QVERIFY(!envio.envia({m_ficheiros[0], emFalta, m_ficheiros[2]}));
    QCOMPARE(erros.size(), 1);
    QVERIFY2(envio.errorString().contains(QDir::toNativeSeparators(emFalta)),
             qPrintable(envio.errorString()));
    QCOMPARE(entradas(remota()), QStringList());
}

void TstEnvioSftp::recusa_data()
{
    QTest::addColumn<Ajuste>("ajuste");
    // Text the error must contain; the row name says which fault it is.
    QTest::addColumn<QString>("texto"); // part of the message
    // What sshd logs meanwhile: a login attempt, or (empty) none at all.
    QTest::addColumn<QString>("registo");

    const QString configuracao = u"\"Servidor SFTP\""_s;
    // With no stored fingerprint the host key is not accepted, and no password may be offered.
    QTest::newRow("chave do servidor por aceitar")
        << Ajuste([](config::ConfiguracaoSFTP &c) { c.ImpressaoDigital.clear(); }) << configuracao
        << QString();
    // Expects the fingerprint of the main server, the one actually met, in the message.
    QTest::newRow("chave do servidor mudou") << Ajuste([this](config::ConfiguracaoSFTP &c) {
        c.ImpressaoDigital = m_servidorFrase.hostKeyFingerprint();
    }) << m_servidor.hostKeyFingerprint() << QString();
    QTest::newRow("password errada")
        << Ajuste([](config::ConfiguracaoSFTP &c) { c.Password = kPassword + u'x'; })
        << u"password"_s << u"Failed password"_s;
    // The passphrase key is not authorized on the main server, so sshd logs a refused key.
    QTest::newRow("chave privada não autorizada") << Ajuste([this](config::ConfiguracaoSFTP &c) {
        c.ChavePrivada = m_servidorFrase.clientKeyPath();
        c.Password = kFrase;
    }) << u"recusou a chave privada"_s << u"Failed publickey"_s;
    // Connects to the other server, so the main server's log, the only one read, must show no
    // attempt at all.
    QTest::newRow("frase-passe errada") << Ajuste([this](config::ConfiguracaoSFTP &c) {
        c.Porta = m_servidorFrase.port();
        c.ImpressaoDigital = m_servidorFrase.hostKeyFingerprint();
        c.ChavePrivada = m_servidorFrase.clientKeyPath();
        c.Password = kFrase + u'x';
    }) << u"chave privada"_s << QString();
    // The message must name the host and port that could not be reached.
    QTest::newRow("nada a escutar na porta")
        << Ajuste([](config::ConfiguracaoSFTP &c) { c.Porta = portaLivre(); }) << u"127.0.0.1:"_s
        << QString();
    // Login succeeds; the failure comes afterwards, and the message must name the missing folder.
    QTest::newRow("directoria remota inexistente")
        << Ajuste([](config::ConfiguracaoSFTP &c) { c.Directoria = u"entrada/nao-existe"_s; })
        << u"entrada/nao-existe"_s << u"Accepted password"_s;
    QTest::newRow("sem servidor") << Ajuste([](config::ConfiguracaoSFTP &c) { c.Servidor.clear(); })
                                  << configuracao << QString();
}

// Checks the settings check and then the send for each refusal, the absence of the password in
// both messages, an empty remote folder, and what sshd logged meanwhile.
void TstEnvioSftp::recusa()
{
    QFETCH(Ajuste, ajuste);
    QFETCH(QString, texto);
    QFETCH(QString, registo);
    config::ConfiguracaoSFTP c = base();
    ajuste(c);

    // Only log text written after this point belongs to this row.
    const qsizetype registoAntes = m_servidor.log().size();
    EnvioSFTP envio(c);
    QSignalSpy erros(&envio, &EnvioSFTP::Erro);

    const QString verificacao = envio.verificaConfiguracao();
    QVERIFY2(verificacao.contains(texto), qPrintable(verificacao));
    // The settings check also leaves its text in errorString.
    QCOMPARE(envio.errorString(), verificacao);
    QCOMPARE(erros.size(), 0); // the settings dialog shows the answer itself

    QVERIFY(!envio.envia(m_ficheiros));
    QCOMPARE(erros.size(), 1);
    const QString mensagem = erros.at(0).at(0).toString();
    QCOMPARE(envio.errorString(), mensagem);
    QVERIFY2(mensagem.contains(texto), qPrintable(mensagem));
    // For the passphrase rows c.Password holds the passphrase, which must not appear either.
    for (const QString &m : {verificacao, mensagem})
        QVERIFY2(!m.contains(c.Password), qPrintable(m));
    // Nothing was uploaded, partial files included.
    QCOMPARE(entradas(remota()), QStringList());

    // sshd logs each login attempt before it answers, so its log shows whether
    // a password or key went to a server that was not trusted.
    const QString novo = m_servidor.log().mid(registoAntes);
    // An empty registo means sshd must show neither a failed nor an accepted login.
    if (registo.isEmpty())
        QVERIFY2(!novo.contains(u"Failed "_s) && !novo.contains(u"Accepted "_s), qPrintable(novo));
    else
        QVERIFY2(novo.contains(registo), qPrintable(novo));
}

QTEST_GUILESS_MAIN(TstEnvioSftp)
#include "tst_enviosftp.moc"
