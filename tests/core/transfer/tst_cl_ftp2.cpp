// The FTP client against a real pyftpdlib server on 127.0.0.1: the events and
// their texts, what reaches the server's folder (byte for byte), the commands
// it was sent (mode, transfer type), the temporary name and the rename, the
// retry, the size check, reconnection, and explicit FTPS with certificate
// verification.

#include "core/config/configuracao.h"
#include "core/platform/inifile.h"
#include "core/transfer/cl_ftp2.h"
#include "fixtures/ftpserver.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace Qt::StringLiterals;
using transfer::cl_ftp2;

namespace {

// The client's multi-line messages join their lines with CR LF, so every expected text below is
// built with this constant to match the client byte for byte.
const QString CRLF = u"\r\n"_s;

// A missing pyftpdlib skips the test instead of failing it; a server that does not start fails the
// test with the server's own error text. QSKIP and QVERIFY2 return from the caller, so this only
// works inside a void test function, and the do/while(false) lets it stand as one statement.
#define INICIA(servidor)                                                                           \
    do {                                                                                           \
        if (!FtpServer::available())                                                               \
            QSKIP("pyftpdlib is not installed (scripts/bootstrap installs python3-pyftpdlib)");    \
        QVERIFY2((servidor).start(), qPrintable((servidor).errorString()));                        \
    } while (false)

// Everything the client tells its owner, in order; progress and rate apart.
struct Eventos {
    // Each text signal is stored with its kind as a prefix ("Aviso: ", "Erro: ", "Start: ", "End:
    // "), so one list keeps the order across all four signals.
    QStringList linhas;
    // Every percentage in the order it was emitted; tests check that the last one is 100 and that
    // the series never goes down.
    QList<int> progresso;
    // Only the first argument of UploadRate is kept; the last value is compared with the file's
    // byte count.
    QList<int> tamanhos;

