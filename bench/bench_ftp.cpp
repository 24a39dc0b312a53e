// FTP upload throughput of cl_ftp2 against the curl command line, both
// sending a 50 MB file in binary passive mode to a local pyftpdlib server on
// 127.0.0.1. Best of three runs each. Run: bench_ftp [--mb N] [--runs N].
// Needs /usr/bin/python3 with pyftpdlib and /usr/bin/curl. Not part of the
// test suite.

#include "core/config/configuracao.h"
#include "core/transfer/cl_ftp2.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

// The same credentials are used to start the server, in the cl_ftp2 configuration and in the curl
// URL, so all three have to agree.
const QString kUser = u"bench"_s;
const QString kPass = u"b3nch-pw"_s;

quint16 portoLivre()
{
    // Listening on port 0 lets the system pick a free port, which is then released; another
    // process can take it before the server binds it, which is why the caller retries.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

bool aceitaLigacoes(quint16 porto)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, porto);
    // The connection attempt waits at most 200 ms, and abort drops the socket at once without a
    // graceful close.
    const bool ok = s.waitForConnected(200);
    s.abort();
    return ok;
}

// Starts the server on a free port; retries with another port when the one
// picked was taken in the meantime. Returns the port, 0 on failure.
quint16 arrancaServidor(QProcess &servidor, const QString &pasta)
{
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        const quint16 porto = portoLivre();
        // A failure to find a free port uses up one of the five attempts instead of ending the
        // search.
        if (!porto)
            continue;
        // The server logs every command; nobody reads it.
        servidor.setStandardOutputFile(QProcess::nullDevice());
        servidor.setStandardErrorFile(QProcess::nullDevice());
        servidor.start(u"/usr/bin/python3"_s, {u"-m"_s, u"pyftpdlib"_s, u"-i"_s, u"127.0.0.1"_s,
                                               u"-p"_s, QString::number(porto), u"-w"_s, u"-d"_s,
                                               pasta, u"-u"_s, kUser, u"-P"_s, kPass});
        // If the Python process cannot be started at all, the function gives up at once, since
        // another port would not help.
        if (!servidor.waitForStarted(5000))
            return 0;
        // This polls up to 100 times with 100 ms pauses, about 10 s plus the connect waits, and
        // stops early if the process exits, for example because the port was taken.
        for (int i = 0; i < 100 && servidor.state() == QProcess::Running; ++i) {
            if (aceitaLigacoes(porto))
                return porto;
            QThread::msleep(100);
        }
        // The failed server is killed and reaped before the same QProcess is started again on
        // another port.
        servidor.kill();
        servidor.waitForFinished(5000);
    }
    return 0;
}

bool criaFicheiro(const QString &caminho, qint64 tamanho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A 1 MiB block is refilled with 262,144 random 32-bit words on every pass, so no two blocks
    // of the file repeat.
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    auto *palavras = reinterpret_cast<quint32 *>(bloco.data());
    for (qint64 escrito = 0; escrito < tamanho;) {
        QRandomGenerator::global()->fillRange(palavras, bloco.size() / 4);
        // The last write is shortened to what remains: a size of 1.5 MiB writes 1 MiB, then 0.5
        // MiB.
        const qint64 n = qMin<qint64>(bloco.size(), tamanho - escrito);
        if (f.write(bloco.constData(), n) != n)
            return false;
        escrito += n;
    }
    return f.flush();
}

