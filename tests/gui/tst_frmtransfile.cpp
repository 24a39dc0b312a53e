// The transfer window as a view of a sender: the log (time stamps, texts,
// always showing its newest line, whole lines), errors in the log only,
// events while waiting, the rate line's number forms, the progress bar, and a
// real upload to a local FTP server followed by the window.

#include "guitestutil.h"

#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/transfer/cl_ftp2.h"
#include "core/transfer/envioftp.h"
#include "core/transfer/enviomail.h"
#include "fixtures/ftpserver.h"
#include "gui/transfer/frmtransfile.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// Returns the log's entries in display order, one string per QListWidget item.
QStringList linhas(QWidget *janela)
{
    QStringList l;
    auto *lista = controlo<QListWidget>(janela, u"Lista"_s);
    for (int i = 0; i < lista->count(); ++i)
        l << lista->item(i)->text();
    return l;
}

} // namespace

class tst_frmTransFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registoMostraSempreAUltimaLinha();
    void erroSoNoRegisto();
    void eventosDuranteAEspera();
    void linhaVelocidade_data();
    void linhaVelocidade();
    void envioReal();
    void ligacaoFalhada();
    void outroRemetente();

private:
    std::unique_ptr<AmbientePrivado> m_ambiente;
};

void tst_frmTransFile::init()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    // Every log line starts with this time, hence the "<09:05:07>" prefix expected in all the
    // tests.
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
}

void tst_frmTransFile::cleanup()
{
    Clock::setFixed(QDateTime());
}

void tst_frmTransFile::registoMostraSempreAUltimaLinha()
{
    // A default configuration is enough here: no connection is made, the test emits the client's
    // signals itself.
    transfer::EnvioFTP envio{config::ConfiguracaoFTP{}};
    frmTransFile janela;
    janela.acompanha(&envio);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    auto *ftp = &envio.cliente();

    // 200 warnings plus start and end give 202 entries; warnings are written with two spaces
    // before "Aviso", upload start and end with one.
    for (int i = 1; i <= 200; ++i)
        emit ftp->Aviso(u"passo "_s + QString::number(i));
    emit ftp->UploadStart(u"Inicio de upload /saida/a.txt"_s);
    emit ftp->UploadEnd(u"Fim do upload /saida/a.txt"_s);

    const QStringList l = linhas(&janela);
    QCOMPARE(l.size(), 202);
    QCOMPARE(l.first(), u"<09:05:07>  Aviso passo 1"_s);
    QCOMPARE(l.at(199), u"<09:05:07>  Aviso passo 200"_s);
    QCOMPARE(l.last(), u"<09:05:07> Fim do upload /saida/a.txt"_s);

    auto *lista = controlo<QListWidget>(&janela, u"Lista"_s);
    // The newest entry is current and its centre lies inside the viewport, so the list has
    // scrolled to the bottom after 202 entries.
    QCOMPARE(lista->currentRow(), 201);
    const QRect ultima = lista->visualItemRect(lista->item(201));
    QVERIFY(lista->viewport()->rect().contains(ultima.center()));
}

// An error goes to the log only (the owner tells the operator once), one
// entry a line; a line longer than the window wraps rather than being cut.
void tst_frmTransFile::erroSoNoRegisto()
{
    transfer::EnvioFTP envio{config::ConfiguracaoFTP{}};
    frmTransFile janela;
    janela.acompanha(&envio);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    // Created after the window so that any message box the error raised would be recorded; the
    // test expects none.
    GravaMensagens mensagens;

    const QString longa =
        u"O servidor respondeu: "_s + QString(u"palavra "_s).repeated(40).trimmed();
    // The text spans two lines ending in CRLF: the first entry carries the "<<ERRO>>" marker, the
    // second is indented by four spaces, and the trailing CRLF adds no empty entry.
    emit envio.cliente().Erro(u"Erro ao enviar o ficheiro a.txt.\r\n"_s + longa + u"\r\n"_s);

    QVERIFY(mensagens->mensagens.isEmpty());
    QCOMPARE(linhas(&janela),
             (QStringList{u"<09:05:07> <<ERRO>> Erro ao enviar o ficheiro a.txt."_s,
                          u"    "_s + longa}));
    auto *lista = controlo<QListWidget>(&janela, u"Lista"_s);
    const QRect r = lista->visualItemRect(lista->item(1));
    // The long entry is no wider than the viewport yet taller than two text lines, so it wrapped
    // instead of being cut off.
    QVERIFY2(r.width() <= lista->viewport()->width(), qPrintable(QString::number(r.width())));
    QVERIFY(r.height() > 2 * lista->fontMetrics().height());
}

