#include "core/demo/democatalog.h"
#include "core/demo/demodatabase.h"

#include "core/platform/clock.h"
#include "core/platform/currency.h"
#include "core/platform/db.h"

#include <QHash>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zunedi::demo {

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// --- plumbing -----------------------------------------------------------------------

/// splitmix64: small, fast and the same on every platform. Every random choice
/// of the generator comes from one stream, drawn in a fixed order.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return int(next() % 100) < percent; }
    template <class T> const T &pick(std::span<const T> items)
    {
        return items[std::size_t(next() % items.size())];
    }
    QString digits(int count)
    {
        QString s(count, u'0');
        for (int i = 0; i < count; ++i)
            s[i] = QChar(u'0' + int(next() % 10));
        return s;
    }

private:
    quint64 m_state;
};

/// One prepared INSERT per table. The statement is built from the field names
/// of the first row; later rows must name the same fields in the same order
/// (checked, so a slip shows at once instead of as shifted columns).
class Inserter
{
public:
    using Field = std::pair<QStringView, QVariant>;

    Inserter(Db &db, QString table) : m_db(db), m_table(std::move(table)) {}

    void add(std::initializer_list<Field> fields)
    {
        if (!m_statement) {
            QStringList names;
            for (const Field &f : fields)
                names << f.first.toString();
            QString marks = u"?"_s;
            for (qsizetype i = 1; i < names.size(); ++i)
                marks += u", ?"_s;
            m_statement.emplace(m_db.prepare(u"INSERT INTO "_s + m_table + u" ("_s +
                                             names.join(u", "_s) + u") VALUES ("_s + marks + u')'));
            m_columns = names;
        } else {
            qsizetype i = 0;
            for (const Field &f : fields) {
                if (i >= m_columns.size() || f.first != m_columns.at(i))
                    throw std::logic_error("demo: inconsistent columns for " +
                                           m_table.toStdString());
                ++i;
            }
            if (i != m_columns.size())
                throw std::logic_error("demo: inconsistent columns for " + m_table.toStdString());
        }
        m_values.clear();
        for (const Field &f : fields)
            m_values.append(f.second);
        m_statement->exec(m_values);
    }

private:
    Db &m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    std::optional<Db::Statement> m_statement;
};

using Text = std::optional<QString>; // nullopt is NULL

QVariant v(const Text &t)
{
    return t ? QVariant(*t) : QVariant();
}
QVariant v(QStringView s)
{
    return QVariant(s.toString());
}
QVariant v(const QString &s)
{
    return QVariant(s);
}
QVariant v(int i)
{
    return QVariant(i);
}
template <typename A, typename B> QVariant v(const QStringBuilder<A, B> &b)
{
    return QVariant(QString(b));
}
/// Amounts in cents.
QVariant money(qint64 cents)
{
    return QVariant::fromValue(Currency::fromRaw(cents * 100));
}
/// Quantities and weights in thousandths.
QVariant milli(qint64 thousandths)
{
    return QVariant::fromValue(Currency::fromRaw(thousandths * 10));
}
QVariant dateTime(const QDate &d, const QTime &t = QTime(0, 0))
{
    return QVariant(d.toString(u"yyyy-MM-dd"_s) + u' ' + t.toString(u"HH:mm:ss"_s));
}

QString pad(int n, int width)
{
    return QString::number(n).rightJustified(width, u'0');
}

int ean13CheckDigit(QStringView twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QString ean13(const QString &twelve)
{
    return twelve + QString::number(ean13CheckDigit(twelve));
}

/// Portuguese tax number: eight digits and a modulo-11 check digit.
QString nif(Rng &rng, QChar first)
{
    QString s = QString(first) + rng.digits(7);
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (s[i].unicode() - u'0') * (9 - i);
    const int r = sum % 11;
    return s + QString::number(r < 2 ? 0 : 11 - r);
}

/// Lower-case ASCII letters and digits only (for e-mail addresses).
QString slug(const QString &text)
{
    const QString plain = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : plain) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c.toLower();
    }
    return out;
}

// --- model --------------------------------------------------------------------------

struct Address {
    QString street, locality, postal, postalName, country;
    int place = -1; // index in Places; -1 abroad
};

struct Customer {
    QString code;
    QString name;
    Address address;
    Text nif, phone, mobile, fax, email, codedi;
    QString rgiva, prazo, modo;
    int moradas = 0;
    std::vector<Address> deliveryAddresses;
};

struct Article {
    QString code, name, unit;
    int family = 0;
    int grams = 0;
    int cents = 0;
    bool serial = false;
    int warehouse = 0; // 0 A1, 1 A2, 2 A3, 3 empty text, 4 no row
};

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
    Carrier carrier = Carrier::None;
    Pair pair;
    QStringView mode; // empty: no shipping mode (NULL)
    int customer = 0;
    quint32 flags = 0;
    int order = 0;
};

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
    return Regimes[0];
}

struct Warehouse {
    QStringView code, name;
    Address address;
};

// --- the generator ------------------------------------------------------------------

class Generator
{
public:
    Generator(Db &db, const Options &o)
        : m_db(db), m_rng(o.seed), m_day(o.date.isValid() ? o.date : Clock::today()),
          m_documents(std::max(0, o.documents))
    {
        m_customerCount = std::clamp(m_documents / 8, 60, 4000);
        m_articleCount = std::clamp(m_documents / 16, 120, 4000);
    }

    void run()
    {
        referenceTables();
        articles();
        customers();
        documents();
        postalCodes(); // last: every code used above is known by now
    }

private:
    // --- reference tables -----------------------------------------------------------

