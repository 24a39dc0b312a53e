// Torres Tir expedition export on a 20,000-document demo: one export of up to
// 5,000 delivery notes and warehouse transfers (the carrier's ones first,
// then other delivery notes of the series when the carrier has fewer),
// numbering included, without the FTP transfer. Reports statements per
// document and documents per second; exits 1 when a document costs more than
// 5 statements or the export takes 3 s or more.
// Run: bench_proalliance [--documents N] [--target N]. Not part of the test suite.

#include "comum.h"
#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace zunedi;

namespace {

using bench::argumento;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int documentos = argumento(args, QStringLiteral("--documents"), 20000);
    const int alvo = argumento(args, QStringLiteral("--target"), 5000);

    QTemporaryDir dir;
    demo::Options o;
    o.documents = documentos;
    o.seed = 1;
    o.date = QDate(2026, 3, 10);
    demo::createDemo(dir.path(), o);
    const QString cfgFile = dir.filePath(QStringLiteral("zunEdi.zun"));
    const config::ConfiguracaoProAlliance cfg = config::LeConfiguracaoProAlliance(cfgFile);

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    const RecordSet docs = db.query(
        QStringLiteral("SELECT TPDOC, NNUMDOC, SERIE, ANO,"
                       " CASE WHEN TPDOC = ? OR EXPEDIR = ? THEN 0 ELSE 1 END AS Ordem"
                       " FROM DOCGCCAB WHERE (TPDOC = ? AND SERIE = ?) OR (TPDOC = ? AND SERIE = ?)"
                       " ORDER BY Ordem, ANO, TPDOC, SERIE, NNUMDOC"),
        {cfg.TransferenciaArmazem, cfg.Expedicao, cfg.Remessa, cfg.SerieRemessa,
         cfg.TransferenciaArmazem, cfg.SerieTransferenciaArmazem});
    const int n = std::min(alvo, docs.RecordCount());

    Clock::setFixed(QDateTime(o.date, QTime(18, 0)));
    carriers::ProAlliance w;
    w.bd = &db;
    w.ficheiroConfiguracao = cfgFile;
    w.enviar = false;
    db.resetStatementCount();
    QElapsedTimer t;
    t.start();
    bool ok = w.Ficheiros_Abrir(cfg.DelegacaoOrigem, cfg.CodigoPostalLocalExpedicao);
    // As the export of the chosen rows does: announced, then handed over.
    for (int r = 0; ok && r < n; ++r) {
        const QString tipo = docs.value(r, 0).toString();
        w.AnunciaDocumento(tipo, docs.value(r, 1).toString(), docs.value(r, 2).toString(),
                           docs.value(r, 3).toString(), tipo == cfg.TransferenciaArmazem);
    }
    for (int r = 0; ok && r < n; ++r) {
        const QString tipo = docs.value(r, 0).toString();
        ok = w.SincDoc(tipo, docs.value(r, 1).toString(), docs.value(r, 2).toString(),
                       docs.value(r, 3).toString(), tipo == cfg.TransferenciaArmazem);
    }
    ok = ok && w.Ficheiros_Fechar(true);
    const double segundos = t.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(w.errorString()));
        return 2;
    }
    const double porDocumento = n ? double(db.statementCount()) / n : 0;
    std::printf("documents %d  statements %lld (%.2f per document)  %.3f s  %.0f documents/s\n", n,
                static_cast<long long>(db.statementCount()), porDocumento, segundos, n / segundos);
    return porDocumento <= 5 && segundos < 3 ? 0 : 1;
}
