// The configuration vocabulary: typed sections over the INI file.

#include "core/config/configuracao.h"
#include "core/config/ligacaosql.h"
#include "core/platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A port on 127.0.0.1 that counts the connections it gets and drops each one
// at once, so a database driver gives up quickly.
class PortaContadora
{
public:
    PortaContadora()
    {
        // Opens a TCP socket whose address is set up below, reads back the port the kernel chose,
        // and starts a thread that accepts and closes every incoming connection while counting it.
        // The test then points a client at the port and reads the count.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // sin_port stays zero from the value-initialisation, so bind lets the kernel choose any
        // free port on loopback, and getsockname below reveals which one.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n);
        // getsockname returns the port in network byte order, so ntohs turns it into the number
        // that goes into a "host,port" server text.
        m_porta = ntohs(a.sin_port);
        ::listen(m_fd, 8);
        // The thread captures this, so the object must outlive it; the destructor joins it before
        // any member is destroyed.
        m_thread = std::thread([this] {
            while (!m_fim) {
                pollfd p{m_fd, POLLIN, 0};
                // The 50 ms poll timeout bounds how long the loop takes to notice m_fim, and so
                // how long the destructor's join can wait.
                if (::poll(&p, 1, 50) > 0) {
                    const int c = ::accept(m_fd, nullptr, nullptr);
                    if (c >= 0) {
                        // The count rises before the socket is closed, so a client that was
                        // dropped has always been counted. The counter is atomic because the test
                        // thread reads it while this thread writes it.
                        ++m_ligacoes;
                        ::close(c);
                    }
                }
            }
        });
    }
    // The order matters: the flag stops the loop, join waits for it, and only then is the
    // descriptor closed. Closing first would leave the thread polling a closed or reused
    // descriptor.
    ~PortaContadora()
    {
        m_fim = true;
        m_thread.join();
        ::close(m_fd);
    }
    int porta() const { return m_porta; }
    // Reads the atomic count of connections accepted so far. Tests call it after a connection
    // attempt to tell which port was tried.
    int ligacoes() const { return m_ligacoes; }

private:
    int m_fd = -1;
    int m_porta = 0;
    // These two are shared with the accepting thread. m_fim is written only by the destructor, and
    // m_ligacoes only by the thread.
    std::atomic<bool> m_fim{false};
    std::atomic<int> m_ligacoes{0};
    std::thread m_thread;
};

} // namespace
#endif

using namespace zunedi;
using namespace zunedi::config;

class TestConfiguracao : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counter behind fresh(), so each call names a new file: c1.zun, then c2.zun, and so on.
    int m_n = 0;
    // Every test that writes gets a file no earlier test touched, so values left by one test
    // cannot satisfy another's checks.
    QString fresh() { return m_dir.filePath(QStringLiteral("c%1.zun").arg(++m_n)); }