    void referenceTables()
    {
        Inserter tpdoc(m_db, u"TpDoc"_s);
        for (const TypeAttributes &t : DocumentTypes)
            tpdoc.add({{u"CODIGO", v(t.code)},
                       {u"DESCR", v(t.descr)},
                       {u"AREAG", v(t.areag)},
                       {u"TPOPER", v(t.tpoper)},
                       {u"ENTIDADE", v(t.entidade)},
                       {u"NATCONTA", v(t.natconta)},
                       {u"SINALCT", v(t.sinalct)}});

        Inserter expedir(m_db, u"EXPEDIR"_s);
        for (const Mode &m : Modes)
            expedir.add({{u"CODIGO", v(m.code)}, {u"DESCR", v(m.descr)}});

        Inserter paises(m_db, u"PAISES"_s);
        for (const auto &[code, name] : Countries) {
            const bool eu = code != u"AO" && code != u"BR" && code != u"GB";
            paises.add(
                {{u"COD", v(code)}, {u"DESCR", v(name)}, {u"CODINTRA", eu ? v(code) : QVariant()}});
        }

        Inserter rgiva(m_db, u"RGIVA"_s);
        for (const Regime &r : Regimes)
            rgiva.add({{u"CODIGO", v(r.code)},
                       {u"DESCR", v(r.descr)},
                       {u"TX1", v(r.rates[0])},
                       {u"TX2", v(r.rates[1])},
                       {u"TX3", v(r.rates[2])},
                       {u"TX4", v(r.rates[3])}});

        Inserter regrvct(m_db, u"REGRVCT"_s);
        for (const auto &[code, name, days] : PaymentTermTable)
            regrvct.add({{u"CODIGO", v(code)}, {u"DESCR", v(name)}, {u"DESCCRD", v(days)}});

        const Address company{u"Zona Industrial da Maia I, Rua Eng. Frederico Ulrich, 2650"_s,
                              u"Maia"_s, u"4470-605"_s, u"MAIA"_s, u"PT"_s};
        usePostalCode(company);
        Inserter empresa(m_db, u"EMPRESA"_s);
        empresa.add({{u"CODIGO", v(0)},
                     {u"NOME", v(NomeEmpresa)},
                     {u"MORADA", v(company.street)},
                     {u"CODPOSTA", v(company.postal)},
                     {u"LOCALIDA", v(company.locality)},
                     {u"NCONTRIB", v(nif(m_rng, u'5'))},
                     {u"TELEF", v(u"229 440 100"_s)}});

        const Warehouse warehouses[] = {
            {Armazem1, u"Armazém Central da Maia", company},
            {Armazem2,
             u"Armazém de Alverca",
             {u"Estrada Nacional 10, Km 128, Pavilhão 7"_s, u"Alverca do Ribatejo"_s, u"2615-187"_s,
              u"ALVERCA DO RIBATEJO"_s, u"PT"_s}},
            {Armazem3,
             u"Armazém de Loulé (Algarve)",
             {u"Zona Industrial de Loulé, Lote 22"_s, u"Loulé"_s, u"8100-272"_s, u"LOULÉ"_s,
              u"PT"_s}},
        };
        Inserter armazens(m_db, u"ARMAZENS"_s);
        for (const Warehouse &w : warehouses) {
            usePostalCode(w.address);
            armazens.add({{u"CODIGO", v(w.code)},
                          {u"NOME", v(w.name)},
                          {u"MORADA", v(w.address.street)},
                          {u"CODPOST", v(w.address.postal)},
                          {u"LOCALIDA", v(w.address.locality)},
                          {u"TELEFONE", v(landline(4))}});
            m_warehouses.push_back(w);
        }
    }

    // --- articles ---------------------------------------------------------------------

    void articles()
    {
        Inserter artigos(m_db, u"ARTIGOS"_s);
        Inserter clart(m_db, u"CLART"_s);
        Inserter cbarras(m_db, u"CBARRAS"_s);
        Inserter zunArtigos(m_db, u"U_ZUN_ARTIGOS"_s);

        auto addArticle = [&](const Article &a, bool withUserFields) {
            const Family &f = Families[a.family];
            artigos.add({{u"CODIGO", v(a.code)},
                         {u"NOME", v(a.name)},
                         {u"UNIDADE", v(a.unit)},
                         {u"PESO", QVariant::fromValue(Currency::fromRaw(qint64(a.grams) * 10))},
                         {u"VOLUME", QVariant(double(m_rng.range(f.cm3Lo, f.cm3Hi)) / 1e6)}});
            if (!withUserFields)
                return; // left out of the sales map on purpose
            const int cost = a.cents * m_rng.range(45, 70) / 100;
            const QStringView factors[] = {u"1", u"1", u"1", u"0,5", u"1,5", u"12"};
            clart.add(
                {{u"CODIGO", v(a.code)},
                 {u"CL01", v(QString::number(100 + a.family * 10 + m_rng.range(0, 9)))},
                 {u"CL02", v(u"REF-"_s + m_rng.digits(6))},
                 {u"CL03", v(f.group)},
                 {u"CL04", v(f.names[0].toString().toUpper())},
                 {u"CL05", m_rng.chance(10) ? QVariant()
                                            : v(m_rng.chance(80)   ? u"1000"_s
                                                : m_rng.chance(50) ? u"250"_s
                                                                   : u"500"_s)},
                 {u"CL06", v(u"LPR"_s + QString::number(m_rng.range(1, 4)))},
                 {u"CL07", m_rng.chance(8)
                               ? (m_rng.chance(50) ? QVariant() : v(u""_s))
                               : v(QString::number(cost / 100) + u',' + pad(cost % 100, 2))},
                 {u"CL08", m_rng.chance(5) ? QVariant() : v(m_rng.pick<QStringView>(factors))}});
        };

        for (int i = 0; i < m_articleCount; ++i) {
            Article a;
            a.family =
                i < int(std::size(Families)) ? i : m_rng.range(0, int(std::size(Families)) - 1);
            const Family &f = Families[a.family];
            a.code = f.prefix + QString::number(10000 + i);
            const QStringView base = f.names[std::size_t(m_rng.range(0, 2))];
            QString name = base + u' ' + m_rng.pick<QStringView>(Brands);
            if (m_rng.chance(55))
                name += u" para "_s + m_rng.pick<QStringView>(Vehicles);
            a.name = name.left(100);
            a.unit = f.unit.toString();
            a.grams = m_rng.range(f.gramsLo, f.gramsHi);
            a.cents = m_rng.range(f.centsLo, f.centsHi);
            a.serial = f.serial;
            const int w = m_rng.range(0, 99);
            a.warehouse = w < 60 ? 0 : w < 88 ? 1 : w < 93 ? 2 : w < 96 ? 3 : 4;
            // The first articles cover every warehouse case, whatever the seed.
            if (i < 5)
                a.warehouse = i;
            m_articles.push_back(a);
            addArticle(a, i < 5 || !m_rng.chance(6));

            // Bar codes: mostly a Portuguese EAN-13, some imported (Spanish)
            // EANs, some articles without any, and in-store codes beside them.
            const int kind = i < 3 ? 0 : m_rng.range(0, 99);
            if (kind < 88)
                cbarras.add({{u"CODIGO", v(ean13(u"5607310"_s + pad(i, 5)))},
                             {u"ARTIGO", v(a.code)},
                             {u"TIPO", v(3)}});
            else if (kind < 94)
                cbarras.add({{u"CODIGO", v(ean13(u"84"_s + m_rng.digits(10)))},
                             {u"ARTIGO", v(a.code)},
                             {u"TIPO", v(3)}});
            if (m_rng.chance(20))
                cbarras.add({{u"CODIGO", v(ean13(u"2"_s + pad(i, 11)))},
                             {u"ARTIGO", v(a.code)},
                             {u"TIPO", v(1)}});

            switch (a.warehouse) {
            case 0:
            case 1:
            case 2:
                zunArtigos.add({{u"CODIGO", v(a.code)},
                                {u"ARMAZEM", v(m_warehouses[std::size_t(a.warehouse)].code)}});
                break;
            case 3:
                zunArtigos.add({{u"CODIGO", v(a.code)}, {u"ARMAZEM", v(u""_s)}});
                break;
            default:
                break;
            }
        }

        // Market variants of the lubricants: the sales map swaps the "L" of
        // the code for the market code of the line.
        for (const Article &a : m_articles) {
            if (a.family != FamilyLubricants)
                continue;
            for (QStringView market : Markets) {
                Article variant = a;
                variant.code = QString(a.code).replace(u'L', market.toString());
                variant.name = QString(a.name + u" (mercado "_s + market + u')').left(100);
                addArticle(variant, true);
            }
        }

        for (int i = 0; i < int(m_articles.size()); ++i) {
            m_byWarehouse[m_articles[std::size_t(i)].warehouse].push_back(i);
            if (m_articles[std::size_t(i)].serial)
                m_serialArticles.push_back(i);
        }
    }

