// Urbanos and TAS: listing and export of demo days, busiest first, until
// enough documents have been exported, without the delivery. Per writer:
// documents handed to SincDoc (announced first, as the screens and the
// command line do), statements per document (the export alone and the
// listing apart), the most statements one document took, and documents
// per second for the export. Already exported documents are listed too, so
// both writers export the same documents.
// Run: bench_urbanos [--documents N] [--target N].
// Not part of the test suite.

#include "comum.h"
#include "core/carriers/cl_tas.h"
#include "core/carriers/cl_urbanos.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zunedi;

namespace {

struct Resultado {
    qint64 documentos = 0;
    qint64 instrucoesExportacao = 0;
    qint64 instrucoesListagem = 0;
    qint64 piorDocumento = 0;
    qint64 nsExportacao = 0;
    qint64 nsDocumentos = 0; // SincDoc alone, without the per-run opening, fsync and commit
    int execucoes = 0;
    bool falhou = false;
};

Resultado mede(bool tas, Db &db, const QString &cfg, const std::vector<QDate> &dias, qint64 alvo,
               const QDateTime &inicio, int &execucao)
{
    Resultado r;
    std::unique_ptr<carriers::cl_urbanos> w =
        tas ? std::make_unique<carriers::cl_TAS>() : std::make_unique<carriers::cl_urbanos>();
    w->bd = &db;
    w->ficheiroConfiguracao = cfg;
    w->semEnvio = true;
    QElapsedTimer t;
    for (const QDate &dia : dias) {
        RecordSet rs;
        db.resetStatementCount();
        if (!w->ListaDocumentos(dia, true, rs)) {
            r.falhou = true;
            break;
        }
        r.instrucoesListagem += db.statementCount();
        if (rs.RecordCount() == 0)
            continue;
        Clock::setFixed(inicio.addSecs(++execucao)); // every run writes files of its own name
        db.resetStatementCount();
        t.start();
        bool ok = w->Ficheiros_Abrir();
        // As the screens and the command line do: the run's documents announced, then read a batch
        // at a time.
        QList<exports::ChaveDocumento> documentos;
        for (int i = 0; i < rs.RecordCount(); ++i)
            documentos << exports::ChaveDocumento{rs.value(i, 6).toInt(), rs.value(i, 0).toString(),
                                                  rs.value(i, 5).toString(),
                                                  rs.value(i, 1).toLongLong()};
        w->anunciaDocumentos(documentos);
        const qint64 antesDocs = t.nsecsElapsed();
        for (int i = 0; ok && i < rs.RecordCount(); ++i) {
            const qint64 antes = db.statementCount();
            ok = w->SincDoc(rs.value(i, 0).toString(), rs.value(i, 1).toString(),
                            rs.value(i, 5).toString(), rs.value(i, 6).toString());
            r.piorDocumento = std::max(r.piorDocumento, db.statementCount() - antes);
        }
        r.nsDocumentos += t.nsecsElapsed() - antesDocs;
        ++r.execucoes;
        if (!ok || !w->Ficheiros_Fechar(true)) {
            r.falhou = true;
            break;
        }
        r.nsExportacao += t.nsecsElapsed();
        r.instrucoesExportacao += db.statementCount();
        r.documentos += rs.RecordCount();
        if (r.documentos >= alvo)
            break;
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int documents = 20000;
    qint64 alvo = 5000;
    const QStringList args = app.arguments();
    auto opcao = [&](const QString &nome, auto &valor) {
        if (const qsizetype i = args.indexOf(nome); i >= 0 && i + 1 < args.size())
            valor = args.at(i + 1).toInt();
    };
    opcao(QStringLiteral("--documents"), documents);
    opcao(QStringLiteral("--target"), alvo);

    QTemporaryDir dir;
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(QStringLiteral("key")).toLocal8Bit());
    demo::Options o;
    o.documents = documents;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(dir.path(), o);
    const QString cfg = dir.filePath(QStringLiteral("zunEdi.zun"));

    Db db;
    db.openSqlite(dir.filePath(QStringLiteral("demo.db")));
    QMap<QDate, int> porDia;
    const RecordSet datas = db.query(QStringLiteral("SELECT DATA FROM DOCGCCAB"));
    for (int r = 0; r < datas.RecordCount(); ++r)
        ++porDia[Db::readDateTime(datas.value(r, 0)).date()];
    std::vector<QDate> dias(porDia.keyBegin(), porDia.keyEnd());
    std::stable_sort(dias.begin(), dias.end(), [&](const QDate &a, const QDate &b) {
        return porDia.value(a) > porDia.value(b);
    });

    std::printf("demo: %d documents over %zu days; target %lld documents per writer\n", documents,
                dias.size(), alvo);
    std::printf("%-8s %5s %7s %12s %10s %10s %10s %10s %10s\n", "writer", "runs", "docs",
                "export st/d", "worst doc", "list st/d", "export ms", "docs/s", "SincDoc/s");
    const QDateTime inicio(o.date, QTime(18, 30, 0));
    int estado = 0, execucao = 0;
    for (const bool tas : {false, true}) {
        const Resultado r = mede(tas, db, cfg, dias, alvo, inicio, execucao);
        const double docs = double(std::max<qint64>(r.documentos, 1));
        const double ms = double(r.nsExportacao) / 1e6;
        const double msDocs = double(r.nsDocumentos) / 1e6;
        std::printf("%-8s %5d %7lld %12.2f %10lld %10.3f %10.1f %10.0f %10.0f\n",
                    tas ? "TAS" : "Urbanos", r.execucoes, r.documentos,
                    double(r.instrucoesExportacao) / docs, r.piorDocumento,
                    double(r.instrucoesListagem) / docs, ms,
                    ms > 0 ? double(r.documentos) * 1000.0 / ms : 0.0,
                    msDocs > 0 ? double(r.documentos) * 1000.0 / msDocs : 0.0);
        if (r.falhou) {
            std::fprintf(stderr, "%s: the run failed\n", tas ? "TAS" : "Urbanos");
            estado = 1;
        }
    }
    std::printf(
        "export: Ficheiros_Abrir + SincDoc per listed document + Ficheiros_Fechar, no delivery "
        "(st/d: statements per document handed over; worst doc: most statements of one SincDoc, "
        "the run's BEGIN "
        "included on its first, a batch's reads on the first of the batch); SincDoc/s: the "
        "documents alone, "
        "without the per-run fsync and commit\n");
    return estado;
}