    // Signals emitted before this constructor runs are not recorded, so tests that build it after
    // Ligacao_Abrir leave the "connection open" notice out of their expectations.
    explicit Eventos(cl_ftp2 &ftp)
    {
        QObject::connect(&ftp, &cl_ftp2::Aviso,
                         [this](const QString &m) { linhas << u"Aviso: "_s + m; });
        QObject::connect(&ftp, &cl_ftp2::Erro,
                         [this](const QString &m) { linhas << u"Erro: "_s + m; });
        QObject::connect(&ftp, &cl_ftp2::UploadStart,
                         [this](const QString &m) { linhas << u"Start: "_s + m; });
        QObject::connect(&ftp, &cl_ftp2::UploadEnd,
                         [this](const QString &m) { linhas << u"End: "_s + m; });
        QObject::connect(&ftp, &cl_ftp2::Progresso, [this](int p) { progresso << p; });
        QObject::connect(&ftp, &cl_ftp2::UploadRate, [this](int t, int) { tamanhos << t; });
    }
    // Returns the text events and clears them, so each confere call sees only what happened since
    // the previous tira; the progress and size lists are never cleared.
    QStringList tira()
    {
        const QStringList l = linhas;
        linhas.clear();
        return l;
    }
};

// An expected event: the exact text, or a pattern where the library's words stand.
QString lit(const QString &texto)
{
    // Escapes regex metacharacters such as '.', '!', '(' and '?', so a fixed text matches only
    // itself inside confere's anchored pattern. Raw patterns stay unescaped where the library's or
    // the server's wording varies.
    return QRegularExpression::escape(texto);
}

// Fails when the number of events differs from the number of patterns, or when any event does not
// match the pattern at the same index.
void confere(const QStringList &eventos, const QStringList &padroes)
{
    // Every event received is appended to each failure message, one per line, so a mismatch shows
    // the whole sequence.
    const QString mostra = u"\n got: "_s + eventos.join(u"\n      "_s);
    // A failing QVERIFY2 returns from confere only; QtTest still records the failure for the
    // calling test.
    QVERIFY2(eventos.size() == padroes.size(), qPrintable(mostra));
    for (int i = 0; i < padroes.size(); ++i) {
        // \A and \z anchor the whole event, and the (?:...) group keeps an alternation inside a
        // pattern from escaping the anchors. DotMatchesEverything lets ".*" cross the CR LF inside
        // multi-line messages: "Erro: .*550.*" matches a first line plus a "550 ..." second line.
        const QRegularExpression rx(u"\\A(?:"_s + padroes.at(i) + u")\\z"_s,
                                    QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(rx.match(eventos.at(i)).hasMatch(),
                 qPrintable(u"event "_s + QString::number(i) + u" does not match "_s +
                            padroes.at(i) + mostra));
    }
}

// The events of a successful upload of `caminho` (remote name `nome`).
QStringList envioCerto(const QString &caminho, const QString &nome)
{
    // Index 0 is Start, 1 is End, 2 is the success notice, and 3 and 4 are the two existence-check
    // notices. Tests slice this list: mid(0, 4) for a failure after the first check, mid(1, 1) for
    // End alone, and mid(3) for the two checks.
    return {lit(u"Start: Inicio de upload "_s + caminho), lit(u"End: Fim do upload "_s + caminho),
            lit(u"Aviso: Ficheiro "_s + nome + u" enviado com sucesso!"_s),
            lit(u"Aviso: Verificar se o ficheiro "_s + nome + u" existe no servidor"_s),
            lit(u"Aviso: Verificar se o ficheiro "_s + nome + u" existe no servidor"_s)};
}

// Both constants are already escaped, so they go straight into an expected list.
const QString Aberta = lit(u"Aviso: Ligação ao servidor aberta."_s);
const QString Terminada = lit(u"Aviso: Ligação terminada"_s);

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    // An unreadable or missing file yields "<missing>" rather than an empty array, so it never
    // passes as an empty expected content and shows plainly in a failed QCOMPARE.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void escreve(const QString &caminho, const QByteArray &dados)
{
    // Creates the parent folders first, so names with a folder, such as "saida/a.txt", can be
    // written.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(dados), dados.size());
}

// Every file under the server's home, relative paths.
QStringList ficheirosServidor(const FtpServer &s)
{
    QStringList l;
    QDirIterator it(s.root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        l << QDir(s.root()).relativeFilePath(it.next());
    // Sorted so that comparisons do not depend on the order the directory iterator returns; only
    // files are listed, so folders the tests create do not show.
    l.sort();
    return l;
}

// 256 bytes holding every byte value, then CR LF LF CR, then 70,000 letters cycling a to z: 70,260
// bytes in all. Any line-end conversion would change both the content and the length.
QByteArray binario()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    b += "\r\n\n\r";
    for (int i = 0; i < 70'000; ++i)
        b += char('a' + i % 26);
    return b;
}

} // namespace

// The ways ligacaoRecusada makes the opening fail; the switch there sets up each one.
enum class Recusa {
    PasswordErrada,
    ServidorParado,
    PasswordIlegivel,
    ServidorComCaminho,
    ServidorComUtilizador
};
// Registers the enum so QTest can use it as a data column type.
Q_DECLARE_METATYPE(Recusa)

class tst_cl_ftp2 : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so each row gets a fresh folder.
    void init();

    void enviaFicheiro_data();
    void enviaFicheiro();
    void asciiAceitaOsFinsDeLinhaDoServidor_data();
    void asciiAceitaOsFinsDeLinhaDoServidor();
    void ficheiroIncompletoNaoFica_data();
    void ficheiroIncompletoNaoFica();
    void mudancaDeNome_data();
    void mudancaDeNome();
    void nomeRemoto_data();
    void nomeRemoto();
    void pastas_data();
    void pastas();
    void pastaInexistente();
    void ligacaoRecusada_data();
    void ligacaoRecusada();
    void reenvio_data();
    void reenvio();
    void ficheiroRecolhidoPeloServidor_data();
    void ficheiroRecolhidoPeloServidor();
    void religacao_data();
    void religacao();
    void variosFicheirosNumaLigacao();
    void ftps_data();
    void ftps();
    void chavesTLSSoQuandoUsadas();
    void verificaConfiguracao();

private:
    // The "FTP" section for server `s`; `extra` keys override the defaults.
    QString configura(const FtpServer &s, const QMap<QString, QString> &extra = {});
    // Writes `dados` under `nome` inside the test's temporary folder and returns the full path.
    QString local(const QString &nome, const QByteArray &dados);

    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_cl_ftp2::init()
{
    // A fresh temporary folder for this row; the one from the row before goes with the old
    // pointer.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_cl_ftp2::configura(const FtpServer &s, const QMap<QString, QString> &extra)
{
    config::ConfiguracaoFTP c;
    c.Servidor = s.endereco();
    c.UserName = s.userName();
    c.Password = s.password();
    // "1" means passive mode and binary transfer (TYPE I), as enviaFicheiro's first row confirms.
    c.TipoLigacao = u"1"_s;
    c.ModoTransferencia = u"1"_s;
    // The same file name on every call, so calling configura again rewrites the configuration that
    // a client already points to; pastaInexistente relies on this.
    const QString f = m_dir->filePath(u"zunEdi.zun"_s);
    // qFatal ends the whole run, because no test can go on without a configuration.
    if (!config::GravaConfiguracaoFTP(f, c))
        qFatal("cannot write the configuration");
    // The extra keys are written after the whole section, so they replace what
    // GravaConfiguracaoFTP wrote for the same key, including with an empty string.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        IniFile::write(f, u"FTP"_s, it.key(), it.value());
    return f;
}

QString tst_cl_ftp2::local(const QString &nome, const QByteArray &dados)
{
    const QString caminho = m_dir->filePath(nome);
    escreve(caminho, dados);
    return caminho;
}

void tst_cl_ftp2::enviaFicheiro_data()
{
    QTest::addColumn<QString>("tipoLigacao");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<bool>("passivo");
    QTest::addColumn<QString>("tipo");

    // The "1"/"1" keys give passive mode and binary type.
    QTest::newRow("passivo, binário") << u"1"_s << u"1"_s << binario() << true << u"TYPE I"_s;
    // "0" for the connection type gives active mode; binary stays.
    QTest::newRow("activo, binário") << u"0"_s << u"1"_s << binario() << false << u"TYPE I"_s;
    // Empty keys: active mode and the other transfer type (ASCII). Lines that
    // end in LF alone go out as CR LF and the server stores them back as LF.
    QTest::newRow("chaves vazias: activo, ASCII")
        << QString() << QString() << QByteArray("linha 1\nlinha 2 çã\n") << false << u"TYPE A"_s;
}

void tst_cl_ftp2::enviaFicheiro()
{
    QFETCH(QString, tipoLigacao);
    QFETCH(QString, modo);
    QFETCH(QByteArray, dados);
    QFETCH(bool, passivo);
    QFETCH(QString, tipo);

    FtpServer servidor;
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni =
        configura(servidor, {{u"Tipo Ligacao"_s, tipoLigacao}, {u"Modo Transferencia"_s, modo}});
    Eventos ev(ftp);
    const QString caminho = local(u"dados.bin"_s, dados);

    // LigacaoPassiva holds the mode read from the configuration when the connection opens.
    QVERIFY(ftp.Ligacao_Abrir());
    QCOMPARE(ftp.LigacaoPassiva, passivo);
    QVERIFY(ftp.ligado());
    confere(ev.tira(), {Aberta});

    QVERIFY(ftp.LIgacao_enviar(caminho));
    confere(ev.tira(), envioCerto(caminho, u"dados.bin"_s));
    QCOMPARE(conteudo(servidor.root() + u"/dados.bin"_s), dados);
    QCOMPARE(ev.progresso.last(), 100);
    // Progress may repeat a value but never goes backwards.
    QVERIFY(std::is_sorted(ev.progresso.cbegin(), ev.progresso.cend()));
    // The last rate event carries the full byte count, which for the binary rows is 70,260.
    QCOMPARE(ev.tamanhos.last(), int(dados.size()));

    QVERIFY(ftp.Ligacao_Fechar());
    confere(ev.tira(), {Terminada});
    QVERIFY(!ftp.ligado());

    // The type is set right before STOR; the data connection is the mode's.
    // The file goes up under a hidden name of its own and takes its name
    // once its size is checked.
    const QStringList cmds = servidor.commands();
    // The temporary name is a dot, the remote name, a dot, eight hex digits and ".part", for
    // example ".dados.bin.0a1b2c3d.part".
    const QRegularExpression temporario(u"^STOR (\\.dados\\.bin\\.[0-9a-f]{8}\\.part)$"_s);
    const qsizetype stor = cmds.indexOf(temporario);
    // stor must be above 0 because the TYPE command has to come right before it.
    QVERIFY2(stor > 0, qPrintable(cmds.join(u", "_s)));
    QCOMPARE(cmds.at(stor - 1), tipo);
    const QString parte = temporario.match(cmds.at(stor)).captured(1);
    // After STOR, the size is checked on the temporary name before the rename, in exactly this
    // order and with no other SIZE, RNFR or RNTO.
    QCOMPARE(cmds.mid(stor + 1).filter(QRegularExpression(u"^(SIZE|RNFR|RNTO) "_s)),
             (QStringList{u"SIZE "_s + parte, u"RNFR "_s + parte, u"RNTO dados.bin"_s}));
    QCOMPARE(ficheirosServidor(servidor), QStringList{u"dados.bin"_s});
    // Passive mode uses EPSV or PASV, and active mode uses EPRT or PORT; each check works in both
    // directions.
    QCOMPARE(cmds.contains(u"EPSV"_s) || cmds.contains(u"PASV"_s), passivo);
    QCOMPARE(cmds.filter(QRegularExpression(u"^(EPRT|PORT) "_s)).isEmpty(), passivo);
}

void tst_cl_ftp2::asciiAceitaOsFinsDeLinhaDoServidor_data()
{
    QTest::addColumn<bool>("servidorCrLf");
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<QByteArray>("guardado");

    // A Unix server stores every CR LF as LF, a Windows one keeps them: the
    // file arrived whole either way, whatever its own line ends.
    QTest::newRow("servidor LF, ficheiro CR LF")
        << false << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    QTest::newRow("servidor LF, ficheiro LF")
        << false << QByteArray("a\nb\n") << QByteArray("a\nb\n");
    QTest::newRow("servidor CR LF, ficheiro LF")
        << true << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("servidor CR LF, ficheiro CR LF")
        << true << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    // A CR of its own is no line end; a CR LF that already has one gets no other.
    QTest::newRow("servidor LF, CR solto e linhas mistas")
        << false << QByteArray("1\r2\r\n3\n\r\n") << QByteArray("1\r2\n3\n\n");
    // With a CR LF server: the lone CR stays, "2\r\n" stays as it was, the lone LF after 3 gains a
    // CR, and the final CR LF is kept.
    QTest::newRow("servidor CR LF, CR solto e linhas mistas")
        << true << QByteArray("1\r2\r\n3\n\r\n") << QByteArray("1\r2\r\n3\r\n\r\n");
}

void tst_cl_ftp2::asciiAceitaOsFinsDeLinhaDoServidor()
{
    QFETCH(bool, servidorCrLf);
    QFETCH(QByteArray, dados);
    QFETCH(QByteArray, guardado);

    FtpServer::Options o;
    o.asciiCrLf = servidorCrLf;
    FtpServer servidor(o);
    INICIA(servidor);
    cl_ftp2 ftp;
    // "0" for the transfer mode selects ASCII (TYPE A).
    ftp.FicheiroIni = configura(servidor, {{u"Modo Transferencia"_s, u"0"_s}});
    Eventos ev(ftp);
    const QString caminho = local(u"guia.txt"_s, dados);

    QVERIFY(ftp.Ligacao_Abrir());
    // On failure the message shows every event received, so the cause is visible.
    QVERIFY2(ftp.LIgacao_enviar(caminho), qPrintable(ev.linhas.join(u'\n')));
    confere(ev.tira(), QStringList{Aberta} + envioCerto(caminho, u"guia.txt"_s));
    QCOMPARE(conteudo(servidor.root() + u"/guia.txt"_s), guardado);
    QCOMPARE(ficheirosServidor(servidor), QStringList{u"guia.txt"_s});
}

void tst_cl_ftp2::ficheiroIncompletoNaoFica_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<int>("recebido");
    QTest::addColumn<int>("enviado");

    // 6 bytes sent, and the shortening server keeps 5.
    QTest::newRow("binário") << u"1"_s << QByteArray("a\r\nb\r\n") << 5 << 6;
    // "a\r\nb\r\nc" is 7 bytes locally; an LF server stores "a\nb\nc", 5 bytes, and keeps one
    // less, 4. The message gives the local length as what was sent.
    QTest::newRow("ASCII") << u"0"_s << QByteArray("a\r\nb\r\nc") << 4 << 7;
}

void tst_cl_ftp2::ficheiroIncompletoNaoFica()
{
    // The server keeps one byte less: the size check refuses the upload and
    // nothing is left where the partner collects files, nor anywhere else.
    QFETCH(QString, modo);
    QFETCH(QByteArray, dados);
    QFETCH(int, recebido);
    QFETCH(int, enviado);

    FtpServer::Options o;
    // The server stores every received file one byte short.
    o.encurtaRecebidos = true;
    FtpServer servidor(o);
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor, {{u"Modo Transferencia"_s, modo}});
    Eventos ev(ftp);
    const QString caminho = local(u"guia.txt"_s, dados);

    QVERIFY(ftp.Ligacao_Abrir());
    QVERIFY(!ftp.LIgacao_enviar(caminho));
    const QString erro = u"O ficheiro recebido não têm o mesmo tamanho do ficheiro enviado."_s +
                         CRLF + u"Ficheiro recebido ="_s + QString::number(recebido) + CRLF +
                         u"Ficheiro enviado ="_s + QString::number(enviado);
    // Start, End, the success notice and the first check notice, then the size error; the second
    // check notice never comes.
    confere(ev.tira(), QStringList{Aberta} + envioCerto(caminho, u"guia.txt"_s).mid(0, 4) +
                           QStringList{lit(u"Erro: "_s + erro)});
    // ultimoErro returns the same text the Erro signal carried.
    QCOMPARE(ftp.ultimoErro(), erro);
    QCOMPARE(ficheirosServidor(servidor), QStringList());
}

void tst_cl_ftp2::mudancaDeNome_data()
{
    QTest::addColumn<bool>("envioDirecto");
    QTest::addColumn<QString>("permissoes");
    QTest::addColumn<bool>("soSemDestino");
    QTest::addColumn<QByteArray>("existente"); // the file already there; null = none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("fica"); // what a.txt holds afterwards; null = no file

    const QString semMudarNomes = u"elradmwMT"_s; // no "f": RNFR and RNTO refused
    // A default-constructed QByteArray is null, which marks "no file"; isNull tells it apart from
    // content that is merely empty.
    const QByteArray nenhum;
    const QByteArray novo("novo\r\n");
    const QByteArray velho("velho\r\n");
    QTest::newRow("nome temporário, depois o final")
        << false << QString() << false << nenhum << true << novo;
    QTest::newRow("substitui o ficheiro que lá está")
        << false << QString() << false << velho << true << novo;
    // A server that will not rename onto an existing file: that one goes first.
    QTest::newRow("servidor que só muda para um nome livre")
        << false << QString() << true << velho << true << novo;
    // Without rename permission the temporary file cannot take its name, so the upload fails and
    // nothing is left.
    QTest::newRow("servidor que não muda nomes")
        << false << semMudarNomes << false << nenhum << false << nenhum;
    // The partner's file stays as it was: the server refused the upload's own
    // file, not the name.
    QTest::newRow("servidor que não muda nomes, ficheiro que lá está")
        << false << semMudarNomes << false << velho << false << velho;
    // A direct upload stores under the final name and needs no rename, so the refused permission
    // does not matter and the old file is replaced.
    QTest::newRow("servidor que não muda nomes, envio directo")
        << true << semMudarNomes << false << velho << true << novo;
}

void tst_cl_ftp2::mudancaDeNome()
{
    QFETCH(bool, envioDirecto);
    QFETCH(QString, permissoes);
    QFETCH(bool, soSemDestino);
    QFETCH(QByteArray, existente);
    QFETCH(bool, ok);
    QFETCH(QByteArray, fica);

    FtpServer::Options o;
    o.permissoes = permissoes;
    o.renomeiaSoSemDestino = soSemDestino;
    FtpServer servidor(o);
    INICIA(servidor);
    // isNull rather than isEmpty: only the rows that give content create the partner's file.
    if (!existente.isNull())
        escreve(servidor.root() + u"/a.txt"_s, existente);
    cl_ftp2 ftp;
    ftp.FicheiroIni =
        configura(servidor, envioDirecto ? QMap<QString, QString>{{u"Envio Directo"_s, u"1"_s}}
                                         : QMap<QString, QString>{});
    Eventos ev(ftp);
    const QString caminho = local(u"a.txt"_s, "novo\r\n");

    QVERIFY(ftp.Ligacao_Abrir());
    // EnvioDirecto is read from the "Envio Directo" key when the connection opens.
    QCOMPARE(ftp.EnvioDirecto, envioDirecto);
    QCOMPARE(ftp.LIgacao_enviar(caminho), ok);
    QCOMPARE(ficheirosServidor(servidor), fica.isNull() ? QStringList() : QStringList{u"a.txt"_s});
    if (!fica.isNull())
        QCOMPARE(conteudo(servidor.root() + u"/a.txt"_s), fica);

    const QStringList cmds = servidor.commands();
    const QStringList stor = cmds.filter(QRegularExpression(u"^STOR "_s));
    // Exactly one STOR in every row: a refused rename does not lead to another upload.
    QCOMPARE(stor.size(), 1);
    // A direct upload stores under the final name; otherwise the upload uses the temporary name.
    QCOMPARE(stor.first() == u"STOR a.txt"_s, envioDirecto);
    // RNFR is sent exactly when the upload is not direct.
    QCOMPARE(cmds.filter(QRegularExpression(u"^RNFR "_s)).isEmpty(), envioDirecto);
    if (ok) {
        confere(ev.tira(), QStringList{Aberta} + envioCerto(caminho, u"a.txt"_s));
        return;
    }
    // The refusal in the server's words, the temporary file gone, and the way out.
    const QString parte = stor.first().mid(5);
    // Expected: the refusal naming both files, the server's 550 reply on one line, the note that
    // the temporary file was deleted, then advice that mentions the «Enviar com o nome final»
    // option.
    confere(ev.tira(),
            QStringList{Aberta} + envioCerto(caminho, u"a.txt"_s).mid(0, 4) +
                QStringList{lit(u"Erro: O servidor recusou mudar o nome do ficheiro "_s + parte +
                                u" para a.txt: "_s) +
                            u"[^\\r\\n]*550 Not enough privileges[^\\r\\n]*"_s +
                            lit(CRLF + u"O ficheiro temporário foi apagado do servidor."_s + CRLF) +
                            u".*«Enviar com o nome final».*"_s});
    // Only the temporary file is deleted; the partner's existing a.txt is never touched.
    QVERIFY(cmds.contains(u"DELE "_s + parte));
    QVERIFY(!cmds.contains(u"DELE a.txt"_s));
    QVERIFY(ftp.ultimoErro().startsWith(u"O servidor recusou mudar o nome"_s));
}

void tst_cl_ftp2::nomeRemoto_data()
{
    QTest::addColumn<QString>("ficheiro");
    QTest::addColumn<QString>("nome");
    // The remote name is the part after the last separator.
    QTest::newRow("caminho com /") << u"saida/a.txt"_s << u"a.txt"_s;
#ifndef Q_OS_WIN
    // A Windows path: on Linux one file name, backslashes included (on
    // Windows a real path, outside the test's folder).
    QTest::newRow("caminho com \\") << u"C:\\out\\b.txt"_s << u"b.txt"_s;
#endif
    QTest::newRow("sem separador") << u"c.txt"_s << u"c.txt"_s;
    // '#' and '%41' reach the server literally; the name is not decoded.
    QTest::newRow("blancos, acentos, # e %")
        << u"Guia nº 1 #2 %41.txt"_s << u"Guia nº 1 #2 %41.txt"_s;
}

void tst_cl_ftp2::nomeRemoto()
{
    QFETCH(QString, ficheiro);
    QFETCH(QString, nome);

    FtpServer servidor;
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor);
    Eventos ev(ftp);
    // A relative name, so "saida/a.txt" creates a subfolder inside the temporary folder.
    local(ficheiro, "x\r\n");
    const QString antes = QDir::currentPath();
    // The relative path resolves against the current folder, so that is set to the temporary
    // folder for the upload.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const bool ok = ftp.Ligacao_Abrir() && ftp.LIgacao_enviar(ficheiro);
    // Restored before any check, so a failing QVERIFY does not leave the process in the temporary
    // folder.
    QDir::setCurrent(antes);

