/*
 * Tests the SMTP sender EnvioMail against three local SMTP fixtures: STARTTLS with login, implicit
 * TLS with login, and a plain relay with no login that refuses two set recipients. initTestCase
 * fixes the clock, writes the attachment files into a temporary folder and starts all three
 * servers. Each test builds a ConfiguracaoSMTP through account(), sends, and reads back what the
 * fixture recorded. The servers live for the whole run and their message counts accumulate across
 * rows, so every check compares against a count taken just before its own send. delivers covers
 * successful sends, serverFailures covers replies and connection errors that must reach the
 * operator, and refusedBeforeConnecting covers input rejected before any connection.
 */
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/transfer/enviomail.h"
#include "fixtures/smtpserver.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zunedi;
using namespace zunedi::transfer;
using namespace Qt::StringLiterals;
using config::ConfiguracaoSMTP;
using Mode = SmtpServer::Mode;

namespace {

// Credentials both TLS fixtures demand; account() copies them into the configuration, and
// serverFailures alters them to provoke a refused login.
const QString kUser = u"zunedi"_s;
const QString kPassword = u"s3gredo-Zun"_s;
const QString kFrom = u"expedicao@empresa.pt"_s;
// Shared by every row, so a body check only differs where a row appends its own text to it.
const QString kBody = u"Junto enviamos o ficheiro"_s;

// What the TAS export attaches: a CP1252 control file with CR LF, plus every
// byte value, so any re-encoding or line-end change on the way shows.
QByteArray controlFileBytes()
{
    // toLatin1 keeps each accented character as a single byte, so the header row stays one byte
    // per character, as a CP1252 file has.
    QByteArray bytes =
        u"Documento;Código;Cliente;Valor ;Morada;Código Postal;Localidade;Pacotes;Observações\r\n"_s
            .toLatin1();
    bytes += "FA 1/2024  ;C001      ;Loja;12.50;Rua;3700-001;S. João;2;\r\n";
    // Appends all 256 byte values, NUL and bytes above 127 included, so a byte-for-byte comparison
    // of the received attachment catches any text conversion.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

// Each slot is a QtTest case; the _data slots supply rows to the slot of the same name, which
// fetches them with QFETCH.
class TstEnvioMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void delivers_data();
    void delivers();
    void serverFailures_data();
    void serverFailures();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();

private:
    // Any mode other than StartTls or ImplicitTls maps to the plain fixture. The pointers are only
    // set after initTestCase, so this must not be called before it.
    SmtpServer &server(Mode mode);
    // Builds a configuration aimed at the chosen fixture's host and port, with login and CA file
    // only for the two TLS modes.
    ConfiguracaoSMTP account(Mode mode);
    // Sums over all three fixtures, so serverFailures can prove that no server stored a message
    // whichever mode a row used.
    int messagesReceived() const;
    QString attachment(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Created and started in initTestCase and destroyed in cleanupTestCase, before the fixed clock
    // is cleared.
    std::unique_ptr<SmtpServer> m_startTls, m_implicitTls, m_plain;
    // Attachment file name to the exact bytes written to disk; delivers compares each received
    // attachment against these.
    QHash<QString, QByteArray> m_attachments;
    // Message-IDs seen so far across all delivers rows, so each row can check that its own ID is
    // new.
    QSet<QString> m_messageIds;
    // Given to Clock::setFixed; delivers expects the Date header to be this instant in seconds
    // since the epoch. The digits in the control file name match this time.
    const QDateTime m_now{QDate(2024, 3, 5), QTime(14, 7, 9)};
};

SmtpServer &TstEnvioMail::server(Mode mode)
{
    return mode == Mode::StartTls      ? *m_startTls
           : mode == Mode::ImplicitTls ? *m_implicitTls
                                       : *m_plain;
}

ConfiguracaoSMTP TstEnvioMail::account(Mode mode)
{
    ConfiguracaoSMTP c;
    c.Servidor = server(mode).host();
    c.Porta = server(mode).port();
    if (mode == Mode::Plain) {
        // An internal relay: no TLS, no login.
        c.seguranca = ConfiguracaoSMTP::Seguranca::Nenhuma;
        return c;
    }
    c.seguranca = mode == Mode::StartTls ? ConfiguracaoSMTP::Seguranca::StartTls
                                         : ConfiguracaoSMTP::Seguranca::TlsImplicito;
    c.Username = kUser;
    c.Password = kPassword;
    c.FicheiroCA = server(mode).caFile();
    return c;
}

int TstEnvioMail::messagesReceived() const
{
    return m_startTls->messageCount() + m_implicitTls->messageCount() + m_plain->messageCount();
}

void TstEnvioMail::initTestCase()
{
    // Skips the whole case when the fixture cannot run, instead of failing every row.
    if (!SmtpServer::available())
        QSKIP("/usr/bin/python3 or openssl is missing (scripts/bootstrap installs them)");
    QVERIFY(m_dir.isValid());
    // Set before any configuration is written, so the encrypted password stored by the fromFile
    // row uses a key file inside the temporary folder.
    qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(u"key"_s).toLocal8Bit());
    Clock::setFixed(m_now);

    m_attachments.insert(u"Control_20240305140709.csv"_s, controlFileBytes());
    // Mixes CR LF, a bare LF and a missing final newline under a non-ASCII file name, so a
    // line-end change or a mangled file name shows when the attachment is compared.
    m_attachments.insert(u"Guias_Expedição.txt"_s, "linha 1\r\nlinha 2\nsem fim de linha");
    for (auto it = m_attachments.cbegin(); it != m_attachments.cend(); ++it) {
        QFile file(attachment(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Checking the byte count makes a short write fail here instead of later as a wrong
        // attachment.
        QCOMPARE(file.write(it.value()), it.value().size());
    }

    m_startTls =
        std::make_unique<SmtpServer>(SmtpServer::Options{Mode::StartTls, kUser, kPassword});
    m_implicitTls =
        std::make_unique<SmtpServer>(SmtpServer::Options{Mode::ImplicitTls, kUser, kPassword});
    // The plain relay takes no credentials; the two lists hold one recipient refused at RCPT and
    // one whose message is refused after its data, which the recipient refused and message refused
    // rows of serverFailures rely on.
    m_plain = std::make_unique<SmtpServer>(SmtpServer::Options{
        Mode::Plain, {}, {}, {u"recusado@transportes.pt"_s}, {u"filtrado@transportes.pt"_s}});
    // A fixture that fails to start reports its own error text.
    for (SmtpServer *s : {m_startTls.get(), m_implicitTls.get(), m_plain.get()})
        QVERIFY2(s->start(), qPrintable(s->errorString()));
}

void TstEnvioMail::cleanupTestCase()
{
    m_startTls.reset();
    m_implicitTls.reset();
    m_plain.reset();
    // An empty QDateTime lifts the fixed clock for whatever runs after this case.
    Clock::setFixed({});
}

void TstEnvioMail::delivers_data()
{
    // Mode is stored as an int and cast back with Mode(mode) in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("deNome");
    QTest::addColumn<QString>("para");
    // What RCPT TO and the To header must hold after para is parsed; row two shows the spaces and
    // the semicolon stripped.
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("assunto");
    QTest::addColumn<QString>("corpo");
    QTest::addColumn<QStringList>("anexos");

    const QString control = u"Control_20240305140709.csv"_s;
    // A long accented subject forces the sender to split it into several encoded words, which the
    // line checks in delivers then inspect.
    QTest::newRow("STARTTLS, accented name and long accented subject")
        << int(Mode::StartTls) << false << u"Expedição Norte, Lda."_s << u"tas@transportes.pt"_s
        << QStringList{u"tas@transportes.pt"_s}
        << u"Guias de remessa TAS: expedição de 05-03-2024, armazém de São João da Madeira — nº 7, ação"_s
        << kBody << QStringList{control};
    // The quotes in the display name must survive into the From header, the body mixes LF and CR
    // LF, and the account is written to a file and read back.
    QTest::newRow("STARTTLS, account from the configuration file, two recipients")
        << int(Mode::StartTls) << true << u"Armazem \"Central\""_s
        << u" tas@transportes.pt ; copia@empresa.pt"_s
        << QStringList{u"tas@transportes.pt"_s, u"copia@empresa.pt"_s} << u"Envio TAS"_s
        << kBody + u"\nCumprimentos,\r\nExpedição"_s
        << QStringList{control, u"Guias_Expedição.txt"_s};
    // An empty display name must arrive as an empty name, not as a quoted empty string.
    QTest::newRow("implicit TLS, no display name")
        << int(Mode::ImplicitTls) << false << QString() << u"tas@transportes.pt"_s
        << QStringList{u"tas@transportes.pt"_s} << u"Control TAS"_s << kBody
        << QStringList{control};
    // An ASCII subject that looks like an encoded word must arrive as typed.
    QTest::newRow("no security, no login, no attachment")
        << int(Mode::Plain) << false << u"zunEDI"_s << u"relay@interno.local"_s
        << QStringList{u"relay@interno.local"_s} << u"Teste =?UTF-8?B?eA==?= literal"_s << kBody
        << QStringList{};
}

// Sends one message per row and checks envelope, headers, body, attachments and the raw lines on
// the wire.
void TstEnvioMail::delivers()
{
    QFETCH(int, mode);
    QFETCH(bool, fromFile);
    QFETCH(QString, deNome);
    QFETCH(QString, para);
    QFETCH(QStringList, recipients);
    QFETCH(QString, assunto);
    QFETCH(QString, corpo);
    QFETCH(QStringList, anexos);
    SmtpServer &srv = server(Mode(mode));
    const ConfiguracaoSMTP conta = account(Mode(mode));

    std::unique_ptr<EnvioMail> mail;
    // The fromFile row runs the configuration through GravaConfiguracaoSMTP and
    // LeConfiguracaoSMTP, so a lost field or a wrongly decrypted password breaks the login.
    if (fromFile) {
        // The password goes to the file encrypted and is decrypted for the login.
        const QString file = m_dir.filePath(u"zunEdi.zun"_s);
        QVERIFY(config::GravaConfiguracaoSMTP(file, conta));
        mail = std::make_unique<EnvioMail>(config::LeConfiguracaoSMTP(file));
    } else {
        mail = std::make_unique<EnvioMail>(conta);
    }
    QSignalSpy errors(mail.get(), &EnvioMail::Erro);

    // The settings check reaches the server and logs in, but sends nothing.
    const int before = srv.messageCount();
    // An empty string means the check passed.
    QCOMPARE(mail->verificaConfiguracao(), QString());
    QCOMPARE(srv.messageCount(), before);

    QStringList paths;
    for (const QString &name : anexos)
        paths << attachment(name);
    // On failure the message carries the server's log as well as the sender's error.
    QVERIFY2(mail->envia(kFrom, deNome, para, assunto, corpo, paths),
             qPrintable(mail->errorString() + u"\n"_s + srv.log()));
    QCOMPARE(mail->errorString(), QString());
    QCOMPARE(errors.size(), 0);
    QCOMPARE(srv.messageCount(), before + 1);

    // Indexed by the count taken before, because earlier rows left their messages on the same
    // fixture.
    const std::optional<SmtpServer::Message> m = srv.message(before);
    QVERIFY2(m, qPrintable(srv.errorString()));
    QCOMPARE(m->defects, QStringList());
    // Both TLS modes must arrive encrypted; only the plain relay may not.
    QCOMPARE(m->tls, Mode(mode) != Mode::Plain);
    // For the plain relay account() leaves Username empty, so no login is expected there.
    QCOMPARE(m->login, conta.Username);

    QCOMPARE(m->mailFrom, kFrom);
    QCOMPARE(m->rcptTos, recipients);
    QCOMPARE(m->from.size(), 1);
    QCOMPARE(m->from.first().address, kFrom);
    QCOMPARE(m->from.first().name, deNome);
    QStringList to;
    for (const SmtpServer::Address &a : m->to)
        to << a.address;
    QCOMPARE(to, recipients);
    QCOMPARE(m->subject, assunto);
    QCOMPARE(m->date, std::optional<qint64>(m_now.toSecsSinceEpoch()));
    // One address in angle brackets with exactly one @ and no whitespace or nested brackets.
    QVERIFY2(QRegularExpression(u"^<[^<>@\\s]+@[^<>@\\s]+>$"_s).match(m->messageId).hasMatch(),
             qPrintable(m->messageId));
    QVERIFY2(!m_messageIds.contains(m->messageId), "Message-ID repeated");
    m_messageIds.insert(m->messageId);
    QCOMPARE(m->mimeVersion, u"1.0"_s);

    QString expectedBody = corpo;
    // CR LF and bare LF in the typed body both count as one line break, and one final newline is
    // expected. Row two: "...\nCumprimentos,\r\nExpedição" must arrive as
    // "...\nCumprimentos,\nExpedição\n".
    expectedBody.replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(m->body, expectedBody + u'\n');
    QCOMPARE(m->bodyCharset, u"utf-8"_s);
    // Attachments must arrive in the order given, under their own names and with identical bytes.
    QCOMPARE(m->attachments.size(), anexos.size());
    for (int i = 0; i < anexos.size(); ++i) {
        QCOMPARE(m->attachments.at(i).fileName, anexos.at(i));
        QCOMPARE(m->attachments.at(i).data, m_attachments.value(anexos.at(i)));
    }

    // On the wire: CR LF lines only, none too long, encoded-word lines within 76.
    const QList<QByteArray> lines = m->raw.split('\n');
    for (const QByteArray &line : lines.first(lines.size() - 1)) {
        // Exactly one CR per line, at its end; a CR anywhere else is a line break a reader might
        // split on.
        QVERIFY2(line.endsWith('\r') && !line.chopped(1).contains('\r'), line.constData());
        // With the LF split off, 999 bytes including the CR keeps each line, with its CR LF,
        // within SMTP's 1000-octet limit.
        QVERIFY2(line.size() <= 999, line.constData());
        if (line.contains("=?UTF-8?"))
            QVERIFY2(line.size() <= 77, line.constData());
        // Each encoded word is whole UTF-8 by itself, as readers decode them one by one.
        static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="_s);
        for (auto it = word.globalMatch(QString::fromLatin1(line)); it.hasNext();) {
            const QByteArray text = QByteArray::fromBase64(it.next().captured(1).toLatin1());
            // A base64 chunk cut in the middle of a UTF-8 sequence decodes to replacement
            // characters, so encoding it back no longer yields the same bytes.
            QVERIFY2(QString::fromUtf8(text).toUtf8() == text, line.constData());
        }
    }
}

void TstEnvioMail::serverFailures_data()
{
    QTest::addColumn<int>("mode");
    // Selects one change that serverFailures applies to the account or recipient; fragment is text
    // the error must contain.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("fragment");
    // Whether verificaConfiguracao must already report the fault, or only envia meets it.
    QTest::addColumn<bool>("checkFails");

    // The server's own reply reaches the operator.
    QTest::newRow("wrong password") << int(Mode::StartTls) << u"password"_s
                                    << u"535 5.7.8 Authentication credentials invalid"_s << true;
    QTest::newRow("no login where one is required")
        << int(Mode::StartTls) << u"nouser"_s << u"530 5.7.0 Authentication required"_s
        << false; // a NOOP needs no login, so only sending shows it
    // The test CA is not in the system's store.
    QTest::newRow("STARTTLS, certificate not trusted")
        << int(Mode::StartTls) << u"noca"_s << u"SSL certificate problem"_s << true;
    QTest::newRow("implicit TLS, certificate not trusted")
        << int(Mode::ImplicitTls) << u"noca"_s << u"SSL certificate problem"_s << true;
    // No fall-back to plain text when the server offers no STARTTLS.
    QTest::newRow("STARTTLS required, plain server")
        << int(Mode::Plain) << u"starttls"_s << u"STARTTLS"_s << true;
    // Points at a port taken from a probe that is closed again by the time the mail connects.
    QTest::newRow("nothing listening")
        << int(Mode::Plain) << u"closedport"_s << u"não foi possível ligar ao servidor"_s << true;
    // Refusals that only sending meets: of the recipient, of the message.
    QTest::newRow("recipient refused")
        << int(Mode::Plain) << u"recusado@transportes.pt"_s
        << u"550 5.1.1 <recusado@transportes.pt>: Recipient address rejected: User unknown"_s
        << false;
    QTest::newRow("message refused after its data")
        << int(Mode::Plain) << u"filtrado@transportes.pt"_s
        << u"554 5.7.1 Message rejected as spam"_s << false;
    // A stored password that could not be decrypted is not tried as an empty one.
    QTest::newRow("unreadable stored password") << int(Mode::StartTls) << u"badstored"_s
                                                << u"Volte a introduzir a password SMTP."_s << true;
}

// Applies the row's change, then checks the error from the settings check, from the send, and from
// the Erro signal, and that no server stored anything.
void TstEnvioMail::serverFailures()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(QString, fragment);
    QFETCH(bool, checkFails);

    if (change == u"noca" && servidores::sobWine())
        QSKIP("Wine's TLS accepts a certificate nobody vouches for; Windows does not");
    ConfiguracaoSMTP conta = account(Mode(mode));
    if (change == u"password") {
        conta.Password = u"errada-"_s + kPassword;
    } else if (change == u"nouser") {
        conta.Username.clear();
        conta.Password.clear();
    } else if (change == u"noca") {
        conta.FicheiroCA.clear();
    } else if (change == u"starttls") {
        conta.seguranca = ConfiguracaoSMTP::Seguranca::StartTls;
    } else if (change == u"closedport") {
        // Listening on port 0 gives a free port; the probe is destroyed at the end of this block,
        // so the port is closed when the mail tries it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        conta.Porta = probe.serverPort();
    } else if (change == u"badstored") {
        conta.Password.clear();
        // The password is empty and erroPassword carries the expected text, so the send must
        // report that text instead of trying an empty password.
        conta.erroPassword = fragment;
    }
    // Kept before the mail object exists, so the messages can be checked for it later.
    const QString password = conta.Password;
    // Rows whose change is an address use it as the recipient, so the relay's configured refusals
    // come into play.
    const QString para = change.contains(u'@') ? change : u"tas@transportes.pt"_s;

    EnvioMail mail(conta);
    QSignalSpy errors(&mail, &EnvioMail::Erro);
    const int before = messagesReceived();

    const QString check = mail.verificaConfiguracao();
    // When checkFails is false the check result is not asserted, since those faults only surface
    // when sending.
    if (checkFails)
        QVERIFY2(check.contains(fragment), qPrintable(check));
    // The settings check returns its text without emitting Erro; only envia signals.
    QCOMPARE(errors.size(), 0);

    QVERIFY(!mail.envia(kFrom, u"Expedição"_s, para, u"Envio TAS"_s, kBody,
                        {attachment(u"Control_20240305140709.csv"_s)}));
    QVERIFY2(mail.errorString().contains(fragment), qPrintable(mail.errorString()));
    // envia emits Erro exactly once, carrying the same text as errorString.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), mail.errorString());
    // An empty password is skipped, since every string contains the empty string.
    if (!password.isEmpty()) {
        QVERIFY(!mail.errorString().contains(password));
        QVERIFY(!check.contains(password));
    }
    QCOMPARE(messagesReceived(), before);
}

void TstEnvioMail::refusedBeforeConnecting_data()
{
    // Each row corrupts one field; every other field holds a valid value, so the refusal can only
    // come from that field.
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("deNome");
    QTest::addColumn<QString>("para");
    QTest::addColumn<QString>("assunto");
    QTest::addColumn<QString>("anexo");

    const QString to = u"tas@transportes.pt"_s;
    const QString subject = u"Envio TAS"_s;
    const QString file = u"Control_20240305140709.csv"_s;
    // Header injection through any field that reaches a header.
    QTest::newRow("CR LF in the recipient")
        << kFrom << QString() << to + u"\r\nBcc: espiao@fora.pt"_s << subject << file;
    QTest::newRow("LF in the sender")
        << kFrom + u"\nBcc: espiao@fora.pt"_s << QString() << to << subject << file;
    QTest::newRow("CR LF in the subject")
        << kFrom << QString() << to << subject + u"\r\nBcc: espiao@fora.pt"_s << file;
    // A lone CR with no LF must be refused just like CR LF.
    QTest::newRow("lone CR in the subject") << kFrom << QString() << to << u"Envio\rTAS"_s << file;
    QTest::newRow("LF in the display name")
        << kFrom << u"Expedição\nBcc: espiao@fora.pt"_s << to << subject << file;
    // Addresses that are not addresses.
    QTest::newRow("recipient without @")
        << kFrom << QString() << u"transportes.pt"_s << subject << file;
    // The first recipient is valid; the whole send must still be refused because of the second.
    QTest::newRow("one of two recipients bad")
        << kFrom << QString() << to + u"; <outro@fora.pt>"_s << subject << file;
    QTest::newRow("empty recipient") << kFrom << QString() << QString() << subject << file;
    QTest::newRow("empty sender") << QString() << QString() << to << subject << file;
    // A missing file is refused before connecting, not partway through the session.
    QTest::newRow("missing attachment")
        << kFrom << QString() << to << subject << u"nao-existe.csv"_s;
}

// Uses the STARTTLS fixture and compares its count of "Peer:" log lines before and after the send.
void TstEnvioMail::refusedBeforeConnecting()
{
    QFETCH(QString, de);
    QFETCH(QString, deNome);
    QFETCH(QString, para);
    QFETCH(QString, assunto);
    QFETCH(QString, anexo);

    EnvioMail mail(account(Mode::StartTls));
    QSignalSpy errors(&mail, &EnvioMail::Erro);
    // Every connection leaves a "Peer:" line, logged before the greeting.
    const qsizetype connections = m_startTls->log().count(u"Peer:"_s);

    QVERIFY(!mail.envia(de, deNome, para, assunto, kBody, {attachment(anexo)}));
    QVERIFY(!mail.errorString().isEmpty());
    QCOMPARE(errors.size(), 1);
    // Not even a connection.
    QCOMPARE(m_startTls->log().count(u"Peer:"_s), connections);
}

QTEST_GUILESS_MAIN(TstEnvioMail)
#include "tst_enviomail.moc"