    // --- customers --------------------------------------------------------------------

    Address randomAddress(int placeIndex)
    {
        const Place &p = Places[placeIndex];
        Address a;
        const QStringView kind = m_rng.pick<QStringView>(StreetKinds);
        const QStringView name = m_rng.pick<QStringView>(StreetNames);
        const int door = m_rng.range(1, 980);
        const QStringView floor = m_rng.pick<QStringView>(Floors);
        a.street = kind + u' ' + name + u", "_s + QString::number(door) + floor;
        a.locality = p.locality.toString();
        // Codes ending in 999 are left out of the postal-code table.
        const int cp3 = m_rng.chance(4) ? 999 : m_rng.range(0, 998);
        a.postal = QString::number(m_rng.range(p.cp4lo, p.cp4hi)) + u'-' + pad(cp3, 3);
        a.postalName = p.locality.toString().toUpper();
        a.country = u"PT"_s;
        a.place = placeIndex;
        usePostalCode(a);
        return a;
    }

    QString landline(int placeIndex)
    {
        // Written as people write them: run together, in groups, with dots.
        const QString prefix = Places[placeIndex].phonePrefix.toString();
        const QString n = prefix + m_rng.digits(9 - int(prefix.size()));
        const int style = m_rng.range(0, 5);
        if (style == 0)
            return n;
        if (prefix.size() == 2) {
            switch (style) {
            case 1:
                return n.left(2) + u' ' + n.mid(2, 3) + u' ' + n.mid(5);
            case 2:
                return n.left(2) + u' ' + n.mid(2, 3) + u' ' + n.mid(5, 2) + u' ' + n.mid(7);
            case 3:
                return n.left(2) + u'.' + n.mid(2, 3) + u'.' + n.mid(5, 2) + u'.' + n.mid(7);
            default:
                return n.left(3) + u' ' + n.mid(3, 3) + u' ' + n.mid(6);
            }
        }
        switch (style) {
        case 1:
            return n.left(3) + u' ' + n.mid(3, 2) + u' ' + n.mid(5, 2) + u' ' + n.mid(7);
        case 2:
            return n.left(3) + u'.' + n.mid(3, 3) + u'.' + n.mid(6);
        default:
            return n.left(3) + u' ' + n.mid(3, 3) + u' ' + n.mid(6);
        }
    }

    QString mobile()
    {
        const QStringView prefix = m_rng.pick<QStringView>(MobilePrefixes);
        const QString number = prefix + m_rng.digits(7);
        switch (m_rng.range(0, 3)) {
        case 0:
            return number;
        case 1:
            return number.left(3) + u' ' + number.mid(3, 3) + u' ' + number.mid(6);
        case 2:
            return number.left(2) + u' ' + number.mid(2, 3) + u' ' + number.mid(5, 2) + u' ' +
                   number.mid(7);
        default:
            return number.left(2) + u'.' + number.mid(2, 3) + u'.' + number.mid(5, 2) + u'.' +
                   number.mid(7);
        }
    }

    QString companyName()
    {
        // One draw per statement: the order of draws must not depend on the compiler.
        const int pattern = m_rng.range(0, 5);
        const QStringView trade = m_rng.pick<QStringView>(Trades);
        const QStringView first = m_rng.pick<QStringView>(FirstNames);
        const QStringView surname = m_rng.pick<QStringView>(Surnames);
        const QStringView surname2 = m_rng.pick<QStringView>(Surnames);
        const QStringView suffix = m_rng.pick<QStringView>(CompanySuffixes);
        const QStringView place = Places[m_rng.range(0, int(std::size(Places)) - 1)].locality;
        switch (pattern) {
        case 0:
        case 1:
            return trade + u' ' + surname + suffix;
        case 2:
            return surname + u" & "_s + surname2 + u", Lda."_s;
        case 3:
            return trade + u' ' + place + suffix;
        default:
            return first + u' ' + surname + u' ' + surname2;
        }
    }

