/*
 * Decides which documents the demo will write, before any of them is written. Planner takes its
 * draws from the context's random stream and reads the customer list. guaranteedDocuments returns
 * a fixed list that covers every carrier's modes and pairs plus the awkward cases, and
 * randomDocument makes up the rest. planDocuments cuts the fixed list down to the count, marks
 * those plans, fills up with random ones, records each plan's position, and sorts by date and time
 * so that numbers follow dates.
 */
#include "core/demo/demodocumentos_p.h"

#include <algorithm>

namespace zunedi::demo::detail {

using namespace catalog;

namespace {

// Holds references to the context's Rng and to the customer vector, so it must not outlive either
// of them.
class Planner
{
public:
    Planner(Context &c, const std::vector<Customer> &customers)
        : m_rng(c.rng), m_day(c.day), m_customers(customers)
    {
    }

    // Returns pointers into Modes, in catalog order, for one carrier.
    std::vector<const Mode *> modesOf(Carrier c) const
    {
        std::vector<const Mode *> out;
        for (const Mode &m : Modes) {
            if (m.carrier == c)
                out.push_back(&m);
        }
        return out;
    }

    // Needs at least one customer.
    int randomCustomer() { return m_rng.range(0, int(m_customers.size()) - 1); }

    /// The documents every export type needs on the demo day, whatever the seed.
    std::vector<PlannedDocument> guaranteedDocuments()
    {
        std::vector<PlannedDocument> out;
        // An invalid date means the demo day. A customer of -1 draws a random customer at the
        // moment add is called, so the order of the add calls fixes the draws.
        auto add = [&](Carrier c, Pair pair, QStringView mode, quint32 flags = 0, int customer = -1,
                       QDate date = {}, QTime time = QTime(0, 0)) {
            PlannedDocument d;
            d.date = date.isValid() ? date : m_day;
            d.time = time;
            d.carrier = c;
            d.pair = pair;
            d.mode = mode;
            d.flags = flags;
            d.customer = customer >= 0 ? customer : randomCustomer();
            out.push_back(d);
        };
        const Pair fac1{Fatura, Serie1}, fac2{Fatura, Serie2}, gr1{GuiaRemessa, Serie1},
            gt1{GuiaTransporte, Serie1}, ta1{TransferenciaArmazem, Serie1};

        // Every carrier: each of its shipping modes and each configured pair.
        const Carrier carriers[] = {Carrier::CTT,       Carrier::TapeCtm,   Carrier::Carf,
                                    Carrier::GoExpress, Carrier::Torrestir, Carrier::Urbanos,
                                    Carrier::Tas,       Carrier::TorresTir};
        for (Carrier c : carriers) {
            const auto modes = modesOf(c);
            const auto pairs = pairsOf(c);
            // Cycles the shorter of the two lists. With 3 modes and 2 pairs, the plans are (p0,
            // m0), (p1, m1) and (p0, m2). Each carrier listed needs at least one mode and one
            // pair.
            const std::size_t n = std::max(modes.size(), pairs.size());
            for (std::size_t k = 0; k < n; ++k)
                add(c, pairs[k % pairs.size()], modes[k % modes.size()]->code);
            // one already exported: listed only when asked to include them
            add(c, pairs[0], modes[0]->code, Exported);
        }
        // Two warehouse transfers on TorresTir: one with serial numbers, and one with no shipping
        // mode.
        add(Carrier::TorresTir, ta1, u"PM", Serials);
        add(Carrier::TorresTir, ta1, {}, 0);

        // Awkward cases.
        add(Carrier::CTT, fac1, u"C01", Annulled);
        add(Carrier::CTT, fac1, u"C01", EmptyMark);
        add(Carrier::Urbanos, fac1, u"URB", EmptyMark);
        // These times sit on the day boundaries: late on the demo day, late on the day before, and
        // midnight of the day after.
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day, QTime(23, 30));
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day.addDays(-1), QTime(23, 30));
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day.addDays(1), QTime(0, 0));
        add(Carrier::TapeCtm, fac1, u"T00", 0, -1, m_day, QTime(23, 30));
        add(Carrier::Carf, gr1, u"100", 0, -1, m_day, QTime(23, 30));
        add(Carrier::GoExpress, fac1, u"GE1", 0, -1, m_day, QTime(23, 59, 59));
        // One CTT invoice for each customer index from 0 to 8.
        for (int customer = 0; customer <= 8; ++customer)
            add(Carrier::CTT, fac1, u"C01", 0, customer);
        add(Carrier::Urbanos, fac1, u"URB", 0, 0);
        add(Carrier::Torrestir, fac1, u"TR1", 0, 0);
        add(Carrier::TapeCtm, fac1, u"T30", 0, 0);
        add(Carrier::CTT, fac2, u"C03", ZeroLine | NullRemark | NullWeight);
        add(Carrier::CTT, gt1, u"C01", NoVolumes);
        add(Carrier::CTT, fac1, u"C02", LongRemark);
        add(Carrier::TapeCtm, gr1, u"T01", BlankAddress);
        add(Carrier::Carf, fac1, u"100", NullAddress);
        add(Carrier::Carf, fac1, u"101", Warehouse2);
        add(Carrier::Carf, gr1, u"130", WarehouseOther);
        add(Carrier::Carf, gt1, u"150", WarehouseNone);
        add(Carrier::GoExpress, fac1, u"GE2", Warehouse2);
        add(Carrier::Urbanos, fac1, u"URB", FromGuia);
        add(Carrier::Urbanos, gr1, u"URB", OnlyText);
        add(Carrier::Urbanos, fac1, u"URB", DeliveryAddress, 8);
        add(Carrier::Urbanos, gr1, u"URB", ZeroLine | TextLine);
        add(Carrier::Tas, fac1, u"TAS", DeliveryAddress, 8);
        add(Carrier::Torrestir, fac1, u"TR1", CashOnDelivery);
        add(Carrier::Torrestir, gr1, u"TR2", Pallets);
        add(Carrier::Torrestir, fac2, u"TR1", CashOnDelivery | BigAmount);
        add(Carrier::Torrestir, gt1, u"TR1", LongRemark);
        add(Carrier::TorresTir, gr1, u"TTR", Serials | DeliveryAddress, 8);
        add(Carrier::TorresTir, gr1, u"TTR", MissingDeliveryAddress);
        add(Carrier::TorresTir, gr1, u"TTR", LongRemark);
        // Documents with no carrier: a credit note, a quotation, a series 3 invoice with a return
        // line, and a cash sale.
        add(Carrier::None, {NotaCredito, Serie1}, {});
        add(Carrier::None, {Orcamento, Serie1}, u"CL");
        add(Carrier::None, {Fatura, Serie3}, u"PM", ReturnLine);
        add(Carrier::None, {VendaDinheiro, Serie1}, u"PM");
        return out;
    }

    PlannedDocument randomDocument()
    {
        static constexpr std::pair<Carrier, int> weights[] = {
            {Carrier::CTT, 20},      {Carrier::TapeCtm, 12},   {Carrier::Carf, 12},
            {Carrier::GoExpress, 6}, {Carrier::Torrestir, 10}, {Carrier::Urbanos, 10},
            {Carrier::Tas, 4},       {Carrier::TorresTir, 10}, {Carrier::None, 16}};
        PlannedDocument d;
        // 20% of plans fall on the demo day. Another 20% fall within three days either side of it,
        // but not on it. The rest fall 4 to 365 days before it.
        const int r = m_rng.range(0, 99);
        if (r < 20)
            d.date = m_day;
        else if (r < 40) {
            const int offsets[] = {-3, -2, -1, 1, 2, 3};
            d.date = m_day.addDays(m_rng.pick<int>(offsets));
        } else
            d.date = m_day.addDays(-m_rng.range(4, 365));
        d.time = QTime(0, 0);

        // The weights add up to 100. For example, w = 35 passes CTT (35 - 20 = 15) and TapeCtm (15
        // - 12 = 3), and stops at Carf because 3 < 12.
        int w = m_rng.range(0, 99);
        for (const auto &[c, weight] : weights) {
            d.carrier = c;
            if (w < weight)
                break;
            w -= weight;
        }
        const auto pairs = pairsOf(d.carrier);
        d.pair = m_rng.pick(pairs);
        if (d.carrier == Carrier::None) {
            const QStringView modes[] = {u"PM", u"CL", {}};
            d.mode = m_rng.pick<QStringView>(modes);
        } else {
            const auto modes = modesOf(d.carrier);
            d.mode = modes[std::size_t(m_rng.range(0, int(modes.size()) - 1))]->code;
        }
        // One TorresTir plan in five becomes a warehouse transfer. The pair drawn above has still
        // used its draw.
        if (d.carrier == Carrier::TorresTir && m_rng.chance(20))
            d.pair = {TransferenciaArmazem, Serie1};
        d.customer = randomCustomer();

        // Time of day only where the listings take the whole day.
        const bool wholeDay = d.carrier == Carrier::CTT || d.carrier == Carrier::TapeCtm ||
                              d.carrier == Carrier::Carf || d.carrier == Carrier::GoExpress ||
                              d.carrier == Carrier::None;
        // 4% of plans for the whole-day carriers get a time of day, and 30% of those get 23:30.
        // The hour and minute are drawn even then, which keeps the number of draws the same.
        if (wholeDay && m_rng.chance(4)) {
            const bool late = m_rng.chance(30);
            const int hour = m_rng.range(8, 22);
            const int minute = m_rng.range(0, 59);
            d.time = late ? QTime(23, 30) : QTime(hour, minute);
        }

        // Each call to maybe makes exactly one draw, so the conditions below decide how many draws
        // a plan uses.
        quint32 f = 0;
        auto maybe = [&](int percent, Flag flag) {
            if (m_rng.chance(percent))
                f |= flag;
        };
        maybe(2, Annulled);
        maybe(5, ZeroLine);
        maybe(25, TextLine);
        maybe(2, LongRemark);
        maybe(20, NullRemark);
        maybe(2, NullWeight);
        maybe(15, BlankAddress);
        maybe(3, NullAddress);
        maybe(3, NoVolumes);
        // DeliveryAddress is offered only to customers with at least one extra address.
        if (m_customers[std::size_t(d.customer)].moradas > 0)
            maybe(50, DeliveryAddress);
        if (d.carrier == Carrier::Torrestir) {
            maybe(20, CashOnDelivery);
            maybe(15, Pallets);
        }
        if (d.carrier == Carrier::Urbanos || d.carrier == Carrier::Tas) {
            if (d.pair.type == Fatura)
                maybe(10, FromGuia);
        }
        if (d.carrier == Carrier::None && d.pair.type == Fatura)
            maybe(10, ReturnLine);
        d.flags = f;
        return d;
    }

private:
    Rng &m_rng;
    QDate m_day;
    const std::vector<Customer> &m_customers;
};

} // namespace

// If count is smaller than the fixed list, the plans past count are dropped.
std::vector<PlannedDocument> planDocuments(Context &c, const std::vector<Customer> &customers,
                                           int count)
{
    Planner planner(c, customers);
    std::vector<PlannedDocument> plans = planner.guaranteedDocuments();
    if (int(plans.size()) > count)
        plans.resize(std::size_t(count));
    for (PlannedDocument &d : plans)
        d.guaranteed = true;
    plans.reserve(std::size_t(count));
    while (int(plans.size()) < count)
        plans.push_back(planner.randomDocument());
    // order keeps each plan's position from before the sort.
    for (std::size_t i = 0; i < plans.size(); ++i)
        plans[i].order = int(i);
    // Numbers follow the dates, as in the real thing.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const PlannedDocument &a, const PlannedDocument &b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         return a.time < b.time;
                     });
    return plans;
}

} // namespace zunedi::demo::detail
