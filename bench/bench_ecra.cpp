// CTT export of the busiest day of a 20,000-document demo database, twice,
// each on its own copy of the demo: once through the CTT screen as the
// operator drives it (main window, "Processamento", Listar, Exportar) and
// once as the command line runs it. Prints both times and their ratio, and
// checks that both wrote the same file. Each is run `--repeat` times (3),
// every time on a fresh copy, and the fastest run counts, so that other work
// on the machine weighs less. Run: bench_ecra [--documents N] [--repeat R].
// Not part of the test suite.

#include "comum.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/platform/recordset.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/carriers/frmctt.h"
#include "gui/widgets/mensagem.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <memory>

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

// Counts what would have reached the operator; the bench prints it.
class MensageiroContador : public Mensageiro
{
public:
    void mostra(const QString &texto, TipoMensagem) override { mensagens << texto; }
    bool pergunta(const QString &texto, bool respostaPorOmissao) override
    {
        mensagens << texto;
        return respostaPorOmissao;
    }
    QStringList mensagens;
};

struct Tempos {
    qint64 listaMs = 0;
    qint64 totalMs = 0;
    int linhas = 0;
    int pinturas = 0;    // times the screen's progress bar was painted
    QByteArray ficheiro; // what was written
};

// A fresh copy of the demo in `pasta`: its database, and its configuration
// pointing the output at the copy's own folder.
QString copiaDemo(const QString &modelo, const QString &pasta)
{
    QDir().mkpath(pasta + u"/out/armazem1"_s);
    QDir().mkpath(pasta + u"/out/armazem2"_s);
    const QString cfg = pasta + u"/zunEdi.zun"_s;
    if (!QFile::copy(modelo + u"/demo.db"_s, pasta + u"/demo.db"_s) ||
        !QFile::copy(modelo + u"/zunEdi.zun"_s, cfg))
        qFatal("could not copy the demo");
    QFile(cfg).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    config::GravaDirectoria(cfg, QDir::toNativeSeparators(pasta + u"/out"_s));
    config::ConfiguracaoSQL sql = config::LeConfiguracaoSQL(cfg);
    sql.BaseDados = QDir::toNativeSeparators(pasta + u"/demo.db"_s);
    config::GravaConfiguracaoSQL(cfg, sql);
    return cfg;
}

QByteArray ficheiroCtt(const QString &pasta)
{
    const QStringList nomes = QDir(pasta + u"/out"_s).entryList({u"Ctt_*.txt"_s}, QDir::Files);
    if (nomes.size() != 1)
        return {};
    QFile f(pasta + u"/out/"_s + nomes.first());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the paint events of one widget.
class ContaPinturas : public QObject
{
public:
    int pinturas = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++pinturas;
        return QObject::eventFilter(watched, event);
    }
};

template <typename T> T *controlo(QWidget *ecra, const QString &nome)
{
    T *w = ecra->findChild<T *>(nome);
    if (!w)
        qFatal("missing control %s", qPrintable(nome));
    return w;
}

Tempos pelaConsola(const QString &pasta, const QString &cfg, const QDate &dia)
{
    Db db;
    db.openSqlite(pasta + u"/demo.db"_s);
    Tempos t;
    QElapsedTimer relogio;
    relogio.start();
    auto d = exports::ExportacaoDoTipo(config::CTT);
    d->liga(db, cfg);
    RecordSet rs;
    if (!d->lista(dia, false, rs))
        qFatal("listing failed: %s", qPrintable(d->errorString()));
    const QList<int> linhas = d->linhasEscolhidas(rs, -1);
    t.listaMs = relogio.elapsed();
    if (!d->exporta(rs, linhas))
        qFatal("export failed: %s", qPrintable(d->errorString()));
    t.totalMs = relogio.elapsed();
    t.linhas = int(linhas.size());
    t.ficheiro = ficheiroCtt(pasta);
    return t;
}