    void customers()
    {
        for (int i = 0; i < m_customerCount; ++i) {
            Customer c;
            int place = m_rng.range(0, PlaceFunchal - 1);
            if (i == 0)
                place = 0;
            else if (i == 5)
                place = PlaceFunchal;
            else if (i == 6)
                place = PlacePontaDelgada;
            else if (i > 8 && i % 97 == 50) // now and then the islands
                place = PlaceFunchal + m_rng.range(0, 3);
            c.code = QString::number(1001 + i);
            c.name = companyName();
            c.nif = nif(m_rng, c.name.contains(u",") ? u'5' : m_rng.chance(50) ? u'1' : u'2');
            c.phone = landline(place);
            c.mobile = m_rng.chance(70) ? Text(mobile()) : std::nullopt;
            c.fax = m_rng.chance(30) ? Text(landline(place)) : std::nullopt;
            c.rgiva = u"CON"_s;
            c.prazo = m_rng.pick<QStringView>(PaymentTerms).toString();
            c.modo = m_rng.pick<QStringView>(PaymentModes).toString();
            c.codedi = m_rng.chance(20) ? Text(ean13(u"560"_s + m_rng.digits(9))) : std::nullopt;
            c.moradas = m_rng.chance(15) ? m_rng.range(1, 2) : 0;

            // The first customers carry the awkward cases, whatever the seed.
            switch (i) {
            case 0: // a name far beyond every layout's field
                c.name = u"Sociedade Comercial de Representações de Peças e Acessórios para "
                         "Automóveis Ligeiros e Pesados do Norte e Centro de Portugal, Lda."_s;
                c.phone = u"22 123 45 67"_s;
                c.mobile = u"912 345 678"_s;
                break;
            case 1: // a letter that Windows-1252 cannot hold; phones with dots
                c.name = u"Auto Peças Dvořák & Filhos, Lda."_s;
                c.phone = u"22.608.12.34"_s;
                c.mobile = u"93.456.78.90"_s;
                break;
            case 2: // short code, no tax number, no phone, no e-mail, no user fields
                c.code = u"7"_s;
                c.name = u"Manuel Gonçalves Araújo"_s;
                c.nif = std::nullopt;
                c.phone = std::nullopt;
                c.mobile = std::nullopt;
                break;
            case 3: // long code; a non-geographic phone; an eight-digit mobile
                c.code = u"123456"_s;
                c.phone = u"808 200 300"_s;
                c.mobile = u"91 234 567"_s;
                break;
            case 4: // a Spanish customer
                c.name = u"Recambios García Hermanos, S.L."_s;
                c.nif = u"ESB36123456"_s;
                c.phone = u"+34 986 123 456"_s;
                c.rgiva = u"ISE"_s;
                break;
            case 7: // an apostrophe in the name
                c.name = u"Oficina D'Ávila & Irmãos, Lda."_s;
                break;
            case 8: // two delivery addresses, one of them abroad
                c.moradas = 2;
                break;
            default:
                break;
            }
            if (place >= PlaceFunchal && c.rgiva == u"CON")
                c.rgiva = Places[place].region == 1 ? u"MAD"_s : u"ACO"_s;

            if (i == 4) {
                c.address = {u"Rúa do Príncipe, 41, Bajo"_s, u"Vigo"_s, u"36201"_s, u"VIGO"_s,
                             u"ES"_s};
            } else {
                c.address = randomAddress(place);
            }
            c.email = i == 2 || m_rng.chance(8) ? std::nullopt
                      : m_rng.chance(5)         ? Text(u""_s)
                                        : Text(u"geral@"_s + slug(c.name).left(30) + u".pt"_s);
            for (int k = 0; k < c.moradas; ++k) {
                Address a = randomAddress(m_rng.range(0, PlaceFunchal - 1));
                if (i == 8 && k == 1)
                    a = {u"Polígono Industrial A Granxa, Parcela 12"_s, u"Porriño"_s, u"36475"_s,
                         u"O PORRIÑO"_s, u"ES"_s};
                c.deliveryAddresses.push_back(a);
            }
            m_customers.push_back(std::move(c));
        }

        Inserter clientes(m_db, u"CLIENTES"_s);
        Inserter clclie(m_db, u"CLCLIE"_s);
        Inserter moradas(m_db, u"MORADAS"_s);
        for (std::size_t i = 0; i < m_customers.size(); ++i) {
            const Customer &c = m_customers[i];
            clientes.add(
                {{u"CODIGO", v(c.code)},
                 {u"NOME", v(c.name)},
                 {u"MORADA", v(c.address.street)},
                 {u"LOCALIDA", v(c.address.locality)},
                 {u"CODPOST", v(c.address.postal)},
                 {u"PAIS", v(c.address.country)},
                 {u"NCONTRIB", v(c.nif)},
                 {u"TELEF", v(c.phone)},
                 {u"TELEX", v(c.mobile)},
                 {u"FAX", v(c.fax)},
                 {u"EMAIL", v(c.email)},
                 {u"CODEDI", v(c.codedi)},
                 {u"RGIVA", v(c.rgiva)},
                 {u"PRAZOPGT", v(c.prazo)},
                 {u"MODOPGT", v(c.modo)},
                 {u"OBS2", m_rng.chance(70) ? QVariant()
                                            : v(u"Entregas só de segunda a sexta-feira. "
                                                "Descarga com empilhador no cais lateral; "
                                                "avisar com 24 horas de antecedência."_s)}});
            if (i != 2 && !m_rng.chance(12)) {
                const int kind = m_rng.range(0, 99);
                clclie.add({{u"CODIGO", v(c.code)},
                            {u"CL01", kind < 5    ? v(u"-1"_s)
                                      : kind < 65 ? v(ean13(u"560"_s + m_rng.digits(9)))
                                      : kind < 85 ? v(u""_s)
                                                  : QVariant()},
                            {u"CL02", v(QString::number(m_rng.range(1, 3)))},
                            {u"CL03", v(QString::number(m_rng.range(1, 20)))},
                            {u"CL04", v(QString::number(m_rng.range(1, 3)))}});
            }
            for (std::size_t k = 0; k < c.deliveryAddresses.size(); ++k) {
                const Address &a = c.deliveryAddresses[k];
                moradas.add(
                    {{u"TPTERC", v(2)},
                     {u"TERCEIRO", v(c.code)},
                     {u"CDMORADA", v(QString::number(k + 1))},
                     {u"DESCR", v(m_rng.pick<QStringView>(DeliveryPlaceKinds) + a.locality)},
                     {u"MORADA", v(a.street)},
                     {u"LOCAL", v(a.locality)},
                     {u"CDPOSTAL", v(a.postal)},
                     {u"PAÍS", v(a.country)},
                     {u"TELEF", a.place < 0 ? v(u"+34 986 480 120"_s) : v(landline(a.place))},
                     {u"FAX", m_rng.chance(50) || a.place < 0 ? QVariant() : v(landline(a.place))},
                     {u"TELEX", m_rng.chance(50) ? QVariant() : v(mobile())}});
            }
        }
    }

