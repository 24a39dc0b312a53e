// The sales-map spreadsheet: rows of the sales map's 38 columns (text
// codes, quantities, amounts as Currency, zeros, document keys) written to
// an .xls file by the in-memory writer of the tests (XlsWriter) and by the streaming one
// (XlsStreamWriter), which write the same bytes. Past 65,535 rows under the
// column headings the writers go on in further worksheets.
//
// Each measurement runs in a process of its own, so that its peak memory is
// its own: by default 40,000, 100,000 and 400,000 rows with each writer,
// then the ratio of peak memory between 400,000 and 40,000 rows.
// Run: bench_xls [--rows N[,N...]] [--writer memoria|fluxo] [--out FILE].
// With --writer, one measurement in this process. Not part of the test suite.
#include "core/platform/currency.h"
#include "core/platform/xlswriter.h"
#include "support/xlsmemoria.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace zunedi;
using testes::XlsWriter;

namespace {

// Deterministic values shaped like one sales-map line.
class Linhas
{
public:
    // Builds fixed pools that every row draws from: 2,000 material codes (i = 1 gives
    // "L100037-PT"), 500 zero-padded customer codes (i = 1 gives 13, so "0013PT"), 40 level names
    // containing non-ASCII characters, and the 31 day strings of one month.
    Linhas()
    {
        for (int i = 0; i < 2000; ++i)
            m_materiais << QStringLiteral("L%1-PT").arg(100000 + i * 37);
        for (int i = 0; i < 500; ++i)
            m_clientes << QStringLiteral("%1PT").arg(i * 13 % 10000, 4, 10, QChar(u'0'));
        for (int i = 0; i < 40; ++i)
            m_niveis << QStringLiteral("Nível %1 – família ç").arg(i);
        for (int d = 1; d <= 31; ++d)
            m_dias << QStringLiteral("202612%1").arg(d, 2, 10, QChar(u'0'));
    }

    // Refills `out` with the 38 values of row `r`, in the order of Cabecalhos. One draw x sets the
    // material (x % 2000) and the quantity (1 to 50). The sign is negative when bits 8–9 of x are
    // both zero, so on about one row in four. Two further draws pick the customer and the amount.
    void linha(int r, QVariantList &out)
    {
        const quint32 x = next();
        const int material = int(x % 2000);
        const double quant = double(x % 50 + 1);
        const double factor = (x >> 8) % 4 == 0 ? -1.0 : 1.0;
        // The caller passes the same list for every row, so the previous row's values must go
        // first.
        out.clear();
        // The day changes every 3,300 rows and wraps after 31 days. For example, rows 0–3299 get
        // day 01 and row 3300 gets day 02. The Currency raw amount is below 50,000,000 and takes
        // the row's sign. The document number 1 + r/5 gives five rows per document.
        out << m_dias.at((r / 3300) % 31) << m_pt10 << m_01 << m_pt << m_fiscper << m_k6 << 2027
            << m_niveis.at(material % 40) << m_niveis.at(material % 7) << m_niveis.at(material % 11)
            << m_niveis.at(material % 13) << m_niveis.at(material % 17) << m_niveis.at(material % 5)
            << m_materiais.at(material) << m_clientes.at(int(next() % 500)) << quant * factor * 1.5
            << m_to << quant * factor * 1.5 << m_to << m_eur
            << QVariant::fromValue(
                   Currency::fromRaw(qint64(next() % 50000000) * (factor < 0 ? -1 : 1)));
        for (int i = 0; i < 9; ++i)
            out << 0;
        out << quant * 2.3456 << 0 << 0 << m_fac << m_1 << 1 + r / 5 << 2026 << 23.0;
    }

private:
    // Linear congruential step that wraps modulo 2^32 through unsigned overflow. Starting from the
    // fixed seed, every Linhas object yields the same sequence, so the timing pass and the writing
    // pass in mede produce identical rows.
    quint32 next() { return m_seed = m_seed * 1664525u + 1013904223u; }

