/*
 * Turns each planned document into database rows. DocumentWriter::write numbers the document,
 * builds and totals its lines, and then writes the header. Next come the printed customer copy
 * (skipped for warehouse transfers), the lines and the user fields, each through one Inserter per
 * table. Every random choice comes from the Context's shared Rng in a fixed order, so the same
 * seed always yields the same rows. Numbers run separately for each type, series and year in
 * m_counters, starting at 1. writeDocuments plans every document first and then writes them in the
 * planned order with a single writer.
 */
#include "core/demo/demodocumentos_p.h"

#include <algorithm>
#include <stdexcept>

namespace zunedi::demo::detail {

using namespace catalog;

namespace {

// A linear search of the catalog's document types. A type that is missing there is a programming
// error, so it throws std::logic_error rather than falling back.
const TypeAttributes &attributesOf(QStringView type)
{
    for (const TypeAttributes &t : DocumentTypes) {
        if (t.code == type)
            return t;
    }
    throw std::logic_error("demo: unknown document type");
}

const Regime &regimeOf(const QString &code)
{
    for (const Regime &r : Regimes) {
        if (r.code == code)
            return r;
    }
    // An unknown regime code falls back to the first entry of Regimes instead of failing.
    return Regimes[0];
}

int regrvctDays(const QString &code)
{
    // Maps a payment term code to days until due: "000" gives 0, "060" gives 60 and "090" gives
    // 90. Any other code, known or not, gives 30.
    return code == u"000" ? 0 : code == u"060" ? 60 : code == u"090" ? 90 : 30;
}

} // namespace

DocumentWriter::DocumentWriter(Context &c, const Masters &m)
    : m_c(c), m_rng(c.rng), m_m(m), m_cab(c.db, u"DOCGCCAB"_s), m_lin(c.db, u"DOCGCLIN"_s),
      m_terc(c.db, u"TERCVDI"_s), m_cl(c.db, u"CLDOCGC"_s), m_medidas(c.db, u"VLMEDIDA"_s),
      m_series(c.db, u"NSERMOVS"_s), m_stq(c.db, u"U_ZUN_DOCGCLIN_STQ"_s)
{
    // Indexes the articles once, by warehouse case and by serial numbers, for the line builder to
    // draw from. Each article's warehouse must lie in 0..4 to fit m_byWarehouse.
    for (int i = 0; i < int(m.articles.size()); ++i) {
        m_byWarehouse[m.articles[std::size_t(i)].warehouse].push_back(i);
        if (m.articles[std::size_t(i)].serial)
            m_serialArticles.push_back(i);
    }
}

void DocumentWriter::write(const PlannedDocument &d)
{
    const bool transfer = d.pair.type == TransferenciaArmazem;
    const Customer &cust = m_m.customers[std::size_t(d.customer)];
    const int year = d.date.year();
    // The counter key includes the year of the document's date, so numbering restarts at 1 each
    // year for every type and series.
    const int number = nextNumber(d.pair.type, d.pair.series, year);
    // Transfers always take the first regime, whatever the customer's regime is.
    const Regime &regime = transfer ? Regimes[0] : regimeOf(cust.rgiva);
    std::vector<Line> lines = makeLines(d, regime, transfer);
    const Totals totals = addUp(lines, regime);
    // Counts boxes of six units, rounded up and never fewer than one. For example, 13 units give
    // (13+5)/6 = 3, and 0 units still give 1. NoVolumes forces 0.
    const int volumes =
        (d.flags & NoVolumes) ? 0 : int(std::max<qint64>(1, (totals.units + 5) / 6));
    // Document holds references to d, the customer, the type and the regime, so it must not
    // outlive this call; the lines are moved into it.
    const Document doc{d,    attributesOf(d.pair.type), cust,   regime, transfer, number,
                       year, std::move(lines),          totals, volumes};
    // Each of these may draw from the Rng, so their order, and the header's draws after them, fix
    // which values every later document receives.
    const Destination to = destination(d, cust, transfer);
    const Text note = remark(d.flags);
    const Text mark = exportMark(d);

    writeHeader(doc, to, note);
    if (!transfer)
        writeCustomerCopy(doc);
    writeLines(doc);
    writeUserFields(doc, mark);
}

Destination DocumentWriter::destination(const PlannedDocument &d, const Customer &cust,
                                        bool transfer)
{
    const quint32 f = d.flags;
    Destination to;
    to.country = cust.address.country;
    // The cases are tested in this order, so NullAddress beats BlankAddress and both beat a
    // delivery address. The country stays the customer's own except when a delivery address is
    // chosen.
    if (f & NullAddress) {
        to.street = to.locality = to.postal = std::nullopt;
    } else if (f & BlankAddress) {
        to.street = to.locality = u""_s;
        to.postal = u""_s;
    } else if ((f & DeliveryAddress) && !cust.deliveryAddresses.empty()) {
        // Picks one delivery address at random. ondeEntr holds its 1-based position, so the third
        // address gives "3".
        const std::size_t k = std::size_t(m_rng.range(0, int(cust.deliveryAddresses.size()) - 1));
        const Address &a = cust.deliveryAddresses[k];
        to.street = a.street;
        to.locality = a.locality;
        to.postal = a.postal;
        to.country = a.country;
        to.ondeEntr = QString::number(k + 1);
    } else if (transfer) {
        const Warehouse &w = warehouseFor(d);
        to.street = w.address.street;
        to.locality = w.address.locality;
        to.postal = w.address.postal;
    } else {
        to.street = cust.address.street;
        to.locality = cust.address.locality;
        to.postal = cust.address.postal;
    }
    // MissingDeliveryAddress overrides any chosen code. Otherwise a document still without a code
    // gets an empty one on chance(30) draws, so the header receives both NULL and empty values.
    if (f & MissingDeliveryAddress)
        to.ondeEntr = u"9"_s; // a code the customer has no address for
    else if (!to.ondeEntr && m_rng.chance(30))
        to.ondeEntr = u""_s;
    return to;
}

Text DocumentWriter::remark(quint32 flags)
{
    // LongRemark takes precedence over NullRemark; the long text contains a CR LF line break.
    if (flags & LongRemark)
        return u"Entregar no armazém das traseiras; tocar à campainha.\r\nSe ninguém "
               "atender, ligar para o encarregado; não deixar a mercadoria na rua. "
               "Material frágil: manusear com cuidado; empilhar no máximo 3 caixas."_s;
    if (flags & NullRemark)
        return std::nullopt;
    // With neither flag set, the remark is empty on chance(30) draws and a random entry of Remarks
    // otherwise.
    if (m_rng.chance(30))
        return u""_s;
    return m_rng.pick<QStringView>(Remarks).toString();
}

/// The day the document was exported on ("dd-MM-yyyy"), empty text, or NULL
/// for a document not exported yet.
Text DocumentWriter::exportMark(const PlannedDocument &d)
{
    const quint32 f = d.flags;
    const QDate day = m_c.day;
    // For a document before the demo day, the mark is its own date, or the next day when
    // chance(80) fails; this draw happens only for past documents. Any other document gets the day
    // before the demo day. With demo day 10 March, a document of 7 March is marked 07-03 or 08-03,
    // and one of 10 March is marked 09-03.
    const QDate markDay = d.date < day ? d.date.addDays(m_rng.chance(80) ? 0 : 1) : day.addDays(-1);
    bool exported = (f & Exported) != 0;
    // Documents that have a carrier and are neither annulled nor EmptyMark may be marked exported
    // at random: on chance(85) draws for past days, and on chance(5) draws on the demo day itself,
    // never for a guaranteed case. The Exported flag forces the mark regardless.
    if (!(f & (Annulled | EmptyMark)) && d.carrier != Carrier::None) {
        if (d.date < day && m_rng.chance(85))
            exported = true;
        else if (d.date == day && m_rng.chance(5) && !d.guaranteed)
            exported = true;
    }
    // EmptyMark gives empty text even when the document counts as exported.
    if (f & EmptyMark)
        return u""_s;
    if (exported)
        return markDay.toString(u"dd-MM-yyyy"_s);
    return std::nullopt;
}

void DocumentWriter::writeHeader(const Document &doc, const Destination &to, const Text &note)
{
    const PlannedDocument &d = doc.plan;
    const Customer &cust = doc.customer;
    const Totals &t = doc.totals;
    const quint32 f = d.flags;
    // Drawn for every header whether used or not, so later draws do not depend on which branch was
    // taken.
    const int workHour = m_rng.range(8, 18);
    const int workMinute = m_rng.range(0, 59);
    const QTime workTime(workHour, workMinute);
    const Text vnum = m_rng.chance(55) ? Text(u"ENC-"_s + m_rng.digits(6)) : Text(u""_s);
    const QStringView modo = m_rng.pick<QStringView>(PaymentModes);
    const QStringView atChars = u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    QString atCode;
    for (int k = 0; k < 10; ++k)
        atCode += atChars[m_rng.range(0, int(atChars.size()) - 1)];
    // Only GuiaRemessa and GuiaTransporte documents can carry an AT code, and then only on
    // chance(70) draws.
    const bool transport = d.pair.type == GuiaRemessa || d.pair.type == GuiaTransporte;

    // The column order must be the same on every call, because Inserter prepares its INSERT from
    // the first call and throws on any mismatch. HORA takes the random work time when the planned
    // time is midnight, and NVIAS is -1 for annulled documents. PESOLIQ is 92% of the gross grams,
    // truncated, so 1000 g gives 920.
    m_cab.add({
        {u"TPDOC", v(d.pair.type)},
        {u"SERIE", v(d.pair.series)},
        {u"NNUMDOC", v(doc.number)},
        {u"ANO", v(doc.year)},
        {u"VNUMDOC", v(vnum)},
        {u"DATA", dateTime(d.date, d.time)},
        {u"HORA", dateTime(d.date, d.time == QTime(0, 0) ? workTime : d.time)},
        {u"TERCEIRO", doc.transfer ? v(warehouseFor(d).code) : v(cust.code)},
        {u"TPTERC", v(doc.transfer ? 0 : 2)},
        {u"AREAG", v(doc.type.areag)},
        {u"TPOPER", v(doc.type.tpoper)},
        {u"NATCONTA", v(doc.type.natconta)},
        {u"SINALCT", v(doc.type.sinalct)},
        {u"NCONTRIB", doc.transfer ? QVariant() : v(cust.nif)},
        {u"RGIVA", v(doc.regime.code)},
        {u"PRAZOPGT", v(cust.prazo)},
        {u"MODOPGT", v(modo)},
        {u"MOEDA", v(u"EUR"_s)},
        {u"EXPEDIR", d.mode.isEmpty() ? QVariant() : v(d.mode)},
        {u"NVIAS", v((f & Annulled)     ? -1
                     : m_rng.chance(10) ? 0
                                        : 1)},
        {u"MORADADSG", v(to.street)},
        {u"LOCALDSG", v(to.locality)},
        {u"CDPOSTDSG", v(to.postal)},
        {u"PAISDSG", v(to.country)},
        {u"ONDEENTR", v(to.ondeEntr)},
        {u"DTCARGA", dateTime(d.date, QTime(8, 30))},
        {u"DTVENC", dateTime(d.date.addDays(regrvctDays(cust.prazo)))},
        {u"TOTMERC", money(t.gross)},
        {u"DESCCAB", v(t.headerPct)},
        {u"DESCABVL", money(t.headerDiscount)},
        {u"DESCLIN", money(t.lineDiscounts)},
        {u"BASE1", money(t.bases[0])},
        {u"BASE2", money(t.bases[1])},
        {u"BASE3", money(t.bases[2])},
        {u"BASE4", money(t.bases[3])},
        {u"TOTIVA1", money(t.ivas[0])},
        {u"TOTIVA2", money(t.ivas[1])},
        {u"TOTIVA3", money(t.ivas[2])},
        {u"TOTIVA4", money(t.ivas[3])},
        {u"BASE1ORI", money(t.bases[0])},
        {u"BASE2ORI", money(t.bases[1])},
        {u"BASE3ORI", money(t.bases[2])},
        {u"BASE4ORI", money(t.bases[3])},
        {u"TOTDOC", money(t.total)},
        {u"TOTDOCMB", money(t.total)},
        {u"MBORI", money(t.total)},
        {u"TOTCOMI", money(0)},
        {u"TOTADIAM", money(0)},
        {u"DOCORI", money(t.total)},
        {u"VOLTOT", v(doc.volumes)},
        {u"PESOTOT", (f & NullWeight) ? QVariant() : milli(t.grams)},
        {u"PESOLIQ", (f & NullWeight) ? QVariant() : milli(t.grams * 92 / 100)},
        {u"OBSERV", v(note)},
        {u"PROCESSO", QVariant()},
        {u"ATDOCCODEID", transport && m_rng.chance(70) ? v(atCode) : QVariant()},
    });
}

/// The customer's data as printed on the document.
void DocumentWriter::writeCustomerCopy(const Document &doc)
{
    const PlannedDocument &d = doc.plan;
    const Customer &cust = doc.customer;
    // Prints the customer's own address, not the destination chosen for the header.
    m_terc.add({{u"TPDOC", v(d.pair.type)},
                {u"SERIE", v(d.pair.series)},
                {u"NUMDOC", v(doc.number)},
                {u"ANO", v(doc.year)},
                {u"NOME", v(cust.name)},
                {u"MORADA", v(cust.address.street)},
                {u"LOCALIDA", v(cust.address.locality)},
                {u"CODPOST", v(cust.address.postal)},
                {u"NCONTRIB", v(cust.nif)}});
}

/// Document user fields: the export mark, the shipment data of the Torrestir
/// documents, an order reference now and then.
void DocumentWriter::writeUserFields(const Document &doc, const Text &mark)
{
    const PlannedDocument &d = doc.plan;
    const quint32 f = d.flags;
    const qint64 grams = doc.totals.grams;
    const bool torrestir = d.carrier == Carrier::Torrestir;
    const bool reference = m_rng.chance(20);
    // The reference draw happens first for every document. No row is written when there is no
    // mark, no shipment data and no reference.
    if (!mark && !torrestir && !reference)
        return;
    QVariant cod, payer, vols, volWeight, pallets, palletWeight;
    if (torrestir) {
        // CashOnDelivery puts -1 in CL02; otherwise it is NULL on chance(20) draws and 0 on the
        // rest.
        cod = (f & CashOnDelivery) ? QVariant(-1) : m_rng.chance(20) ? QVariant() : QVariant(0);
        payer = m_rng.chance(20) ? -1 : 0;
        // Without Pallets the volume fields are always filled; with Pallets, only on chance(30)
        // draws. Volume weight is at least 500 g. Pallet weight is at least 50000 g plus 25000, so
        // 12000 g gives 75000.
        if (!(f & Pallets) || m_rng.chance(30)) {
            vols = doc.volumes;
            volWeight = milli(std::max<qint64>(grams, 500));
        }
        if (f & Pallets) {
            pallets = m_rng.range(1, 3);
            palletWeight = milli(std::max<qint64>(grams, 50000) + 25000);
        }
    }
    m_cl.add({{u"TIPODOC", v(d.pair.type)},
              {u"SERIE", v(d.pair.series)},
              {u"NDOC", v(doc.number)},
              {u"ANO", v(doc.year)},
              {u"CL01", reference ? v(u"EN"_s + m_rng.digits(6)) : QVariant()},
              {u"CL02", cod},
              {u"CL03", payer},
              {u"CL04", vols},
              {u"CL05", volWeight},
              {u"CL06", pallets},
              {u"CL07", palletWeight},
              {u"CL20", v(mark)}});
}

// An even order picks warehouses[1] and an odd order picks warehouses[2]. order is the position
// before date sorting, so the choice does not depend on a document's sorted place.
const Warehouse &DocumentWriter::warehouseFor(const PlannedDocument &d) const
{
    // Transfers go from the central warehouse to one of the others.
    return m_m.warehouses[d.order % 2 == 0 ? 1 : 2];
}

int DocumentWriter::nextNumber(QStringView type, QStringView series, int year)
{
    // operator[] inserts 0 for a key it has not seen, so the first number for each key is 1.
    return ++m_counters[type + u'|' + series + u'|' + QString::number(year)];
}

int DocumentWriter::lastNumber(QStringView type, QStringView series, int year) const
{
    // value() returns 0 for a key that was never numbered and, unlike operator[], does not insert
    // it.
    return m_counters.value(type + u'|' + series + u'|' + QString::number(year));
}

void writeDocuments(Context &c, const Masters &m, int count)
{
    // Planning draws from the same Rng, so the whole plan is fixed before any row is written.
    const std::vector<PlannedDocument> plans = planDocuments(c, m.customers, count);
    DocumentWriter writer(c, m);
    for (const PlannedDocument &d : plans)
        writer.write(d);
}

} // namespace zunedi::demo::detail
