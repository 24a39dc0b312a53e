// Database layer costs: one bound query materialised, and a prepared
// statement re-run, on the embedded engine. Statements sent are counted per
// iteration so a change that sends more shows up here, not in a timed test.

#include "core/platform/db.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zunedi;

namespace {
struct Fixture {
    QTemporaryDir dir;
    Db db;
    Fixture()
    {
        db.openSqlite(dir.filePath(QStringLiteral("b.db")), true);
        db.exec(
            QStringLiteral("CREATE TABLE T (K int PRIMARY KEY, NOME nvarchar(50), DATA datetime)"));
        Db::Transaction t(db);
        auto ins = db.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"));
        for (int i = 0; i < 10000; ++i)
            ins.exec({i, QStringLiteral("Nome %1").arg(i),
                      QDateTime(QDate(2026, 12, 1 + i % 28), QTime(10, 0))});
        t.commit();
    }
};
} // namespace

static void BM_QueryDayRange(benchmark::State &state)
{
    Fixture f;
    f.db.resetStatementCount();
    for (auto _ : state) {
        RecordSet rs =
            f.db.query(QStringLiteral("SELECT K, NOME FROM T WHERE DATA >= ? AND DATA < ?"),
                       {QDate(2026, 12, 12), QDate(2026, 12, 13)});
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    state.counters["statements/iter"] = double(f.db.statementCount()) / double(state.iterations());
}
BENCHMARK(BM_QueryDayRange);

static void BM_PreparedUpdate(benchmark::State &state)
{
    Fixture f;
    auto upd = f.db.prepare(QStringLiteral("UPDATE T SET NOME = ? WHERE K = ?"));
    int k = 0;
    for (auto _ : state)
        upd.exec({QStringLiteral("x"), k++ % 10000});
}
BENCHMARK(BM_PreparedUpdate);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