private slots:
    void initTestCase()
    {
        // Set before any test runs, so the key file named by ZUNEDI_KEY_FILE lies inside the
        // temporary directory and is removed with it.
        qputenv("ZUNEDI_KEY_FILE", m_dir.filePath(QStringLiteral("key")).toLocal8Bit());
    }

    void integerValues_data()
    {
        // Each row is the raw text stored in the INI and the integer both readers below must
        // produce from it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("seven") << QStringLiteral("7") << 7;
        // A null QString written as the value. Reading it gives 0, the same as the unparsable rows
        // below.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << 0;
        QTest::newRow("x") << QStringLiteral("x") << 0;
        QTest::newRow("minus one") << QStringLiteral("-1") << -1;
        // Halves round to the even neighbour: 2.5 becomes 2 here, while 3.5 becomes 4 in the next
        // row.
        QTest::newRow("half to even down") << QStringLiteral("2.5") << 2;
        QTest::newRow("half to even up") << QStringLiteral("3.5") << 4;
        // The surrounding blanks are ignored, so " 12 " reads as 12 rather than falling to 0.
        QTest::newRow("blanks") << QStringLiteral(" 12 ") << 12;
        // 40000 is above 32767, the largest signed 16-bit value, and is read as 0 rather than
        // wrapped or clamped.
        QTest::newRow("out of 16 bits") << QStringLiteral("40000") << 0;
    }
    void integerValues()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The same text goes into two different sections, so the export type and the CTT Back flag
        // are checked against one parsing rule.
        const QString f = fresh();
        QVERIFY(IniFile::write(f, QStringLiteral("Configuracao"),
                               QStringLiteral("Tipo de Exportacao"), stored));
        QVERIFY(IniFile::write(f, QStringLiteral("CTT"), QStringLiteral("Back"), stored));
        // The int() casts let QCOMPARE match each reader's result against the int column.
        QCOMPARE(int(LeTipoExportacao(f)), expected);
        QCOMPARE(int(LeConfiguracaoCTT(f).Back), expected);
    }

    void missingFileIsAnEmptyConfiguration()
    {
        // The "nada" subdirectory is never created, so the file cannot exist and every reader must
        // fall back to its defaults.
        const QString f = m_dir.filePath(QStringLiteral("nada/zunEdi.zun"));
        QCOMPARE(int(LeTipoExportacao(f)), 0);
        QCOMPARE(LeDirectoria(f), QString());
        QCOMPARE(LeConfiguracaoCTT(f), ConfiguracaoCTT());
        QVERIFY(!LeConfiguracaoSQL(f).completa());
        // An absent file still yields the SFTP default port of 22, not 0.
        QCOMPARE(LeConfiguracaoSFTP(f).Porta, 22);
    }

    // Every section saved and read back, with the same key names in several
    // sections kept apart; passwords only ever encrypted on disk.
    void everySectionRoundTrips()
    {
        // Every field gets a distinct, non-default value, so a field saved under the wrong key or
        // section shows up as a mismatch on reading back.
        const QString f = fresh();
        ConfiguracaoCTT ctt;
        ctt.Fatura = QStringLiteral("FT");
        ctt.SerieFatura1 = QStringLiteral("1");
        ctt.Fatura2 = QStringLiteral("FS");
        ctt.SerieFatura2 = QStringLiteral("2");
        ctt.GuiaRemessa = QStringLiteral("GR");
        ctt.SerieGuiaRemessa = QStringLiteral("A");
        ctt.GuiaTransporte = QStringLiteral("GT");
        ctt.SerieGuiaTransporte = QStringLiteral("B");
        ctt.GuiaTransporte2 = QStringLiteral("GT2");
        ctt.SerieGuiaTransporte2 = QStringLiteral("C");
        ctt.Back = 1;
        ctt.Sabado = 1;
        ctt.Fragil = 0;
        ctt.CobrancaPostalObjectos = QStringLiteral("CP");
        ctt.CobrancaContraReembolso = QStringLiteral("CR");
        ctt.CobrancaChequeNominativo = QStringLiteral("CH");
        ctt.CodigoMinuta = QStringLiteral("M1");
        ctt.SegundaEntrega = 1;
        ctt.Assinado = 1;
        ctt.SMS = 1;
        ctt.Impressora = QStringLiteral("HP");
        ctt.Etiquetadora = QStringLiteral("Zebra");
        ctt.CodigoAT = QStringLiteral("AT");
        ctt.QualPeso = 1;
        // The value holds '=', quotes and spaces, which must survive being written as an INI value
        // and read back unchanged.
        ctt.Seleccao = QStringLiteral("DOCGCCAB.NVIAS >= 0 AND X = 'a=b'");
        ctt.Telefone = QStringLiteral("220000000");
        ctt.Volumes = 1;
        ctt.Observacoes = 1;
        ctt.CodigoCliente = 1;
        QVERIFY(GravaConfiguracaoCTT(f, ctt));

        const ConfiguracaoUrbanos urb{QStringLiteral("FU"),
                                      QStringLiteral("U1"),
                                      QStringLiteral("VD"),
                                      QStringLiteral("V1"),
                                      QStringLiteral("GU"),
                                      QStringLiteral("G1"),
                                      QStringLiteral("URB"),
                                      QStringLiteral("KG"),
                                      QStringLiteral("M3"),
                                      QStringLiteral("21"),
                                      QStringLiteral("Empresa, Lda."),
                                      QStringLiteral("GTU"),
                                      QStringLiteral("T1")};
        QVERIFY(GravaConfiguracaoUrbanos(f, urb));
        const ConfiguracaoRsContreras rs{
            QStringLiteral("FR"),  QStringLiteral("R1"),     QStringLiteral("R2"),
            QStringLiteral("GRR"), QStringLiteral("RG"),     QStringLiteral("GTR"),
            QStringLiteral("RT"),  QStringLiteral("A1"),     QStringLiteral("/srv/a1"),
            QStringLiteral("A2"),  QStringLiteral("/srv/a2")};
        QVERIFY(GravaConfiguracaoRsContreras(f, rs));
        const ConfiguracaoTorresTir tt{
            QStringLiteral("FTT"), QStringLiteral("1"),          QStringLiteral("FT2"),
            QStringLiteral("2"),   QStringLiteral("GRT"),        QStringLiteral("3"),
            QStringLiteral("GTT"), QStringLiteral("4"),          QStringLiteral("GT2"),
            QStringLiteral("5"),   QStringLiteral("EXP = 'TT'"), QStringLiteral("12345"),
            QStringLiteral("P")};
        QVERIFY(GravaConfiguracaoTorresTir(f, tt));
        const ConfiguracaoProAlliance pa{QStringLiteral("GR"),       QStringLiteral("9"),
                                         QStringLiteral("TTIR"),     QStringLiteral("TA"),
                                         QStringLiteral("8"),        QStringLiteral("PRT"),
                                         QStringLiteral("4000-123"), QStringLiteral("D")};
        QVERIFY(GravaConfiguracaoProAlliance(f, pa));
        ConfiguracaoSMTP smtp;
        smtp.Servidor = QStringLiteral("smtp.local");
        smtp.Username = QStringLiteral("user");
        // The password holds ';' and '=', and the loop at the end checks that its leading text
        // never appears in the file.
        smtp.Password = QStringLiteral("s3gr3do;=x");
        // A non-ASCII character, checking that the file's text encoding round-trips.
        smtp.DeNome = QStringLiteral("Armazém");
        smtp.DeEmail = QStringLiteral("de@x.pt");
        smtp.Para = QStringLiteral("para@x.pt");
        smtp.Assunto = QStringLiteral("Envio");
        smtp.seguranca = ConfiguracaoSMTP::Seguranca::TlsImplicito;
        smtp.Porta = 40465; // beyond 16 bits
        smtp.FicheiroCA = QStringLiteral("/etc/ca/empresa.pem");
        QVERIFY(GravaConfiguracaoSMTP(f, smtp));
        // The fifth field is "1", which makes passivo() true after reading back.
        ConfiguracaoFTP ftp{QStringLiteral("ftp.local"),
                            QStringLiteral("ftpuser"),
                            QStringLiteral("ftp-segredo"),
                            QStringLiteral("/in"),
                            QStringLiteral("1"),
                            QStringLiteral("0"),
                            QString()};
        QVERIFY(GravaConfiguracaoFTP(f, ftp));
        ConfiguracaoSQL sql;
        // The server keeps its ",1433" port suffix as part of the text; connectionText shows how
        // that is split for FreeTDS.
        sql.Servidor = QStringLiteral("sage,1433");
        sql.BaseDados = QStringLiteral("EMP01");
        sql.Utilizador = QStringLiteral("sa");
        sql.Password = QStringLiteral("sql-segredo");
        QVERIFY(GravaConfiguracaoSQL(f, sql));
        ConfiguracaoSFTP sftp;
        sftp.Servidor = QStringLiteral("127.0.0.1");
        sftp.Porta = 2222;
        sftp.Utilizador = QStringLiteral("u");
        sftp.Password = QStringLiteral("sftp-segredo");
        sftp.Directoria = QStringLiteral("/up");
        sftp.ImpressaoDigital = QStringLiteral("SHA256:abc");
        QVERIFY(GravaConfiguracaoSFTP(f, sftp));
        QVERIFY(GravaDirectoria(f, QStringLiteral("/saida/")));
        QVERIFY(GravaEAN(f, QStringLiteral("5601234567890")));
        // 12 is within the signed 16-bit range that integerValues shows is accepted.
        QVERIFY(GravaTipoExportacao(f, 12));

        // Each comparison uses the type's operator==, so every field of the struct must read back
        // equal to what was saved.
        QCOMPARE(LeConfiguracaoCTT(f), ctt);
        QCOMPARE(LeConfiguracaoUrbanos(f), urb);
        QCOMPARE(LeConfiguracaoRsContreras(f), rs);
        QCOMPARE(LeConfiguracaoTorresTir(f), tt);
        QCOMPARE(LeConfiguracaoProAlliance(f), pa);
        QCOMPARE(LeConfiguracaoSMTP(f), smtp);
        QCOMPARE(LeConfiguracaoFTP(f), ftp);
        QVERIFY(LeConfiguracaoFTP(f).passivo());
        QCOMPARE(LeConfiguracaoSQL(f), sql);
        QCOMPARE(LeConfiguracaoSFTP(f), sftp);
        QCOMPARE(LeDirectoria(f), QStringLiteral("/saida/"));
        QCOMPARE(LeEAN(f), QStringLiteral("5601234567890"));
        QCOMPARE(int(LeTipoExportacao(f)), 12);

        // "Fatura" of four sections and "Servidor" of two keep their own values.
        IniFile ini(f);
        // Reading the raw INI shows that the sections hold their own values. CTT and Urbanos both
        // have a "Fatura" key, yet each returns what its own struct saved.
        QCOMPARE(ini.LeValor(QStringLiteral("CTT"), QStringLiteral("Fatura")),
                 QStringLiteral("FT"));
        QCOMPARE(ini.LeValor(QStringLiteral("Urbanos"), QStringLiteral("Fatura")),
                 QStringLiteral("FU"));
        // The FTP user name is stored under the key "UserName".
        QCOMPARE(ini.LeValor(QStringLiteral("FTP"), QStringLiteral("UserName")),
                 QStringLiteral("ftpuser"));

        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // None of the four passwords may appear as plain bytes anywhere in the file. QVERIFY2
        // prints the one that was found.
        for (const char *secret : {"s3gr3do", "ftp-segredo", "sql-segredo", "sftp-segredo"})
            QVERIFY2(!bytes.contains(secret), secret);
        // The stored SMTP password carries the "enc1:" prefix, the form that undecryptablePassword
        // feeds back in.
        QVERIFY(ini.LeValor(QStringLiteral("SMTP"), QStringLiteral("Password"))
                    .startsWith(QStringLiteral("enc1:")));
    }

    // A password that cannot be decrypted asks to be entered again, and saving
    // the section without a new one keeps what was stored.
    void undecryptablePassword()
    {
        const QString f = fresh();
        QVERIFY(IniFile::write(f, QStringLiteral("SMTP"), QStringLiteral("Password"),
                               QStringLiteral("enc1:AAAA")));
        ConfiguracaoSMTP c = LeConfiguracaoSMTP(f);
        QVERIFY(c.Password.isEmpty());
        // Reading does not fail. The password comes back empty, and erroPassword holds a message
        // asking for it to be entered again.
        QVERIFY(c.erroPassword.contains(QStringLiteral("Introduza-a novamente")));
        c.Servidor = QStringLiteral("novo");
        QVERIFY(GravaConfiguracaoSMTP(f, c));
        // Saving with an empty password leaves the stored ciphertext byte for byte as it was, so a
        // change to another field does not wipe the password.
        QCOMPARE(IniFile::read(f, QStringLiteral("SMTP"), QStringLiteral("Password")),
                 QStringLiteral("enc1:AAAA"));
    }

    void connectionText()
    {
        ConfiguracaoSQL c;
        c.Servidor = QStringLiteral("sage.local,1533");
        c.BaseDados = QStringLiteral("EMP01");
        c.Utilizador = QStringLiteral("sa");
        // The password holds ';' and '{'. The expected strings show it wrapped in braces as
        // {a;b{c}, with the inner '{' left untouched.
        c.Password = QStringLiteral("a;b{c");
        // Microsoft's driver (Windows' default) takes "host,port" as it is,
        // and none of FreeTDS's own attributes.
        c.DriverODBC = QStringLiteral("ODBC Driver 18 for SQL Server");
        QCOMPARE(LigacaoSQL(c).connectString,
                 QStringLiteral("DRIVER=ODBC Driver 18 for SQL Server;Server=sage.local,1533;"
                                "Database=EMP01;UID=sa;PWD={a;b{c}"));
        c.DriverODBC = QStringLiteral("FreeTDS");
        const ConnectionSettings s = LigacaoSQL(c);
        QCOMPARE(s.driver, QStringLiteral("QODBC"));
        // For FreeTDS, "sage.local,1533" is split into Server and Port, and TDS_Version=7.4 and
        // ClientCharset=UTF-8 are appended after the password.
        QCOMPARE(s.connectString,
                 QStringLiteral("DRIVER=FreeTDS;Server=sage.local;Port=1533;"
                                "Database=EMP01;UID=sa;PWD={a;b{c};TDS_Version=7.4;"
                                "ClientCharset=UTF-8"));
        // The text shown to the user keeps the server exactly as configured, comma included.
        QCOMPARE(s.displayServer, QStringLiteral("sage.local,1533"));
        // Both time limits are at their defaults here: 15 for connecting and 300 for queries.
        QCOMPARE(s.tempoLimiteLigacao, 15);
        QCOMPARE(s.tempoLimiteConsulta, 300);
        c.AtributosODBC = QStringLiteral("clientcharset=ISO-8859-1");
        // A configured attribute takes the place of the default ClientCharset=UTF-8 after
        // TDS_Version, even though its key differs in letter case.
        QVERIFY(LigacaoSQL(c).connectString.endsWith(
            QStringLiteral(";TDS_Version=7.4;clientcharset=ISO-8859-1")));
        c.AtributosODBC.clear();
        // recusa is empty for these valid settings, so nothing was refused.
        QVERIFY(s.recusa.isEmpty());
        c.Password = QStringLiteral(" x=1");
        // A leading space or '=' is enough for the password to be braced.
        QVERIFY(LigacaoSQL(c).connectString.contains(QStringLiteral(";PWD={ x=1};")));
        c.motor = ConfiguracaoSQL::Motor::SQLite;
        c.BaseDados = QStringLiteral("/demo/demo.db");
        // With the SQLite engine, the driver becomes QSQLITE and BaseDados is passed straight
        // through as the database path.
        QCOMPARE(LigacaoSQL(c).driver, QStringLiteral("QSQLITE"));
        QCOMPARE(LigacaoSQL(c).database, QStringLiteral("/demo/demo.db"));
    }

    // A value cannot steer the connection elsewhere. Through the real driver
    // manager and FreeTDS: a braced value with ";Port=" still reaches the
    // configured port, and a "}" (which would end the braces) is refused
    // before anything is tried, naming the value.
    void valoresNaoRedireccionamALigacao_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        // Nothing listens for real on either port, so every open below must throw. Rows with an
        // empty recusa expect the configured port to be reached, and rows with a field name expect
        // a refusal naming that field.
        QTest::addColumn<QString>("recusa"); // empty: the configured port is tried
        for (const QString &campo : {QStringLiteral("Utilizador"), QStringLiteral("Password"),
                                     QStringLiteral("Base de dados")}) {
            QTest::addRow("%s ;Port=", qPrintable(campo))
                << campo << QStringLiteral("x;Port=%1;y=z") << QString();
            QTest::addRow("%s {", qPrintable(campo))
                << campo << QStringLiteral("{x;Port=%1") << QString();
            // A '}' could close the braces early and start a new Port attribute, so these rows
            // expect a refusal instead.
            QTest::addRow("%s }", qPrintable(campo))
                << campo << QStringLiteral("x};Port=%1;y={z") << campo;
        }
        // The server is tested only with '}', since a server containing ";Port=" is not braced the
        // same way.
        QTest::newRow("Servidor }") << QStringLiteral("Servidor") << QStringLiteral("127.0.0.1},%1")
                                    << QStringLiteral("Servidor");
    }
    void valoresNaoRedireccionamALigacao()
    {
#ifdef Q_OS_WIN
        QSKIP("FreeTDS, the driver this is about, is Debian's");
#else
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, recusa);
        // Two counting ports: the configured one should see the attempt, and outra must see
        // nothing. Both destructors join their threads at the end of the test.
        PortaContadora configurada, outra;
        ConfiguracaoSQL c;
        c.Servidor = QStringLiteral("127.0.0.1,%1").arg(configurada.porta());
        c.BaseDados = QStringLiteral("EMP01");
        c.Utilizador = QStringLiteral("sa");
        c.Password = QStringLiteral("segredo");
        // %1 becomes outra's port, so a value that managed to redirect the connection would show
        // up as a connection counted by outra.
        const QString v = valor.arg(outra.porta());
        if (campo == u"Utilizador")
            c.Utilizador = v;
        else if (campo == u"Password")
            c.Password = v;
        else if (campo == u"Base de dados")
            c.BaseDados = v;
        else
            c.Servidor = v;
        Db db;
        try {
            db.open(LigacaoSQL(c));
            // Reached only if open returns without throwing, which the counting ports make
            // impossible for a real connection.
            QFAIL("nothing listens there: the connection cannot open");
        } catch (const DbError &e) {
            if (!recusa.isEmpty())
                QVERIFY2(e.message().contains(u'"' + recusa + u'"') && e.message().contains(u'}'),
                         qPrintable(e.message()));
        }
        if (recusa.isEmpty())
            QTRY_VERIFY(configurada.ligacoes() > 0);
        else
            QCOMPARE(configurada.ligacoes(), 0);
        // In every row the other port is never reached.
        QCOMPARE(outra.ligacoes(), 0);
