// The one sender interface over its three deliveries, each against a real
// server on 127.0.0.1 (pyftpdlib, OpenSSH, aiosmtpd): the settings check, a
// list of files arriving byte for byte, announced one by one, progress up to
// the total, and a failure as one Erro() with the server's own words and
// nothing delivered; FTP going on after a file that fails, when asked to.

#include "core/config/configuracao.h"
#include "core/transfer/conteudoverificado.h"
#include "core/transfer/envioftp.h"
#include "core/transfer/enviomail.h"
#include "core/transfer/enviosftp.h"
#include "fixtures/ftpserver.h"
#include "fixtures/smtpserver.h"
#include "fixtures/sshdserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace zunedi;
using namespace zunedi::transfer;
using namespace Qt::StringLiterals;

namespace {

// Runs each Remetente (the FTP, SFTP and mail senders built from their settings) through a table
// of cases against test servers started once in initTestCase and emptied before each row by init.
// Each row builds its sender with cria, spies on its Erro, Progresso and Ficheiro signals, calls
// envia, then compares what recebidos finds on the receiving side with the bytes written locally.
// The swap cases set an environment variable only while a ConteudoVerificado is built, so its hook
// swaps the first file after its sums were taken. A via whose server isn't installed is skipped.
// ftpSegueAposFalha repeats the swap with FTP told to keep going.
const QString kSshPassword = u"Palavra-passe de teste 1!"_s;
// initTestCase starts the SMTP server with these and cria gives the same ones to EnvioMail, so
// only the PasswordErrada row can fail to log in.
const QString kSmtpUser = u"zunedi"_s;
const QString kSmtpPassword = u"s3gredo-Zun"_s;

// Reads the regular files directly in pasta, hidden ones included, into a name-to-bytes map;
// subfolders are not entered, so the result compares straight against m_esperado.
QMap<QString, QByteArray> ficheirosEm(const QString &pasta)
{
    QMap<QString, QByteArray> m;
    const QDir dir(pasta);
    for (const QString &nome : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(nome));
        // An unreadable file is kept under a placeholder rather than dropped, so it still appears
        // in a failed comparison.
        m.insert(nome, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ilegível>"));
    }
    return m;
}

} // namespace

// Via picks the sender and its server; Caso picks the fault that envia injects for a row.
enum class Via { FTP, SFTP, Mail };
enum class Caso {
    Entrega,
    PasswordErrada,
    FicheiroEmFalta,
    DestinatarioRecusado,
    TrocadoDepoisDeVerificado,
    LigacaoDepoisDeVerificada
};
// Needed so addColumn and QFETCH can carry these enums through QVariant.
Q_DECLARE_METATYPE(Via)
Q_DECLARE_METATYPE(Caso)

class tst_remetente : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void envia_data();
    void envia();
    void ftpSegueAposFalha();

private:
    /// The sender of `via` for its test server; `password` gets the one it uses.
    std::unique_ptr<Remetente> cria(Via via, Caso caso, QString *password) const;
    /// What reached the receiver: files in the remote folder, or the
    /// attachments of the message after the first `mensagensAntes`.
    QMap<QString, QByteArray> recebidos(Via via, int mensagensAntes);
    // SFTP uploads land in entrada under the sshd's file root, the Directoria that cria sets.
    QString pastaSftp() const { return m_sshd->filesNoServidor() + u"/entrada"_s; }

    // Holds the local source files for the whole run; m_ficheiros keeps their full paths in the
    // order written.
    QTemporaryDir m_local;
    QStringList m_ficheiros;
    // Keyed by bare file name, which is what the servers' folders and the mail attachments report.
    QMap<QString, QByteArray> m_esperado;
    // Sum of the file sizes, the total every Progresso signal must carry.
    qint64 m_total = 0;
    // Each server stays null when its program isn't installed, and rows for that via are then
    // skipped.
    std::unique_ptr<FtpServer> m_ftp;
    std::unique_ptr<SshdServer> m_sshd;
    std::unique_ptr<SmtpServer> m_smtp;
};

