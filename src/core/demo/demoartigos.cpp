/*
 * Fills the demo's article tables from the catalog's families. writeArticles draws each article
 * with randomArticle and hands it to one ArticleWriter, which writes its ARTIGOS row, its CLART
 * user fields when asked, its CBARRAS bar codes and its U_ZUN_ARTIGOS warehouse row. Everything
 * draws from the one Context generator, so the output depends on the seed and on the order of the
 * draws. A second pass writes market variants of the lubricants, with ARTIGOS and CLART rows only.
 */
#include "core/demo/demogenerator_p.h"

namespace zunedi::demo::detail {

using namespace catalog;

namespace {

/// The article tables: every article has a row in ARTIGOS; most have their
/// user fields (CLART) for the sales map too.
class ArticleWriter
{
public:
    // Each Inserter is bound to one table of c.db. The writer keeps a reference to the Context,
    // which must outlive it.
    explicit ArticleWriter(Context &c)
        : m_c(c), m_artigos(c.db, u"ARTIGOS"_s), m_clart(c.db, u"CLART"_s),
          m_cbarras(c.db, u"CBARRAS"_s), m_zunArtigos(c.db, u"U_ZUN_ARTIGOS"_s)
    {
    }

    void article(const Article &a, bool withUserFields);
    void barCodes(const Article &a, int i);
    void warehouse(const Article &a, const std::vector<Warehouse> &warehouses);

private:
    Context &m_c;
    Inserter m_artigos, m_clart, m_cbarras, m_zunArtigos;
};

// PESO takes the grams times ten as a raw Currency value. VOLUME turns a draw in the family's cm3
// range into cubic metres, e.g. 800 cm3 gives 0.0008. The volume is drawn before the early return,
// so the generator advances even for articles without user fields.
void ArticleWriter::article(const Article &a, bool withUserFields)
{
    Rng &rng = m_c.rng;
    const Family &f = Families[a.family];
    m_artigos.add({{u"CODIGO", v(a.code)},
                   {u"NOME", v(a.name)},
                   {u"UNIDADE", v(a.unit)},
                   {u"PESO", QVariant::fromValue(Currency::fromRaw(qint64(a.grams) * 10))},
                   {u"VOLUME", QVariant(double(rng.range(f.cm3Lo, f.cm3Hi)) / 1e6)}});
    if (!withUserFields)
        return; // left out of the sales map on purpose
    // The cost is 45–70 % of the price, in whole cents. For example, 1890 cents at 50 gives 945,
    // which CL07 writes as "9" + "," + pad(45, 2).
    const int cost = a.cents * rng.range(45, 70) / 100;
    // "1" is listed three times so that it is drawn more often than the other factors.
    const QStringView factors[] = {u"1", u"1", u"1", u"0,5", u"1,5", u"12"};
    // CL01 is 100 + family × 10 + 0..9, so family 7 gives 170 to 179.
    m_clart.add(
        {{u"CODIGO", v(a.code)},
         {u"CL01", v(QString::number(100 + a.family * 10 + rng.range(0, 9)))},
         {u"CL02", v(u"REF-"_s + rng.digits(6))},
         {u"CL03", v(f.group)},
         {u"CL04", v(f.names[0].toString().toUpper())},
         {u"CL05", rng.chance(10) ? QVariant()
                                  : v(rng.chance(80)   ? u"1000"_s
                                      : rng.chance(50) ? u"250"_s
                                                       : u"500"_s)},
         {u"CL06", v(u"LPR"_s + QString::number(rng.range(1, 4)))},
         {u"CL07", rng.chance(8) ? (rng.chance(50) ? QVariant() : v(u""_s))
                                 : v(QString::number(cost / 100) + u',' + pad(cost % 100, 2))},
         {u"CL08", rng.chance(5) ? QVariant() : v(rng.pick<QStringView>(factors))}});
}

/// Mostly a Portuguese EAN-13, some imported (Spanish) EANs, some articles
/// without any, and in-store codes beside them.
void ArticleWriter::barCodes(const Article &a, int i)
{
    Rng &rng = m_c.rng;
    // The first three indexes always take kind 0. Otherwise 0–87 gives a code from the fixed
    // prefix and the index, 88–93 gives one starting "84" with ten random digits, and 94–99 gives
    // no EAN.
    const int kind = i < 3 ? 0 : rng.range(0, 99);
    if (kind < 88)
        m_cbarras.add({{u"CODIGO", v(ean13(u"5607310"_s + pad(i, 5)))},
                       {u"ARTIGO", v(a.code)},
                       {u"TIPO", v(3)}});
    else if (kind < 94)
        m_cbarras.add({{u"CODIGO", v(ean13(u"84"_s + rng.digits(10)))},
                       {u"ARTIGO", v(a.code)},
                       {u"TIPO", v(3)}});
    // This is drawn apart from kind, so an article may carry only the in-store code (TIPO 1), both
    // codes, or none.
    if (rng.chance(20))
        m_cbarras.add(
            {{u"CODIGO", v(ean13(u"2"_s + pad(i, 11)))}, {u"ARTIGO", v(a.code)}, {u"TIPO", v(1)}});
}

void ArticleWriter::warehouse(const Article &a, const std::vector<Warehouse> &warehouses)
{
    // Cases 0–2 index warehouses, which therefore needs at least three entries. Case 3 writes an
    // empty ARMAZEM. Case 4 writes no row.
    switch (a.warehouse) {
    case 0:
    case 1:
    case 2:
        m_zunArtigos.add(
            {{u"CODIGO", v(a.code)}, {u"ARMAZEM", v(warehouses[std::size_t(a.warehouse)].code)}});
        break;
    case 3:
        m_zunArtigos.add({{u"CODIGO", v(a.code)}, {u"ARMAZEM", v(u""_s)}});
        break;
    default:
        break;
    }
}

Article randomArticle(Rng &rng, int i)
{
    Article a;
    // While i is below the family count, the family is i itself, so a count of 14 or more shows
    // every family at least once.
    a.family = i < int(std::size(Families)) ? i : rng.range(0, int(std::size(Families)) - 1);
    const Family &f = Families[a.family];
    // For example, i = 7 takes family IGN and gives "IGN10007".
    a.code = f.prefix + QString::number(10000 + i);
    const QStringView base = f.names[std::size_t(rng.range(0, 2))];
    QString name = base + u' ' + rng.pick<QStringView>(Brands);
    if (rng.chance(55))
        name += u" para "_s + rng.pick<QStringView>(Vehicles);
    a.name = name.left(100);
    a.unit = f.unit.toString();
    a.grams = rng.range(f.gramsLo, f.gramsHi);
    a.cents = rng.range(f.centsLo, f.centsHi);
    a.serial = f.serial;
    const int w = rng.range(0, 99);
    // The draw w maps as follows: 0–59 gives 0, 60–87 gives 1, 88–92 gives 2, 93–95 gives 3 and
    // 96–99 gives 4.
    a.warehouse = w < 60 ? 0 : w < 88 ? 1 : w < 93 ? 2 : w < 96 ? 3 : 4;
    // The first articles cover every warehouse case, whatever the seed.
    if (i < 5)
        a.warehouse = i;
    return a;
}

} // namespace

std::vector<Article> writeArticles(Context &c, int count, const std::vector<Warehouse> &warehouses)
{
    ArticleWriter writer(c);
    std::vector<Article> articles;
    for (int i = 0; i < count; ++i) {
        const Article &a = articles.emplace_back(randomArticle(c.rng, i));
        // The first five articles always get user fields. Later ones lose them on a chance draw,
        // made after randomArticle's draws.
        const bool withUserFields = i < 5 || !c.rng.chance(6);
        writer.article(a, withUserFields);
        writer.barCodes(a, i);
        writer.warehouse(a, warehouses);
    }

    // Market variants of the lubricants: the sales map swaps the "L" of
    // the code for the market code of the line.
    for (const Article &a : articles) {
        // This pass reads only the base articles. Variants get no bar codes or warehouse rows and
        // are not added to the returned vector.
        if (a.family != FamilyLubricants)
            continue;
        for (QStringView market : Markets) {
            Article variant = a;
            // replace changes every "L" in the code, e.g. "LUB10010" becomes "EUB10010" and
            // "XUB10010".
            variant.code = QString(a.code).replace(u'L', market.toString());
            variant.name = QString(a.name + u" (mercado "_s + market + u')').left(100);
            writer.article(variant, true);
        }
    }
    return articles;
}

} // namespace zunedi::demo::detail
