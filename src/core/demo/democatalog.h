/*
 * Fixed data for the demo. First come code constants, which the demo data and the demo
 * configuration both use so that the two agree. Modes ties each shipping code to a Carrier, and
 * pairsOf maps each Carrier to the document type and series pairs its configuration selects.
 * Reference tables follow (document types, VAT regimes, countries, payment terms), then word lists
 * the generator draws names, addresses and articles from. sameText lets static_asserts check that
 * the index constants still name the entries they are meant to, so reordering those tables stops
 * the build instead of shifting data silently.
 */
#pragma once

// The demo's fixed data. First the codes shared by the demo data and the demo
// configuration, so that every document type, series and shipping mode the
// configuration names exists in the data, and the other way round; then the
// reference tables and the word lists the generator draws its made-up data from.

#include <QString>

#include <array>
#include <span>

namespace zunedi::demo::catalog {

using namespace Qt::StringLiterals;

// Document types (TpDoc) and series.
inline constexpr QStringView Fatura = u"FAC";
inline constexpr QStringView NotaCredito = u"NC";
inline constexpr QStringView VendaDinheiro = u"VD";
inline constexpr QStringView GuiaRemessa = u"GR";
inline constexpr QStringView GuiaTransporte = u"GT";
// This type appears in no pairsOf list; it shows up only in DocumentTypes.
inline constexpr QStringView TransferenciaArmazem = u"TA";
inline constexpr QStringView Orcamento = u"ORC";
inline constexpr QStringView Serie1 = u"1";
inline constexpr QStringView Serie2 = u"2";
inline constexpr QStringView Serie3 = u"3"; ///< an invoice series no export takes

/// Who carries a document; decides its shipping modes and document types.
enum class Carrier { CTT, TapeCtm, Carf, GoExpress, Torrestir, Urbanos, Tas, TorresTir, None };
// This must stay equal to the number of Carrier enumerators, None included, and be updated with
// the enum.
inline constexpr int CarrierCount = 9;

// One shipping mode. code is the EXPEDIR value, and carrier links the mode to the pairs pairsOf
// returns for it.
struct Mode {
    QStringView code;
    QStringView descr;
    Carrier carrier;
};

// Shipping modes (EXPEDIR). The Tape/CTM, CARF and GoExpress codes are the
// ones those carriers' files recognise; the others are the demo's own.
inline constexpr Mode Modes[] = {
    {u"C01", u"CTT Expresso 24h", Carrier::CTT},
    {u"C02", u"CTT Cobrança Postal de Objectos", Carrier::CTT},
    {u"C03", u"CTT Contra Reembolso", Carrier::CTT},
    {u"C04", u"CTT Cobrança por Cheque Nominativo", Carrier::CTT},
    {u"T00", u"Tape Normal", Carrier::TapeCtm},
    {u"T01", u"Tape Expresso", Carrier::TapeCtm},
    {u"T02", u"Tape 13 Horas", Carrier::TapeCtm},
    {u"T03", u"Tape Sábado", Carrier::TapeCtm},
    {u"T04", u"Tape Ilhas", Carrier::TapeCtm},
    {u"T30", u"CTM Normal", Carrier::TapeCtm},
    {u"T31", u"CTM Expresso", Carrier::TapeCtm},
    {u"T32", u"CTM 13 Horas", Carrier::TapeCtm},
    {u"T33", u"CTM Sábado", Carrier::TapeCtm},
    {u"T34", u"CTM Ilhas", Carrier::TapeCtm},
    {u"T50", u"Tape Paletes Normal", Carrier::TapeCtm},
    {u"T51", u"Tape Paletes Expresso", Carrier::TapeCtm},
    {u"T52", u"Tape Paletes 13 Horas", Carrier::TapeCtm},
    {u"T53", u"Tape Paletes Sábado", Carrier::TapeCtm},
    {u"T54", u"Tape Paletes Ilhas", Carrier::TapeCtm},
    {u"T90", u"CTM Paletes Normal", Carrier::TapeCtm},
    {u"T91", u"CTM Paletes Expresso", Carrier::TapeCtm},
    {u"T92", u"CTM Paletes 13 Horas", Carrier::TapeCtm},
    {u"T93", u"CTM Paletes Sábado", Carrier::TapeCtm},
    {u"T94", u"CTM Paletes Ilhas", Carrier::TapeCtm},
    {u"100", u"CARF Normal", Carrier::Carf},
    {u"101", u"CARF Normal Volumoso", Carrier::Carf},
    {u"102", u"CARF Normal Frágil", Carrier::Carf},
    {u"103", u"CARF Normal Retorno", Carrier::Carf},
    {u"104", u"CARF Normal Paletes", Carrier::Carf},
    {u"130", u"CARF 13 Horas", Carrier::Carf},
    {u"131", u"CARF 13 Horas Volumoso", Carrier::Carf},
    {u"132", u"CARF 13 Horas Frágil", Carrier::Carf},
    {u"133", u"CARF 13 Horas Retorno", Carrier::Carf},
    {u"134", u"CARF 13 Horas Paletes", Carrier::Carf},
    {u"150", u"CARF Ilhas", Carrier::Carf},
    {u"151", u"CARF Ilhas Volumoso", Carrier::Carf},
    {u"152", u"CARF Ilhas Frágil", Carrier::Carf},
    {u"153", u"CARF Ilhas Retorno", Carrier::Carf},
    {u"154", u"CARF Ilhas Paletes", Carrier::Carf},
    {u"190", u"CARF Sábado", Carrier::Carf},
    {u"191", u"CARF Sábado Volumoso", Carrier::Carf},
    {u"192", u"CARF Sábado Frágil", Carrier::Carf},
    {u"193", u"CARF Sábado Retorno", Carrier::Carf},
    {u"194", u"CARF Sábado Paletes", Carrier::Carf},
    {u"CF8", u"CARF Frio 8h", Carrier::Carf},
    {u"CF9", u"CARF Frio 9h", Carrier::Carf},
    {u"CFA", u"CARF Frio 10h", Carrier::Carf},
    {u"CFB", u"CARF Frio 11h", Carrier::Carf},
    {u"CFC", u"CARF Frio 12h", Carrier::Carf},
    {u"CFD", u"CARF Frio 13h", Carrier::Carf},
    {u"E", u"Carf Expresso", Carrier::Carf},    // mixed case on purpose
    {u"S00", u"carf Serviço S", Carrier::Carf}, // lower case on purpose
    {u"S01", u"CARF Serviço S Volumoso", Carrier::Carf},
    {u"S02", u"CARF Serviço S Frágil", Carrier::Carf},
    {u"S03", u"CARF Serviço S Retorno", Carrier::Carf},
    {u"S04", u"CARF Serviço S Paletes", Carrier::Carf},
    {u"T", u"CARF Transbordo", Carrier::Carf},
    {u"CFX", u"CARF Especial (sem código de serviço)", Carrier::Carf},
    {u"GE1", u"GoExpress Standard", Carrier::GoExpress},
    {u"GE2", u"GoExpress 10 Horas", Carrier::GoExpress},
    {u"GF1", u"GoExpress Frio", Carrier::GoExpress},
    {u"TR1", u"Torrestir Normal", Carrier::Torrestir},
    {u"TR2", u"Torrestir Paletes", Carrier::Torrestir},
    {u"URB", u"Urbanos Distribuição", Carrier::Urbanos},
    {u"TAS", u"TAS Transportes", Carrier::Tas},
    {u"TTR", u"Torres Tir / ProAlliance", Carrier::TorresTir},
    {u"PM", u"Meios próprios", Carrier::None},
    {u"CL", u"Levantamento pelo cliente", Carrier::None},
};

// One document type with its series. Both fields use the constants above, so they match
// DocumentTypes.
struct Pair {
    QStringView type;
    QStringView series;
};

/// The document type and series pairs each carrier's configuration selects.
inline std::span<const Pair> pairsOf(Carrier c)
{
    // Each list is a static array, so the returned span stays valid for the whole program.
    static constexpr Pair ctt[] = {{Fatura, Serie1},
                                   {Fatura, Serie2},
                                   {GuiaTransporte, Serie1},
                                   {GuiaTransporte, Serie2},
                                   {GuiaRemessa, Serie1}};
    // Tape/CTM, CARF and GoExpress share this list, so changing it changes all three carriers.
    static constexpr Pair rsContreras[] = {
        {Fatura, Serie1}, {Fatura, Serie2}, {GuiaTransporte, Serie1}, {GuiaRemessa, Serie1}};
    static constexpr Pair torrestir[] = {{Fatura, Serie1},
                                         {Fatura, Serie2},
                                         {GuiaRemessa, Serie1},
                                         {GuiaTransporte, Serie1},
                                         {GuiaTransporte, Serie2}};
    // Urbanos and TAS share this list.
    static constexpr Pair urbanos[] = {
        {Fatura, Serie1}, {VendaDinheiro, Serie1}, {GuiaRemessa, Serie1}, {GuiaTransporte, Serie1}};
    static constexpr Pair torresTir[] = {{GuiaRemessa, Serie1}};
    // The pairs with no carrier include Serie3 invoices, the series no export takes.
    static constexpr Pair none[] = {
        {NotaCredito, Serie1}, {Fatura, Serie3}, {Orcamento, Serie1}, {VendaDinheiro, Serie1}};
    // None breaks out to the final return. A value outside the enumerators also falls through
    // there and gets the none list.
    switch (c) {
    case Carrier::CTT:
        return ctt;
    case Carrier::TapeCtm:
    case Carrier::Carf:
    case Carrier::GoExpress:
        return rsContreras;
    case Carrier::Torrestir:
        return torrestir;
    case Carrier::Urbanos:
    case Carrier::Tas:
        return urbanos;
    case Carrier::TorresTir:
        return torresTir;
    case Carrier::None:
        break;
    }
    return none;
}

// Values the configuration uses to pick the carriers' documents.
inline constexpr QStringView CttCobrancaPostal = u"C02";
inline constexpr QStringView CttContraReembolso = u"C03";
inline constexpr QStringView CttChequeNominativo = u"C04";
// These four codes are the C01–C04 entries of Modes. A new CTT mode would be missed here unless it
// is added to the list.
inline constexpr QStringView CttSeleccao = u"(DOCGCCAB.EXPEDIR IN ('C01', 'C02', 'C03', 'C04'))";
// TR1 and TR2 are the two Torrestir modes in Modes. The fragment starts with AND, unlike the CTT
// one.
inline constexpr QStringView TorrestirExpedicao = u"AND (Cab.EXPEDIR IN ('TR1', 'TR2'))";
inline constexpr QStringView UrbanosExpedicao = u"URB";
inline constexpr QStringView TorresTirExpedicao = u"TTR";
// This same code is listed twice in PaymentModes.
inline constexpr QStringView ModoPagamentoCobranca = u"CPD";
/// The document user field no document fills: the Urbanos/TAS stamp.
inline constexpr int CampoLivreUrbanos = 21;

// Warehouses: the first two route the CARF files, the third is neither.
inline constexpr QStringView Armazem1 = u"A1";
inline constexpr QStringView Armazem2 = u"A2";
inline constexpr QStringView Armazem3 = u"A3";

inline constexpr QStringView NomeEmpresa = u"Talvor Distribuição, Lda.";
inline constexpr QStringView NomeCurtoEmpresa = u"Talvor";

// --- reference tables ---------------------------------------------------------------

struct TypeAttributes {
    // A document type's code and description with five integer attributes, kept as they stand in
    // the table below.
    QStringView code, descr;
    int areag, tpoper, entidade, natconta, sinalct;
};

// Rows reuse the type constants so that their codes match Modes and pairsOf. TA and VFA are the
// only rows outside every pairsOf list.
inline constexpr TypeAttributes DocumentTypes[] = {
    {Fatura, u"Factura", 4, 2, 2, 1, 1},
    {NotaCredito, u"Nota de Crédito", 4, 2, 2, 1, 2},
    {VendaDinheiro, u"Venda a Dinheiro", 4, 2, 2, 1, 1},
    {GuiaRemessa, u"Guia de Remessa", 4, 2, 2, 2, 1},
    {GuiaTransporte, u"Guia de Transporte", 4, 2, 2, 2, 1},
    {Orcamento, u"Orçamento", 4, 2, 2, 0, 1},
    {TransferenciaArmazem, u"Transferência entre Armazéns", 3, 3, 0, 0, 0},
    {u"VFA", u"Factura de Fornecedor", 4, 1, 1, 1, 2},
};

// A VAT regime with four rates in percent. In every row the fourth rate is 0, and ISE is 0
// throughout.
struct Regime {
    QStringView code, descr;
    int rates[4];
};
inline constexpr Regime Regimes[] = {
    {u"CON", u"Continente", {23, 13, 6, 0}},
    {u"MAD", u"Região Autónoma da Madeira", {22, 12, 5, 0}},
    {u"ACO", u"Região Autónoma dos Açores", {16, 9, 4, 0}},
    {u"ISE", u"Isento (exportação e intracomunitário)", {0, 0, 0, 0}},
};

struct Country {
    QStringView code, name;
};
inline constexpr Country Countries[] = {
    {u"PT", u"Portugal"},    {u"ES", u"Espanha"}, {u"FR", u"França"}, {u"DE", u"Alemanha"},
    {u"GB", u"Reino Unido"}, {u"AO", u"Angola"},  {u"BR", u"Brasil"}};

struct PaymentTerm {
    QStringView code, descr;
    int days;
};
// Codes, descriptions and day counts. "30F" has the same 30 days as "030" but is a separate code.
// PaymentTerms draws from these codes.
inline constexpr PaymentTerm PaymentTermTable[] = {{u"000", u"Pronto pagamento", 0},
                                                   {u"030", u"30 dias", 30},
                                                   {u"060", u"60 dias", 60},
                                                   {u"090", u"90 dias", 90},
                                                   {u"30F", u"30 dias fim do mês", 30}};

// --- word lists the made-up data is drawn from --------------------------------------

/// For the checks below that an index still names the entry it is meant to.
constexpr bool sameText(QStringView a, QStringView b)
{
    // Different lengths fail at once, so the loop never indexes past the shorter view.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// A locality with its range of four-digit postal code prefixes, inclusive (e.g. Porto 4000–4369),
// its region and its phone prefix.
struct Place {
    QStringView locality;
    int cp4lo, cp4hi;
    int region; // 0 mainland, 1 Madeira, 2 Azores
    QStringView phonePrefix;
};

// Order matters: PlaceFunchal and PlacePontaDelgada index this table. Inserting or removing an
// entry before them trips the static_asserts below.
inline constexpr Place Places[] = {
    {u"Porto", 4000, 4369, 0, u"22"},
    {u"Lisboa", 1000, 1900, 0, u"21"},
    {u"Vila Nova de Gaia", 4400, 4434, 0, u"22"},
    {u"Matosinhos", 4450, 4465, 0, u"22"},
    {u"Maia", 4470, 4479, 0, u"22"},
    {u"Braga", 4700, 4719, 0, u"253"},
    {u"Guimarães", 4800, 4839, 0, u"253"},
    {u"Vila Nova de Famalicão", 4760, 4779, 0, u"252"},
    {u"Barcelos", 4750, 4759, 0, u"253"},
    {u"Póvoa de Varzim", 4490, 4499, 0, u"252"},
    {u"Viana do Castelo", 4900, 4935, 0, u"258"},
    {u"Vila Real", 5000, 5099, 0, u"259"},
    {u"Bragança", 5300, 5399, 0, u"273"},
    {u"Chaves", 5400, 5499, 0, u"276"},
    {u"Aveiro", 3800, 3899, 0, u"234"},
    {u"Coimbra", 3000, 3099, 0, u"239"},
    {u"Viseu", 3500, 3519, 0, u"232"},
    {u"Guarda", 6300, 6399, 0, u"271"},
    {u"Castelo Branco", 6000, 6099, 0, u"272"},
    {u"Leiria", 2400, 2499, 0, u"244"},
    {u"Santarém", 2000, 2099, 0, u"243"},
    {u"Tomar", 2300, 2399, 0, u"249"},
    {u"Setúbal", 2900, 2999, 0, u"265"},
    {u"Amadora", 2700, 2709, 0, u"21"},
    {u"Sintra", 2710, 2749, 0, u"21"},
    {u"Loures", 2670, 2699, 0, u"21"},
    {u"Oeiras", 2780, 2799, 0, u"21"},
    {u"Almada", 2800, 2829, 0, u"21"},
    {u"Évora", 7000, 7099, 0, u"266"},
    {u"Beja", 7800, 7899, 0, u"284"},
    {u"Portalegre", 7300, 7399, 0, u"245"},
    {u"Faro", 8000, 8099, 0, u"289"},
    {u"Portimão", 8500, 8599, 0, u"282"},
    {u"Loulé", 8100, 8199, 0, u"289"},
    {u"Funchal", 9000, 9099, 1, u"291"},
    {u"Câmara de Lobos", 9300, 9399, 1, u"291"},
    {u"Ponta Delgada", 9500, 9599, 2, u"296"},
    {u"Angra do Heroísmo", 9700, 9799, 2, u"295"},
};
// Index 34 is the first Madeira entry and 36 the first Azores entry.
inline constexpr int PlaceFunchal = 34;
inline constexpr int PlacePontaDelgada = 36;
static_assert(sameText(Places[PlaceFunchal].locality, u"Funchal"));
static_assert(sameText(Places[PlacePontaDelgada].locality, u"Ponta Delgada"));

// "Rua" fills four of the ten slots, so uniform draws pick it most often.
inline constexpr QStringView StreetKinds[] = {u"Rua",      u"Rua",   u"Rua",   u"Avenida",
                                              u"Travessa", u"Largo", u"Praça", u"Estrada",
                                              u"Alameda",  u"Rua"};
inline constexpr QStringView StreetNames[] = {u"da Liberdade",
                                              u"de Santa Catarina",
                                              u"5 de Outubro",
                                              u"Almirante Reis",
                                              u"D. João IV",
                                              u"Infante D. Henrique",
                                              u"da República",
                                              u"Sá da Bandeira",
                                              u"das Flores",
                                              u"do Comércio",
                                              u"Conde de Vizela",
                                              u"General Humberto Delgado",
                                              u"Gonçalo Velho Cabral",
                                              u"de São Bento",
                                              u"dos Combatentes da Grande Guerra",
                                              u"Eng. Duarte Pacheco",
                                              u"Fernão de Magalhães",
                                              u"Padre António Vieira",
                                              u"Cónego Manuel Aguiar",
                                              u"da Boavista",
                                              u"25 de Abril",
                                              u"Nossa Senhora de Fátima",
                                              u"Marquês de Pombal",
                                              u"Camilo Castelo Branco",
                                              u"Alexandre Herculano",
                                              u"das Indústrias",
                                              u"do Souto",
                                              u"da Estação",
                                              u"Guerra Junqueiro",
                                              u"Miguel Bombarda"};
// Three of the ten entries are empty, so most addresses carry no floor or unit suffix.
inline constexpr QStringView Floors[] = {u"",           u"",
                                         u"",           u", 1.º Esq.",
                                         u", 2.º Dto.", u", R/C",
                                         u" - Loja 3",  u", Armazém 4",
                                         u", Lote 12",  u", 3.º Frente"};

// Surnames for made-up names. Some, such as Conceição, also appear in FirstNames.
inline constexpr QStringView Surnames[] = {
    u"Silva",     u"Santos",  u"Ferreira", u"Pereira",   u"Oliveira",  u"Costa",    u"Rodrigues",
    u"Martins",   u"Jesus",   u"Sousa",    u"Fernandes", u"Gonçalves", u"Gomes",    u"Lopes",
    u"Marques",   u"Alves",   u"Almeida",  u"Ribeiro",   u"Pinto",     u"Carvalho", u"Teixeira",
    u"Moreira",   u"Correia", u"Mendes",   u"Nunes",     u"Soares",    u"Vieira",   u"Monteiro",
    u"Cardoso",   u"Rocha",   u"Raposo",   u"Neves",     u"Coelho",    u"Cruz",     u"Cunha",
    u"Pires",     u"Ramos",   u"Reis",     u"Simões",    u"Antunes",   u"Matos",    u"Fonseca",
    u"Magalhães", u"Brandão", u"Araújo",   u"Guimarães", u"Conceição", u"Lourenço", u"Assunção",
    u"Falcão"};
inline constexpr QStringView FirstNames[] = {
    u"João",   u"José",   u"António", u"Manuel", u"Francisco", u"Luís",      u"Paulo",
    u"Pedro",  u"Rui",    u"Carlos",  u"Jorge",  u"Sérgio",    u"Nuno",      u"Tiago",
    u"Maria",  u"Ana",    u"Isabel",  u"Sofia",  u"Inês",      u"Margarida", u"Conceição",
    u"Fátima", u"Helena", u"Joana",   u"Cátia",  u"Sónia"};
// Trade names for made-up customer companies, joined with CompanySuffixes.
inline constexpr QStringView Trades[] = {u"Auto Peças",       u"Comércio de Peças Auto",
                                         u"Oficina Auto",     u"Reparações Automóveis",
                                         u"Pneus e Serviços", u"Mecânica Geral",
                                         u"Garagem",          u"Acessórios Auto",
                                         u"Auto Reparadora",  u"Centro Auto"};
// ", Lda." fills three of the six entries, so it is drawn most often.
inline constexpr QStringView CompanySuffixes[] = {
    u", Lda.", u", Lda.", u", Lda.", u", S.A.", u" Unipessoal, Lda.", u" & Filhos, Lda."};

// randomArticle adds one of these to every article name after the family's base name.
inline constexpr QStringView Brands[] = {
    u"Bosch",         u"Valeo", u"Brembo", u"Mann-Filter", u"Mahle",       u"Gates",   u"Sachs",
    u"Monroe",        u"NGK",   u"Varta",  u"Michelin",    u"Continental", u"Castrol", u"Galp",
    u"Febi Bilstein", u"TRW",   u"LuK",    u"Hella",       u"Osram",       u"Philips"};
// randomArticle appends " para " and one of these to some names. The name is then cut to 100
// characters.
inline constexpr QStringView Vehicles[] = {
    u"Renault Clio III 1.5 dCi", u"Peugeot 208 1.2 PureTech", u"Volkswagen Golf VII 1.6 TDI",
    u"Seat Ibiza 1.0 TSI",       u"Opel Corsa D 1.3 CDTI",    u"Fiat Punto 1.2",
    u"Citroën C3 1.4 HDi",       u"BMW Série 3 320d (E90)",   u"Mercedes-Benz Classe C 220 CDI",
    u"Toyota Yaris 1.0 VVT-i",   u"Ford Focus 1.6 TDCi",      u"Nissan Qashqai 1.5 dCi",
    u"Dacia Sandero 1.0 SCe",    u"Škoda Octavia 2.0 TDI"};

// One article family. The lo/hi pairs are ranges handed to rng.range for weight in grams, price in
// cents and volume in cm3. serial is copied into each Article, group is written to CL03, and
// names[0] in upper case is written to CL04.
struct Family {
    QStringView prefix;
    std::array<QStringView, 3> names;
    QStringView unit;
    int gramsLo, gramsHi;
    int centsLo, centsHi;
    int vatClass; // 1, 2 or 3: the bracket of the customer's VAT regime
    bool serial;
    int cm3Lo, cm3Hi;
    QStringView group;
};

// Article codes never contain an "L" except the lubricants, whose market
// variants swap that letter for the market code.
// clang-format off
inline constexpr Family Families[] = {
    // prefix, names, unit, grams, cents, VAT class, serial numbers, cm3, group
    {u"TRV", {u"Pastilhas de travão dianteiras", u"Disco de travão ventilado", u"Maxila de travão traseira"},
     u"UN", 600, 7000, 1890, 8950, 1, false, 800, 6000, u"TRAVAGEM"},
    {u"FIT", {u"Filtro de óleo", u"Filtro de ar", u"Filtro de habitáculo"},
     u"UN", 120, 650, 450, 2890, 1, false, 500, 4000, u"FILTRAÇÃO"},
    {u"AMR", {u"Amortecedor dianteiro", u"Amortecedor traseiro", u"Kit de batentes de amortecedor"},
     u"UN", 900, 4500, 2450, 11900, 1, false, 3000, 12000, u"SUSPENSÃO"},
    {u"COR", {u"Kit de correia de distribuição", u"Correia de acessórios", u"Bomba de água com kit de distribuição"},
     u"KIT", 500, 2600, 1990, 21500, 1, false, 1500, 6000, u"MOTOR"},
    {u"BAT", {u"Bateria 12V 60Ah 540A", u"Bateria 12V 74Ah 680A", u"Bateria 12V 95Ah 800A"},
     u"UN", 14000, 23000, 6990, 15900, 1, true, 7000, 12000, u"ELÉCTRICO"},
    {u"ARR", {u"Motor de arranque 12V 1,4kW", u"Alternador 14V 90A", u"Alternador 14V 120A"},
     u"UN", 4000, 7500, 12900, 38900, 1, true, 4000, 9000, u"ELÉCTRICO"},
    {u"ESC", {u"Escovas limpa-vidros 600/400mm", u"Escova limpa-vidros traseira 280mm", u"Escovas limpa-vidros 650/350mm"},
     u"PAR", 150, 420, 690, 2490, 1, false, 600, 2000, u"VISIBILIDADE"},
    {u"IGN", {u"Vela de ignição", u"Vela de incandescência", u"Bobina de ignição"},
     u"UN", 40, 450, 390, 5990, 1, false, 50, 800, u"IGNIÇÃO"},
    {u"OTI", {u"Lâmpada H7 12V 55W", u"Lâmpada H4 12V 60/55W", u"Farol dianteiro esquerdo"},
     u"UN", 20, 3200, 290, 18900, 1, false, 30, 15000, u"ILUMINAÇÃO"},
    {u"PNE", {u"Pneu 205/55 R16 91V", u"Pneu 195/65 R15 91H", u"Pneu 225/45 R17 94W"},
     u"UN", 7800, 10500, 4990, 14900, 1, false, 40000, 60000, u"PNEUS"},
    {u"LUB", {u"Óleo de motor 5W30 5L", u"Óleo de motor 10W40 5L", u"Líquido de refrigeração 5L"},
     u"UN", 4400, 5200, 1890, 5490, 1, false, 5200, 6000, u"LUBRIFICANTES"},
    {u"ACE", {u"Tapetes de borracha (jogo de 4)", u"Triângulo de sinalização homologado", u"Colete refletor"},
     u"UN", 150, 2800, 290, 3490, 1, false, 500, 9000, u"ACESSÓRIOS"},
    {u"AGU", {u"Água desmineralizada 5L", u"Água desmineralizada 1L", u"Aditivo de combustível 250ml"},
     u"UN", 300, 5100, 190, 990, 2, false, 300, 5200, u"QUÍMICOS"},
    {u"MAN", {u"Manual técnico de reparação", u"Guia de manutenção automóvel", u"Esquemas eléctricos automóvel"},
     u"UN", 300, 900, 1290, 3990, 3, false, 800, 2000, u"PUBLICAÇÕES"},
};
// clang-format on
inline constexpr int FamilyLubricants = 10;
// writeArticles compares each article's family with this index to find the lubricants, so the
// entry at 10 must stay LUB.
static_assert(sameText(Families[FamilyLubricants].prefix, u"LUB"));

// Delivery remarks the generator draws from.
inline constexpr QStringView Remarks[] = {u"Entregar de manhã",
                                          u"Contactar o cliente antes da entrega",
                                          u"Mercadoria frágil",
                                          u"Horário: 9h-12h / 14h-18h",
                                          u"Entregar na oficina",
                                          u"Não entregar ao sábado",
                                          u"Cliente levanta parte da encomenda",
                                          u"Encomenda urgente",
                                          u"Descarregar no cais 2",
                                          u"Pagamento contra entrega"};
// Free text lines the generator draws from.
inline constexpr QStringView TextLines[] = {
    u"Portes de envio incluídos", u"Mercadoria conforme encomenda",
    u"Entrega ao cuidado do Sr. Gonçalves", u"Oferta de campanha de Primavera",
    u"Garantia de 2 anos nas peças fornecidas"};

// "030" is listed twice, so it is drawn twice as often as the others. Every code here exists in
// PaymentTermTable.
inline constexpr QStringView PaymentTerms[] = {u"000", u"030", u"030", u"060", u"090", u"30F"};
// "TRF" is listed three times and "CPD" twice, which weights the draw towards them.
inline constexpr QStringView PaymentModes[] = {u"NUM", u"TRF", u"TRF", u"TRF",
                                               u"CHQ", u"CPD", u"CPD", u"MB"};
// Each entry replaces the "L" of a lubricant code, so each lubricant gets one variant per entry:
// two here.
inline constexpr QStringView Markets[] = {u"E", u"X"};

// Mobile phone prefixes, drawn alongside the fixed-line prefixes in Places.
inline constexpr QStringView MobilePrefixes[] = {u"91", u"92", u"93", u"96"};
/// How a delivery address is named: "Loja de Braga".
inline constexpr QStringView DeliveryPlaceKinds[] = {u"Loja de ", u"Armazém de ", u"Oficina de "};

} // namespace zunedi::demo::catalog