    QVERIFY(ok);
    confere(ev.tira(), QStringList{Aberta} + envioCerto(ficheiro, nome));
    QCOMPARE(ficheirosServidor(servidor), QStringList{nome});
    QCOMPARE(conteudo(servidor.root() + u'/' + nome), QByteArray("x\r\n"));
}

void tst_cl_ftp2::pastas_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("mudar");
    QTest::addColumn<QString>("destino");
    // `inicial` is the "Directoria" key, `mudar` is MudarDirectoria's argument, and `destino` is
    // relative to the server root, where the login lands.
    QTest::newRow("pasta de login") << QString() << QString() << u"a.txt"_s;
    QTest::newRow("relativa") << u"entrada/edi"_s << QString() << u"entrada/edi/a.txt"_s;
    // A leading '/' counts from the server root, not from the login folder.
    QTest::newRow("absoluta") << u"/saida"_s << QString() << u"saida/a.txt"_s;
    QTest::newRow("mudança relativa à actual")
        << u"entrada"_s << u"edi"_s << u"entrada/edi/a.txt"_s;
    QTest::newRow("mudança absoluta") << u"entrada/edi"_s << u"/saida"_s << u"saida/a.txt"_s;
    QTest::newRow("nomes com blancos")
        << u"com blancos"_s << u"sub pasta"_s << u"com blancos/sub pasta/a.txt"_s;
}

