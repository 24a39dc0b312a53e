/*
 * Tests the SFTP host-key helpers: obtemImpressaoDigital connects to a host and port and returns
 * the server key's fingerprint or fills in an error, and impressaoDigitalConfere compares an
 * accepted fingerprint with the one just read. Cases that need a server start an sshd fixture and
 * are skipped when it isn't installed; the comparison table runs without one.
 */
#include "core/transfer/sftphostkey.h"
#include "fixtures/sshdserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::transfer;
using namespace Qt::StringLiterals;

// A server is needed by most cases; without sshd they are skipped, not failed.
#define START_SERVER(server)                                                                       \
    do {                                                                                           \
        if (!SshdServer::sshdAvailable())                                                          \
            QSKIP("/usr/sbin/sshd is not installed (scripts/bootstrap installs openssh-server)");  \
        QVERIFY2((server).start(), qPrintable((server).errorString()));                            \
    } while (false)

class TstSftpHostKey : public QObject
{
    Q_OBJECT

private slots:
    void fingerprintIsOpenSshs_data();
    void fingerprintIsOpenSshs();
    void changedKeyGivesAnotherFingerprint();
    void nothingListeningFails();
    void confere_data();
    void confere();
};

// One row per host key type the sshd fixture can be started with.
void TstSftpHostKey::fingerprintIsOpenSshs_data()
{
    QTest::addColumn<QString>("keyType");
    QTest::newRow("ed25519") << u"ed25519"_s;
    QTest::newRow("ecdsa") << u"ecdsa"_s;
    QTest::newRow("rsa") << u"rsa"_s;
}

void TstSftpHostKey::fingerprintIsOpenSshs()
{
    QFETCH(QString, keyType);
    SshdServer::Options options;
    options.hostKeyType = keyType;
    options.clientKeyType.clear();
    SshdServer server(options);
    START_SERVER(server);

    QString error;
    const std::optional<QString> fingerprint =
        obtemImpressaoDigital(u"127.0.0.1"_s, server.port(), &error);
    QVERIFY2(fingerprint.has_value(), qPrintable(error + u"\n"_s + server.log()));
    // Exactly what ssh-keygen -lf prints: prefix, unpadded base64 of 32 bytes.
    QCOMPARE(*fingerprint, server.hostKeyFingerprint());
    // "SHA256:" is 7 characters, and 32 bytes are 256 bits, which is 43 base64 characters of 6
    // bits each without padding.
    QCOMPARE(fingerprint->size(), qsizetype(7 + 43));
    QVERIFY(impressaoDigitalConfere(server.hostKeyFingerprint(), *fingerprint));

    // Asking again gives the same answer (nothing cached, nothing left open).
    QCOMPARE(obtemImpressaoDigital(u"127.0.0.1"_s, server.port(), nullptr), fingerprint);
}

void TstSftpHostKey::changedKeyGivesAnotherFingerprint()
{
    SshdServer first;
    START_SERVER(first);
    QString error;
    const std::optional<QString> accepted =
        obtemImpressaoDigital(u"127.0.0.1"_s, first.port(), &error);
    QVERIFY2(accepted.has_value(), qPrintable(error));
    // The first server is stopped before the second starts, which gets a fresh key of its own.
    first.stop();

    // Another server with its own key: as if the host had been reinstalled.
    SshdServer second;
    START_SERVER(second);
    const std::optional<QString> actual =
        obtemImpressaoDigital(u"127.0.0.1"_s, second.port(), &error);
    QVERIFY2(actual.has_value(), qPrintable(error));
    QCOMPARE(*actual, second.hostKeyFingerprint());
    QVERIFY(*actual != *accepted);
    QVERIFY(!impressaoDigitalConfere(*accepted, *actual));
}

void TstSftpHostKey::nothingListeningFails()
{
    // Binding to port 0 gets a port from the OS; closing it at once leaves a port that nothing is
    // expected to be listening on.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();

    QString error;
    const std::optional<QString> fingerprint = obtemImpressaoDigital(u"127.0.0.1"_s, port, &error);
    QVERIFY(!fingerprint.has_value());
    const QString address = u"127.0.0.1:"_s + QString::number(port);
    QVERIFY2(error.contains(address), qPrintable(error));
    // libssh's own reason follows the address.
    QVERIFY2(error.mid(error.indexOf(address) + address.size()).size() > 3, qPrintable(error));
}

void TstSftpHostKey::confere_data()
{
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("matches");
    const QString key = u"SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"_s;
    // An empty accepted fingerprint never matches, not even an empty one read from the server.
    QTest::newRow("nothing accepted yet") << QString() << key << false;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("same") << key << key << true;
    QTest::newRow("another key") << key << u"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU"_s
                                 << false;
    // Base64 is case-sensitive: a case-blind comparison would accept another key.
    QTest::newRow("differs only in case") << key << key.toUpper() << false;
}

void TstSftpHostKey::confere()
{
    QFETCH(QString, accepted);
    QFETCH(QString, actual);
    QFETCH(bool, matches);
    QCOMPARE(impressaoDigitalConfere(accepted, actual), matches);
}

QTEST_GUILESS_MAIN(TstSftpHostKey)
#include "tst_sftphostkey.moc"
