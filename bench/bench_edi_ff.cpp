// EDI invoice files of a 20,000-document demo database: statements sent per
// document and documents per second over 5,000 invoices of the demo's
// invoice type and series, one file each, as a processing run writes them
// (announced, so read a batch at a time).
// Run: bench_edi_ff [--documents N] [--export N] [--dir DIR] (DIR: keep the demo
// there, in place of a temporary folder, and reuse it on the next run).
// Not part of the test suite.
//
// Every file is synced to disk before it is renamed into place, so on a disk
// the run mostly measures the disk; TMPDIR=/dev/shm (or --dir on a tmpfs)
// measures the writer itself.

#include "core/config/configuracao.h"
#include "core/demo/democatalog.h"
#include "core/demo/demodatabase.h"
#include "core/edi/edi_ff.h"
#include "core/platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace zunedi;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int documents = 20000;
    int exportar = 5000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--documents"));
        i >= 0 && i + 1 < args.size())
        documents = args.at(i + 1).toInt();
    if (const qsizetype i = args.indexOf(QStringLiteral("--export")); i >= 0 && i + 1 < args.size())
        exportar = args.at(i + 1).toInt();

    QTemporaryDir temporaria;
    QString base = temporaria.path();
    if (const qsizetype i = args.indexOf(QStringLiteral("--dir")); i >= 0 && i + 1 < args.size())
        base = args.at(i + 1);
    const QDir dir(base);
    QDir().mkpath(base);
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    QElapsedTimer t;
    t.start();
    const bool existente = dir.exists(QStringLiteral("demo.db"));
    if (!existente)
        demo::createDemo(dir.path(), o);
    const qint64 demoMs = t.elapsed();
    const QString cfg = dir.filePath(QStringLiteral("zunEdi.zun"));
    const QString pasta = config::LeDirectoria(cfg);

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    // The processing run's selection of the invoice type, not cancelled;
    // series 1 first, then the type's other series when it has too few.
    const QString tipo = demo::catalog::Fatura.toString();
    const RecordSet docs =
        db.query(QStringLiteral("SELECT TPDOC, NNUMDOC, SERIE, ANO FROM DOCGCCAB"
                                " WHERE TPDOC = ? AND NVIAS > -1 ORDER BY SERIE, ANO, NNUMDOC"),
                 {tipo});
    const int total = std::min(exportar, docs.RecordCount());

    edi::EDI_FF w;
    w.LigacaoDados = &db;
    w.ficheiroConfiguracao = cfg;
    int falhas = 0;
    db.resetStatementCount();
    t.restart();
    // As the processing run does: the documents announced, then asked for.
    QList<exports::ChaveDocumento> anunciados;
    for (int r = 0; r < total; ++r)
        anunciados.append({docs.value(r, 3).toInt(), docs.value(r, 0).toString(),
                           docs.value(r, 2).toString(), docs.value(r, 1).toLongLong()});
    w.AnunciaDocumentos(anunciados);
    for (int r = 0; r < total; ++r) {
        w.Tipodoc = docs.value(r, 0).toString();
        w.NumeroDocumento = docs.value(r, 1).toString();
        w.Serie = docs.value(r, 2).toString();
        w.Ano = docs.value(r, 3).toString();
        w.Ficheiros_Destino = pasta;
        if (!w.Gera_Ficheiro()) {
            if (++falhas <= 3)
                std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        }
    }
    const qint64 ms = t.elapsed();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    if (existente)
        std::printf("demo reused from %s\n", qPrintable(dir.path()));
    else
        std::printf("demo of %d documents built in %lld ms\n", documents, demoMs);
    QMap<QString, int> porSerie;
    for (int r = 0; r < total; ++r)
        ++porSerie[docs.value(r, 2).toString()];
    QStringList series;
    for (auto it = porSerie.cbegin(); it != porSerie.cend(); ++it)
        series << tipo + u'/' + it.key() + u' ' + QString::number(it.value());
    std::printf("%d documents (%s), %lld files written, %d failed\n", total,
                qPrintable(series.join(QStringLiteral(", "))),
                static_cast<long long>(w.ficheiros().size()), falhas);
    std::printf("statements sent: %lld (%.2f per document)\n", db.statementCount(),
                total ? double(db.statementCount()) / total : 0.0);
    std::printf("%lld ms, %.0f documents/s\n", ms, ms ? total * 1000.0 / double(ms) : 0.0);
    std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
    return falhas == 0 && total > 0 ? 0 : 1;
}
