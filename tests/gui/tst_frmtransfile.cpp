// The transfer window: the log (time stamps, texts, always showing its newest
// line), error boxes before their log line, the rate line's number forms, the
// progress bar, and a real upload to a local FTP server shown in the window.

#include "guitestutil.h"

#include "config/configuracao.h"
#include "fixtures/ftpserver.h"
#include "platform/clock.h"
#include "transfer/cl_ftp2.h"
#include "transfer/frmtransfile.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

template <typename T> T *controlo(QWidget *w, const QString &nome)
{
    T *c = w->findChild<T *>(nome);
    if (!c)
        qFatal("control %s not found", qPrintable(nome));
    return c;
}

QStringList linhas(QWidget *janela)
{
    QStringList l;
    auto *lista = controlo<QListWidget>(janela, u"Lista"_s);
    for (int i = 0; i < lista->count(); ++i)
        l << lista->item(i)->text();
    return l;
}

// Records each box with its title and how many log lines existed when it opened.
class MensageiroComTitulo : public Mensageiro
{
public:
    explicit MensageiroComTitulo(QWidget *janela) : m_janela(janela) {}
    void mostra(const QString &texto, TipoMensagem tipo) override
    {
        mostraComTitulo(texto, tipo, u"EDI"_s);
    }
    void mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo) override
    {
        caixas << Caixa{texto, tipo, titulo, int(linhas(m_janela).size())};
    }
    bool pergunta(const QString &, bool r) override { return r; }

    struct Caixa {
        QString texto;
        TipoMensagem tipo;
        QString titulo;
        int linhasAntes;
    };
    QList<Caixa> caixas;

private:
    QWidget *m_janela;
};

} // namespace

class tst_frmTransFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registoMostraSempreAUltimaLinha();
    void erroCaixaAntesDoRegisto();
    void linhaVelocidade_data();
    void linhaVelocidade();
    void envioReal();
    void ligacaoFalhada();

private:
    std::unique_ptr<AmbientePrivado> m_ambiente;
};

void tst_frmTransFile::init()
{
    m_ambiente = std::make_unique<AmbientePrivado>();
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
}

void tst_frmTransFile::cleanup()
{
    Clock::setFixed(QDateTime());
}

void tst_frmTransFile::registoMostraSempreAUltimaLinha()
{
    frmTransFile janela;
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    auto *ftp = janela.myFtp();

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
    QCOMPARE(lista->currentRow(), 201);
    const QRect ultima = lista->visualItemRect(lista->item(201));
    QVERIFY(lista->viewport()->rect().contains(ultima.center()));
}

void tst_frmTransFile::erroCaixaAntesDoRegisto()
{
    frmTransFile janela;
    janela.show();
    auto m = std::make_shared<MensageiroComTitulo>(&janela);
    const auto anterior = instalaMensageiro(m);

    emit janela.myFtp()->Erro(u"Não existe ligação para enviar o ficheiro!"_s);
    instalaMensageiro(anterior);

    QCOMPARE(m->caixas.size(), 1);
    QCOMPARE(m->caixas.at(0).texto, u"Não existe ligação para enviar o ficheiro!"_s);
    QCOMPARE(m->caixas.at(0).tipo, TipoMensagem::Erro);
    QCOMPARE(m->caixas.at(0).titulo, QString());
    QCOMPARE(m->caixas.at(0).linhasAntes, 0);
    QCOMPARE(linhas(&janela),
             QStringList{u"<09:05:07> <<ERRO>> Não existe ligação para enviar o ficheiro!"_s});
}

