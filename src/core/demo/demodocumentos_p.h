#pragma once

// The documents of the demo: which ones to make (demoplano.cpp), their lines
// (demolinhas.cpp) and the rest of their rows (demodocumentos.cpp). Private to
// src/core/demo.

#include "core/demo/demogenerator_p.h"

#include <QHash>

namespace zunedi::demo::detail {

/// The special cases a planned document carries.
enum Flag : quint32 {
    Annulled = 1u << 0,
    Exported = 1u << 1,
    EmptyMark = 1u << 2,
    ZeroLine = 1u << 3,
    OnlyText = 1u << 4,
    FromGuia = 1u << 5,
    Serials = 1u << 6,
    CashOnDelivery = 1u << 7,
    BigAmount = 1u << 8,
    Pallets = 1u << 9,
    LongRemark = 1u << 10,
    NullRemark = 1u << 11,
    NullWeight = 1u << 12,
    BlankAddress = 1u << 13,
    NullAddress = 1u << 14,
    DeliveryAddress = 1u << 15,
    MissingDeliveryAddress = 1u << 16,
    Warehouse2 = 1u << 17,
    WarehouseOther = 1u << 18,
    WarehouseNone = 1u << 19,
    NoVolumes = 1u << 20,
    ReturnLine = 1u << 21,
    TextLine = 1u << 22,
};

struct PlannedDocument {
    QDate date;
    QTime time;
    catalog::Carrier carrier = catalog::Carrier::None;
    catalog::Pair pair;
    QStringView mode; // empty: no shipping mode (NULL)
    int customer = 0;
    quint32 flags = 0;
    int order = 0;           // position before sorting by date
    bool guaranteed = false; // one of the fixed cases every seed has
};

/// The documents to make, in date order: first the fixed cases every export
/// type needs on the demo day (cut short when `count` is smaller), then random
/// ones up to `count`.
std::vector<PlannedDocument> planDocuments(Context &c, const std::vector<Customer> &customers,
                                           int count);

struct Line {
    int tplinha = 1;
    Text artigo;
    QString descr, unit;
    qint64 quantity = 0; // thousandths
    qint64 price = 0;    // cents
    int discountPct = 0;
    qint64 discount = 0; // cents
    qint64 value = 0;    // cents
    int bracket = 0;     // 0..3
    int iva = 0;
    int movstc = 1;
    int serials = 0;
    int article = -1;
};

/// The header amounts, added up from the lines.
struct Totals {
    qint64 bases[4] = {}, ivas[4] = {};
    qint64 gross = 0, lineDiscounts = 0, headerDiscount = 0, total = 0;
    qint64 grams = 0, units = 0;
    int headerPct = 0;
};

/// Where the goods of a document go.
struct Destination {
    Text street, locality, postal, country, ondeEntr;
};

/// A document being written.
struct Document {
    const PlannedDocument &plan;
    const catalog::TypeAttributes &type;
    const Customer &customer;
    const catalog::Regime &regime;
    bool transfer = false;
    int number = 0;
    int year = 0;
    std::vector<Line> lines;
    Totals totals;
    int volumes = 0;
};

/// Writes the planned documents: the header, the customer's data printed on
/// it, the lines with their measures, serial numbers and markets, and the
/// user fields.
class DocumentWriter
{
public:
    DocumentWriter(Context &c, const Masters &m);

    void write(const PlannedDocument &d);

private:
    // demolinhas.cpp
    std::vector<Line> makeLines(const PlannedDocument &d, const catalog::Regime &regime,
                                bool transfer);
    int pickArticle(int warehouseCase);
    Line articleLine(int article, const catalog::Regime &regime, bool transfer);
    Totals addUp(std::vector<Line> &lines, const catalog::Regime &regime);
    void writeLines(const Document &doc);
    void writeLineExtras(const Document &doc, const Line &l, int numLinha);

    // demodocumentos.cpp
    Destination destination(const PlannedDocument &d, const Customer &cust, bool transfer);
    Text remark(quint32 flags);
    Text exportMark(const PlannedDocument &d);
    void writeHeader(const Document &doc, const Destination &to, const Text &note);
    void writeCustomerCopy(const Document &doc);
    void writeUserFields(const Document &doc, const Text &mark);
    const Warehouse &warehouseFor(const PlannedDocument &d) const;
    int nextNumber(QStringView type, QStringView series, int year);
    int lastNumber(QStringView type, QStringView series, int year) const;

    Context &m_c;
    Rng &m_rng;
    const Masters &m_m;
    Inserter m_cab, m_lin, m_terc, m_cl, m_medidas, m_series, m_stq;
    std::vector<int> m_byWarehouse[5]; // articles by warehouse case
    std::vector<int> m_serialArticles;
    QHash<QString, int> m_counters; // last number by type, series and year
    int m_serialNumber = 0;
};

} // namespace zunedi::demo::detail
