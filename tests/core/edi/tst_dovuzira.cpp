// The Dovuzira parts file (Ruvorevi and shop variants) against a small
// hand-made Sage database: the layout (reference files, byte for byte, and
// the fields that carry its arithmetic), one file per run that replaces the
// previous one only when the run concludes, documents written whole or not
// at all, and a missing output folder.

#include "core/edi/edi_dovuziraloja.h"
#include "core/edi/edi_dovuziraruvorevi.h"
#include "core/platform/partnerfile.h"
#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using edi::EscritorDocumento;

namespace {

// Every fixture document uses series S1 and year Ano, so the announced keys and the texts the
// tests look for, such as "FAC/1/21/2026", all come from these constants.
const QString FAC = QStringLiteral("FAC");
const QString NC = QStringLiteral("NC");
const QString S1 = QStringLiteral("1");
constexpr int Ano = 2026;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Builds a time in the fixture year: em(3, 5, 14, 5, 9) is 5 March at 14:05:09, the HORA whose
// time part appears in the delivery field "20260306140509" next to DTCARGA's date.
QDateTime em(int mes, int dia, int h = 0, int m = 0, int seg = 0)
{
    return QDateTime(QDate(Ano, mes, dia), QTime(h, m, seg));
}

// A line of type 1 with a price, merged with `extra`.
void linha(Db &db, const QString &tp, int num, int n, const Valores &extra)
{
    // The defaults make a priced line of one unit at 10 with 23 % VAT. Keys in `extra` replace
    // them because insert overwrites an existing key, so TXDESC stays absent unless a caller sets
    // it.
    Valores v{{s("QUANT"), 1}, {s("PRUNIT"), 10}, {s("VALOR"), 10}, {s("IVA"), 23}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insereLinha(db, tp, S1, num, Ano, n, v);
}

// A header whose every value the layout converts is set, merged with `extra`.
void documento(Db &db, const QString &tp, int num, const Valores &extra = {})
{
    // Every header gets totals, all four bases and VAT totals, a currency and dates. A document
    // then fails only through the column a test nulls on purpose. DTCARGA gives the delivery date
    // and HORA the delivery time.
    Valores v{{s("TERCEIRO"), s("C1")},
              {s("NVIAS"), 1},
              {s("TOTMERC"), 10},
              {s("TOTADIAM"), 0},
              {s("DESCABVL"), 0},
              {s("DESCLIN"), 0},
              {s("DESCCAB"), 0},
              {s("BASE1"), 10},
              {s("BASE2"), 0},
              {s("BASE3"), 0},
              {s("BASE4"), 0},
              {s("TOTIVA1"), 2.3},
              {s("TOTIVA2"), 0},
              {s("TOTIVA3"), 0},
              {s("TOTIVA4"), 0},
              {s("MOEDA"), s("EUR")},
              {s("DTVENC"), em(4, 4)},
              {s("DTCARGA"), em(3, 6, 8, 30)},
              {s("HORA"), em(3, 5, 14, 5, 9)}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    // Every header is dated 5 March at 10:00. Entries from `extra` have already replaced the
    // defaults.
    insereDocumento(db, tp, S1, num, Ano, em(3, 5, 10), v);
}

void preencheBase(Db &db)
{
    demo::createSchema(db);
    // C1 carries the user fields CL01 to CL04 in CLCLIE. C2 has no CLCLIE row, and the credit note
    // uses it to show what a customer without those fields gives.
    insere(db, s("CLIENTES"), {{s("CODIGO"), s("C1")}, {s("NOME"), s("Auto Peças Lda")}});
    insere(db, s("CLCLIE"),
           {{s("CODIGO"), s("C1")},
            {s("CL01"), s("5001")},
            {s("CL02"), s("77")},
            {s("CL03"), s("2")},
            {s("CL04"), s("3")}});
    insere(db, s("CLIENTES"), {{s("CODIGO"), s("C2")}, {s("NOME"), s("Sem campos")}});
    // A1 is sold by the quarter litre; A2 has no unit of measure; A3 no user fields.
    insere(db, s("ARTIGOS"), {{s("CODIGO"), s("A1")}, {s("NOME"), s("Óleo 5W30 Motor")}});
    // CL05 250 is the QtdMl. Ruvorevi multiplies quantities by it and turns prices into a price
    // per 1000: quantity 2 gives 500.00, and price 10 gives 10 * 1000 / 250 = 40.000.
    insere(db, s("CLART"),
           {{s("CODIGO"), s("A1")},
            {s("CL01"), s("120")},
            {s("CL02"), s("REF-000001")},
            {s("CL05"), s("250")}});
    insere(db, s("ARTIGOS"), {{s("CODIGO"), s("A2")}, {s("NOME"), s("Pastilhas de travão")}});
    insere(db, s("CLART"), {{s("CODIGO"), s("A2")}, {s("CL01"), s("7")}, {s("CL02"), s("REF-2")}});
    insere(db, s("ARTIGOS"), {{s("CODIGO"), s("A3")}, {s("NOME"), s("Filtro de ar")}});

    // FAC/1/1: an invoice with both discounts and every kind of line.
    documento(db, FAC, 1,
              {{s("TOTMERC"), 100.5},
               {s("TOTADIAM"), 20},
               {s("DESCABVL"), 1.25},
               {s("DESCLIN"), 2},
               {s("DESCCAB"), 5},
               {s("BASE1"), 80},
               {s("BASE2"), 12.5},
               {s("TOTIVA1"), 18.4},
               {s("TOTIVA2"), 0.75},
               {s("OBSERV"), s("Entregar de manhã")},
               {s("LOCALDSG"), s("Maia")},
               {s("VNUMDOC"), s("ENC-000123")}});
    // A1 has TXDESC 10 and the header has DESCCAB 5. Combined, 1 - 0.90 * 0.95 = 14.5 %, written
    // 14.500. Ruvorevi applies it to the per-1000 price (40 * 0.145 = 5.80), the shop to the unit
    // price (10 * 0.145 = 1.45).
    linha(db, FAC, 1, 1,
          {{s("ARTIGO"), s("A1")}, {s("QUANT"), 2}, {s("TXDESC"), 10}, {s("VALOR"), 17.1}});
    // A2 has no QtdMl, so Ruvorevi leaves its quantity and price blank. With no TXDESC only the
    // header's 5 % applies: 12.5 * 0.05 = 0.625, written .62 by rounding half to even.
    linha(db, FAC, 1, 2,
          {{s("ARTIGO"), s("A2")},
           {s("QUANT"), 3},
           {s("PRUNIT"), 12.5},
           {s("VALOR"), 35.63},
           {s("IVA"), 13}});
    linha(db, FAC, 1, 3, {{s("TPLINHA"), 2}, {s("DESCR"), s("texto")}});
    linha(db, FAC, 1, 4, {{s("ARTIGO"), s("A1")}, {s("PRUNIT"), 0}, {s("VALOR"), 0}});
    // Line type 3 with a negative value is the returned article, and only the shop writes it:
    // ordered -2.00, supplied 2.00, value -8.00.
    linha(db, FAC, 1, 5,
          {{s("ARTIGO"), s("A2")},
           {s("TPLINHA"), 3},
           {s("QUANT"), 2},
           {s("PRUNIT"), 4},
           {s("VALOR"), -8}});
    linha(db, FAC, 1, 6,
          {{s("ARTIGO"), s("A3")}, {s("PRUNIT"), 0.25}, {s("VALOR"), 0.24}, {s("IVA"), 6}});
    linha(db, FAC, 1, 7, {{s("PRUNIT"), 3}, {s("VALOR"), 2.85}});

    // NC/1/2: a credit note of a customer without user fields, no discounts,
    // no due date and no delivery texts.
    documento(db, NC, 2, {{s("TERCEIRO"), s("C2")}, {s("SINALCT"), 2}, {s("DTVENC"), QVariant()}});
    // TXDESC is NULL and the header's DESCCAB defaults to 0, so the combined discount at 134 is
    // blank.
    linha(db, NC, 2, 1, {{s("ARTIGO"), s("A1")}, {s("TXDESC"), QVariant()}});

    // FAC/1/3: cancelled, so it has no rows to write.
    documento(db, FAC, 3, {{s("NVIAS"), -1}});
    linha(db, FAC, 3, 1, {{s("ARTIGO"), s("A1")}});
}

// Identifies a document by type and number only; corre and the tests add S1 and Ano for the series
// and year.
struct Chave {
    QString tp;
    int num;
};

// tipo 1 selects the Ruvorevi writer. Any other value selects the shop writer, and the data rows
// use 2 for it.
std::unique_ptr<EscritorDocumento> escritor(int tipo)
{
    if (tipo == 1)
        return std::make_unique<edi::Edi_DovuziraRuvorevi>();
    return std::make_unique<edi::Edi_DovuziraLoja>();
}

// Fields use the layout's 1-based positions, so campo(r, 34, 15) reads characters 34 to 48. Past
// the end, mid returns a shorter or empty string, and the comparison fails.
QString campo(const QString &registo, int pos, int len)
{
    return registo.mid(pos - 1, len);
}

// Pads with spaces to len and truncates longer text, so an expectation can be compared with the
// whole fixed-width field. QString() therefore stands for an all-blank field.
QString preenchido(const QString &texto, int len)
{
    return texto.leftJustified(len, u' ', true);
}

} // namespace

class TestDovuzira : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers each case's subfolder, so two cases of one test object never share an output folder
    // or a database.
    int m_n = 0;

    struct Caso {
        QString pasta;
        std::unique_ptr<Db> db;
        QString ficheiro() const { return pasta + QStringLiteral("/RUVOREVIPECAS.TXT"); }
    };
    // Each case gets a fresh folder "<n>/out" for the writer and an SQLite file "<n>/t.db" beside
    // it, seeded by preencheBase. Tests can therefore change data without touching other cases.
    Caso novo()
    {
        Caso k;
        const QString base = m_dir.filePath(QString::number(++m_n));
        k.pasta = base + QStringLiteral("/out");
        QDir().mkpath(k.pasta);
        k.db = std::make_unique<Db>();
        k.db->openSqlite(base + QStringLiteral("/t.db"), true);
        preencheBase(*k.db);
        return k;
    }

    // One run as the processing screen drives it, its documents announced;
    // every document must succeed.
    static void corre(EscritorDocumento &w, Caso &k, const QList<Chave> &docs, bool concluir = true)
    {
        // The call order is LimpaFicheiro, then AnunciaDocumentos with every key, then
        // Gera_Ficheiro per document after its key fields are set, then Conclui. A QVERIFY2
        // failure here returns only from this helper, but the test is still marked failed.
        w.LigacaoDados = k.db.get();
        w.Ficheiros_Destino = k.pasta;
        QVERIFY2(w.LimpaFicheiro(), qPrintable(w.errorString()));
        QList<exports::ChaveDocumento> anunciados;
        for (const Chave &c : docs)
            anunciados.append({Ano, c.tp, S1, c.num});
        w.AnunciaDocumentos(anunciados);
        for (const Chave &c : docs) {
            w.Tipodoc = c.tp;
            w.Serie = S1;
            w.NumeroDocumento = QString::number(c.num);
            w.Ano = QString::number(Ano);
            QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
        }
        // With concluir false the caller calls Conclui itself, so it can inspect the file in
        // between, as runs() does.
        if (concluir)
            QVERIFY2(w.Conclui(), qPrintable(w.errorString()));
    }

    static QStringList registos(const QByteArray &bytes)
    {
        // Records are CP1252 text ending in CRLF. Splitting leaves an empty string after the last
        // terminator, and removing it makes size() count records.
        QStringList r = PartnerFile::decodeCp1252(bytes).split(QStringLiteral("\r\n"));
        if (!r.isEmpty() && r.constLast().isEmpty())
            r.removeLast();
        return r;
    }
    static QStringList registos(const QString &path) { return registos(leBytes(path)); }

    // The file of an invoice, a credit note and a cancelled document, once per writer.
    QMap<int, QByteArray> m_saida;
    // Runs each writer at most once per test object over FAC/1/1, NC/1/2 and FAC/1/3, and caches
    // the bytes. If the writer reports anything but the one expected file, nothing is cached, an
    // empty array comes back that fails every caller's checks, and the next call runs again.
    QByteArray saida(int tipo)
    {
        if (!m_saida.contains(tipo)) {
            Caso k = novo();
            auto w = escritor(tipo);
            corre(*w, k, {{FAC, 1}, {NC, 2}, {FAC, 3}});
            if (w->ficheiros() == QStringList{k.ficheiro()})
                m_saida.insert(tipo, leBytes(k.ficheiro()));
        }
        return m_saida.value(tipo);
    }

private slots:
    void formataValor_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QString>("esperado");
        // Zero returns a hundred spaces, whatever the width and decimals.
        QTest::newRow("zero is blank") << 0.0 << 17 << 2 << QString(100, u' ');
        QTest::newRow("zero decimals, zero") << 0.0 << 10 << 0 << QString(100, u' ');
        QTest::newRow("two decimals") << 12.5 << 17 << 2 << s("12.50");
        QTest::newRow("below one has no leading zero") << 0.25 << 17 << 2 << s(".25");
        QTest::newRow("negative") << -3.456 << 17 << 2 << s("-3.46");
        // FormataValor rounds 0.125 away from zero to .13, unlike the line discount 0.625 that the
        // layout writes as .62.
        QTest::newRow("rounds half away from zero") << 0.125 << 8 << 2 << s(".13");
        QTest::newRow("three decimals") << 14.5 << 7 << 3 << s("14.500");
        // The width does not truncate: 1234567.89 is ten characters against a width of 8.
        QTest::newRow("no grouping, width does not cut")
            << 1234567.891 << 8 << 2 << s("1234567.89");
        QTest::newRow("zero decimals, general form") << 114580.0 << 10 << 0 << s("114580");
        // With zero decimals a fraction is kept rather than rounded: 12.5 stays "12.5", and -2
        // prints as "-2".
        QTest::newRow("zero decimals keep the fraction") << 12.5 << 5 << 0 << s("12.5");
        QTest::newRow("zero decimals, negative") << -2.0 << 5 << 0 << s("-2");
    }
    void formataValor()
    {
        QFETCH(double, valor);
        QFETCH(int, largura);
        QFETCH(int, decimais);
        QFETCH(QString, esperado);
        QCOMPARE(edi::Edi_DovuziraRuvorevi::FormataValor(*Currency::fromDouble(valor), largura,
                                                         decimais),
                 esperado);
    }