void tst_cl_ftp2::pastas()
{
    QFETCH(QString, inicial);
    QFETCH(QString, mudar);
    QFETCH(QString, destino);

    FtpServer servidor;
    INICIA(servidor);
    // The folders exist beforehand; pastaInexistente shows that a missing folder makes the client
    // fail.
    for (const char *p : {"entrada/edi", "saida", "com blancos/sub pasta"})
        QVERIFY(QDir(servidor.root()).mkpath(QString::fromUtf8(p)));
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor, {{u"Directoria"_s, inicial}});
    const QString caminho = local(u"a.txt"_s, "x");

    QVERIFY(ftp.Ligacao_Abrir());
    if (!mudar.isEmpty())
        QVERIFY(ftp.MudarDirectoria(mudar));
    // Two files in a row: the second goes where the first went.
    QVERIFY(ftp.LIgacao_enviar(caminho));
    QVERIFY(ftp.LIgacao_enviar(local(u"b.txt"_s, "y")));
    QString outro = destino;
    // Derives the second path from the first, for example "entrada/edi/a.txt" becomes
    // "entrada/edi/b.txt"; a sorts before b, which matches the sorted listing.
    outro.replace(u"a.txt"_s, u"b.txt"_s);
    QCOMPARE(ficheirosServidor(servidor), (QStringList{destino, outro}));
}

