// Every export type on the busiest day of a demo, as over a remote database:
// each statement (transaction boundaries included) first waits a fixed round
// trip, 20 ms unless told. The exports run as `zunedi-cli export` runs them
// (already exported documents included, no delivery). Per type: documents
// exported, statements sent, statements per document, wall time with the
// delay, and the bar (under 2 s at 20 ms).
// Run: bench_remoto [--documents N] [--ms M] [--type NAME].
// Not part of the test suite.

#include "apps/zunedi-cli/faces.h"
#include "apps/zunedi-cli/opcoes.h"
#include "comum.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

// The selection `zunedi-cli export` is given for the day.
QStringList argumentos(const exports::TipoExportacao &t, const QDate &dia, const QString &pasta)
{
    const QString d = dia.toString(u"yyyy-MM-dd"_s);
    QStringList a{t.nome()};
    switch (t.familia) {
    case exports::Familia::Documentos:
        a << u"--tipodoc"_s << u"FAC"_s << u"--serie"_s << u"1"_s << u"--ano"_s
          << QString::number(dia.year()) << u"--cliente-de"_s << u"0"_s << u"--cliente-ate"_s
          << u"ZZZZ"_s << u"--data-de"_s << d << u"--data-ate"_s << d;
        break;
    case exports::Familia::MapaVendas:
        a << u"--data-de"_s << d << u"--data-ate"_s << d << u"--out"_s
          << pasta + u"/mapa-"_s + d + u".xls"_s;
        break;
    case exports::Familia::Transportadora:
        a << u"--date"_s << d << u"--include-sent"_s;
        if (t.entrega != exports::Entrega::Nenhuma)
            a << u"--no-send"_s;
        break;
    }
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int documentos = 100000;
    int ms = 20;
    QString soTipo;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--documents"_s); i >= 0 && i + 1 < args.size())
        documentos = args.at(i + 1).toInt();
    if (const qsizetype i = args.indexOf(u"--ms"_s); i >= 0 && i + 1 < args.size())
        ms = args.at(i + 1).toInt();
    if (const qsizetype i = args.indexOf(u"--type"_s); i >= 0 && i + 1 < args.size())
        soTipo = args.at(i + 1);

    QTemporaryDir dir;
    qputenv("ZUNEDI_KEY_FILE", dir.filePath(u"key"_s).toLocal8Bit());
    demo::Options o;
    o.documents = documentos;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(dir.path(), o);
    const QString cfg = dir.filePath(u"zunEdi.zun"_s);

    Db db;
    db.openSqlite(dir.filePath(u"demo.db"_s));
    const auto [dia, doDia] = bench::diaMaisCheio(db);
    std::printf("demo of %d documents; busiest day %s (%d documents); %d ms per round trip\n\n",
                documentos, qPrintable(dia.toString(u"yyyy-MM-dd"_s)), doDia, ms);
    std::printf("%-16s %9s %11s %9s %10s %s\n", "type", "documents", "statements", "per doc",
                "wall (s)", "bar 2 s");

    int segundo = 0;
    int falhas = 0;
    for (const exports::TipoExportacao &t : exports::TiposExportacao()) {
        if (!soTipo.isEmpty() && t.nome() != soTipo)
            continue;
        Clock::setFixed(QDateTime(dia, QTime(18, 0)).addSecs(++segundo));
        const cli::Argumentos a = cli::leArgumentos(u"export"_s, argumentos(t, dia, dir.path()));
        const QVariant antes = db.scalar(u"SELECT COALESCE(MAX(ID), 0) FROM zun_Exportacao"_s);
        db.resetStatementCount();
        db.aCadaInstrucao([ms] { QThread::usleep(ulong(ms) * 1000); });
        QElapsedTimer relogio;
        relogio.start();
        bool ok = true;
        try {
            cli::exporta(db, cfg, a);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(t.nome()), e.what());
            ok = false;
        }
        const double segundos = double(relogio.nsecsElapsed()) / 1e9;
        db.aCadaInstrucao(nullptr);
        const qint64 instrucoes = db.statementCount();
        const int exportados =
            db.scalar(u"SELECT COALESCE(SUM(Documentos), 0) FROM zun_Exportacao WHERE ID > ?"_s,
                      {antes})
                .toInt();
        if (!ok)
            ++falhas;
        std::printf("%-16s %9d %11lld %9.2f %10.2f %s\n", qPrintable(t.nome()), exportados,
                    instrucoes, exportados ? double(instrucoes) / exportados : 0.0, segundos,
                    !ok              ? "FAILED"
                    : segundos < 2.0 ? "within"
                                     : "NOT within");
    }
    return falhas ? 1 : 0;
}
