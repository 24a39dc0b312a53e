// The export journal: a history of 100,000 runs opens its first page and
// filters by type quickly, and recording a run of 5,000 documents adds
// little to its export. Goals: first page and type filter under 0.3 s each;
// recording under 50 ms. Prints each figure (best of several runs) with the
// statements it sent.

#include "core/exports/diario.h"
#include "core/platform/db.h"
#include "core/platform/sqldialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zunedi;

namespace {

// The runs get IDs from 1 to this value, so Execucoes / 2 (50000) below names a run that exists.
constexpr int Execucoes = 100000;

void preenche(Db &db)
{
    // The journal tables are created through the engine's own preparation statements before
    // anything is inserted.
    for (const QString &sql : SqlDialect(db.engine()).sqlPreparacao(false))
        db.exec(sql);
    // All 100,000 runs with their child rows go in under this one transaction, which is committed
    // after the loop.
    Db::Transaction tx(db);
    auto run = db.prepare(QStringLiteral("INSERT INTO zun_Exportacao (ID, Chave, Inicio, Fim, "
                                         "Concluida, TipoExportacao, Utilizador, Maquina,"
                                         " Configuracao, Seleccao, Documentos) VALUES (?, ?, ?, ?, "
                                         "?, ?, 'op', 'pc', 'zunEdi.zun', 'dia', 20)"));
    auto doc = db.prepare(QStringLiteral("INSERT INTO zun_ExportacaoDocumento (ExportacaoID, Ano, "
                                         "TipoDoc, Serie, NDoc) VALUES (?, 2026, 'FAC', '1', ?)"));
    auto fich = db.prepare(QStringLiteral("INSERT INTO zun_ExportacaoFicheiro (ExportacaoID, "
                                          "Ordem, Caminho, Temporario, Tamanho, SHA256, Anexo)"
                                          " VALUES (?, 1, ?, NULL, 1000, 'aa', 0)"));
    auto envio = db.prepare(QStringLiteral(
        "INSERT INTO zun_ExportacaoEnvio (ExportacaoID, Momento, Metodo, Destino, Enviado, Erro)"
        " VALUES (?, ?, 'SFTP', 'h', ?, NULL)"));
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 1; i <= Execucoes; ++i) {
        // Each run starts half an hour after the previous one: i = 1 is 2020-01-01 08:30, and
        // 100,000 runs cover about 2,083 days.
        const QDateTime quando = base.addSecs(qint64(i) * 1800);
        // i % 14 spreads the runs evenly over types 0 to 13, about 7,143 each; type 3 is the one
        // the type filter asks for below.
        const int tipo = i % 14;
        run.exec(
            {i, QUuid::createUuid().toString(QUuid::WithoutBraces), quando, quando, quando, tipo});
        doc.exec({i, i});
        fich.exec({i, QStringLiteral("/out/f%1.txt").arg(i)});
        // Only runs of types 3, 4 and 5 get a send row, with Enviado 0 when i is a multiple of 3
        // and 1 otherwise; for example, i = 3 is type 3 with 0 and i = 4 is type 4 with 1.
        if (tipo == 3 || tipo == 4 || tipo == 5)
            envio.exec({i, quando, i % 3 != 0 ? 1 : 0});
    }
    tx.commit();
    // ANALYZE runs after the commit so SQLite's planner has statistics for the filled tables
    // before anything is measured.
    db.exec(QStringLiteral("ANALYZE"));
}

// Best of `n` runs, in milliseconds; the statements of one run.
std::pair<double, qint64> mede(Db &db, int n, const std::function<void()> &f)
{
    // Starting at 1e30 makes the first run's time always replace it.
    double melhor = 1e30;
    qint64 instrucoes = 0;
    for (int i = 0; i < n; ++i) {
        // Resetting before each run means the statement count kept is the last run's alone, not a
        // sum over all of them.
        db.resetStatementCount();
        QElapsedTimer t;
        t.start();
        f();
        // Nanoseconds divided by 1e6 keep fractions of a millisecond, which whole-millisecond
        // elapsed() would lose for fast queries.
        melhor = std::min(melhor, double(t.nsecsElapsed()) / 1e6);
        instrucoes = db.statementCount();
    }
    return {melhor, instrucoes};
}

bool relata(const char *nome, std::pair<double, qint64> r, double objectivo)
{
    // A time equal to the goal still counts as within it.
    const bool ok = r.first <= objectivo;
    std::printf("%-40s %9.2f ms  %4lld statements  goal %6.0f ms  %s\n", nome, r.first,
                (long long)r.second, objectivo, ok ? "ok" : "OVER");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("diario.db")), true);
    QElapsedTimer t;
    t.start();
    preenche(db);
    std::printf("journal of %d runs built in %.1f s\n", Execucoes, double(t.elapsed()) / 1000.0);

    bool ok = true;
    // The results are combined with &=, so a single figure over its goal makes the program exit
    // with 1.
    ok &=
        relata("first page (200 runs)", mede(db, 5, [&] { exports::Diario::lista(db, {}); }), 300);
    ok &= relata("filter by type (Urbanos)",
                 mede(db, 5,
                      [&] {
                          // The 3 matches the tipo given to every i % 14 == 3 run when the journal
                          // was filled.
                          exports::Diario::lista(db, {3, {}, {}, {}, 200});
                      }),
                 300);
    ok &=
        relata("filter by state (failed)",
               mede(db, 5,
                    [&] {
                        // This differs from the type filter by passing -1 in the first place and
                        // EstadoEnvio::Falhou in the fourth.
                        exports::Diario::lista(db, {-1, {}, {}, exports::EstadoEnvio::Falhou, 200});
                    }),
               300);
    ok &= relata("one run with its details",
                 mede(db, 5, [&] { exports::Diario::le(db, Execucoes / 2); }), 300);

    // The run is built once outside the timing, with 5,000 document keys numbered 100000 to 104999
    // and three files, so only the recording itself is measured.
    exports::Execucao e;
    e.tipo = 7;
    e.inicio = e.fim = QDateTime::currentDateTime();
    for (int i = 0; i < 5000; ++i)
        e.chaves << exports::ChaveDocumento{2026, QStringLiteral("FAC"), QStringLiteral("1"),
                                            100000 + i};
    for (int i = 0; i < 3; ++i)
        e.ficheiros << exports::FicheiroRegistado{QStringLiteral("/out/x%1.txt").arg(i),
                                                  QStringLiteral("/out/.x%1.tmp").arg(i), 1000,
                                                  QStringLiteral("aa"), false};
    ok &= relata("recording a run of 5,000 documents",
                 mede(db, 5,
                      [&] {
                          // Each of the five recordings has its own transaction, and the commit is
                          // part of the measured time.
                          Db::Transaction tx(db);
                          // chave is cleared before every recording, so each of the five hands
                          // regista the same empty chave.
                          e.chave.clear();
                          exports::Diario::regista(db, e);
                          tx.commit();
                      }),
                 50);
    return ok ? 0 : 1;
}