void tst_cl_ftp2::pastaInexistente()
{
    FtpServer servidor;
    INICIA(servidor);
    QVERIFY(QDir(servidor.root()).mkpath(u"entrada"_s));
    cl_ftp2 ftp;
    Eventos ev(ftp);

    // At the opening: the server's refusal, then the connection is closed.
    ftp.FicheiroIni = configura(servidor, {{u"Directoria"_s, u"nao/existe"_s}});
    QVERIFY(!ftp.Ligacao_Abrir());
    QVERIFY(!ftp.ligado());
    // No "connection open" notice: the server's 550 error comes, and then the connection is
    // closed.
    confere(ev.tira(), {u"Erro: .*550.*"_s, Terminada});
    QVERIFY(!ftp.ultimoErro().isEmpty());

    // Later: the error, and the folder stays where it was.
    ftp.FicheiroIni = configura(servidor, {{u"Directoria"_s, u"entrada"_s}});
    QVERIFY(ftp.Ligacao_Abrir());
    // Discards the opening events, so only the failed change is checked.
    ev.tira();
    QVERIFY(!ftp.MudarDirectoria(u"falta"_s));
    confere(
        ev.tira(),
        {u"Erro: Não foi possível entrar na pasta \"entrada/falta\" do servidor FTP .*550.*"_s});
    QVERIFY(ftp.LIgacao_enviar(local(u"a.txt"_s, "x")));
    // The failed change leaves the client in "entrada", so the file lands there.
    QCOMPARE(ficheirosServidor(servidor), QStringList{u"entrada/a.txt"_s});
}