    // --- documents --------------------------------------------------------------------

    std::vector<const Mode *> modesOf(Carrier c) const
    {
        std::vector<const Mode *> out;
        for (const Mode &m : Modes) {
            if (m.carrier == c)
                out.push_back(&m);
        }
        return out;
    }

    int randomCustomer() { return m_rng.range(0, m_customerCount - 1); }

    /// The documents every export type needs on the demo day, whatever the seed.
    std::vector<PlannedDocument> guaranteedDocuments()
    {
        std::vector<PlannedDocument> out;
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
            const std::size_t n = std::max(modes.size(), pairs.size());
            for (std::size_t k = 0; k < n; ++k)
                add(c, pairs[k % pairs.size()], modes[k % modes.size()]->code);
            // one already exported: listed only when asked to include them
            add(c, pairs[0], modes[0]->code, Exported);
        }
        add(Carrier::TorresTir, ta1, u"PM", Serials);
        add(Carrier::TorresTir, ta1, {}, 0);

        // Awkward cases.
        add(Carrier::CTT, fac1, u"C01", Annulled);
        add(Carrier::CTT, fac1, u"C01", EmptyMark);
        add(Carrier::Urbanos, fac1, u"URB", EmptyMark);
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day, QTime(23, 30));
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day.addDays(-1), QTime(23, 30));
        add(Carrier::CTT, fac1, u"C01", 0, -1, m_day.addDays(1), QTime(0, 0));
        add(Carrier::TapeCtm, fac1, u"T00", 0, -1, m_day, QTime(23, 30));
        add(Carrier::Carf, gr1, u"100", 0, -1, m_day, QTime(23, 30));
        add(Carrier::GoExpress, fac1, u"GE1", 0, -1, m_day, QTime(23, 59, 59));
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
        const int r = m_rng.range(0, 99);
        if (r < 20)
            d.date = m_day;
        else if (r < 40) {
            const int offsets[] = {-3, -2, -1, 1, 2, 3};
            d.date = m_day.addDays(m_rng.pick<int>(offsets));
        } else
            d.date = m_day.addDays(-m_rng.range(4, 365));
        d.time = QTime(0, 0);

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
        if (d.carrier == Carrier::TorresTir && m_rng.chance(20))
            d.pair = {TransferenciaArmazem, Serie1};
        d.customer = randomCustomer();

        // Time of day only where the listings take the whole day.
        const bool wholeDay = d.carrier == Carrier::CTT || d.carrier == Carrier::TapeCtm ||
                              d.carrier == Carrier::Carf || d.carrier == Carrier::GoExpress ||
                              d.carrier == Carrier::None;
        if (wholeDay && m_rng.chance(4)) {
            const bool late = m_rng.chance(30);
            const int hour = m_rng.range(8, 22);
            const int minute = m_rng.range(0, 59);
            d.time = late ? QTime(23, 30) : QTime(hour, minute);
        }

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

    void documents()
    {
        std::vector<PlannedDocument> plans = guaranteedDocuments();
        if (int(plans.size()) > m_documents)
            plans.resize(std::size_t(m_documents));
        m_guaranteedCount = int(plans.size());
        plans.reserve(std::size_t(m_documents));
        while (int(plans.size()) < m_documents)
            plans.push_back(randomDocument());
        for (std::size_t i = 0; i < plans.size(); ++i)
            plans[i].order = int(i);
        // Numbers follow the dates, as in the real thing.
        std::stable_sort(plans.begin(), plans.end(),
                         [](const PlannedDocument &a, const PlannedDocument &b) {
                             if (a.date != b.date)
                                 return a.date < b.date;
                             return a.time < b.time;
                         });

        Inserter cab(m_db, u"DOCGCCAB"_s);
        Inserter lin(m_db, u"DOCGCLIN"_s);
        Inserter terc(m_db, u"TERCVDI"_s);
        Inserter cl(m_db, u"CLDOCGC"_s);
        Inserter medidas(m_db, u"VLMEDIDA"_s);
        Inserter series(m_db, u"NSERMOVS"_s);
        Inserter stq(m_db, u"U_ZUN_DOCGCLIN_STQ"_s);
        Tables t{cab, lin, terc, cl, medidas, series, stq};
        for (const PlannedDocument &d : plans)
            document(t, d);
    }

    struct Tables {
        Inserter &cab, &lin, &terc, &cl, &medidas, &series, &stq;
    };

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

    int nextNumber(QStringView type, QStringView series, int year)
    {
        return ++m_counters[type + u'|' + series + u'|' + QString::number(year)];
    }

    int lastNumber(QStringView type, QStringView series, int year) const
    {
        return m_counters.value(type + u'|' + series + u'|' + QString::number(year));
    }

    int pickArticle(int warehouseCase)
    {
        if (warehouseCase < 0)
            return m_rng.range(0, int(m_articles.size()) - 1);
        const std::vector<int> &pool = m_byWarehouse[warehouseCase];
        if (pool.empty())
            return m_rng.range(0, int(m_articles.size()) - 1);
        return pool[std::size_t(m_rng.range(0, int(pool.size()) - 1))];
    }

    Line articleLine(int article, const Regime &regime, bool transfer)
    {
        const Article &a = m_articles[std::size_t(article)];
        const Family &f = Families[a.family];
        Line l;
        l.article = article;
        l.artigo = a.code;
        l.descr = a.name;
        l.unit = a.unit;
        const int units = a.serial ? m_rng.range(1, 3) : m_rng.range(1, m_rng.chance(20) ? 24 : 6);
        l.quantity = qint64(units) * 1000;
        l.price = transfer ? a.cents * 60 / 100 : a.cents;
        const int discounts[] = {0, 0, 0, 0, 0, 5, 10, 15};
        l.discountPct = transfer ? 0 : m_rng.pick<int>(discounts);
        l.bracket = f.vatClass - 1;
        l.iva = transfer ? 0 : regime.rates[l.bracket];
        l.serials = a.serial ? units : 0;
        return l;
    }

    void document(Tables &t, const PlannedDocument &d)
    {
        const TypeAttributes &type = attributesOf(d.pair.type);
        const bool transfer = d.pair.type == TransferenciaArmazem;
        const Customer &cust = m_customers[std::size_t(d.customer)];
        const int year = d.date.year();
        const int number = nextNumber(d.pair.type, d.pair.series, year);
        const Regime &regime = transfer ? Regimes[0] : regimeOf(cust.rgiva);
        const quint32 f = d.flags;

        // Lines.
        std::vector<Line> lines;
        if (!(f & OnlyText)) {
            const int sizes[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 8};
            const int count = m_rng.pick<int>(sizes);
            const int firstCase = (f & Warehouse2)       ? 1
                                  : (f & WarehouseOther) ? 2
                                  : (f & WarehouseNone)  ? 4
                                                         : -1;
            for (int k = 0; k < count; ++k) {
                int article = pickArticle(k == 0 ? firstCase : -1);
                if (k == 0 && (f & Serials) && !m_serialArticles.empty())
                    article = m_serialArticles[std::size_t(
                        m_rng.range(0, int(m_serialArticles.size()) - 1))];
                Line l = articleLine(article, regime, transfer);
                if (k == 0 && (f & Serials)) {
                    l.quantity = 2000;
                    l.serials = 2;
                }
                if (transfer && m_rng.chance(10))
                    l.movstc = 0;
                lines.push_back(l);
            }
        }
        if ((f & TextLine) || (f & OnlyText)) {
            Line l;
            l.tplinha = 2;
            l.artigo = m_rng.chance(50) ? Text(u""_s) : std::nullopt;
            l.descr = m_rng.pick<QStringView>(TextLines).toString();
            l.movstc = 0;
            lines.insert(lines.begin() + (lines.empty() ? 0 : m_rng.range(0, int(lines.size()))),
                         l);
        }
        if (f & ZeroLine) {
            Line l = articleLine(pickArticle(-1), regime, transfer);
            l.price = 0;
            l.quantity = 1000;
            l.serials = 0;
            l.descr = QString(l.descr + u" (oferta)"_s).left(120);
            lines.push_back(l);
        }
        if (f & ReturnLine) {
            Line l = articleLine(pickArticle(-1), regime, transfer);
            l.tplinha = 3;
            l.serials = 0;
            l.descr = QString(u"Devolução: "_s + l.descr).left(120);
            lines.push_back(l);
        }
        if (f & BigAmount) {
            Line l = articleLine(pickArticle(-1), regime, transfer);
            l.quantity = 5000;
            l.price = 875000;
            l.serials = 0;
            l.descr = u"Equipamento de diagnóstico e elevador de oficina (conjunto)"_s;
            lines.push_back(l);
        }

        // Line values and header totals.
        qint64 bases[4] = {}, ivas[4] = {}, gross = 0, lineDiscounts = 0, grams = 0, units = 0;
        for (Line &l : lines) {
            if (l.tplinha == 2)
                continue;
            const qint64 lineGross = (l.quantity * l.price + 500) / 1000;
            l.discount = (lineGross * l.discountPct + 50) / 100;
            const int sign = l.tplinha == 3 ? -1 : 1;
            l.value = sign * (lineGross - l.discount);
            gross += sign * lineGross;
            lineDiscounts += sign * l.discount;
            bases[l.bracket] += l.value;
            grams += qint64(m_articles[std::size_t(l.article)].grams) * l.quantity / 1000;
            units += l.quantity / 1000;
        }
        const int headerPct = m_rng.chance(10) ? m_rng.range(2, 3) : 0;
        qint64 headerDiscount = 0;
        qint64 total = 0;
        for (int b = 0; b < 4; ++b) {
            const qint64 cut = (bases[b] * headerPct + 50) / 100;
            headerDiscount += cut;
            bases[b] -= cut;
            ivas[b] = (bases[b] * regime.rates[b] + 50) / 100;
            total += bases[b] + ivas[b];
        }

        // Delivery address on the document.
        Text street, locality, postal, country = cust.address.country;
        Text ondeEntr;
        if (f & NullAddress) {
            street = locality = postal = std::nullopt;
        } else if (f & BlankAddress) {
            street = locality = u""_s;
            postal = u""_s;
        } else if ((f & DeliveryAddress) && !cust.deliveryAddresses.empty()) {
            const std::size_t k =
                std::size_t(m_rng.range(0, int(cust.deliveryAddresses.size()) - 1));
            const Address &a = cust.deliveryAddresses[k];
            street = a.street;
            locality = a.locality;
            postal = a.postal;
            country = a.country;
            ondeEntr = QString::number(k + 1);
        } else if (transfer) {
            const Warehouse &w = warehouseFor(d);
            street = w.address.street;
            locality = w.address.locality;
            postal = w.address.postal;
        } else {
            street = cust.address.street;
            locality = cust.address.locality;
            postal = cust.address.postal;
        }
        if (f & MissingDeliveryAddress)
            ondeEntr = u"9"_s; // a code the customer has no address for
        else if (!ondeEntr && m_rng.chance(30))
            ondeEntr = u""_s;

        Text remark;
        if (f & LongRemark)
            remark = u"Entregar no armazém das traseiras; tocar à campainha.\r\nSe ninguém "
                     "atender, ligar para o encarregado; não deixar a mercadoria na rua. "
                     "Material frágil: manusear com cuidado; empilhar no máximo 3 caixas."_s;
        else if (f & NullRemark)
            remark = std::nullopt;
        else if (m_rng.chance(30))
            remark = u""_s;
        else
            remark = m_rng.pick<QStringView>(Remarks).toString();

        const QDate markDay =
            d.date < m_day ? d.date.addDays(m_rng.chance(80) ? 0 : 1) : m_day.addDays(-1);
        bool exported = (f & Exported) != 0;
        if (!(f & (Annulled | EmptyMark)) && d.carrier != Carrier::None) {
            if (d.date < m_day && m_rng.chance(85))
                exported = true;
            else if (d.date == m_day && m_rng.chance(5) && !isGuaranteed(d))
                exported = true;
        }

        const int workHour = m_rng.range(8, 18);
        const int workMinute = m_rng.range(0, 59);
        const QTime workTime(workHour, workMinute);
        const Text vnum = m_rng.chance(55) ? Text(u"ENC-"_s + m_rng.digits(6)) : Text(u""_s);
        const int volumes = (f & NoVolumes) ? 0 : int(std::max<qint64>(1, (units + 5) / 6));
        const QStringView modo = m_rng.pick<QStringView>(PaymentModes);
        const QStringView atChars = u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
        QString atCode;
        for (int k = 0; k < 10; ++k)
            atCode += atChars[m_rng.range(0, int(atChars.size()) - 1)];
        const bool transport = d.pair.type == GuiaRemessa || d.pair.type == GuiaTransporte;

        t.cab.add({
            {u"TPDOC", v(d.pair.type)},
            {u"SERIE", v(d.pair.series)},
            {u"NNUMDOC", v(number)},
            {u"ANO", v(year)},
            {u"VNUMDOC", v(vnum)},
            {u"DATA", dateTime(d.date, d.time)},
            {u"HORA", dateTime(d.date, d.time == QTime(0, 0) ? workTime : d.time)},
            {u"TERCEIRO", transfer ? v(warehouseFor(d).code) : v(cust.code)},
            {u"TPTERC", v(transfer ? 0 : 2)},
            {u"AREAG", v(type.areag)},
            {u"TPOPER", v(type.tpoper)},
            {u"NATCONTA", v(type.natconta)},
            {u"SINALCT", v(type.sinalct)},
            {u"NCONTRIB", transfer ? QVariant() : v(cust.nif)},
            {u"RGIVA", v(regime.code)},
            {u"PRAZOPGT", v(cust.prazo)},
            {u"MODOPGT", v(modo)},
            {u"MOEDA", v(u"EUR"_s)},
            {u"EXPEDIR", d.mode.isEmpty() ? QVariant() : v(d.mode)},
            {u"NVIAS", v((f & Annulled)     ? -1
                         : m_rng.chance(10) ? 0
                                            : 1)},
            {u"MORADADSG", v(street)},
            {u"LOCALDSG", v(locality)},
            {u"CDPOSTDSG", v(postal)},
            {u"PAISDSG", v(country)},
            {u"ONDEENTR", v(ondeEntr)},
            {u"DTCARGA", dateTime(d.date, QTime(8, 30))},
            {u"DTVENC", dateTime(d.date.addDays(regrvctDays(cust.prazo)))},
            {u"TOTMERC", money(gross)},
            {u"DESCCAB", v(headerPct)},
            {u"DESCABVL", money(headerDiscount)},
            {u"DESCLIN", money(lineDiscounts)},
            {u"BASE1", money(bases[0])},
            {u"BASE2", money(bases[1])},
            {u"BASE3", money(bases[2])},
            {u"BASE4", money(bases[3])},
            {u"TOTIVA1", money(ivas[0])},
            {u"TOTIVA2", money(ivas[1])},
            {u"TOTIVA3", money(ivas[2])},
            {u"TOTIVA4", money(ivas[3])},
            {u"BASE1ORI", money(bases[0])},
            {u"BASE2ORI", money(bases[1])},
            {u"BASE3ORI", money(bases[2])},
            {u"BASE4ORI", money(bases[3])},
            {u"TOTDOC", money(total)},
            {u"TOTDOCMB", money(total)},
            {u"MBORI", money(total)},
            {u"TOTCOMI", money(0)},
            {u"TOTADIAM", money(0)},
            {u"DOCORI", money(total)},
            {u"VOLTOT", v(volumes)},
            {u"PESOTOT", (f & NullWeight) ? QVariant() : milli(grams)},
            {u"PESOLIQ", (f & NullWeight) ? QVariant() : milli(grams * 92 / 100)},
            {u"OBSERV", v(remark)},
            {u"PROCESSO", QVariant()},
            {u"ATDOCCODEID", transport && m_rng.chance(70) ? v(atCode) : QVariant()},
        });

        if (!transfer)
            t.terc.add({{u"TPDOC", v(d.pair.type)},
                        {u"SERIE", v(d.pair.series)},
                        {u"NUMDOC", v(number)},
                        {u"ANO", v(year)},
                        {u"NOME", v(cust.name)},
                        {u"MORADA", v(cust.address.street)},
                        {u"LOCALIDA", v(cust.address.locality)},
                        {u"CODPOST", v(cust.address.postal)},
                        {u"NCONTRIB", v(cust.nif)}});

        // Origin documents: credit notes point at invoices, some invoices at
        // the delivery note they were made from.
        Text origin;
        QVariant originNumber;
        if (d.pair.type == NotaCredito) {
            origin = Fatura.toString();
            const int last = lastNumber(Fatura, Serie1, year);
            originNumber = last > 0 ? QVariant(m_rng.range(1, last)) : QVariant();
        } else if (f & FromGuia) {
            origin = GuiaRemessa.toString();
            originNumber = m_rng.range(1, std::max(1, lastNumber(GuiaRemessa, Serie1, year)));
        }

        int numLinha = 0;
        for (const Line &l : lines) {
            numLinha += 1;
            const bool articleLine = l.tplinha != 2;
            Text ordoc;
            QVariant ornum;
            if (articleLine && origin) {
                ordoc = origin;
                ornum = originNumber;
            } else if (articleLine) {
                ordoc = m_rng.chance(70) ? std::nullopt : Text(u""_s);
            }
            t.lin.add({
                {u"TPDOCUM", v(d.pair.type)},
                {u"SERIE", v(d.pair.series)},
                {u"NNUMDOC", v(number)},
                {u"ANO", v(year)},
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
                {u"TPOPER", v(type.tpoper)},
                {u"MOVSTC", v(l.movstc)},
                {u"FORMUL", QVariant()},
            });
            if (!articleLine)
                continue;
            const QString &code = *l.artigo;
            if ((d.pair.type == Fatura || d.pair.type == NotaCredito ||
                 d.pair.type == GuiaRemessa) &&
                m_rng.chance(25)) {
                // VAR4 is a lot date written as a number: 7 or 8 digits.
                const qint64 lotDay = m_rng.range(1, 28);
                const qint64 lotMonth = m_rng.range(1, 12);
                const qint64 lot = lotDay * 1000000 + lotMonth * 10000 + year;
                t.medidas.add(
                    {{u"TPDOC", v(d.pair.type)},
                     {u"SERIE", v(d.pair.series)},
                     {u"NUMDOC", v(number)},
                     {u"ANO", v(year)},
                     {u"LINHA", v(numLinha)},
                     {u"VAR1", v(m_rng.range(100, 600))},
                     {u"VAR2", QVariant::fromValue(Currency::fromRaw(m_rng.range(0, 99) * 1000))},
                     {u"VAR3", v(m_rng.range(1, 5))},
                     {u"VAR4", QVariant(lot)}});
            }
            for (int s = 0; s < l.serials; ++s)
                t.series.add(
                    {{u"TIPDOC", v(d.pair.type)},
                     {u"SERIE", v(d.pair.series)},
                     {u"NUMDOC", v(number)},
                     {u"ANO", v(year)},
                     {u"LINHA", v(numLinha)},
                     {u"NUMSER", v(u"SN"_s + QString::number(year) + pad(++m_serialNumber, 7))},
                     {u"ARTIGO", v(code)}});
            if (d.pair.type == Fatura || d.pair.type == NotaCredito) {
                const bool lubricant =
                    m_articles[std::size_t(l.article)].family == FamilyLubricants;
                if (lubricant && m_rng.chance(60))
                    t.stq.add({{u"TPDOCUM", v(d.pair.type)},
                               {u"SERIE", v(d.pair.series)},
                               {u"NNUMDOC", v(number)},
                               {u"ANO", v(year)},
                               {u"NUMLINHA", v(numLinha)},
                               {u"MERCADO", v(m_rng.pick<QStringView>(Markets))}});
                else if (!lubricant && m_rng.chance(5))
                    t.stq.add({{u"TPDOCUM", v(d.pair.type)},
                               {u"SERIE", v(d.pair.series)},
                               {u"NNUMDOC", v(number)},
                               {u"ANO", v(year)},
                               {u"NUMLINHA", v(numLinha)},
                               {u"MERCADO", v(u""_s)}});
            }
        }

        // Document user fields: the export mark, the shipment data of the
        // Torrestir documents, an order reference now and then.
        Text mark;
        if (f & EmptyMark)
            mark = u""_s;
        else if (exported)
            mark = markDay.toString(u"dd-MM-yyyy"_s);
        const bool torrestir = d.carrier == Carrier::Torrestir;
        const bool reference = m_rng.chance(20);
        if (mark || torrestir || reference) {
            QVariant cod, payer, vols, volWeight, pallets, palletWeight;
            if (torrestir) {
                cod = (f & CashOnDelivery) ? QVariant(-1)
                      : m_rng.chance(20)   ? QVariant()
                                           : QVariant(0);
                payer = m_rng.chance(20) ? -1 : 0;
                if (!(f & Pallets) || m_rng.chance(30)) {
                    vols = volumes;
                    volWeight = milli(std::max<qint64>(grams, 500));
                }
                if (f & Pallets) {
                    pallets = m_rng.range(1, 3);
                    palletWeight = milli(std::max<qint64>(grams, 50000) + 25000);
                }
            }
            t.cl.add({{u"TIPODOC", v(d.pair.type)},
                      {u"SERIE", v(d.pair.series)},
                      {u"NDOC", v(number)},
                      {u"ANO", v(year)},
                      {u"CL01", reference ? v(u"EN"_s + m_rng.digits(6)) : QVariant()},
                      {u"CL02", cod},
                      {u"CL03", payer},
                      {u"CL04", vols},
                      {u"CL05", volWeight},
                      {u"CL06", pallets},
                      {u"CL07", palletWeight},
                      {u"CL20", v(mark)}});
        }
    }

    bool isGuaranteed(const PlannedDocument &d) const { return d.order < m_guaranteedCount; }

    const Warehouse &warehouseFor(const PlannedDocument &d) const
    {
        // Transfers go from the central warehouse to one of the others.
        return m_warehouses[d.order % 2 == 0 ? 1 : 2];
    }

    int regrvctDays(const QString &code) const
    {
        return code == u"000" ? 0 : code == u"060" ? 60 : code == u"090" ? 90 : 30;
    }

    // --- postal codes -----------------------------------------------------------------

    void usePostalCode(const Address &a)
    {
        if (a.country == u"PT" && !a.postal.endsWith(u"-999"))
            m_postalCodes.emplace(a.postal, a.postalName);
    }

    void postalCodes()
    {
        Inserter codpost(m_db, u"CODPOST"_s);
        for (const auto &[code, name] : m_postalCodes)
            codpost.add({{u"COD", v(code)}, {u"DESCR", v(name)}});
    }

    Db &m_db;
    Rng m_rng;
    QDate m_day;
    int m_documents;
    int m_customerCount = 0;
    int m_articleCount = 0;
    int m_guaranteedCount = 0;
    int m_serialNumber = 0;
    std::vector<Customer> m_customers;
    std::vector<Article> m_articles;
    std::vector<int> m_byWarehouse[5];
    std::vector<int> m_serialArticles;
    std::vector<Warehouse> m_warehouses;
    std::map<QString, QString> m_postalCodes; // sorted: inserted in code order
    QHash<QString, int> m_counters;
};

} // namespace

void generate(Db &db, const Options &o)
{
    // A bulk load: on SQLite keep the journal in memory and do not wait for
    // the disk; the settings of the connection are put back afterwards.
    QString journal, synchronous;
    if (db.engine() == Engine::SQLite) {
        journal = db.scalar(u"PRAGMA journal_mode"_s).toString();
        synchronous = db.scalar(u"PRAGMA synchronous"_s).toString();
        db.scalar(u"PRAGMA journal_mode = MEMORY"_s);
        db.exec(u"PRAGMA synchronous = OFF"_s);
    }
    {
        Db::Transaction transaction(db);
        Generator(db, o).run();
        transaction.commit();
    }
    if (db.engine() == Engine::SQLite) {
        // Only names and numbers SQLite itself answered go back into the text.
        static const QRegularExpression word(u"^[A-Za-z0-9]+$"_s);
        if (word.match(journal).hasMatch())
            db.scalar(u"PRAGMA journal_mode = "_s + journal);
        if (word.match(synchronous).hasMatch())
            db.exec(u"PRAGMA synchronous = "_s + synchronous);
    }
}

} // namespace zunedi::demo
