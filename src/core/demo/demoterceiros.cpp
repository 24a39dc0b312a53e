/*
 * Generates the demo customers and writes them to CLIENTES, their user fields to CLCLIE and their
 * delivery addresses to MORADAS. Every random value comes from the one Rng held by the Context, so
 * the number and order of draws decides all later values; several helpers draw even where the
 * result is then overridden. randomCustomer builds each customer from catalog tables through
 * landline, mobile, companyName and randomAddress, and makeAwkward then overwrites fields of the
 * first customers with fixed edge cases. writeCustomers makes the whole list before
 * CustomerWriter, which draws from the same Rng for its own columns, inserts any row.
 */
#include "core/demo/demogenerator_p.h"

namespace zunedi::demo::detail {

using namespace catalog;

// Makes a nine-digit landline that starts with the place's phone prefix, then picks a written
// style; how the digits are grouped depends on whether the prefix has two digits or more.
QString landline(Rng &rng, int placeIndex)
{
    // Written as people write them: run together, in groups, with dots.
    const QString prefix = Places[placeIndex].phonePrefix.toString();
    // The random digits fill what the prefix leaves of nine: a prefix of 22 takes 7 digits, a
    // three-digit prefix takes 6.
    const QString n = prefix + rng.digits(9 - int(prefix.size()));
    const int style = rng.range(0, 5);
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
    // Longer prefix, for n = 253123456: style 1 gives 253 12 34 56, style 2 gives 253.123.456, and
    // any other style gives 253 123 456.
    switch (style) {
    case 1:
        return n.left(3) + u' ' + n.mid(3, 2) + u' ' + n.mid(5, 2) + u' ' + n.mid(7);
    case 2:
        return n.left(3) + u'.' + n.mid(3, 3) + u'.' + n.mid(6);
    default:
        return n.left(3) + u' ' + n.mid(3, 3) + u' ' + n.mid(6);
    }
}

namespace {

// A catalog prefix plus seven digits, either run together or grouped; for 912345678 the four cases
// give 912345678, 912 345 678, 91 234 56 78 and 91.234.56.78.
QString mobile(Rng &rng)
{
    const QStringView prefix = rng.pick<QStringView>(MobilePrefixes);
    const QString number = prefix + rng.digits(7);
    switch (rng.range(0, 3)) {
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

// Draws a street kind, a street name, a door and a floor, and takes the locality and postal range
// from the place. The country is set to PT, and the place index is kept for later phone numbers.
// The address is passed to the context's usePostalCode before it is returned.
Address randomAddress(Context &c, int placeIndex)
{
    Rng &rng = c.rng;
    const Place &p = Places[placeIndex];
    Address a;
    const QStringView kind = rng.pick<QStringView>(StreetKinds);
    const QStringView name = rng.pick<QStringView>(StreetNames);
    const int door = rng.range(1, 980);
    const QStringView floor = rng.pick<QStringView>(Floors);
    a.street = kind + u' ' + name + u", "_s + QString::number(door) + floor;
    a.locality = p.locality.toString();
    // Codes ending in 999 are left out of the postal-code table.
    const int cp3 = rng.chance(4) ? 999 : rng.range(0, 998);
    // The first part of the code lies in the place's cp4lo..cp4hi range; the three-digit part
    // follows a hyphen.
    a.postal = QString::number(rng.range(p.cp4lo, p.cp4hi)) + u'-' + pad(cp3, 3);
    a.postalName = p.locality.toString().toUpper();
    a.country = u"PT"_s;
    a.place = placeIndex;
    c.usePostalCode(a);
    return a;
}

// Every pick below is drawn whatever the pattern, so each name costs the same number of draws and
// the values after it do not shift with the chosen shape. Patterns 0 and 1 share one shape, which
// makes trade plus surname plus suffix the commonest.
QString companyName(Rng &rng)
{
    // One draw per statement: the order of draws must not depend on the compiler.
    const int pattern = rng.range(0, 5);
    const QStringView trade = rng.pick<QStringView>(Trades);
    const QStringView first = rng.pick<QStringView>(FirstNames);
    const QStringView surname = rng.pick<QStringView>(Surnames);
    const QStringView surname2 = rng.pick<QStringView>(Surnames);
    const QStringView suffix = rng.pick<QStringView>(CompanySuffixes);
    // The locality is drawn by index over the whole Places table, islands included.
    const QStringView place = Places[rng.range(0, int(std::size(Places)) - 1)].locality;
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

/// Where customer i lives: mostly the mainland, a few fixed and a few random
/// customers on the islands.
int placeOf(Rng &rng, int i)
{
    // The mainland draw happens for every customer, even those overridden below, so the draw count
    // stays the same. Customer 0 sits at place 0, customer 5 at PlaceFunchal and customer 6 at
    // PlacePontaDelgada. From customer 9 on, those with i % 97 == 50 (50, 147, 244, ...) land on
    // one of the places from PlaceFunchal onwards.
    int place = rng.range(0, PlaceFunchal - 1);
    if (i == 0)
        place = 0;
    else if (i == 5)
        place = PlaceFunchal;
    else if (i == 6)
        place = PlacePontaDelgada;
    else if (i > 8 && i % 97 == 50) // now and then the islands
        place = PlaceFunchal + rng.range(0, 3);
    return place;
}

/// The first customers carry the awkward cases, whatever the seed.
void makeAwkward(Customer &c, int i)
{
    // Runs after the random fields are set, so each case overwrites only the fields it names and
    // the rest stay random. Customers 5 and 6 get their oddity from placeOf instead. Case 8 is
    // completed by randomCustomer, which replaces its second delivery address.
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
}

Customer randomCustomer(Context &c, int i)
{
    Rng &rng = c.rng;
    Customer cust;
    const int place = placeOf(rng, i);
    // Codes run from 1001 upward, so customer i has code 1001 + i unless makeAwkward replaces it.
    cust.code = QString::number(1001 + i);
    cust.name = companyName(rng);
    // A name containing a comma, such as the ", Lda." pattern, gets a tax number starting with 5;
    // any other name starts with 1 or 2.
    cust.nif = nif(rng, cust.name.contains(u",") ? u'5' : rng.chance(50) ? u'1' : u'2');
    cust.phone = landline(rng, place);
    cust.mobile = rng.chance(70) ? Text(mobile(rng)) : std::nullopt;
    cust.fax = rng.chance(30) ? Text(landline(rng, place)) : std::nullopt;
    cust.rgiva = u"CON"_s;
    cust.prazo = rng.pick<QStringView>(PaymentTerms).toString();
    cust.modo = rng.pick<QStringView>(PaymentModes).toString();
    cust.codedi = rng.chance(20) ? Text(ean13(u"560"_s + rng.digits(9))) : std::nullopt;
    cust.moradas = rng.chance(15) ? rng.range(1, 2) : 0;
    makeAwkward(cust, i);
    // Checked after makeAwkward, so a fixed regime such as ISE is kept; island customers still on
    // CON move to MAD in region 1 and to ACO elsewhere.
    if (place >= PlaceFunchal && cust.rgiva == u"CON")
        cust.rgiva = Places[place].region == 1 ? u"MAD"_s : u"ACO"_s;

    // Customer 4 gets a fixed Spanish address and skips randomAddress, so it registers no postal
    // code with the context.
    if (i == 4) {
        cust.address = {u"Rúa do Príncipe, 41, Bajo"_s, u"Vigo"_s, u"36201"_s, u"VIGO"_s, u"ES"_s};
    } else {
        cust.address = randomAddress(c, place);
    }
    // Customer 2 never has an e-mail. Other customers may have none, an empty string, or geral@
    // followed by the name's slug cut to 30 characters and then .pt.
    cust.email = i == 2 || rng.chance(8) ? std::nullopt
                 : rng.chance(5)         ? Text(u""_s)
                                         : Text(u"geral@"_s + slug(cust.name).left(30) + u".pt"_s);
    // Delivery addresses are always drawn on the mainland. For customer 8 the second one is still
    // drawn before a fixed Spanish address replaces it, so its draws match any other customer with
    // two addresses.
    for (int k = 0; k < cust.moradas; ++k) {
        Address a = randomAddress(c, rng.range(0, PlaceFunchal - 1));
        if (i == 8 && k == 1)
            a = {u"Polígono Industrial A Granxa, Parcela 12"_s, u"Porriño"_s, u"36475"_s,
                 u"O PORRIÑO"_s, u"ES"_s};
        cust.deliveryAddresses.push_back(a);
    }
    return cust;
}

/// CLIENTES, with the user fields (CLCLIE) and the delivery addresses (MORADAS).
class CustomerWriter
{
public:
    // Binds one Inserter per target table and shares the context's Rng, so its draws continue the
    // sequence that made the customers.
    explicit CustomerWriter(Context &c)
        : m_rng(c.rng), m_clientes(c.db, u"CLIENTES"_s), m_clclie(c.db, u"CLCLIE"_s),
          m_moradas(c.db, u"MORADAS"_s)
    {
    }

    void customer(const Customer &c, std::size_t i);

private:
    void userFields(const Customer &c);
    void deliveryAddress(const Customer &c, std::size_t k);

    Rng &m_rng;
    Inserter m_clientes, m_clclie, m_moradas;
};

// Writes the CLIENTES row first, then the user fields (skipped for customer 2 and for a random
// few), then one MORADAS row per delivery address in list order. OBS2 is usually NULL and
// otherwise a fixed delivery note.
void CustomerWriter::customer(const Customer &c, std::size_t i)
{
    m_clientes.add({{u"CODIGO", v(c.code)},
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
    if (i != 2 && !m_rng.chance(12))
        userFields(c);
    for (std::size_t k = 0; k < c.deliveryAddresses.size(); ++k)
        deliveryAddress(c, k);
}

void CustomerWriter::userFields(const Customer &c)
{
    // A kind from 0 to 99 picks what CL01 holds. Below 5 it is the text -1; from 5 to 64 it is an
    // EAN-13 starting with 560; from 65 to 84 it is an empty string; from 85 on it is NULL. The
    // other three fields are small numbers written as text.
    const int kind = m_rng.range(0, 99);
    m_clclie.add({{u"CODIGO", v(c.code)},
                  {u"CL01", kind < 5    ? v(u"-1"_s)
                            : kind < 65 ? v(ean13(u"560"_s + m_rng.digits(9)))
                            : kind < 85 ? v(u""_s)
                                        : QVariant()},
                  {u"CL02", v(QString::number(m_rng.range(1, 3)))},
                  {u"CL03", v(QString::number(m_rng.range(1, 20)))},
                  {u"CL04", v(QString::number(m_rng.range(1, 3)))}});
}

void CustomerWriter::deliveryAddress(const Customer &c, std::size_t k)
{
    // Delivery addresses are numbered from 1 in CDMORADA. An address with a negative place, such
    // as a fixed Spanish one, gets a fixed phone and no fax, because landline needs a place index.
    const Address &a = c.deliveryAddresses[k];
    m_moradas.add(
        {{u"TPTERC", v(2)},
         {u"TERCEIRO", v(c.code)},
         {u"CDMORADA", v(QString::number(k + 1))},
         {u"DESCR", v(m_rng.pick<QStringView>(DeliveryPlaceKinds) + a.locality)},
         {u"MORADA", v(a.street)},
         {u"LOCAL", v(a.locality)},
         {u"CDPOSTAL", v(a.postal)},
         {u"PAÍS", v(a.country)},
         {u"TELEF", a.place < 0 ? v(u"+34 986 480 120"_s) : v(landline(m_rng, a.place))},
         {u"FAX", m_rng.chance(50) || a.place < 0 ? QVariant() : v(landline(m_rng, a.place))},
         {u"TELEX", m_rng.chance(50) ? QVariant() : v(mobile(m_rng))}});
}

} // namespace

std::vector<Customer> writeCustomers(Context &c, int count)
{
    // All of them first: their rows are written after the last one is made.
    std::vector<Customer> customers;
    for (int i = 0; i < count; ++i)
        customers.push_back(randomCustomer(c, i));

    // Generation and writing are separate passes because the writer draws from the same Rng;
    // interleaving them would change every customer after the first.
    CustomerWriter writer(c);
    for (std::size_t i = 0; i < customers.size(); ++i)
        writer.customer(customers[i], i);
    return customers;
}

} // namespace zunedi::demo::detail