#endif
    }

    // The settings of the "SQL Server" engine reach a real ODBC driver manager
    // and driver (SQLite's ODBC driver stands in for FreeTDS here).
    void odbcConnectionFromSettings()
    {
#ifdef Q_OS_WIN
        QSKIP("SQLite's ODBC driver is Debian's");
#endif
        const QString file = m_dir.filePath(QStringLiteral("odbc.db"));
        {
            // The seeding connection lives in its own block, so it is closed before the ODBC
            // connection opens the same file.
            Db seed;
            seed.openSqlite(file, true);
            seed.exec(QStringLiteral("CREATE TABLE EMPRESA (NOME nvarchar(100))"));
            seed.exec(QStringLiteral("INSERT INTO EMPRESA VALUES (?)"),
                      {QStringLiteral("Talvor, Lda.")});
        }
        ConfiguracaoSQL c;
        c.Servidor = QStringLiteral("local");
        c.BaseDados = file;
        c.Utilizador = QStringLiteral("sa");
        c.Password = QStringLiteral("x");
        c.DriverODBC = QStringLiteral("SQLite3");
        const QString cfg = fresh();
        // The settings go through the INI file and are read back, so the ODBC path is driven by
        // what was stored rather than by the struct in memory.
        QVERIFY(GravaConfiguracaoSQL(cfg, c));
        QVERIFY(IniFile::write(cfg, QStringLiteral("SQL"), QStringLiteral("TempoLimiteConsulta"),
                               QStringLiteral("7")));
        QVERIFY(IniFile::write(cfg, QStringLiteral("SQL"), QStringLiteral("TempoLimiteLigacao"),
                               QStringLiteral("-3")));
        c = LeConfiguracaoSQL(cfg);
        // A valid stored value such as 7 is taken as it is.
        QCOMPARE(c.TempoLimiteConsulta, 7);
        QCOMPARE(c.TempoLimiteLigacao, 15); // not a number of seconds: the default
        Db db;
        // The connection is built by LigacaoSQL from the settings read back, and the SQLite3 ODBC
        // driver opens the seeded file named by BaseDados.
        db.open(LigacaoSQL(c));
        QCOMPARE(db.scalar(QStringLiteral("SELECT NOME FROM EMPRESA")).toString(),
                 QStringLiteral("Talvor, Lda."));
        // displayServer reports the configured Servidor text, here "local".
        QCOMPARE(db.displayServer(), QStringLiteral("local"));
        // Prepared statements carry the time limit; a live connection is not lost.
        Db::Statement st = db.prepare(QStringLiteral("SELECT NOME FROM EMPRESA"));
        // Running a prepared statement with no parameters returns the one seeded row.
        QCOMPARE(st.query({}).RecordCount(), 1);
        // A statement that succeeded leaves the connection flagged as not lost.
        QVERIFY(!db.ligacaoPerdida());
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed. The moc include follows because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestConfiguracao)
#include "tst_configuracao.moc"
