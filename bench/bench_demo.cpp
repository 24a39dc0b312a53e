// Demo database build speed: `bench_demo --benchmark_filter=.` (documents/s).
// The 100,000-document build is the data the export benchmarks run on, so it
// has to stay well under a minute.

#include "core/demo/demodatabase.h"
#include "core/platform/db.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zunedi;

static void BM_DemoGenerate(benchmark::State &state)
{
    const int documents = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Db db;
        db.openSqlite(dir.filePath(QStringLiteral("bench.db")), true);
        demo::createSchema(db);
        state.ResumeTiming();
        demo::Options o;
        o.documents = documents;
        o.seed = 1;
        o.date = QDate(2026, 12, 12);
        demo::generate(db, o);
    }
    state.counters["documents/s"] = benchmark::Counter(
        double(documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoGenerate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
