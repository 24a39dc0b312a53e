// The sales-map spreadsheet: 100,000 rows of the sales map's 38 columns
// (text codes, quantities, amounts as Currency, zeros, document keys)
// written to an .xls file. Past 65,535 rows under the column headings the
// writer goes on in a second worksheet, so the default run writes two.
// Prints the time to fill the writer, to save, the file size and peak
// memory. Run: bench_xls [--rows N] [--out FILE]. Not part of the test suite.

#include "platform/currency.h"
#include "platform/xlswriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace zunedi;

namespace {

// Deterministic values shaped like one sales-map line.
class Linhas
{
public:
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

    void linha(int r, QVariantList &out)
    {
        const quint32 x = next();
        const int material = int(x % 2000);
        const double quant = double(x % 50 + 1);
        const double factor = (x >> 8) % 4 == 0 ? -1.0 : 1.0;
        out.clear();
        out << m_dias.at((r / 3300) % 31) << m_pt10 << m_01 << m_pt << m_fiscper << m_k6 << 2027
            << m_niveis.at(material % 40) << m_niveis.at(material % 7) << m_niveis.at(material % 11)
            << m_niveis.at(material % 13) << m_niveis.at(material % 17) << m_niveis.at(material % 5)
            << m_materiais.at(material) << m_clientes.at(int(next() % 500))
            << quant * factor * 1.5 << m_to << quant * factor * 1.5 << m_to << m_eur
            << QVariant::fromValue(Currency::fromRaw(qint64(next() % 50000000) * (factor < 0 ? -1 : 1)));
        for (int i = 0; i < 9; ++i)
            out << 0;
        out << quant * 2.3456 << 0 << 0 << m_fac << m_1 << 1 + r / 5 << 2026 << 23.0;
    }

private:
    quint32 next() { return m_seed = m_seed * 1664525u + 1013904223u; }

    quint32 m_seed = 12345;
    QStringList m_materiais, m_clientes, m_niveis, m_dias;
    const QString m_pt10 = QStringLiteral("PT10"), m_01 = QStringLiteral("01"), m_pt = QStringLiteral("PT"),
                  m_fiscper = QStringLiteral("2027006"), m_k6 = QStringLiteral("K6"),
                  m_to = QStringLiteral("TO"), m_eur = QStringLiteral("EUR"),
                  m_fac = QStringLiteral("FAC"), m_1 = QStringLiteral("1");
};

const QStringList Cabecalhos{
    QStringLiteral("CALDAY"), QStringLiteral("COMP_CODE"), QStringLiteral("DISTR_CHAN"),
    QStringLiteral("COUNTRY"), QStringLiteral("FISCPER"), QStringLiteral("FISCVARNT"),
    QStringLiteral("FISCYEAR"), QStringLiteral("/BIC/C_MLVTF09"), QStringLiteral("/BIC/C_NIVEL1"),
    QStringLiteral("/BIC/C_NIVEL2"), QStringLiteral("/BIC/C_NIVEL3"), QStringLiteral("/BIC/C_NIVEL4"),
    QStringLiteral("LPR"), QStringLiteral("0MATERIAL"), QStringLiteral("0CUSTOMER"),
    QStringLiteral("G_QVVNET"), QStringLiteral("G_UVVNET"), QStringLiteral("G_QVVPNT"),
    QStringLiteral("G_UVVPNT"), QStringLiteral("CURRENCY"), QStringLiteral("G_AVVPXB"),
    QStringLiteral("G_AVVTRA"), QStringLiteral("G_AVVRPA"), QStringLiteral("G_AMRABA"),
    QStringLiteral("G_AVVPRO"), QStringLiteral("G_AVVRIS"), QStringLiteral("G_ABONUS"),
    QStringLiteral("G_AVVCPV"), QStringLiteral("G_AVVCCO"), QStringLiteral("G_AVVPB3"),
    QStringLiteral("G_AVVPB1"), QStringLiteral("G_AVVCPF"), QStringLiteral("G_AVVSTK"),
    QStringLiteral("TPDOCUM"), QStringLiteral("SERIE"), QStringLiteral("NNUMDOC"),
    QStringLiteral("ANO"), QStringLiteral("Taxa Iva")};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000;
    QString out;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i >= 0 && i + 1 < args.size())
        rows = args.at(i + 1).toInt();
    if (const qsizetype i = args.indexOf(QStringLiteral("--out")); i >= 0 && i + 1 < args.size())
        out = args.at(i + 1);
    QTemporaryDir dir;
    if (out.isEmpty())
        out = dir.filePath(QStringLiteral("exp_20261231.xls"));

    QVariantList linha;
    linha.reserve(Cabecalhos.size());

    // The same rows once without the writer: what making the values costs.
    QElapsedTimer t;
    t.start();
    {
        Linhas gerador;
        for (int r = 0; r < rows; ++r)
            gerador.linha(r, linha);
    }
    const qint64 generationMs = t.elapsed();

    t.restart();
    XlsWriter w;
    w.setSheetName(QStringLiteral("Mapa"));
    w.setColumnHeadings(Cabecalhos);
    Linhas gerador;
    for (int r = 0; r < rows; ++r) {
        gerador.linha(r, linha);
        w.addRow(linha);
    }
    const qint64 fillMs = t.elapsed();
    t.restart();
    if (!w.save(out)) {
        std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        return 1;
    }
    const qint64 saveMs = t.elapsed();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const qint64 writerMs = fillMs - generationMs + saveMs;
    std::printf("%d rows x %lld columns, %d worksheet(s)\n", rows, qlonglong(Cabecalhos.size()),
                w.sheetCount());
    std::printf("making the values %lld ms; addRow (values included) %lld ms; save %lld ms\n",
                generationMs, fillMs, saveMs);
    std::printf("writer time (addRow without the values + save) %.3f s; total %.3f s\n",
                writerMs / 1000.0, (fillMs + saveMs) / 1000.0);
    std::printf("file %.1f MiB (%lld bytes)\n", QFileInfo(out).size() / 1048576.0, QFileInfo(out).size());
    std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
    return 0;
}
