#pragma once

// Codes shared by the demo data and the demo configuration, so that every
// document type, series and shipping mode the configuration names exists in
// the data, and the other way round.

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
inline constexpr QStringView TransferenciaArmazem = u"TA";
inline constexpr QStringView Orcamento = u"ORC";
inline constexpr QStringView Serie1 = u"1";
inline constexpr QStringView Serie2 = u"2";
inline constexpr QStringView Serie3 = u"3"; ///< an invoice series no export takes

/// Who carries a document; decides its shipping modes and document types.
enum class Carrier { CTT, TapeCtm, Carf, GoExpress, Torrestir, Urbanos, Tas, TorresTir, None };
inline constexpr int CarrierCount = 9;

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

struct Pair {
    QStringView type;
    QStringView series;
};

/// The document type and series pairs each carrier's configuration selects.
inline std::span<const Pair> pairsOf(Carrier c)
{
    static constexpr Pair ctt[] = {{Fatura, Serie1},
                                   {Fatura, Serie2},
                                   {GuiaTransporte, Serie1},
                                   {GuiaTransporte, Serie2},
                                   {GuiaRemessa, Serie1}};
    static constexpr Pair rsContreras[] = {
        {Fatura, Serie1}, {Fatura, Serie2}, {GuiaTransporte, Serie1}, {GuiaRemessa, Serie1}};
    static constexpr Pair torrestir[] = {{Fatura, Serie1},
                                         {Fatura, Serie2},
                                         {GuiaRemessa, Serie1},
                                         {GuiaTransporte, Serie1},
                                         {GuiaTransporte, Serie2}};
    static constexpr Pair urbanos[] = {
        {Fatura, Serie1}, {VendaDinheiro, Serie1}, {GuiaRemessa, Serie1}, {GuiaTransporte, Serie1}};
    static constexpr Pair torresTir[] = {{GuiaRemessa, Serie1}};
    static constexpr Pair none[] = {
        {NotaCredito, Serie1}, {Fatura, Serie3}, {Orcamento, Serie1}, {VendaDinheiro, Serie1}};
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
inline constexpr QStringView CttSeleccao = u"(DOCGCCAB.EXPEDIR IN ('C01', 'C02', 'C03', 'C04'))";
inline constexpr QStringView TorrestirExpedicao = u"AND (Cab.EXPEDIR IN ('TR1', 'TR2'))";
inline constexpr QStringView UrbanosExpedicao = u"URB";
inline constexpr QStringView TorresTirExpedicao = u"TTR";
inline constexpr QStringView ModoPagamentoCobranca = u"CPD";
/// The document user field no document fills: the Urbanos/TAS stamp.
inline constexpr int CampoLivreUrbanos = 21;

// Warehouses: the first two route the CARF files, the third is neither.
inline constexpr QStringView Armazem1 = u"A1";
inline constexpr QStringView Armazem2 = u"A2";
inline constexpr QStringView Armazem3 = u"A3";

inline constexpr QStringView NomeEmpresa = u"Talvor Distribuição, Lda.";
inline constexpr QStringView NomeCurtoEmpresa = u"Talvor";

} // namespace zunedi::demo::catalog