    // Both writers over an invoice, a credit note and a cancelled document.
    void referenceFiles_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<int>("detalhes");
        // Text and zero-price lines never; the shop writes the returned article too.
        QTest::newRow("Ruvorevi") << 1 << s("dovuzira/ruvorevi.txt") << 5;
        QTest::newRow("Loja") << 2 << s("dovuzira/loja.txt") << 6;
    }
    void referenceFiles()
    {
        QFETCH(int, tipo);
        QFETCH(QString, referencia);
        QFETCH(int, detalhes);
        const QByteArray bytes = saida(tipo);
        const QStringList r = registos(bytes);
        // Header records are 242 characters and detail records 305, as runs() checks record by
        // record.
        QCOMPARE(r.size(), detalhes + 2);
        for (const QString &registo : r)
            QVERIFY(registo.size() == 242 || registo.size() == 305);
        // The whole file must equal the stored reference byte for byte, including its encoding and
        // line ends.
        ZUNEDI_COMPARE_REFERENCE(bytes, referencia);
    }

    // The fields that carry the layout's arithmetic and the shop's differences.
    void layoutFields_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("registo");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("esperado");
        // Ruvorevi records: 0 FAC/1/1, 1 A1, 2 A2, 3 A3, 4 no article, 5 NC/1/2, 6 its line.
        QTest::newRow("supplier") << 1 << 0 << 14 << 10 << s("114580");
        QTest::newRow("number and year") << 1 << 0 << 34 << 15 << s("1/2026");
        QTest::newRow("merchandise total") << 1 << 0 << 83 << 17 << s("100.50");
        QTest::newRow("both header discounts") << 1 << 0 << 100 << 17 << s("3.25");
        QTest::newRow("bases summed") << 1 << 0 << 117 << 17 << s("92.50");
        QTest::newRow("zero amount blank") << 1 << 5 << 100 << 17 << QString();
        QTest::newRow("credit note kind cut to 10") << 1 << 5 << 24 << 10 << s("Nota Credi");
        QTest::newRow("credit note kind on its line") << 1 << 6 << 1 << 10 << s("Nota Credi");
        QTest::newRow("no due date blank") << 1 << 5 << 234 << 8 << QString();
        QTest::newRow("QtdMl 250 x quantity 2, ordered") << 1 << 1 << 101 << 8 << s("500.00");
        QTest::newRow("QtdMl 250 x quantity 2, supplied") << 1 << 1 << 109 << 8 << s("500.00");
        QTest::newRow("price 10 per 1000 of QtdMl 250") << 1 << 1 << 117 << 17 << s("40.000");
        QTest::newRow("10 % and 5 % combined") << 1 << 1 << 134 << 7 << s("14.500");
        QTest::newRow("per-1000 discount") << 1 << 1 << 141 << 17 << s("5.80");
        QTest::newRow("article reference") << 1 << 1 << 31 << 20 << s("REF-000001");
        QTest::newRow("delivery date and time") << 1 << 1 << 227 << 14 << s("20260306140509");
        QTest::newRow("no QtdMl: quantity blank") << 1 << 2 << 101 << 8 << QString();
        QTest::newRow("no QtdMl: price blank") << 1 << 2 << 117 << 17 << QString();
        QTest::newRow("no QtdMl: unit discount, half to even") << 1 << 2 << 141 << 17 << s(".62");
        QTest::newRow("no discount at all blank") << 1 << 6 << 134 << 7 << QString();
        // Loja records: 0 FAC/1/1, 1 A1, 2 A2, 3 returned A2, 4 A3, 5 no article, 6 NC/1/2.
        QTest::newRow("Loja supplier") << 2 << 0 << 14 << 10 << s("114581");
        // The shop subtracts TOTADIAM from TOTMERC: 100.5 - 20 = 80.50. Ruvorevi writes the 100.50
        // unchanged.
        QTest::newRow("Loja merchandise less advances") << 2 << 0 << 83 << 17 << s("80.50");
        QTest::newRow("Loja plain quantity") << 2 << 1 << 101 << 8 << s("2.00");
        QTest::newRow("Loja unit price") << 2 << 1 << 117 << 17 << s("10.000");
        QTest::newRow("Loja unit discount") << 2 << 1 << 141 << 17 << s("1.45");
        QTest::newRow("Loja article code") << 2 << 1 << 31 << 20 << s("A1");
        QTest::newRow("Loja returned, ordered negative") << 2 << 3 << 101 << 8 << s("-2.00");
        QTest::newRow("Loja returned, supplied positive") << 2 << 3 << 109 << 8 << s("2.00");
        QTest::newRow("Loja returned, its value") << 2 << 3 << 158 << 17 << s("-8.00");
    }
    void layoutFields()
    {
        QFETCH(int, tipo);
        QFETCH(int, registo);
        QFETCH(int, pos);
        QFETCH(int, len);
        QFETCH(QString, esperado);
        const QStringList r = registos(saida(tipo));
        // Guards at(), because a shorter file would otherwise crash the test instead of failing
        // it.
        QVERIFY(registo < r.size());
        QCOMPARE(campo(r.at(registo), pos, len), preenchido(esperado, len));
    }

    // Nine documents give one file, each header followed by its own lines, in
    // one statement for the run; the next run replaces the file only when it
    // concludes, and a run without documents leaves an empty file.
    void runs()
    {
        // Documents 10 to 18 get 1 + n % 3 lines: 10 has 2, 11 has 3, 12 has 1, and so on. Headers
        // are thus followed by line groups of different sizes.
        Caso k = novo();
        QList<Chave> nove;
        for (int n = 10; n < 19; ++n) {
            documento(*k.db, FAC, n);
            for (int l = 1; l <= 1 + n % 3; ++l)
                linha(*k.db, FAC, n, l, {{s("ARTIGO"), s("A1")}});
            nove << Chave{FAC, n};
        }
        // The difference must be 1: one statement serves all nine announced documents and their
        // lines.
        const qint64 antes = k.db->statementCount();
        {
            // Each writer lives in its own scope, so it is destroyed before the file is read or
            // the next run starts.
            edi::Edi_DovuziraRuvorevi w;
            corre(w, k, nove);
        }
        QCOMPARE(k.db->statementCount() - antes, 1);

        const QStringList r = registos(k.ficheiro());
        int i = 0;
        // Walks the file in order. Each 242-character header has its number at 34 and is followed
        // by exactly its own 305-character lines, which carry the same number at 11. The final
        // count proves nothing follows.
        for (int n = 10; n < 19; ++n) {
            const QString numAno = QString::number(n) + QStringLiteral("/2026");
            QVERIFY(i < r.size());
            QCOMPARE(r.at(i).size(), 242);
            QCOMPARE(campo(r.at(i++), 34, 15), preenchido(numAno, 15));
            for (int l = 1; l <= 1 + n % 3; ++l) {
                QVERIFY(i < r.size());
                QCOMPARE(r.at(i).size(), 305);
                QCOMPARE(campo(r.at(i++), 11, 15), preenchido(numAno, 15));
            }
        }
        QCOMPARE(i, r.size());
        const QByteArray primeiro = leBytes(k.ficheiro());

        {
            edi::Edi_DovuziraLoja w;
            // The shop writer runs over FAC/1/1 without concluding, so the file must still hold
            // the first run's bytes. After Conclui it holds one header and five lines: 1, 2, 5, 6
            // and 7.
            corre(w, k, {{FAC, 1}}, false);
            QCOMPARE(leBytes(k.ficheiro()), primeiro); // still the first run's file
            QVERIFY2(w.Conclui(), qPrintable(w.errorString()));
        }
        QCOMPARE(registos(k.ficheiro()).size(), 1 + 5);
        const QByteArray segundo = leBytes(k.ficheiro());

        // A run that writes no line leaves no file: the last one stays as it was.
        {
            edi::Edi_DovuziraRuvorevi w;
            // A run with no documents reports no file, and the previous bytes stay.
            corre(w, k, {});
            QCOMPARE(w.ficheiros(), QStringList());
        }
        QCOMPARE(leBytes(k.ficheiro()), segundo);
        // Hidden files are listed as well, so the check proves that no run left any other file in
        // the folder.
        QCOMPARE(QDir(k.pasta).entryList(QDir::Files | QDir::Hidden),
                 QStringList{s("RUVOREVIPECAS.TXT")});
    }

    // A value the layout needs is missing: that document answers false naming
    // itself and the column, nothing of it is written, and the run goes on.
    void documentWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("instrucao");
        QTest::addColumn<QString>("coluna"); // empty: the document is still written
        const auto cab = [](const char *col) -> QString {
            return s("UPDATE DOCGCCAB SET ") + s(col) + s(" = NULL WHERE NNUMDOC = 21");
        };
        const auto lin = [](const char *col) -> QString {
            return s("UPDATE DOCGCLIN SET ") + s(col) +
                   s(" = NULL WHERE NNUMDOC = 21 AND NUMLINHA = 2");
        };
        // The third column is the name the error text must contain, which may differ from the SQL
        // column: TOTMERC is reported as TotalMercadoria.
        QTest::newRow("merchandise total") << 1 << cab("TOTMERC") << s("TotalMercadoria");
        QTest::newRow("line discounts") << 1 << cab("DESCLIN") << s("DescontoLinha");
        QTest::newRow("a base") << 1 << cab("BASE3") << s("BASE3");
        QTest::newRow("a VAT total") << 1 << cab("TOTIVA2") << s("TOTIVA2");
        QTest::newRow("delivery date") << 1 << cab("DTCARGA") << s("[Data Hora Entrega]");
        QTest::newRow("delivery time") << 1 << cab("HORA") << s("[Hora Entrega]");
        // DATA gets a text that is not a date, so reading it fails rather than giving NULL.
        QTest::newRow("unreadable document date")
            << 1 << s("UPDATE DOCGCCAB SET DATA = 'nunca' WHERE NNUMDOC = 21")
            << s("[Data Documento]");
        QTest::newRow("second line's value") << 1 << lin("VALOR") << s("vlTotsIva");
        QTest::newRow("second line's VAT rate") << 1 << lin("IVA") << s("txIva");
        QTest::newRow("second line's packages") << 1 << lin("QUANT") << s("[Numero de embalagens]");
        QTest::newRow("Loja: advances") << 2 << cab("TOTADIAM") << s("TOTADIAM");
        // Nulling TOTADIAM fails only the shop, which subtracts advances from the merchandise
        // total; Ruvorevi writes the document.
        QTest::newRow("Ruvorevi does not use the advances") << 1 << cab("TOTADIAM") << QString();
        // Documents are created with LOCALDSG "Porto", so this NULL is a real change. A NULL text
        // still lets the document be written.
        QTest::newRow("delivery place is text") << 1 << cab("LOCALDSG") << QString();
    }
    void documentWholeOrNotAtAll()
    {
        QFETCH(int, tipo);
        QFETCH(QString, instrucao);
        QFETCH(QString, coluna);
        Caso k = novo();
        // Document 21 is the target. Documents 20 and 22 around it show that a failure affects
        // only that document and the run goes on.
        for (int n : {20, 21, 22}) {
            documento(*k.db, FAC, n, {{s("LOCALDSG"), s("Porto")}});
            linha(*k.db, FAC, n, 1, {{s("ARTIGO"), s("A1")}});
            linha(*k.db, FAC, n, 2, {{s("ARTIGO"), s("A2")}});
        }
        k.db->exec(instrucao);

        auto w = escritor(tipo);
        w->LigacaoDados = k.db.get();
        w->Ficheiros_Destino = k.pasta;
        QVERIFY(w->LimpaFicheiro());
        QList<bool> resultados;
        for (int n : {20, 21, 22}) {
            w->Tipodoc = FAC;
            w->Serie = S1;
            w->NumeroDocumento = QString::number(n);
            w->Ano = QString::number(Ano);
            resultados << w->Gera_Ficheiro();
            // The error is checked right after document 21, before document 22 can replace
            // errorString.
            if (n == 21 && !coluna.isEmpty()) {
                QVERIFY(w->errorString().contains(s("FAC/1/21/2026")));
                QVERIFY2(w->errorString().contains(coluna), qPrintable(w->errorString()));
            }
        }
        QVERIFY(w->Conclui());
        // Only document 21 may fail, and only when a column is expected in the message.
        QCOMPARE(resultados, (QList<bool>{true, coluna.isEmpty(), true}));

        QStringList escritos;
        for (const QString &registo : registos(k.ficheiro()))
            escritos << campo(registo, registo.size() == 242 ? 34 : 11, 15).trimmed();
        QStringList esperados;
        // Each written document gives three records, its header and two lines. Document 21 gives
        // none when it fails.
        for (int n : {20, 21, 22})
            if (n != 21 || coluna.isEmpty())
                esperados << QString::number(n) + s("/2026") << QString::number(n) + s("/2026")
                          << QString::number(n) + s("/2026");
        QCOMPARE(escritos, esperados);
    }

    void missingFolder()
    {
        Caso k = novo();
        // A folder below the case's output folder that was never created.
        const QString ausente = k.pasta + QStringLiteral("/nao-existe");
        edi::Edi_DovuziraRuvorevi w;
        w.LigacaoDados = k.db.get();
        w.Ficheiros_Destino = ausente;
        // Each step fails on its own: LimpaFicheiro names the file, Gera_Ficheiro names the
        // document, and Conclui fails too. No file is reported and the folder is not created.
        QVERIFY(!w.LimpaFicheiro());
        QVERIFY2(w.errorString().contains(s("RUVOREVIPECAS.TXT")), qPrintable(w.errorString()));
        w.Tipodoc = FAC;
        w.Serie = S1;
        w.NumeroDocumento = s("1");
        w.Ano = QString::number(Ano);
        QVERIFY(!w.Gera_Ficheiro());
        QVERIFY2(w.errorString().contains(s("FAC/1/1/2026")), qPrintable(w.errorString()));
        QVERIFY(!w.Conclui());
        QVERIFY(!w.errorString().isEmpty());
        QVERIFY(w.ficheiros().isEmpty());
        QVERIFY(!QFileInfo::exists(ausente));
    }
};

QTEST_GUILESS_MAIN(TestDovuzira)
#include "tst_dovuzira.moc"
