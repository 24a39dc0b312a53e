// The Dovuzira parts file of a 20,000-document demo database: both writers
// (Ruvorevi and the shop) over 5,000 of the demo's sales documents, one file
// per run as a processing run writes it (announced, so read a batch at a
// time); statements sent per
// document and documents per second. Run: bench_dovuzira [--documents N]
// [--export N]. Not part of the test suite.

#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/edi/edi_dovuziraloja.h"
#include "core/edi/edi_dovuziraruvorevi.h"
#include "core/platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace zunedi;

namespace {

// One run: LimpaFicheiro, every document, Conclui. Answers the failures.
int corre(edi::EscritorDocumento &w, Db &db, const RecordSet &docs, int total, const QString &pasta)
{
    int falhas = 0;
    w.LigacaoDados = &db;
    w.Ficheiros_Destino = pasta;
    db.resetStatementCount();
    QElapsedTimer t;
    t.start();
    if (!w.LimpaFicheiro()) {
        std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        return total;
    }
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
        if (!w.Gera_Ficheiro() && ++falhas <= 3)
            std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
    }
    if (!w.Conclui()) {
        std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        ++falhas;
    }
    const qint64 ms = t.elapsed();
    const qint64 bytes = w.ficheiros().isEmpty() ? 0 : QFileInfo(w.ficheiros().constFirst()).size();
    std::printf("%s: %d documents, %d failed, file of %lld bytes\n", qPrintable(w.nomeClasse()),
                total, falhas, bytes);
    std::printf("  statements sent: %lld (%.2f per document)\n", db.statementCount(),
                total ? double(db.statementCount()) / total : 0.0);
    std::printf("  %lld ms, %.0f documents/s\n", ms, ms ? total * 1000.0 / double(ms) : 0.0);
    return falhas;
}

} // namespace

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

    QTemporaryDir dir;
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    QElapsedTimer t;
    t.start();
    demo::createDemo(dir.path(), o);
    const qint64 demoMs = t.elapsed();
    const QString pasta = config::LeDirectoria(dir.filePath(QStringLiteral("zunEdi.zun")));

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    // Sales documents that are not cancelled, as the processing run selects
    // them, over every type and series: one series alone has too few.
    const RecordSet docs = db.query(QStringLiteral("SELECT TPDOC, NNUMDOC, SERIE, ANO FROM DOCGCCAB"
                                                   " WHERE AREAG = 4 AND TPOPER = 2 AND NVIAS > -1"
                                                   " ORDER BY TPDOC, SERIE, ANO, NNUMDOC"));
    const int total = std::min(exportar, docs.RecordCount());
    const qint64 linhas = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCGCLIN")).toLongLong();
    std::printf("demo of %d documents (%lld lines) built in %lld ms; %d sales documents taken\n",
                documents, linhas, demoMs, total);

    int falhas = 0;
    {
        edi::Edi_DovuziraRuvorevi w;
        falhas += corre(w, db, docs, total, pasta);
    }
    {
        edi::Edi_DovuziraLoja w;
        falhas += corre(w, db, docs, total, pasta);
    }

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
    return falhas == 0 && total > 0 ? 0 : 1;
}