// A server that takes its time to greet: the program's events (here the
// test's own server and timer) keep running while the client waits.
void tst_frmTransFile::eventosDuranteAEspera()
{
    // Each connection gets a 421 reply only after 400 ms and is then closed, which makes the
    // client wait in envia.
    QTcpServer lento;
    QVERIFY(lento.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> ligacoes;
    connect(&lento, &QTcpServer::newConnection, &lento, [&] {
        QTcpSocket *s = lento.nextPendingConnection();
        // The sockets come from nextPendingConnection and are children of the server, so they go
        // away with it at the end of the test.
        ligacoes << s;
        QTimer::singleShot(400, s, [s] {
            s->write("421 Ocupado, tente mais tarde\r\n");
            s->flush();
            s->disconnectFromHost();
        });
    });
    int batidas = 0;
    QTimer relogio;
    connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    // At 20 ms a tick, the 400 ms wait allows about 20 ticks; at least 5 shows the event loop kept
    // running while envia waited, and the 20 s limit shows envia returned instead of hanging.
    relogio.start(20);

    config::ConfiguracaoFTP c;
    c.Servidor = u"127.0.0.1:"_s + QString::number(lento.serverPort());
    transfer::EnvioFTP envio(c);
    const QString ficheiro = m_ambiente->ficheiro(u"a.txt"_s);
    {
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a");
    }
    frmTransFile janela;
    janela.acompanha(&envio);
    janela.show();
    QElapsedTimer t;
    t.start();
    QVERIFY(!envio.envia({ficheiro}));
    QVERIFY2(t.elapsed() < 20'000, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(batidas >= 5, qPrintable(QString::number(batidas)));
    QVERIFY2(linhas(&janela).join(u'\n').contains(u"421"_s),
             qPrintable(linhas(&janela).join(u'\n')));
}

void tst_frmTransFile::linhaVelocidade_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("texto");

    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    // The C locale groups with commas, German with dots; the rate is formatted even when nothing
    // was sent, and 2,000,000,000 still fits in an int.
    QTest::newRow("zero") << 0 << 0 << c
                          << u"Total enviado - 0 bytes - Velocidade de envio 0 bytes/s"_s;
    QTest::newRow("zero enviado")
        << 0 << 1500 << c << u"Total enviado - 0 bytes - Velocidade de envio 1,500 bytes/s"_s;
    QTest::newRow("até 999") << 999 << 12 << c
                             << u"Total enviado - 999 bytes - Velocidade de envio 12 bytes/s"_s;
    QTest::newRow("milhões")
        << 1234567 << 2000000000 << c
        << u"Total enviado - 1,234,567 bytes - Velocidade de envio 2,000,000,000 bytes/s"_s;
    QTest::newRow("separador do locale")
        << 1234567 << 45678 << de
        << u"Total enviado - 1.234.567 bytes - Velocidade de envio 45.678 bytes/s"_s;
}

void tst_frmTransFile::linhaVelocidade()
{
    QFETCH(int, tamanho);
    QFETCH(int, rate);
    QFETCH(QLocale, locale);
    QFETCH(QString, texto);

    transfer::EnvioFTP envio{config::ConfiguracaoFTP{}};
    frmTransFile janela;
    janela.acompanha(&envio);
    // The window formats numbers with the locale given here, so each row's expected text does not
    // depend on the machine's locale.
    janela.setLocaleNumeros(locale);
    emit envio.cliente().UploadRate(tamanho, rate);
    QCOMPARE(controlo<QLabel>(&janela, u"lbUploadRate"_s)->text(), texto);
}

void tst_frmTransFile::envioReal()
{
    if (!FtpServer::available())
        QSKIP("pyftpdlib is not installed (scripts/bootstrap installs python3-pyftpdlib)");
    FtpServer servidor;
    QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
    config::ConfiguracaoFTP c;
    c.Servidor = servidor.endereco();
    c.UserName = servidor.userName();
    c.Password = servidor.password();
    c.TipoLigacao = u"1"_s;
    c.ModoTransferencia = u"1"_s;
    const QString ficheiro = m_ambiente->ficheiro(u"Expedicao_1.txt"_s);
    {
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300'000, 'x'));
    }
    GravaMensagens mensagens;

    frmTransFile janela;
    auto *contador = controlo<QLabel>(&janela, u"lbContaFicheiros"_s);
    // Before any file starts, the counter shows its placeholder text.
    QCOMPARE(contador->text(), u"Ficheiro x de y"_s);
    transfer::EnvioFTP envio(c);
    janela.acompanha(&envio);
    janela.show();
    QVERIFY(envio.envia({ficheiro}));

    QVERIFY(mensagens->mensagens.isEmpty());
    QCOMPARE(contador->text(), u"Ficheiro 1 de 1"_s);
    QCOMPARE(controlo<QProgressBar>(&janela, u"Pb"_s)->value(), 100);
    // With no locale set, the expected text is built with the system's group separator, so 300000
    // reads 300,000 under the C locale.
    QVERIFY(controlo<QLabel>(&janela, u"lbUploadRate"_s)
                ->text()
                .startsWith(u"Total enviado - 300,000 bytes - Velocidade de envio "_s.replace(
                    u',', QLocale::system().groupSeparator())));
    const QString t = u"<09:05:07> "_s;
    // Seven entries, including the existence check logged twice, all stamped with the fixed time.
    QCOMPARE(
        linhas(&janela),
        (QStringList{t + u" Aviso Ligação ao servidor aberta."_s,
                     t + u"Inicio de upload "_s + ficheiro, t + u"Fim do upload "_s + ficheiro,
                     t + u" Aviso Ficheiro Expedicao_1.txt enviado com sucesso!"_s,
                     t + u" Aviso Verificar se o ficheiro Expedicao_1.txt existe no servidor"_s,
                     t + u" Aviso Verificar se o ficheiro Expedicao_1.txt existe no servidor"_s,
                     t + u" Aviso Ligação terminada"_s}));
    QCOMPARE(conteudo(servidor.root() + u"/Expedicao_1.txt"_s), QByteArray(300'000, 'x'));
}

void tst_frmTransFile::ligacaoFalhada()
{
    FtpServer servidor;
    if (!FtpServer::available())
        QSKIP("pyftpdlib is not installed (scripts/bootstrap installs python3-pyftpdlib)");
    QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
    const QString endereco = servidor.endereco();
    // The server is started only to obtain a free address and then stopped, so the connection is
    // refused.
    servidor.stop(); // nothing listens there now
    config::ConfiguracaoFTP c;
    c.Servidor = endereco;
    const QString ficheiro = m_ambiente->ficheiro(u"a.txt"_s);
    {
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a");
    }
    GravaMensagens mensagens;

    transfer::EnvioFTP envio(c);
    frmTransFile janela;
    janela.acompanha(&envio);
    janela.show();
    QVERIFY(!envio.envia({ficheiro}));

    QVERIFY(mensagens->mensagens.isEmpty());
    const QStringList l = linhas(&janela);
    QCOMPARE(l.size(), 1);
    // The failure leaves a single log entry holding the client's last error, shows no message box,
    // and the counter keeps its placeholder because no file began.
    QCOMPARE(l.at(0), u"<09:05:07> <<ERRO>> "_s + envio.cliente().ultimoErro());
    QCOMPARE(controlo<QLabel>(&janela, u"lbContaFicheiros"_s)->text(), u"Ficheiro x de y"_s);
}

// A sender other than FTP: its counter, its progress over all the files on
// the bar, its failure in the log; a sender no longer followed changes nothing.
void tst_frmTransFile::outroRemetente()
{
    transfer::EnvioMail envio{config::ConfiguracaoSMTP{}};
    frmTransFile janela;
    janela.acompanha(&envio);
    emit envio.Ficheiro(2, 3, u"/saida/b.txt"_s);
    emit envio.Progresso(50, 200);
    emit envio.Erro(u"535 Autenticação recusada"_s);

    QCOMPARE(controlo<QLabel>(&janela, u"lbContaFicheiros"_s)->text(), u"Ficheiro 2 de 3"_s);
    // Progress is measured against the total: 50 of 200 bytes puts the bar at 25.
    QCOMPARE(controlo<QProgressBar>(&janela, u"Pb"_s)->value(), 25);
    QVERIFY(controlo<QLabel>(&janela, u"lbUploadRate"_s)
                ->text()
                .startsWith(u"Total enviado - 50 bytes - Velocidade de envio "_s));
    QCOMPARE(linhas(&janela), QStringList{u"<09:05:07> <<ERRO>> 535 Autenticação recusada"_s});

    // Passing null stops following the sender, so the later Ficheiro(3, 3, …) leaves the counter
    // at "Ficheiro 2 de 3".
    janela.acompanha(nullptr);
    emit envio.Ficheiro(3, 3, u"/saida/c.txt"_s);
    QCOMPARE(controlo<QLabel>(&janela, u"lbContaFicheiros"_s)->text(), u"Ficheiro 2 de 3"_s);
}

QTEST_MAIN(tst_frmTransFile)
#include "tst_frmtransfile.moc"