void tst_remetente::initTestCase()
{
    QVERIFY(m_local.isValid());

    // A Windows-1252 CR LF file and one that spans several SFTP blocks.
    QByteArray grande;
    // 70,000 bytes cycling through the values 0 to 250.
    for (int i = 0; i < 70'000; ++i)
        grande += char(i % 251);
    const QList<std::pair<QString, QByteArray>> ficheiros = {
        {u"Entregas_20240105101500.txt"_s, "FIL0001Jos\xE9 Ant\xF3nio \x80 12,50\r\nL01\r\n"},
        {u"Materiais_20240105101500.txt"_s, grande},
    };
    for (const auto &[nome, dados] : ficheiros) {
        QFile f(m_local.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A short write fails setup here instead of showing up later as a mismatch on the server.
        QCOMPARE(f.write(dados), dados.size());
        m_ficheiros << f.fileName();
        m_esperado.insert(nome, dados);
        m_total += dados.size();
    }

    if (FtpServer::available()) {
        m_ftp = std::make_unique<FtpServer>();
        QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    }
    if (SshdServer::sshdAvailable()) {
        SshdServer::Options o;
        o.password = kSshPassword;
        m_sshd = std::make_unique<SshdServer>(o);
        QVERIFY2(m_sshd->start(), qPrintable(m_sshd->errorString()));
    }
    if (SmtpServer::available()) {
        // The fourth field lists the address the server refuses, which the DestinatarioRecusado
        // row needs.
        m_smtp = std::make_unique<SmtpServer>(SmtpServer::Options{
            SmtpServer::Mode::StartTls, kSmtpUser, kSmtpPassword, {u"recusado@transportes.pt"_s}});
        QVERIFY2(m_smtp->start(), qPrintable(m_smtp->errorString()));
    }
}

// Empties the FTP root and recreates SFTP's entrada before every row, so recebidos sees only this
// row's uploads; mail isn't cleared, so envia counts messages beforehand instead.
void tst_remetente::init()
{
    if (m_ftp) {
        for (const QString &nome : ficheirosEm(m_ftp->root()).keys())
            QVERIFY(QFile::remove(m_ftp->root() + u'/' + nome));
    }
    if (m_sshd) {
        QVERIFY(QDir(pastaSftp()).removeRecursively());
        QVERIFY(QDir().mkpath(pastaSftp()));
    }
}

// Builds the sender for via from its test server's settings; for PasswordErrada it spoils the
// password, and for DestinatarioRecusado it sends to the refused address.
std::unique_ptr<Remetente> tst_remetente::cria(Via via, Caso caso, QString *password) const
{
    const bool passwordErrada = caso == Caso::PasswordErrada;
    switch (via) {
    case Via::FTP: {
        config::ConfiguracaoFTP c;
        c.Servidor = m_ftp->endereco();
        c.UserName = m_ftp->userName();
        // Each via's wrong password differs, but each is written to password so envia can check
        // the failure text never contains it.
        c.Password = passwordErrada ? u"errada"_s : m_ftp->password();
        *password = c.Password;
        c.TipoLigacao = u"1"_s;
        c.ModoTransferencia = u"1"_s;
        return std::make_unique<EnvioFTP>(c);
    }
    case Via::SFTP: {
        config::ConfiguracaoSFTP c;
        c.Servidor = m_sshd->host();
        c.Porta = m_sshd->port();
        c.Utilizador = m_sshd->userName();
        c.Password = passwordErrada ? kSshPassword + u'x' : kSshPassword;
        *password = c.Password;
        c.Directoria = u"entrada"_s;
        // Pins the server's real fingerprint, so the host key check passes and only the row's own
        // fault can fail.
        c.ImpressaoDigital = m_sshd->hostKeyFingerprint();
        return std::make_unique<EnvioSFTP>(c);
    }
    case Via::Mail: {
        config::ConfiguracaoSMTP c;
        c.Servidor = m_smtp->host();
        c.Porta = m_smtp->port();
        c.Username = kSmtpUser;
        c.Password = passwordErrada ? u"errada-"_s + kSmtpPassword : kSmtpPassword;
        *password = c.Password;
        c.FicheiroCA = m_smtp->caFile();
        c.DeEmail = u"expedicao@empresa.pt"_s;
        c.DeNome = u"Expedição Norte"_s;
        c.Para = caso == Caso::DestinatarioRecusado ? u"recusado@transportes.pt"_s
                                                    : u"tas@transportes.pt; copia@empresa.pt"_s;
        c.Assunto = u"Envio TAS"_s;
        return std::make_unique<EnvioMail>(c);
    }
    }
    // Reached only for a value outside Via.
    return nullptr;
}

QMap<QString, QByteArray> tst_remetente::recebidos(Via via, int mensagensAntes)
{
    switch (via) {
    case Via::FTP:
        return ficheirosEm(m_ftp->root());
    case Via::SFTP:
        return ficheirosEm(pastaSftp());
    case Via::Mail: {
        QMap<QString, QByteArray> m;
        // Only messages from index mensagensAntes on count; attachments sharing a file name
        // overwrite each other in the map.
        for (int i = mensagensAntes; i < m_smtp->messageCount(); ++i) {
            const std::optional<SmtpServer::Message> msg = m_smtp->message(i);
            if (!msg)
                qFatal("%s", qPrintable(m_smtp->errorString()));
            for (const SmtpServer::Attachment &a : msg->attachments)
                m.insert(a.fileName, a.data);
        }
        return m;
    }
    }
    return {};
}

void tst_remetente::envia_data()
{
    QTest::addColumn<Via>("via");
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<QString>("fragmento"); // part of the failure's text

    const QString emFalta = u"Materiais_inexistente.txt"_s;
    // The third field is the fragment a refused login must show for that via.
    const QList<std::tuple<const char *, Via, QString>> vias = {
        {"FTP", Via::FTP, u"530"_s},
        {"SFTP", Via::SFTP, u"recusou o utilizador"_s},
        {"mail", Via::Mail, u"535"_s},
    };
    for (const auto &[nome, via, recusa] : vias) {
        // Entrega's fragment stays empty, since the success path never reads it.
        QTest::addRow("%s: entrega", nome) << via << Caso::Entrega << QString();
        QTest::addRow("%s: password errada", nome) << via << Caso::PasswordErrada << recusa;
        QTest::addRow("%s: ficheiro local em falta", nome)
            << via << Caso::FicheiroEmFalta << emFalta;
        // A resend checked its files, then one is swapped before it goes:
        // for other bytes of the same size, or for a link to the same bytes.
        QTest::addRow("%s: trocado depois de verificado", nome)
            << via << Caso::TrocadoDepoisDeVerificado << u"foi alterado depois de verificado"_s;
#ifndef Q_OS_WIN // where QFile::link makes a shortcut, an ordinary file
        QTest::addRow("%s: ligação depois de verificado", nome)
            << via << Caso::LigacaoDepoisDeVerificada << u"é uma ligação simbólica"_s;
#endif
    }
    // A refusal that only sending meets: the settings check passes.
    QTest::addRow("mail: destinatário recusado")
        << Via::Mail << Caso::DestinatarioRecusado
        << u"550 5.1.1 <recusado@transportes.pt>: Recipient address rejected"_s;
}

void tst_remetente::envia()
{
    QFETCH(Via, via);
    QFETCH(Caso, caso);
    QFETCH(QString, fragmento);
    // Rows for a server that isn't installed are skipped rather than failed.
    if ((via == Via::FTP && !m_ftp) || (via == Via::SFTP && !m_sshd) ||
        (via == Via::Mail && !m_smtp))
        QSKIP("the test server is not installed (scripts/bootstrap installs it)");

    QString password;
    const std::unique_ptr<Remetente> remetente = cria(via, caso, &password);
    QSignalSpy erros(remetente.get(), &Remetente::Erro);
    QSignalSpy progresso(remetente.get(), &Remetente::Progresso);
    QSignalSpy anunciados(remetente.get(), &Remetente::Ficheiro);
    // Mail deliveries are counted from here, since init leaves earlier messages on the SMTP
    // server.
    const int mensagensAntes = m_smtp ? m_smtp->messageCount() : 0;

    QStringList ficheiros = m_ficheiros;
    QTemporaryDir copia;
    std::optional<ConteudoVerificado> verificado;
    // Only these two cases skip the settings check and send copies in a temporary folder instead.
    if (caso == Caso::TrocadoDepoisDeVerificado || caso == Caso::LigacaoDepoisDeVerificada) {
        // Copies, as the resend checked them; the hook swaps the first one.
        QList<std::pair<QString, QString>> somas;
        ficheiros.clear();
        for (const QString &f : std::as_const(m_ficheiros)) {
            ficheiros << copia.filePath(QFileInfo(f).fileName());
            QVERIFY(QFile::copy(f, ficheiros.constLast()));
            // Sums are taken from m_esperado, the original bytes, so a later change to a copy no
            // longer matches.
            somas.append({ficheiros.constLast(),
                          QString::fromLatin1(
                              QCryptographicHash::hash(m_esperado.value(QFileInfo(f).fileName()),
                                                       QCryptographicHash::Sha256)
                                  .toHex())});
        }
        const QString troca = copia.filePath(u"troca"_s);
        if (caso == Caso::TrocadoDepoisDeVerificado) {
            QByteArray outro = m_esperado.value(QFileInfo(ficheiros.first()).fileName());
            // Same size, only the first byte changed: "FIL0001…" becomes "XIL0001…", so only the
            // sum can tell them apart.
            outro[0] = 'X';
            QFile f(troca);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(outro) == outro.size());
        } else {
            QVERIFY(QFile::copy(m_ficheiros.first(), copia.filePath(u"igual"_s)));
            // The link points at identical bytes, so the sum still matches and only the link
            // itself can be refused.
            QVERIFY(QFile::link(copia.filePath(u"igual"_s), troca));
        }
        // Set only for the construction, so the hook fires once and no later ConteudoVerificado
        // sees it.
        qputenv("ZUNEDI_TESTE_TROCA_REENVIO", QFile::encodeName(troca));
        verificado.emplace(somas);
        qunsetenv("ZUNEDI_TESTE_TROCA_REENVIO");
        // The file being gone shows the hook took it, so the swap really happened before envia.
        QVERIFY(!QFileInfo::exists(troca));
    } else if (caso == Caso::FicheiroEmFalta) {
        // The missing file goes second, after one that exists; the empty-delivery check below then
        // shows the send fails before even the first file is uploaded.
        ficheiros.insert(1, m_local.filePath(fragmento));
    } else {
        // An empty string means the settings check passed; its text must equal errorString, and it
        // emits no Erro.
        const QString verificacao = remetente->verificaConfiguracao();
        QVERIFY2(verificacao.isEmpty() == (caso != Caso::PasswordErrada), qPrintable(verificacao));
        if (caso == Caso::PasswordErrada)
            QVERIFY2(verificacao.contains(fragmento), qPrintable(verificacao));
        QCOMPARE(remetente->errorString(), verificacao);
        QCOMPARE(erros.size(), 0); // the dialog shows the answer itself
    }

    // On failure exactly one Erro must carry errorString, which names the row's fragment, hides
    // the password, and nothing may have arrived.
    const bool enviado = remetente->envia(ficheiros);
    QCOMPARE(enviado, caso == Caso::Entrega);
    const QMap<QString, QByteArray> chegou = recebidos(via, mensagensAntes);
    if (!enviado) {
        QCOMPARE(erros.size(), 1);
        QCOMPARE(erros.at(0).at(0).toString(), remetente->errorString());
        QVERIFY2(remetente->errorString().contains(fragmento),
                 qPrintable(remetente->errorString()));
        QVERIFY(!remetente->errorString().contains(password));
        QCOMPARE(chegou, (QMap<QString, QByteArray>()));
        return;
    }

    QCOMPARE(remetente->errorString(), QString());
    QCOMPARE(erros.size(), 0);
    QCOMPARE(chegou, m_esperado);
    // Never backwards, always of the same total, ending at it.
    QVERIFY(!progresso.isEmpty());
    qint64 antes = 0;
    // Each Progresso carries (bytes sent, total): the total never changes, the sent count never
    // falls, and the last one equals m_total.
    for (const QList<QVariant> &s : progresso) {
        QCOMPARE(s.at(1).toLongLong(), m_total);
        QVERIFY(s.at(0).toLongLong() >= antes);
        antes = s.at(0).toLongLong();
    }
    QCOMPARE(antes, m_total);
    // Each Ficheiro carries (1-based index, file count, path), one per file, in the order given.
    QCOMPARE(anunciados.size(), ficheiros.size());
    for (int i = 0; i < anunciados.size(); ++i)
        QCOMPARE(anunciados.at(i),
                 (QList<QVariant>{i + 1, int(ficheiros.size()), ficheiros.at(i)}));

    if (via == Via::Mail) {
        // One message, everything but the files from the settings.
        QCOMPARE(m_smtp->messageCount(), mensagensAntes + 1);
        const std::optional<SmtpServer::Message> m = m_smtp->message(mensagensAntes);
        QVERIFY2(m, qPrintable(m_smtp->errorString()));
        QCOMPARE(m->mailFrom, u"expedicao@empresa.pt"_s);
        QCOMPARE(m->from.size(), 1);
        QCOMPARE(m->from.first().name, u"Expedição Norte"_s);
        QCOMPARE(m->rcptTos, (QStringList{u"tas@transportes.pt"_s, u"copia@empresa.pt"_s}));
        QCOMPARE(m->subject, u"Envio TAS"_s);
        QCOMPARE(m->body, u"Junto enviamos o ficheiro\n"_s);
        // The count and the first attachment's name are compared; the bytes were already checked
        // through recebidos.
        QCOMPARE(m->attachments.size(), m_ficheiros.size());
        QCOMPARE(m->attachments.first().fileName, QFileInfo(m_ficheiros.first()).fileName());
    }
}

// Asked to go on, FTP sends the files after one the server never got under
// its name (swapped after the resend's check), and fails with that one reason.
void tst_remetente::ftpSegueAposFalha()
{
    if (!m_ftp)
        QSKIP("the test server is not installed (scripts/bootstrap installs it)");
    QString password;
    std::unique_ptr<Remetente> remetente = cria(Via::FTP, Caso::Entrega, &password);
    // The cast holds because cria always returns an EnvioFTP for Via::FTP.
    static_cast<EnvioFTP &>(*remetente).defineSegueAposFalha(true);
    QSignalSpy erros(remetente.get(), &Remetente::Erro);
    QSignalSpy anunciados(remetente.get(), &Remetente::Ficheiro);

    QTemporaryDir copia;
    QStringList ficheiros;
    QList<std::pair<QString, QString>> somas;
    for (const QString &f : std::as_const(m_ficheiros)) {
        ficheiros << copia.filePath(QFileInfo(f).fileName());
        QVERIFY(QFile::copy(f, ficheiros.constLast()));
        somas.append(
            {ficheiros.constLast(),
             QString::fromLatin1(QCryptographicHash::hash(m_esperado.value(QFileInfo(f).fileName()),
                                                          QCryptographicHash::Sha256)
                                     .toHex())});
    }
    // Same swap as in envia: the first copy is replaced by bytes of equal size but a different
    // first byte.
    const QString troca = copia.filePath(u"troca"_s);
    {
        QByteArray outro = m_esperado.value(QFileInfo(ficheiros.first()).fileName());
        outro[0] = 'X';
        QFile f(troca);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(outro) == outro.size());
    }
    qputenv("ZUNEDI_TESTE_TROCA_REENVIO", QFile::encodeName(troca));
    const ConteudoVerificado verificado(somas);
    qunsetenv("ZUNEDI_TESTE_TROCA_REENVIO");

    // Both files are announced, only the second arrives, and the single reason in motivos is also
    // errorString and the one Erro.
    QVERIFY(!remetente->envia(ficheiros));
    const QString segundo = QFileInfo(ficheiros.at(1)).fileName();
    QCOMPARE(recebidos(Via::FTP, 0),
             (QMap<QString, QByteArray>{{segundo, m_esperado.value(segundo)}}));
    QCOMPARE(anunciados.size(), 2);
    QCOMPARE(remetente->motivos().size(), 1);
    QVERIFY2(remetente->motivos().first().contains(u"foi alterado depois de verificado"_s),
             qPrintable(remetente->motivos().first()));
    QCOMPARE(erros.size(), 1);
    QCOMPARE(erros.at(0).at(0).toString(), remetente->errorString());
    QCOMPARE(remetente->errorString(), remetente->motivos().first());
}

QTEST_GUILESS_MAIN(tst_remetente)
#include "tst_remetente.moc"
