/*
 * Builds the lines of each planned document and writes them, together with the rows that hang from
 * article lines. makeLines chooses articles through pickArticle and prices them through
 * articleLine, following the plan's flags. addUp then fills in each line's discount and value and
 * sums the document's bases, VAT, weight and units. writeLines writes the DOCGCLIN rows and calls
 * writeLineExtras for the VLMEDIDA, NSERMOVS and U_ZUN_DOCGCLIN_STQ rows. Quantities are in
 * thousandths and prices in cents, and every choice is drawn from m_rng, so reordering any draw
 * here changes every row after it.
 */
#include "core/demo/demodocumentos_p.h"

namespace zunedi::demo::detail {

using namespace catalog;

// Returns an article index. With a negative case, or when that case's pool in m_byWarehouse is
// empty, any article may come back; otherwise only an article from that pool.
int DocumentWriter::pickArticle(int warehouseCase)
{
    const int articles = int(m_m.articles.size());
    if (warehouseCase < 0)
        return m_rng.range(0, articles - 1);
    const std::vector<int> &pool = m_byWarehouse[warehouseCase];
    if (pool.empty())
        return m_rng.range(0, articles - 1);
    return pool[std::size_t(m_rng.range(0, int(pool.size()) - 1))];
}

Line DocumentWriter::articleLine(int article, const Regime &regime, bool transfer)
{
    const Article &a = m_m.articles[std::size_t(article)];
    const Family &f = Families[a.family];
    Line l;
    l.article = article;
    l.artigo = a.code;
    l.descr = a.name;
    l.unit = a.unit;
    // Serial-tracked articles get 1 to 3 units. Other articles get 1 to 6, or 1 to 24 one time in
    // five. The chance is drawn before the range.
    const int units = a.serial ? m_rng.range(1, 3) : m_rng.range(1, m_rng.chance(20) ? 24 : 6);
    l.quantity = qint64(units) * 1000;
    // A transfer is valued at 60% of list price, rounded down by integer division: 1999 cents
    // gives 119940 / 100 = 1199.
    l.price = transfer ? a.cents * 60 / 100 : a.cents;
    // Five of the eight entries are zero, so five lines in eight carry no discount.
    const int discounts[] = {0, 0, 0, 0, 0, 5, 10, 15};
    l.discountPct = transfer ? 0 : m_rng.pick<int>(discounts);
    // vatClass counts from 1; the bracket counts from 0 and indexes both regime.rates and the
    // Totals bases.
    l.bracket = f.vatClass - 1;
    l.iva = transfer ? 0 : regime.rates[l.bracket];
    l.serials = a.serial ? units : 0;
    return l;
}

std::vector<Line> DocumentWriter::makeLines(const PlannedDocument &d, const Regime &regime,
                                            bool transfer)
{
    const quint32 f = d.flags;
    std::vector<Line> lines;
    if (!(f & OnlyText)) {
        const int sizes[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 8};
        const int count = m_rng.pick<int>(sizes);
        // Only the first line follows the plan's warehouse flag; the other lines draw from every
        // article.
        const int firstCase = (f & Warehouse2)       ? 1
                              : (f & WarehouseOther) ? 2
                              : (f & WarehouseNone)  ? 4
                                                     : -1;
        for (int k = 0; k < count; ++k) {
            int article = pickArticle(k == 0 ? firstCase : -1);
            if (k == 0 && (f & Serials) && !m_serialArticles.empty())
                article =
                    m_serialArticles[std::size_t(m_rng.range(0, int(m_serialArticles.size()) - 1))];
            Line l = articleLine(article, regime, transfer);
            // On a serial document the first line always has two units and two serial numbers,
            // whatever the drawn quantity was.
            if (k == 0 && (f & Serials)) {
                l.quantity = 2000;
                l.serials = 2;
            }
            if (transfer && m_rng.chance(10))
                l.movstc = 0;
            lines.push_back(l);
        }
    }
    // A text line has TPLINHA 2, a NULL or empty ARTIGO with equal odds, and no stock movement. It
    // goes at a random position from 0 to size, so it may also land after the last line.
    if ((f & TextLine) || (f & OnlyText)) {
        Line l;
        l.tplinha = 2;
        l.artigo = m_rng.chance(50) ? Text(u""_s) : std::nullopt;
        l.descr = m_rng.pick<QStringView>(TextLines).toString();
        l.movstc = 0;
        lines.insert(lines.begin() + (lines.empty() ? 0 : m_rng.range(0, int(lines.size()))), l);
    }
    // A gift line has one unit at price 0. Its description is cut to 120 characters, the width of
    // DOCGCLIN.DESCR.
    if (f & ZeroLine) {
        Line l = articleLine(pickArticle(-1), regime, transfer);
        l.price = 0;
        l.quantity = 1000;
        l.serials = 0;
        l.descr = QString(l.descr + u" (oferta)"_s).left(120);
        lines.push_back(l);
    }
    // TPLINHA 3 marks a returned article; addUp counts it with a negative sign.
    if (f & ReturnLine) {
        Line l = articleLine(pickArticle(-1), regime, transfer);
        l.tplinha = 3;
        l.serials = 0;
        l.descr = QString(u"Devolução: "_s + l.descr).left(120);
        lines.push_back(l);
    }
    // Five units at 875000 cents each: addUp gives (5000 * 875000 + 500) / 1000 = 4375000 cents
    // for the line.
    if (f & BigAmount) {
        Line l = articleLine(pickArticle(-1), regime, transfer);
        l.quantity = 5000;
        l.price = 875000;
        l.serials = 0;
        l.descr = u"Equipamento de diagnóstico e elevador de oficina (conjunto)"_s;
        lines.push_back(l);
    }
    return lines;
}

// Fills each line's discount and value in place and returns the document totals. Text lines are
// skipped.
Totals DocumentWriter::addUp(std::vector<Line> &lines, const Regime &regime)
{
    Totals t;
    for (Line &l : lines) {
        if (l.tplinha == 2)
            continue;
        // Rounds half up from thousandths times cents. For example, quantity 3000 at 1999 gives
        // (5997000 + 500) / 1000 = 5997. A 10% discount then gives (59970 + 50) / 100 = 600, so
        // the value is 5397.
        const qint64 lineGross = (l.quantity * l.price + 500) / 1000;
        l.discount = (lineGross * l.discountPct + 50) / 100;
        const int sign = l.tplinha == 3 ? -1 : 1;
        l.value = sign * (lineGross - l.discount);
        t.gross += sign * lineGross;
        t.lineDiscounts += sign * l.discount;
        t.bases[l.bracket] += l.value;
        // Grams per unit times thousandths of a unit, divided by 1000, gives the line's grams.
        t.grams += qint64(m_m.articles[std::size_t(l.article)].grams) * l.quantity / 1000;
        t.units += l.quantity / 1000;
    }
    // This draw comes after every line has been summed: one document in ten gets a 2 or 3% header
    // discount.
    t.headerPct = m_rng.chance(10) ? m_rng.range(2, 3) : 0;
    // The header discount is taken off each bracket base before VAT. For example, a base of 10000
    // at 3% loses 300, and VAT at a rate of 23 on 9700 is (223100 + 50) / 100 = 2231.
    for (int b = 0; b < 4; ++b) {
        const qint64 cut = (t.bases[b] * t.headerPct + 50) / 100;
        t.headerDiscount += cut;
        t.bases[b] -= cut;
        t.ivas[b] = (t.bases[b] * regime.rates[b] + 50) / 100;
        t.total += t.bases[b] + t.ivas[b];
    }
    return t;
}

void DocumentWriter::writeLines(const Document &doc)
{
    const PlannedDocument &d = doc.plan;
    // Origin documents: credit notes point at invoices, some invoices at
    // the delivery note they were made from.
    Text origin;
    QVariant originNumber;
    // A credit note points at a random invoice of series 1 in its own year. When there is none
    // yet, its number is NULL.
    if (d.pair.type == NotaCredito) {
        origin = Fatura.toString();
        const int last = lastNumber(Fatura, Serie1, doc.year);
        originNumber = last > 0 ? QVariant(m_rng.range(1, last)) : QVariant();
    } else if (d.flags & FromGuia) {
        origin = GuiaRemessa.toString();
        // The max(1, …) keeps the range valid, so number 1 is used even when no delivery note has
        // been numbered yet.
        originNumber = m_rng.range(1, std::max(1, lastNumber(GuiaRemessa, Serie1, doc.year)));
    }

    int numLinha = 0;
    for (const Line &l : doc.lines) {
        numLinha += 1;
        const bool articleLine = l.tplinha != 2;
        Text ordoc;
        QVariant ornum;
        // Article lines without an origin get a NULL ORDOC 70% of the time and empty text
        // otherwise. Text lines always leave ORDOC and ORNUM NULL.
        if (articleLine && origin) {
            ordoc = origin;
            ornum = originNumber;
        } else if (articleLine) {
            ordoc = m_rng.chance(70) ? std::nullopt : Text(u""_s);
        }
        // Inserter requires the same fields in the same order on every row. QTDORIG repeats QUANT,
        // VALORO repeats VALOR, and UNIDADE is NULL on text lines.
        m_lin.add({
            {u"TPDOCUM", v(d.pair.type)},
            {u"SERIE", v(d.pair.series)},
            {u"NNUMDOC", v(doc.number)},
            {u"ANO", v(doc.year)},
            {u"NUMLINHA", v(numLinha)},
            {u"TPLINHA", v(l.tplinha)},
            {u"ARTIGO", v(l.artigo)},
            {u"DESCR", v(l.descr)},
            {u"UNIDADE", articleLine ? v(l.unit) : QVariant()},
            {u"QUANT", milli(l.quantity)},
            {u"QTDORIG", milli(l.quantity)},
            {u"PRUNIT", money(l.price)},
            {u"TXDESC", v(l.discountPct)},
            {u"DESCVAL", money(l.discount)},
            {u"VALOR", money(l.value)},
            {u"VALORO", money(l.value)},
            {u"IVA", v(l.iva)},
            {u"DATA", dateTime(d.date, d.time)},
            {u"ORDOC", v(ordoc)},
            {u"ORNUM", ornum},
            {u"TPOPER", v(doc.type.tpoper)},
            {u"MOVSTC", v(l.movstc)},
            {u"FORMUL", QVariant()},
        });
        if (articleLine)
            writeLineExtras(doc, l, numLinha);
    }
}

/// The rows hanging from an article line: measures, serial numbers, market.
void DocumentWriter::writeLineExtras(const Document &doc, const Line &l, int numLinha)
{
    const PlannedDocument &d = doc.plan;
    const int year = doc.year;
    // Only article lines reach this method, and articleLine always fills artigo.
    const QString &code = *l.artigo;
    if ((d.pair.type == Fatura || d.pair.type == NotaCredito || d.pair.type == GuiaRemessa) &&
        m_rng.chance(25)) {
        // VAR4 is a lot date written as a number: 7 or 8 digits.
        const qint64 lotDay = m_rng.range(1, 28);
        const qint64 lotMonth = m_rng.range(1, 12);
        // For example, day 7 and month 3 give 7000000 + 30000 + year. A four-digit year keeps this
        // at seven digits, and any day from 10 up makes it eight.
        const qint64 lot = lotDay * 1000000 + lotMonth * 10000 + year;
        m_medidas.add({{u"TPDOC", v(d.pair.type)},
                       {u"SERIE", v(d.pair.series)},
                       {u"NUMDOC", v(doc.number)},
                       {u"ANO", v(year)},
                       {u"LINHA", v(numLinha)},
                       {u"VAR1", v(m_rng.range(100, 600))},
                       {u"VAR2", QVariant::fromValue(Currency::fromRaw(m_rng.range(0, 99) * 1000))},
                       {u"VAR3", v(m_rng.range(1, 5))},
                       {u"VAR4", QVariant(lot)}});
    }
    // m_serialNumber is never reset between lines or documents, so each NUMSER written differs
    // from the ones before it.
    for (int s = 0; s < l.serials; ++s)
        m_series.add({{u"TIPDOC", v(d.pair.type)},
                      {u"SERIE", v(d.pair.series)},
                      {u"NUMDOC", v(doc.number)},
                      {u"ANO", v(year)},
                      {u"LINHA", v(numLinha)},
                      {u"NUMSER", v(u"SN"_s + QString::number(year) + pad(++m_serialNumber, 7))},
                      {u"ARTIGO", v(code)}});
    // Market rows go only on invoices and credit notes. A lubricant line gets a market code from
    // Markets 60% of the time; any other line gets an empty market 5% of the time.
    if (d.pair.type == Fatura || d.pair.type == NotaCredito) {
        const bool lubricant = m_m.articles[std::size_t(l.article)].family == FamilyLubricants;
        if (lubricant && m_rng.chance(60))
            m_stq.add({{u"TPDOCUM", v(d.pair.type)},
                       {u"SERIE", v(d.pair.series)},
                       {u"NNUMDOC", v(doc.number)},
                       {u"ANO", v(year)},
                       {u"NUMLINHA", v(numLinha)},
                       {u"MERCADO", v(m_rng.pick<QStringView>(Markets))}});
        else if (!lubricant && m_rng.chance(5))
            m_stq.add({{u"TPDOCUM", v(d.pair.type)},
                       {u"SERIE", v(d.pair.series)},
                       {u"NNUMDOC", v(doc.number)},
                       {u"ANO", v(year)},
                       {u"NUMLINHA", v(numLinha)},
                       {u"MERCADO", v(u""_s)}});
    }
}

} // namespace zunedi::demo::detail