void tst_cl_ftp2::ligacaoRecusada_data()
{
    QTest::addColumn<Recusa>("recusa");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<bool>("chegaAoServidor");

    // The library's and the server's words inside a sentence of our own.
    const QString servidor = u"Não foi possível ligar ao servidor FTP "_s +
                             QRegularExpression::escape(servidores::nomeLocal()) + u":\\d+: "_s;
    // 530 is the server's refusal of the login; the password was sent.
    QTest::newRow("password errada") << Recusa::PasswordErrada << servidor + u".*530.*"_s << true;
    QTest::newRow("servidor parado") << Recusa::ServidorParado << servidor + u".+"_s << false;
    // The client asks for the password again and never contacts the server.
    QTest::newRow("password ilegível")
        << Recusa::PasswordIlegivel << u".*Introduza-a novamente.*"_s << false;
    // Only a host and a port: a path or a user in the text makes no address.
    QTest::newRow("servidor com caminho")
        << Recusa::ServidorComCaminho << u"Servidor FTP inválido: .*"_s << false;
    QTest::newRow("servidor com utilizador")
        << Recusa::ServidorComUtilizador << u"Servidor FTP inválido: .*"_s << false;
}

void tst_cl_ftp2::ligacaoRecusada()
{
    QFETCH(Recusa, recusa);
    QFETCH(QString, erro);
    QFETCH(bool, chegaAoServidor);

    FtpServer servidor;
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor);
    // Reads the written configuration back, so a case can change one value and write it again.
    config::ConfiguracaoFTP c = config::LeConfiguracaoFTP(ftp.FicheiroIni);
    switch (recusa) {
    case Recusa::PasswordErrada:
        c.Password = u"errada"_s;
        QVERIFY(config::GravaConfiguracaoFTP(ftp.FicheiroIni, c));
        break;
    case Recusa::ServidorParado:
        servidor.stop();
        break;
    case Recusa::PasswordIlegivel: // encrypted with a key this machine does not have
        QVERIFY(IniFile::write(ftp.FicheiroIni, u"FTP"_s, u"Password"_s,
                               u"enc1:"_s + QString::fromLatin1(QByteArray(64, 'A').toBase64())));
        break;
    case Recusa::ServidorComCaminho:
        QVERIFY(IniFile::write(ftp.FicheiroIni, u"FTP"_s, u"Servidor"_s,
                               servidor.endereco() + u"/outra"_s));
        break;
    case Recusa::ServidorComUtilizador:
        QVERIFY(IniFile::write(ftp.FicheiroIni, u"FTP"_s, u"Servidor"_s,
                               u"x@"_s + servidor.endereco()));
        break;
    }
    // Created after the setup, so only the opening's events are recorded.
    Eventos ev(ftp);

    QVERIFY(!ftp.Ligacao_Abrir());
    QVERIFY(!ftp.ligado());
    // The reason, then a line break, and nothing else.
    confere(ev.tira(), {u"Erro: "_s + erro + u"\r\n"_s});
    // The fixture records the password masked, so "PASS ****" shows that the login reached the
    // server.
    QCOMPARE(servidor.commands().contains(u"PASS ****"_s), chegaAoServidor);
}

void tst_cl_ftp2::reenvio_data()
{
    QTest::addColumn<int>("falhas");
    QTest::newRow("a segunda tentativa passa") << 1;
    QTest::newRow("as duas falham") << 2;
}

