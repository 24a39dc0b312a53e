// CTT listing and export on the busiest day of a 20,000-document demo
// database: statements sent per exported document, documents per second and
// peak memory. Run: bench_ctt [--documents N]. Not part of the test suite.

#include "comum.h"
#include "core/carriers/cl_ctt.h"
#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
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
    const QStringList args = app.arguments();
    // If --documents is the last argument, with no value after it, the default of 20000 stays; a
    // value that is not a number gives 0 through toInt.
    if (const qsizetype i = args.indexOf(QStringLiteral("--documents"));
        i >= 0 && i + 1 < args.size())
        documents = args.at(i + 1).toInt();

    QTemporaryDir dir;
    // The key file path is set in the environment before the demo is built, and it points inside
    // the temporary folder, which is deleted when the program ends.
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(dir.path(), o);
    const QString cfg = dir.filePath(QStringLiteral("zunEdi.zun"));
    // Every shipping mode: the whole day's documents of the CTT types.
    config::ConfiguracaoCTT ctt = config::LeConfiguracaoCTT(cfg);
    // The writer below is given only the configuration file's path, so the cleared selection has
    // to be written back to that file before GetRs runs.
    ctt.Seleccao.clear();
    config::GravaConfiguracaoCTT(cfg, ctt);

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    // The day is taken as the date to list, and the count is used only for the report.
    const auto [busiest, thatDay] = bench::diaMaisCheio(db);

    carriers::cl_Ctt w;
    w.bd = &db;
    w.ficheiroConfiguracao = cfg;
    // The count is reset here so it covers only the listing and the export, not building the demo
    // or finding the busiest day.
    db.resetStatementCount();
    QElapsedTimer t;
    t.start();
    RecordSet rs;
    if (!w.GetRs(busiest, false, rs))
        return 1;
    const qint64 listMs = t.elapsed();
    if (!w.GerarTxt(rs))
        return 1;
    // The total runs from the same start, so it includes the listing time in listMs.
    const qint64 totalMs = t.elapsed();
    int exported = 0;
    // Only rows whose first column reads true are counted as exported, and that count is the
    // divisor for both per-document figures.
    for (int r = 0; r < rs.RecordCount(); ++r)
        exported += rs.value(r, 0).toBool() ? 1 : 0;

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("busiest day %s: %d documents in the database that day, %d exported\n",
                qPrintable(busiest.toString(Qt::ISODate)), thatDay, exported);
    std::printf("statements sent: %lld (%.2f per exported document)\n", db.statementCount(),
                exported ? double(db.statementCount()) / exported : 0.0);
    std::printf("listing %lld ms, listing + export %lld ms, %.0f documents/s\n", listMs, totalMs,
                totalMs ? exported * 1000.0 / double(totalMs) : 0.0);
    // On Linux ru_maxrss is in kilobytes, so 204800 prints as 200 MiB.
    std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
    return 0;
}