double mbPorSegundo(qint64 bytes, qint64 ns)
{
    // Results are in MiB per second: 50 MiB in 0.5 s (5e8 ns) gives 100, and a time of 0 gives 0.
    return ns > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 mb = 50;
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--mb"_s); i >= 0 && i + 1 < args.size())
        mb = args.at(i + 1).toLongLong();
    if (const qsizetype i = args.indexOf(u"--runs"_s); i >= 0 && i + 1 < args.size())
        runs = qMax(1, args.at(i + 1).toInt());
    // qint64 arithmetic keeps sizes above 2 GiB from overflowing.
    const qint64 tamanho = mb * 1024 * 1024;

    QTemporaryDir dir;
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(u"key"_s).toLocal8Bit());
    const QString local = dir.filePath(u"local"_s);
    const QString remota = dir.filePath(u"remote"_s);
    QDir().mkpath(local);
    QDir().mkpath(remota);
    const QString ficheiro = local + u"/data.bin"_s;
    if (!criaFicheiro(ficheiro, tamanho)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ficheiro));
        return 1;
    }

    QProcess servidor;
    const quint16 porto = arrancaServidor(servidor, remota);
    if (!porto) {
        std::fprintf(stderr, "FTP server did not start\n");
        return 1;
    }

    config::ConfiguracaoFTP c;
    // The port travels inside the server string as host:port.
    c.Servidor = u"127.0.0.1:"_s + QString::number(porto);
    c.UserName = kUser;
    c.Password = kPass;
    c.TipoLigacao = u"1"_s;       // passive
    c.ModoTransferencia = u"1"_s; // binary

    int falhas = 0;
    // The uploaded file is read directly from the server's folder on the same disk; a missing file
    // gives size 0, so the check fails.
    auto tamanhoRemoto = [&](const QString &nome) {
        return QFileInfo(remota + u'/' + nome).size();
    };

    // cl_ftp2: connect, upload (its own remote size check included), close.
    qint64 melhorNosso = 0;
    for (int r = 0; r < runs; ++r) {
        // Removing the previous copy first stops a failed run from showing the size left by an
        // earlier good one.
        QFile::remove(remota + u"/data.bin"_s);
        transfer::cl_ftp2 ftp;
        ftp.defineConfiguracao(c);
        qint64 sinais = 0;
        // The connections use the cl_ftp2 object as context, so they end when it is destroyed at
        // the end of each run.
        QObject::connect(&ftp, &transfer::cl_ftp2::Progresso, &ftp, [&sinais](int) { ++sinais; });
        QObject::connect(&ftp, &transfer::cl_ftp2::UploadRate, &ftp,
                         [&sinais](int, int) { ++sinais; });
        QObject::connect(&ftp, &transfer::cl_ftp2::Erro, &ftp, [](const QString &m) {
            std::fprintf(stderr, "cl_ftp2: %s\n", qPrintable(m));
        });
        QElapsedTimer t;
        t.start();
        // The upload is attempted only if the connection opened, and the timing stops before
        // Ligacao_Fechar, so closing the session is not measured.
        const bool ok = ftp.Ligacao_Abrir() && ftp.LIgacao_enviar(ficheiro);
        const qint64 ns = t.nsecsElapsed();
        ftp.Ligacao_Fechar();
        const qint64 recebido = tamanhoRemoto(u"data.bin"_s);
        const bool certo = ok && recebido == tamanho;
        std::printf("cl_ftp2 run %d: %s, %.1f ms, %.1f MB/s, remote %lld bytes, %lld signals\n",
                    r + 1, certo ? "ok" : "FAILED", double(ns) / 1e6, mbPorSegundo(tamanho, ns),
                    recebido, sinais);
        // Only correct runs compete for the best time, and 0 marks "none yet", so a run that fails
        // every time leaves it at 0.
        if (!certo)
            ++falhas;
        else if (!melhorNosso || ns < melhorNosso)
            melhorNosso = ns;
    }

    // curl -T: process start included, as a user of the command line pays it.
    qint64 melhorCurl = 0;
    // The URL carries the user and password and writes to copy.bin, so it never overwrites
    // cl_ftp2's data.bin.
    const QString url = u"ftp://"_s + kUser + u':' + kPass + u"@127.0.0.1:"_s +
                        QString::number(porto) + u"/copy.bin"_s;
    for (int r = 0; r < runs; ++r) {
        QFile::remove(remota + u"/copy.bin"_s);
        QProcess curl;
        // Standard output is discarded while standard error is kept; with -s -S curl stays quiet
        // except for errors, which are printed when a run fails.
        curl.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        curl.start(u"/usr/bin/curl"_s, {u"-s"_s, u"-S"_s, u"-T"_s, ficheiro, url});
        // waitForFinished(-1) waits without a time limit, and only a normal exit with code 0
        // counts as success.
        const bool ok = curl.waitForStarted(5000) && curl.waitForFinished(-1) &&
                        curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
        const qint64 ns = t.nsecsElapsed();
        const qint64 recebido = tamanhoRemoto(u"copy.bin"_s);
        const bool certo = ok && recebido == tamanho;
        if (!ok)
            std::fprintf(stderr, "curl: %s\n", curl.readAllStandardError().constData());
        std::printf("curl    run %d: %s, %.1f ms, %.1f MB/s, remote %lld bytes\n", r + 1,
                    certo ? "ok" : "FAILED", double(ns) / 1e6, mbPorSegundo(tamanho, ns), recebido);
        if (!certo)
            ++falhas;
        else if (!melhorCurl || ns < melhorCurl)
            melhorCurl = ns;
    }

    // Series: 20 uploads of 1 MB and 20 of the large file, one after the
    // other on one cl_ftp2 session, as a day's files go. None may stall:
    // each within 1.2 times the median of its series.
    const QString pequeno = local + u"/small.bin"_s;
    if (!criaFicheiro(pequeno, 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pequeno));
        return 1;
    }
    // Each of the two series gets its own session, with one connect for its 20 uploads.
    for (const QString &f : {pequeno, ficheiro}) {
        transfer::cl_ftp2 ftp;
        ftp.defineConfiguracao(c);
        if (!ftp.Ligacao_Abrir()) {
            ++falhas;
            // A session that will not open counts as one failure and skips that series.
            continue;
        }
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            if (!ftp.LIgacao_enviar(f))
                ++falhas;
            // A failed upload is still timed and takes part in the median.
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        ftp.Ligacao_Fechar();
        std::vector<double> ordenados = ms;
        std::sort(ordenados.begin(), ordenados.end());
        // With exactly 20 times sorted, the median is the mean of the 10th and 11th.
        const double mediana = (ordenados[9] + ordenados[10]) / 2;
        const double pior = ordenados.back();
        // Worked example: median 10 ms and worst 11.5 ms give 1.15x, within; this verdict is only
        // printed and does not change the exit code.
        std::printf("series of 20 x %lld bytes: median %.1f ms, worst %.1f ms (%.2fx, %s 1.2x)\n",
                    QFileInfo(f).size(), mediana, pior, pior / mediana,
                    pior <= 1.2 * mediana ? "within" : "NOT within");
    }

    // The server is asked to stop, and killed if it has not exited within 5 s.
    servidor.terminate();
    if (!servidor.waitForFinished(5000)) {
        servidor.kill();
        servidor.waitForFinished(5000);
    }

    // The ratio is printed only when both tools had at least one correct run, which also keeps the
    // division away from zero.
    if (melhorNosso && melhorCurl) {
        const double nosso = mbPorSegundo(tamanho, melhorNosso);
        const double deles = mbPorSegundo(tamanho, melhorCurl);
        // Worked example: 90 MB/s against curl's 100 gives 0.90, within the 0.8 bound.
        const double razao = nosso / deles;
        std::printf(
            "best of %d, %lld MB: cl_ftp2 %.1f MB/s, curl %.1f MB/s, ratio %.2f (%s 80 %%)\n", runs,
            mb, nosso, deles, razao, razao >= 0.8 ? "within" : "NOT within");
    }
    // Any failed run, failed series upload or series that could not connect makes the exit code 1.
    return falhas ? 1 : 0;
}
