// Tape, CTM, CARF, GoExpress and Torrestir: listing and export of demo days,
// busiest first, until enough documents have been exported. Per type:
// documents exported, statements per exported document (export steps and
// listing counted apart), documents per second for the export and peak
// memory. Already exported documents are listed too, so that Tape and CTM
// export the same documents one after the other.
// Run: bench_transportadoras [--documents N] [--target N] [--type T] [--analyze].
// Not part of the test suite.

#include "comum.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zunedi;

namespace {

// Errors go to stderr; the "file created" notice of every run is dropped.

// Peak resident memory in KiB. Linux lets the high-water mark be reset, so
// each type's figure is its own and not the demo build's.
void reiniciaPicoMemoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

long picoMemoriaKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &linha : f.readAll().split('\n'))
            if (linha.startsWith("VmHWM:"))
                return linha.mid(6).trimmed().split(' ').value(0).toLong();
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

struct Resultado {
    int dias = 0;          // days listed
    int execucoes = 0;     // export runs (days with documents)
    qint64 documentos = 0; // documents exported
    qint64 instrucoesExportacao = 0;
    qint64 instrucoesListagem = 0;
    double piorExecucao = 0; // most export statements per document in one run
    qint64 nsExportacao = 0;
    qint64 nsLinhas = 0; // ExportaFicheiro alone: the rows written and marked
    qint64 nsListagem = 0;
    long picoKiB = 0;
    bool falhou = false;
};

Resultado mede(int tipo, Db &db, const QString &cfg, const std::vector<QDate> &dias, qint64 alvo,
               const QDateTime &inicio, int &execucao)
{
    Resultado r;
    reiniciaPicoMemoria();
    const auto w = exports::criaEscritorTransportadora(tipo);
    w->bd = &db;
    w->ficheiroConfiguracao = cfg;
    QElapsedTimer t;
    for (const QDate &dia : dias) {
        RecordSet rs;
        db.resetStatementCount();
        t.start();
        if (!w->ListaDocumentos(dia, true, rs)) {
            r.falhou = true;
            break;
        }
        r.nsListagem += t.nsecsElapsed();
        r.instrucoesListagem += db.statementCount();
        ++r.dias;
        if (rs.RecordCount() == 0)
            continue;

        // A second per run: every run writes files of its own name.
        Clock::setFixed(inicio.addSecs(++execucao));
        db.resetStatementCount();
        t.start();
        rs.MoveFirst();
        bool ok = w->Ficheiros_Abrir();
        const qint64 antesLinhas = t.nsecsElapsed();
        ok = ok && w->ExportaFicheiro(rs);
        r.nsLinhas += t.nsecsElapsed() - antesLinhas;
        if (!ok || !w->Ficheiros_Fechar()) {
            r.falhou = true;
            break;
        }
        r.nsExportacao += t.nsecsElapsed();
        r.instrucoesExportacao += db.statementCount();
        r.piorExecucao = std::max(r.piorExecucao, double(db.statementCount()) / rs.RecordCount());
        r.documentos += rs.RecordCount();
        ++r.execucoes;
        if (r.documentos >= alvo)
            break;
    }
    r.picoKiB = picoMemoriaKiB();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int documents = 20000;
    qint64 alvo = 5000;
    int soTipo = 0;
    const QStringList args = app.arguments();
    auto opcao = [&](const QString &nome, auto &valor) {
        if (const qsizetype i = args.indexOf(nome); i >= 0 && i + 1 < args.size())
            valor = args.at(i + 1).toInt();
    };
    opcao(QStringLiteral("--documents"), documents);
    opcao(QStringLiteral("--target"), alvo);
    opcao(QStringLiteral("--type"), soTipo);
    // Table statistics, as a maintained database would have them: without
    // them SQLite may not choose the date index for a day's listing.
    const bool estatisticas = args.contains(QStringLiteral("--analyze"));

    QTemporaryDir dir;
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(dir.path(), o);
    const QString cfg = dir.filePath(QStringLiteral("zunEdi.zun"));

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    if (estatisticas)
        db.exec(QStringLiteral("ANALYZE"));
    QMap<QDate, int> porDia;
    const RecordSet datas = db.query(QStringLiteral("SELECT DATA FROM DOCGCCAB"));
    for (int r = 0; r < datas.RecordCount(); ++r)
        ++porDia[Db::readDateTime(datas.value(r, 0)).date()];
    std::vector<QDate> dias(porDia.keyBegin(), porDia.keyEnd());
    std::stable_sort(dias.begin(), dias.end(), [&](const QDate &a, const QDate &b) {
        return porDia.value(a) > porDia.value(b);
    });

    std::printf("demo: %d documents over %zu days%s; target %lld exported documents per type\n",
                documents, dias.size(), estatisticas ? ", with ANALYZE statistics" : "", alvo);
    std::printf("%-10s %5s %5s %7s %12s %10s %10s %10s %10s %10s %10s %10s %9s\n", "type", "days",
                "runs", "docs", "export st/d", "worst run", "list st/d", "list ms", "export ms",
                "docs/s", "rows ms", "rows/s", "peak MiB");

    const struct {
        int tipo;
        const char *nome;
    } tipos[] = {{config::Tape, "Tape"},
                 {config::CTM, "CTM"},
                 {config::CARF, "CARF"},
                 {config::GoExpress, "GoExpress"},
                 {config::TorrestirEdi, "Torrestir"}};
    const QDateTime inicio(o.date, QTime(18, 30, 0));
    int estado = 0, execucao = 0;
    for (const auto &[tipo, nome] : tipos) {
        if (soTipo && soTipo != tipo)
            continue;
        const Resultado r = mede(tipo, db, cfg, dias, alvo, inicio, execucao);
        const double docs = double(std::max<qint64>(r.documentos, 1));
        const double exportMs = double(r.nsExportacao) / 1e6;
        const double linhasMs = double(r.nsLinhas) / 1e6;
        std::printf(
            "%-10s %5d %5d %7lld %12.2f %10.2f %10.3f %10.1f %10.1f %10.0f %10.1f %10.0f %9ld\n",
            nome, r.dias, r.execucoes, r.documentos, double(r.instrucoesExportacao) / docs,
            r.piorExecucao, double(r.instrucoesListagem) / docs, double(r.nsListagem) / 1e6,
            exportMs, exportMs > 0 ? double(r.documentos) * 1000.0 / exportMs : 0.0, linhasMs,
            linhasMs > 0 ? double(r.documentos) * 1000.0 / linhasMs : 0.0, r.picoKiB / 1024);
        if (r.falhou) {
            std::fprintf(stderr, "%s: the run failed\n", nome);
            estado = 1;
        }
    }
    std::printf(
        "export: Ficheiros_Abrir + ExportaFicheiro + Ficheiros_Fechar (st/d: statements per "
        "exported document, worst run: the highest of one day); rows: ExportaFicheiro alone, "
        "without the per-run opening, fsync and commit; list st/d: listing statements per "
        "exported document\n");
    return estado;
}