void tst_cl_ftp2::reenvio()
{
    QFETCH(int, falhas);

    FtpServer::Options o;
    // The number of STOR commands the server fails, each with a 451 reply.
    o.falhasStor = falhas;
    FtpServer servidor(o);
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor);
    const QString caminho = local(u"a.txt"_s, "linha\r\n");
    QVERIFY(ftp.Ligacao_Abrir());
    // Created after opening, so the expectations start with the upload itself.
    Eventos ev(ftp);

    const bool ok = ftp.LIgacao_enviar(caminho);
    QCOMPARE(ok, falhas < 2);
    const QString inicio = lit(u"Start: Inicio de upload "_s + caminho);
    // The first attempt: Start, then a warning carrying the 451 reply and the retry notice, then a
    // second Start.
    QStringList esperado = {inicio,
                            lit(u"Aviso: Erro ao enviar o ficheiro a.txt."_s + CRLF) +
                                u".*451.*"_s +
                                lit(CRLF + u"Voltar a tentar reenviar o ficheiro a.txt"_s),
                            inicio};
    if (ok) // no success notice after a retry, straight to the check
        esperado << envioCerto(caminho, u"a.txt"_s).mid(1, 1)
                 << envioCerto(caminho, u"a.txt"_s).mid(3);
    else
        esperado << lit(u"Erro: Erro ao enviar o ficheiro a.txt."_s + CRLF) +
                        u"[^\\r\\n]*451[^\\r\\n]*"_s;
    confere(ev.tira(), esperado);
    // Exactly two STORs: one retry and no more, whether or not the retry works.
    QCOMPARE(servidor.commands().filter(u"STOR "_s).size(), 2);
    QCOMPARE(ficheirosServidor(servidor), ok ? QStringList{u"a.txt"_s} : QStringList{});
}

void tst_cl_ftp2::ficheiroRecolhidoPeloServidor_data()
{
    QTest::addColumn<bool>("envioDirecto");
    QTest::addColumn<QString>("enviadoComo");
    QTest::newRow("envio directo") << true << lit(u"a.txt"_s);
    // The server takes even the temporary file away: the rename has nothing
    // to work on, and nothing arrives under the final name.
    QTest::newRow("nome temporário") << false << u"\\.a\\.txt\\.[0-9a-f]{8}\\.part"_s;
}

void tst_cl_ftp2::ficheiroRecolhidoPeloServidor()
{
    QFETCH(bool, envioDirecto);
    QFETCH(QString, enviadoComo);

    FtpServer::Options o;
    // The server moves each received file out of its home into the folder recolhidos() names.
    o.recolheFicheiros = true;
    FtpServer servidor(o);
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor, {{u"Envio Directo"_s, envioDirecto ? u"1"_s : u"0"_s}});
    const QString caminho = local(u"a.txt"_s, "linha\r\n");
    QVERIFY(ftp.Ligacao_Abrir());
    Eventos ev(ftp);

    QVERIFY(!ftp.LIgacao_enviar(caminho));
    // The server's own answer to the size query says why.
    confere(ev.tira(),
            envioCerto(caminho, u"a.txt"_s).mid(0, 4)
                << lit(u"Erro: Erro no envio do ficheiro!."_s + CRLF + u"O ficheiro "_s) +
                       enviadoComo + lit(u" não existe no servidor: "_s) + u".*550.*"_s);
    // Only a direct upload puts a.txt in the collection folder, and it arrives whole.
    QCOMPARE(QFileInfo::exists(servidor.recolhidos() + u"/a.txt"_s), envioDirecto);
    if (envioDirecto)
        QCOMPARE(conteudo(servidor.recolhidos() + u"/a.txt"_s), QByteArray("linha\r\n"));
    QCOMPARE(ficheirosServidor(servidor), QStringList());
}

void tst_cl_ftp2::religacao_data()
{
    QTest::addColumn<bool>("abrirAntes");
    QTest::newRow("nunca aberta") << false;
    QTest::newRow("servidor caiu") << true;
}

void tst_cl_ftp2::religacao()
{
    QFETCH(bool, abrirAntes);

    FtpServer servidor;
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor);
    const QString caminho = local(u"a.txt"_s, "x");
    if (abrirAntes) {
        QVERIFY(ftp.Ligacao_Abrir());
        // The client is not told; it finds out only when it next tries to send.
        servidor.stop(); // its end of the connection closes with it
    }
    Eventos ev(ftp);

    // LIgacao_enviar reconnects on its own when there is no connection, and uploads if that works.
    const bool ok = ftp.LIgacao_enviar(caminho);
    QCOMPARE(ok, !abrirAntes);
    const QString semLigacao =
        lit(u"Aviso: Não existe ligação."_s + CRLF + u" Tentar voltar a estabelecer a ligação"_s);
    if (ok)
        confere(ev.tira(), QStringList{semLigacao, Aberta} + envioCerto(caminho, u"a.txt"_s));
    else
        confere(ev.tira(), {semLigacao, u"Erro: .+\\r\\n"_s,
                            lit(u"Erro: Não existe ligação para enviar o ficheiro!"_s)});
}

// Files sent one after the other travel on the one connection opened: the
// server sees one login, and every file arrives.
void tst_cl_ftp2::variosFicheirosNumaLigacao()
{
    FtpServer servidor;
    INICIA(servidor);
    cl_ftp2 ftp;
    ftp.FicheiroIni = configura(servidor);
    QVERIFY(ftp.Ligacao_Abrir());
    // Each file is checked on the server right after it is sent.
    for (int i = 0; i < 5; ++i) {
        const QString nome = u"f%1.txt"_s.arg(i);
        QVERIFY(ftp.LIgacao_enviar(local(nome, QByteArray::number(i))));
        QCOMPARE(conteudo(servidor.root() + u'/' + nome), QByteArray::number(i));
    }
    QVERIFY(ftp.Ligacao_Fechar());
    // One USER command means one login for all five uploads.
    QCOMPARE(servidor.commands().filter(QRegularExpression(u"^USER"_s)).size(), 1);
}

