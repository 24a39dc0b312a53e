/*
 * Writes the fixed reference tables from the catalog, then the company row and three warehouses.
 * writeReferenceTables runs these steps in a set order: the company's tax number is drawn before
 * the warehouses' phone numbers. The company and warehouse addresses are passed to usePostalCode
 * so that CODPOST, written last by writePostalCodes, includes their codes.
 */
#include "core/demo/demogenerator_p.h"

namespace zunedi::demo::detail {

using namespace catalog;

namespace {

void writeDocumentTypes(Db &db)
{
    Inserter tpdoc(db, u"TpDoc"_s);
    for (const TypeAttributes &t : DocumentTypes)
        tpdoc.add({{u"CODIGO", v(t.code)},
                   {u"DESCR", v(t.descr)},
                   {u"AREAG", v(t.areag)},
                   {u"TPOPER", v(t.tpoper)},
                   {u"ENTIDADE", v(t.entidade)},
                   {u"NATCONTA", v(t.natconta)},
                   {u"SINALCT", v(t.sinalct)}});
}

void writeShippingModes(Db &db)
{
    Inserter expedir(db, u"EXPEDIR"_s);
    for (const Mode &m : Modes)
        expedir.add({{u"CODIGO", v(m.code)}, {u"DESCR", v(m.descr)}});
}

void writeCountries(Db &db)
{
    Inserter paises(db, u"PAISES"_s);
    for (const Country &country : Countries) {
        const QStringView code = country.code;
        // Every country except AO, BR and GB gets its own code as CODINTRA; those three get NULL.
        const bool eu = code != u"AO" && code != u"BR" && code != u"GB";
        paises.add({{u"COD", v(code)},
                    {u"DESCR", v(country.name)},
                    {u"CODINTRA", eu ? v(code) : QVariant()}});
    }
}

void writeVatRegimes(Db &db)
{
    Inserter rgiva(db, u"RGIVA"_s);
    for (const Regime &r : Regimes)
        rgiva.add({{u"CODIGO", v(r.code)},
                   {u"DESCR", v(r.descr)},
                   {u"TX1", v(r.rates[0])},
                   {u"TX2", v(r.rates[1])},
                   {u"TX3", v(r.rates[2])},
                   {u"TX4", v(r.rates[3])}});
}

void writePaymentTerms(Db &db)
{
    Inserter regrvct(db, u"REGRVCT"_s);
    for (const PaymentTerm &t : PaymentTermTable)
        regrvct.add({{u"CODIGO", v(t.code)}, {u"DESCR", v(t.descr)}, {u"DESCCRD", v(t.days)}});
}

/// The company's own address, which is also the central warehouse's.
Address companyAddress()
{
    // Fills street, locality, postal code, postal locality and country, in that order. place keeps
    // its default of -1.
    return {u"Zona Industrial da Maia I, Rua Eng. Frederico Ulrich, 2650"_s, u"Maia"_s,
            u"4470-605"_s, u"MAIA"_s, u"PT"_s};
}

void writeCompany(Context &c, const Address &company)
{
    c.usePostalCode(company);
    Inserter empresa(c.db, u"EMPRESA"_s);
    // The company's tax number is drawn with a first digit of 5; its phone number is fixed text.
    empresa.add({{u"CODIGO", v(0)},
                 {u"NOME", v(NomeEmpresa)},
                 {u"MORADA", v(company.street)},
                 {u"CODPOSTA", v(company.postal)},
                 {u"LOCALIDA", v(company.locality)},
                 {u"NCONTRIB", v(nif(c.rng, u'5'))},
                 {u"TELEF", v(u"229 440 100"_s)}});
}

std::vector<Warehouse> writeWarehouses(Context &c, const Address &company)
{
    // The central warehouse shares the company's address.
    const Warehouse warehouses[] = {
        {Armazem1, u"Armazém Central da Maia", company},
        {Armazem2,
         u"Armazém de Alverca",
         {u"Estrada Nacional 10, Km 128, Pavilhão 7"_s, u"Alverca do Ribatejo"_s, u"2615-187"_s,
          u"ALVERCA DO RIBATEJO"_s, u"PT"_s}},
        {Armazem3,
         u"Armazém de Loulé (Algarve)",
         {u"Zona Industrial de Loulé, Lote 22"_s, u"Loulé"_s, u"8100-272"_s, u"LOULÉ"_s, u"PT"_s}},
    };
    std::vector<Warehouse> out;
    Inserter armazens(c.db, u"ARMAZENS"_s);
    for (const Warehouse &w : warehouses) {
        c.usePostalCode(w.address);
        armazens.add({{u"CODIGO", v(w.code)},
                      {u"NOME", v(w.name)},
                      {u"MORADA", v(w.address.street)},
                      {u"CODPOST", v(w.address.postal)},
                      {u"LOCALIDA", v(w.address.locality)},
                      {u"TELEFONE", v(landline(c.rng, 4))}});
        out.push_back(w);
    }
    return out;
}

} // namespace

// Changing the order of these calls moves the random draws, and so changes every row written after
// them.
std::vector<Warehouse> writeReferenceTables(Context &c)
{
    writeDocumentTypes(c.db);
    writeShippingModes(c.db);
    writeCountries(c.db);
    writeVatRegimes(c.db);
    writePaymentTerms(c.db);
    const Address company = companyAddress();
    writeCompany(c, company);
    return writeWarehouses(c, company);
}

void writePostalCodes(Context &c)
{
    Inserter codpost(c.db, u"CODPOST"_s);
    // postalCodes is a std::map, so CODPOST gets one row per code, in ascending code order.
    for (const auto &[code, name] : c.postalCodes)
        codpost.add({{u"COD", v(code)}, {u"DESCR", v(name)}});
}

} // namespace zunedi::demo::detail