void tst_frmTransFile::linhaVelocidade_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("texto");

    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    // Zero prints nothing, so the amount's place is left empty.
    QTest::newRow("zero") << 0 << 0 << c << u"Total enviado -  - Velocidade de envio "_s;
    QTest::newRow("zero enviado") << 0 << 1500 << c << u"Total enviado -  - Velocidade de envio 1,500"_s;
    QTest::newRow("até 999") << 999 << 12 << c << u"Total enviado - 999 - Velocidade de envio 12"_s;
    QTest::newRow("milhões") << 1234567 << 2000000000 << c
                             << u"Total enviado - 1,234,567 - Velocidade de envio 2,000,000,000"_s;
    QTest::newRow("separador do locale") << 1234567 << 45678 << de
                                         << u"Total enviado - 1.234.567 - Velocidade de envio 45.678"_s;
}

void tst_frmTransFile::linhaVelocidade()
{
    QFETCH(int, tamanho);
    QFETCH(int, rate);
    QFETCH(QLocale, locale);
    QFETCH(QString, texto);

    frmTransFile janela;
    janela.setLocaleNumeros(locale);
    emit janela.myFtp()->UploadRate(tamanho, rate);
    QCOMPARE(controlo<QLabel>(&janela, u"lbUploadRate"_s)->text(), texto);
}

void tst_frmTransFile::envioReal()
{
    if (!FtpServer::available())
        QSKIP("pyftpdlib is not installed (scripts/bootstrap installs python3-pyftpdlib)");
    FtpServer servidor;
    QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
    const QString config = m_ambiente->ficheiro(u"zunEdi.zun"_s);
    config::ConfiguracaoFTP c;
    c.Servidor = servidor.endereco();
    c.UserName = servidor.userName();
    c.Password = servidor.password();
    c.TipoLigacao = u"1"_s;
    c.ModoTransferencia = u"1"_s;
    QVERIFY(config::GravaConfiguracaoFTP(config, c));
    const QString ficheiro = m_ambiente->ficheiro(u"Expedicao_1.txt"_s);
    {
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300'000, 'x'));
    }
    GravaMensagens mensagens;

    frmTransFile janela;
    auto *contador = controlo<QLabel>(&janela, u"lbContaFicheiros"_s);
    QCOMPARE(contador->text(), u"Ficheiro x de y"_s);
    janela.Start(config);
    QCOMPARE(janela.myFtp()->FicheiroIni, config);
    janela.show();
    QVERIFY(janela.Ligacao_Abrir());
    contador->setText(u"Ficheiro 1 de 1"_s);
    QVERIFY(janela.LIgacao_enviar(ficheiro));
    QVERIFY(janela.Ligacao_Fechar());

    QVERIFY(mensagens->mensagens.isEmpty());
    QCOMPARE(contador->text(), u"Ficheiro 1 de 1"_s);
    QCOMPARE(controlo<QProgressBar>(&janela, u"Pb"_s)->value(), 100);
    QVERIFY(controlo<QLabel>(&janela, u"lbUploadRate"_s)
                ->text()
                .startsWith(u"Total enviado - 300,000 - Velocidade de envio "_s.replace(
                    u',', QLocale::system().groupSeparator())));
    const QString t = u"<09:05:07> "_s;
    QCOMPARE(linhas(&janela),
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
    servidor.stop(); // nothing listens there now
    const QString config = m_ambiente->ficheiro(u"zunEdi.zun"_s);
    config::ConfiguracaoFTP c;
    c.Servidor = endereco;
    QVERIFY(config::GravaConfiguracaoFTP(config, c));
    GravaMensagens mensagens;

    frmTransFile janela;
    janela.Start(config);
    janela.show();
    QVERIFY(!janela.Ligacao_Abrir());

    QCOMPARE(mensagens->mensagens.size(), 1);
    QCOMPARE(mensagens->mensagens.at(0).tipo, TipoMensagem::Erro);
    const QStringList l = linhas(&janela);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0), u"<09:05:07> <<ERRO>> "_s + mensagens->mensagens.at(0).texto);
    QCOMPARE(controlo<QLabel>(&janela, u"lbContaFicheiros"_s)->text(), u"Ficheiro x de y"_s);
}

QTEST_MAIN(tst_frmTransFile)
#include "tst_frmtransfile.moc"