void tst_cl_ftp2::ftps_data()
{
    QTest::addColumn<bool>("servidorTLS");
    QTest::addColumn<bool>("comCA");
    QTest::addColumn<QString>("erro");

    QTest::newRow("certificado da CA de teste") << true << true << QString();
    // Without the test CA, the server's certificate is not accepted and the connection fails with
    // a certificate error.
    QTest::newRow("certificado não reconhecido") << true << false << u"(?i).*certificate.*"_s;
    // Never a silent fall-back to plain FTP with the password in clear.
    QTest::newRow("servidor sem TLS") << false << false << u".+"_s;
}

void tst_cl_ftp2::ftps()
{
    QFETCH(bool, servidorTLS);
    QFETCH(bool, comCA);
    QFETCH(QString, erro);

    // available(true) also requires the TLS support the server needs.
    if (servidorTLS && !FtpServer::available(true))
        QSKIP("PyOpenSSL is not installed (scripts/bootstrap installs python3-openssl)");
    if (servidorTLS && !comCA && servidores::sobWine())
        QSKIP("Wine's TLS accepts a certificate nobody vouches for; Windows does not");
    FtpServer::Options o;
    o.tls = servidorTLS;
    FtpServer servidor(o);
    INICIA(servidor);
    cl_ftp2 ftp;
    // TLS is always on; only the row that trusts the test CA gives a CA file, and the other rows
    // leave the key empty.
    ftp.FicheiroIni =
        configura(servidor, {{u"TLS"_s, u"1"_s},
                             {u"Certificados CA"_s, comCA ? servidor.caFile() : QString()}});
    Eventos ev(ftp);
    const QByteArray dados = binario();
    const QString caminho = local(u"seguro.bin"_s, dados);

    // The opening succeeds exactly when the row expects no error.
    const bool aberta = ftp.Ligacao_Abrir();
    QCOMPARE(aberta, erro.isEmpty());
    // Captured before any upload; the AUTH TLS check below needs only the opening's commands.
    const QStringList cmds = servidor.commands();
    if (!aberta) {
        confere(ev.tira(), {u"Erro: "_s + erro + u"\r\n"_s});
        // A failed TLS negotiation sends neither the user name nor the password.
        QVERIFY2(cmds.filter(u"PASS"_s).isEmpty() && cmds.filter(u"USER"_s).isEmpty(),
                 qPrintable(cmds.join(u", "_s)));
        return;
    }
    QVERIFY2(ftp.LIgacao_enviar(caminho), qPrintable(ev.linhas.join(u'\n') + servidor.log()));
    QVERIFY(ftp.Ligacao_Fechar());
    confere(ev.tira(),
            QStringList{Aberta} + envioCerto(caminho, u"seguro.bin"_s) + QStringList{Terminada});
    QCOMPARE(conteudo(servidor.root() + u"/seguro.bin"_s), dados);
    // TLS is negotiated before any other command.
    QCOMPARE(cmds.first(), u"AUTH TLS"_s);
    // Read again after the upload, because PROT P, which protects the data connection, comes with
    // the transfer.
    QVERIFY(servidor.commands().contains(u"PROT P"_s));
}

void tst_cl_ftp2::chavesTLSSoQuandoUsadas()
{
    const QString f = m_dir->filePath(u"c.zun"_s);
    config::ConfiguracaoFTP c;
    c.Servidor = u"ftp.exemplo.pt"_s;
    QVERIFY(config::GravaConfiguracaoFTP(f, c));
    // With TLS off and no CA file, neither key is written.
    QVERIFY(!IniFile(f).contains(u"FTP"_s, u"TLS"_s));
    QVERIFY(!IniFile(f).contains(u"FTP"_s, u"Certificados CA"_s));

    c.TLS = true;
    c.FicheiroCA = u"/etc/empresa/ca.pem"_s;
    QVERIFY(config::GravaConfiguracaoFTP(f, c));
    QCOMPARE(IniFile::read(f, u"FTP"_s, u"TLS"_s), u"1"_s);
    // Reading the file back gives an equal configuration, TLS and CA file included.
    QCOMPARE(config::LeConfiguracaoFTP(f), c);

    // Turned off again: written off, not left on.
    c.TLS = false;
    c.FicheiroCA.clear();
    QVERIFY(config::GravaConfiguracaoFTP(f, c));
    // Once turned off, TLS is written as "0", not left out.
    QCOMPARE(IniFile::read(f, u"FTP"_s, u"TLS"_s), u"0"_s);
    QCOMPARE(config::LeConfiguracaoFTP(f), c);
}

void tst_cl_ftp2::verificaConfiguracao()
{
    FtpServer servidor;
    INICIA(servidor);
    QVERIFY(QDir(servidor.root()).mkpath(u"entrada"_s));
    // The fields are set directly, with no configuration file behind them.
    cl_ftp2 ftp; // the dialog's values, no file
    ftp.Servidor = servidor.endereco();
    ftp.Utilizador = servidor.userName();
    ftp.Password = servidor.password();
    ftp.DirectoriaInicial = u"entrada"_s;
    Eventos ev(ftp);

    // An empty string means the login and the change of folder both worked; otherwise the text
    // carries the server's code, such as 550 for a missing folder or 530 for a wrong password.
    QCOMPARE(ftp.verificaConfiguracao(), QString());
    ftp.DirectoriaInicial = u"falta"_s;
    QVERIFY(ftp.verificaConfiguracao().contains(u"550"_s));
    ftp.DirectoriaInicial.clear();
    ftp.Password = u"errada"_s;
    QVERIFY(ftp.verificaConfiguracao().contains(u"530"_s));
    // The check emits no signals, and it leaves no connection open.
    QVERIFY(ev.linhas.isEmpty());
    QVERIFY(!ftp.ligado());
}

// Runs the tests under a QCoreApplication, with no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_cl_ftp2)
#include "tst_cl_ftp2.moc"