Tempos peloEcra(const QString &pasta, const QString &cfg, const QDate &dia)
{
    Db db;
    db.openSqlite(pasta + u"/demo.db"_s);
    auto janela = std::make_unique<gui::frmMain>(cfg);
    janela->setMybd(db);
    // Room for the whole CTT screen: a bar clipped away is never painted.
    janela->resize(1280, 960);
    janela->show();
    // Painted only once the window is on screen, as the operator sees it.
    QElapsedTimer espera;
    espera.start();
    while (!(janela->windowHandle() && janela->windowHandle()->isExposed()) &&
           espera.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!janela->windowHandle() || !janela->windowHandle()->isExposed())
        qFatal("the main window was never exposed");

    auto *ecra = qobject_cast<gui::frmCTT *>(janela->ChamaProcessamento());
    if (!ecra)
        qFatal("the CTT screen did not open");
    QCoreApplication::processEvents();
    controlo<QDateEdit>(ecra, u"CampoData"_s)->setDate(dia);

    Tempos t;
    QElapsedTimer relogio;
    relogio.start();
    controlo<QPushButton>(ecra, u"btExtrair"_s)->click();
    t.listaMs = relogio.elapsed();
    QPointer<gui::frmCTT> vivo(ecra);
    ContaPinturas contador;
    controlo<QProgressBar>(ecra, u"Pb"_s)->installEventFilter(&contador);
    controlo<QPushButton>(ecra, u"btConf"_s)->click();
    t.totalMs = relogio.elapsed();
    t.pinturas = contador.pinturas;
    if (t.pinturas == 0)
        qFatal("the progress bar was never painted: it is out of sight");
    QCoreApplication::processEvents();
    if (vivo && vivo->isVisible())
        qFatal("the CTT screen stayed open: the export failed");
    t.ficheiro = ficheiroCtt(pasta);
    t.linhas = int(t.ficheiro.count("\r\n"));
    janela.reset();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, key and per-user folders of a throw-away home.
    QTemporaryDir casa;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(casa.filePath(u"data"_s)));
    qputenv("ZUNEDI_KEY_FILE", QFile::encodeName(casa.filePath(u"key"_s)));
    preparaHoraLocal();
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, casa.filePath(u"config"_s));
    auto mensageiro = std::make_shared<MensageiroContador>();
    instalaMensageiro(mensageiro);

    // About 5,000 CTT documents on the busiest day.
    int documents = 33000;
    int repeticoes = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--documents"_s); i >= 0 && i + 1 < args.size())
        documents = args.at(i + 1).toInt();
    if (const qsizetype i = args.indexOf(u"--repeat"_s); i >= 0 && i + 1 < args.size())
        repeticoes = qMax(1, args.at(i + 1).toInt());

    const QString modelo = casa.filePath(u"modelo"_s);
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(modelo, o);
    const QString cfgModelo = modelo + u"/zunEdi.zun"_s;
    // Every shipping mode: the whole day's documents of the CTT types.
    config::ConfiguracaoCTT ctt = config::LeConfiguracaoCTT(cfgModelo);
    ctt.Seleccao.clear();
    config::GravaConfiguracaoCTT(cfgModelo, ctt);

    QDate busiest;
    {
        Db db;
        db.openSqlite(modelo + u"/demo.db"_s);
        busiest = bench::diaMaisCheio(db).first;
    }
    // The same instant for both runs: the same file name and marks.
    Clock::setFixed(QDateTime(busiest, QTime(18, 0)));
    gui::registaEcras();

    // The fastest of the runs; the two faces take turns.
    Tempos consola, ecra;
    bool iguais = true;
    for (int i = 0; i < repeticoes; ++i) {
        const QString pastaConsola = casa.filePath(u"consola%1"_s.arg(i));
        const Tempos c = pelaConsola(pastaConsola, copiaDemo(modelo, pastaConsola), busiest);
        const QString pastaEcra = casa.filePath(u"ecra%1"_s.arg(i));
        const Tempos e = peloEcra(pastaEcra, copiaDemo(modelo, pastaEcra), busiest);
        std::printf("run %d: command line %lld ms, screen %lld ms\n", i + 1, c.totalMs, e.totalMs);
        iguais = iguais && !c.ficheiro.isEmpty() && c.ficheiro == e.ficheiro;
        if (i == 0 || c.totalMs < consola.totalMs)
            consola = c;
        if (i == 0 || e.totalMs < ecra.totalMs)
            ecra = e;
        QDir(pastaConsola).removeRecursively();
        QDir(pastaEcra).removeRecursively();
    }

    std::printf("busiest day %s: %d documents exported\n",
                qPrintable(busiest.toString(Qt::ISODate)), consola.linhas);
    std::printf("fastest of %d runs each\n", repeticoes);
    std::printf("command line: listing %5lld ms, listing + export %5lld ms\n", consola.listaMs,
                consola.totalMs);
    std::printf("screen:       listing %5lld ms, listing + export %5lld ms\n", ecra.listaMs,
                ecra.totalMs);
    const qint64 exportaConsola = consola.totalMs - consola.listaMs;
    const qint64 exportaEcra = ecra.totalMs - ecra.listaMs;
    std::printf("progress bar painted %d times for %d rows\n", ecra.pinturas, ecra.linhas);
    std::printf("export alone: command line %lld ms, screen %lld ms\n", exportaConsola,
                exportaEcra);
    std::printf("screen / command line: %.2fx (listing + export), %.2fx (export alone)\n",
                consola.totalMs ? double(ecra.totalMs) / double(consola.totalMs) : 0.0,
                exportaConsola ? double(exportaEcra) / double(exportaConsola) : 0.0);
    std::printf("same file from both: %s\n", iguais ? "yes" : "NO");
    for (const QString &m : std::as_const(mensageiro->mensagens))
        std::printf("message: %s\n", qPrintable(m));
    return iguais && mensageiro->mensagens.isEmpty() ? 0 : 1;
}