    quint32 m_seed = 12345;
    QStringList m_materiais, m_clientes, m_niveis, m_dias;
    const QString m_pt10 = QStringLiteral("PT10"), m_01 = QStringLiteral("01"),
                  m_pt = QStringLiteral("PT"), m_fiscper = QStringLiteral("2027006"),
                  m_k6 = QStringLiteral("K6"), m_to = QStringLiteral("TO"),
                  m_eur = QStringLiteral("EUR"), m_fac = QStringLiteral("FAC"),
                  m_1 = QStringLiteral("1");
};

// Exactly one heading for each value that Linhas::linha appends, 38 in all, in the same order.
const QStringList Cabecalhos{QStringLiteral("CALDAY"),        QStringLiteral("COMP_CODE"),
                             QStringLiteral("DISTR_CHAN"),    QStringLiteral("COUNTRY"),
                             QStringLiteral("FISCPER"),       QStringLiteral("FISCVARNT"),
                             QStringLiteral("FISCYEAR"),      QStringLiteral("/BIC/C_MLVTF09"),
                             QStringLiteral("/BIC/C_NIVEL1"), QStringLiteral("/BIC/C_NIVEL2"),
                             QStringLiteral("/BIC/C_NIVEL3"), QStringLiteral("/BIC/C_NIVEL4"),
                             QStringLiteral("LPR"),           QStringLiteral("0MATERIAL"),
                             QStringLiteral("0CUSTOMER"),     QStringLiteral("G_QVVNET"),
                             QStringLiteral("G_UVVNET"),      QStringLiteral("G_QVVPNT"),
                             QStringLiteral("G_UVVPNT"),      QStringLiteral("CURRENCY"),
                             QStringLiteral("G_AVVPXB"),      QStringLiteral("G_AVVTRA"),
                             QStringLiteral("G_AVVRPA"),      QStringLiteral("G_AMRABA"),
                             QStringLiteral("G_AVVPRO"),      QStringLiteral("G_AVVRIS"),
                             QStringLiteral("G_ABONUS"),      QStringLiteral("G_AVVCPV"),
                             QStringLiteral("G_AVVCCO"),      QStringLiteral("G_AVVPB3"),
                             QStringLiteral("G_AVVPB1"),      QStringLiteral("G_AVVCPF"),
                             QStringLiteral("G_AVVSTK"),      QStringLiteral("TPDOCUM"),
                             QStringLiteral("SERIE"),         QStringLiteral("NNUMDOC"),
                             QStringLiteral("ANO"),           QStringLiteral("Taxa Iva")};

// Peak resident memory of this process so far, in KiB.
long picoKiB()
{
    // Reads the Linux VmHWM line from /proc. It returns -1 when the file or the line is absent,
    // and main leaves such values out of the ratio.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)"))
                                          .match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// One measurement: `rows` rows through one writer.
int mede(int rows, const QString &writer, QString out)
{
    // The file goes to this temporary directory unless --out names one. The directory and its file
    // are removed when mede returns.
    QTemporaryDir dir;
    if (out.isEmpty())
        out = dir.filePath(QStringLiteral("exp_20261231.xls"));
    // Taken before any row exists, so the printout can show how much of the peak predates the
    // writer.
    const long antes = picoKiB();
    QVariantList linha;
    linha.reserve(Cabecalhos.size());

    // The same rows once without the writer: what making the values costs.
    QElapsedTimer t;
    // Times making the values alone, with a generator scoped to this block, so that the cost can
    // be subtracted from the addRow time below.
    t.start();
    {
        Linhas gerador;
        for (int r = 0; r < rows; ++r)
            gerador.linha(r, linha);
    }
    const qint64 generationMs = t.elapsed();

    t.restart();
    // A fresh generator restarts from the seed, so the writer receives the same rows that were
    // just timed.
    Linhas gerador;
    qint64 fillMs = 0, saveMs = 0;
    int folhas = 0;
    if (writer == u"memoria") {
        XlsWriter w;
        w.setSheetName(QStringLiteral("Mapa"));
        w.setColumnHeadings(Cabecalhos);
        for (int r = 0; r < rows; ++r) {
            gerador.linha(r, linha);
            w.addRow(linha);
        }
        fillMs = t.elapsed();
        t.restart();
        if (!w.save(out)) {
            std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
            return 1;
        }
        saveMs = t.elapsed();
        folhas = w.sheetCount();
    } else {
        XlsStreamWriter w(out);
        w.setSheetName(QStringLiteral("Mapa"));
        w.setColumnHeadings(Cabecalhos);
        for (int r = 0; r < rows; ++r) {
            gerador.linha(r, linha);
            w.addRow(linha);
        }
        fillMs = t.elapsed();
        t.restart();
        if (!w.commit()) {
            std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
            return 1;
        }
        saveMs = t.elapsed();
        folhas = w.sheetCount();
    }

    // fillMs includes making the values, so subtracting the separately measured generationMs
    // leaves an estimate of the writer's own time. Timing noise can make this figure slightly off.
    const qint64 writerMs = fillMs - generationMs + saveMs;
    std::printf("%s: %d rows x %lld columns, %d worksheet(s), file %.1f MiB\n", qPrintable(writer),
                rows, qlonglong(Cabecalhos.size()), folhas, QFileInfo(out).size() / 1048576.0);
    std::printf("  making the values %lld ms; addRow (values included) %lld ms; %s %lld ms\n",
                generationMs, fillMs, writer == u"memoria" ? "save" : "commit", saveMs);
    std::printf("  writer time (addRow without the values + save) %.3f s; total %.3f s\n",
                writerMs / 1000.0, (fillMs + saveMs) / 1000.0);
    std::printf("  peak memory %.1f MiB (%.1f MiB before the rows)\n", picoKiB() / 1024.0,
                antes / 1024.0);
    // Line read by the parent process. Split on spaces, field 4 (counting from 0) is the peak in
    // KiB that main collects.
    std::printf("RESULT %s %d %lld %ld\n", qPrintable(writer), rows, writerMs, picoKiB());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument that follows the flag, or an empty string when the flag is absent or
    // comes last.
    const auto opcao = [&](const char *nome) {
        const qsizetype i = args.indexOf(QString::fromLatin1(nome));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    QList<int> tamanhos;
    // A comma-separated list of row counts. An entry that is not a number becomes 0 rows.
    for (const QString &n : opcao("--rows").split(u',', Qt::SkipEmptyParts))
        tamanhos << n.toInt();
    if (tamanhos.isEmpty())
        tamanhos = {40000, 100000, 400000};
    const QString writer = opcao("--writer");
    // Child mode: only the first size is measured, in this process, and its exit code is returned.
    if (!writer.isEmpty())
        return mede(tamanhos.first(), writer, opcao("--out"));

    // Every measurement in a fresh process; then peak memory 400,000 / 40,000.
    QMap<QString, QMap<int, long>> picos;
    // Each writer and size pair runs this same executable again with --writer, so that each VmHWM
    // covers one measurement only. The child's stderr passes straight through, and its stdout is
    // captured for parsing.
    for (const QString &w : {QStringLiteral("memoria"), QStringLiteral("fluxo")})
        for (const int n : std::as_const(tamanhos)) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(app.applicationFilePath(),
                    {QStringLiteral("--rows"), QString::number(n), QStringLiteral("--writer"), w});
            // A timeout of -1 waits without limit, since large row counts can take a long time.
            p.waitForFinished(-1);
            const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
            for (const QString &l : saida.split(u'\n', Qt::SkipEmptyParts)) {
                // RESULT lines are consumed for the ratio, and every other line of the child's
                // report is echoed as it is.
                if (l.startsWith(u"RESULT "))
                    picos[w][n] = l.section(u' ', 4, 4).toLong();
                else
                    std::printf("%s\n", qPrintable(l));
            }
            std::fflush(stdout);
        }
    for (auto it = picos.cbegin(); it != picos.cend(); ++it) {
        // The ratio compares the first and last sizes as given, not the smallest and largest. With
        // the defaults that means 40,000 and 400,000. With a single size, both ends are the same
        // run and the ratio is 1.00. A size with no RESULT line reads as 0 and is skipped.
        const long pequeno = it.value().value(tamanhos.first()),
                   grande = it.value().value(tamanhos.last());
        if (pequeno > 0 && grande > 0)
            std::printf("%s: peak memory %d rows %.1f MiB, %d rows %.1f MiB, ratio %.2f\n",
                        qPrintable(it.key()), tamanhos.first(), pequeno / 1024.0, tamanhos.last(),
                        grande / 1024.0, double(grande) / pequeno);
    }
    // Returns 0 even when a child failed; a failure only shows in the forwarded stderr and in a
    // missing ratio line.
    return 0;
}
