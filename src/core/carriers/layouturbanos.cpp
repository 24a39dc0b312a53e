/*
 * Describes the fixed-width records of the two Urbanos files. Each LayoutRegisto is given the
 * three-letter record type, the record length and its fields as name, starting column counted from
 * 1, and width. Each LayoutFicheiro lists the records one file is made of: DN uses FIL, L01, L02
 * and L03, and MM uses FIL, PC1, PC2 and PC9. Every description is a function-local static
 * returned by reference, so both files point at the same FIL object.
 */
#include "core/carriers/layouturbanos.h"

namespace zunedi::carriers::urbanos {

const LayoutRegisto &registoFIL()
{
    // The fields follow one another with no gaps. Data covers columns 50 to 57 and Hora covers 58
    // to 63, which is exactly the record length of 63.
    static const LayoutRegisto r(QStringLiteral("FIL"), 63,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Empresa", 4, 13},
                                     {u"Transportadora", 17, 13},
                                     {u"TipoFicheiro", 30, 20},
                                     {u"Data", 50, 8},
                                     {u"Hora", 58, 6},
                                 });
    return r;
}

const LayoutRegisto &registoL01()
{
    // The fields do not cover the whole record. After Indicador at column 14, the next field
    // starts at 50, and the last field, Empresa, ends at column 1041 of 1161. A field added in a
    // gap must keep start plus width minus one inside the record length and must not overlap its
    // neighbours.
    static const LayoutRegisto r(QStringLiteral("L01"), 1161,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"NumeroEntrega", 4, 10},
                                     {u"Indicador", 14, 1},
                                     {u"ValorTotal", 50, 20},
                                     {u"Peso", 70, 20},
                                     {u"UnidadePeso", 90, 3},
                                     {u"Volume", 93, 20},
                                     {u"UnidadeVolume", 113, 3},
                                     {u"DataDocumento", 116, 8},
                                     {u"DataEntrega", 124, 8},
                                     {u"Pacotes", 132, 6},
                                     {u"ValorMoeda", 148, 15},
                                     {u"Moeda", 163, 5},
                                     {u"Reservado", 168, 2},
                                     {u"CodigoFixo", 170, 2},
                                     {u"Cliente", 172, 10},
                                     {u"Nome", 182, 120},
                                     {u"Morada", 302, 40},
                                     {u"CodigoPostal", 342, 8},
                                     {u"Localidade", 350, 40},
                                     {u"Pais", 390, 3},
                                     {u"Contribuinte", 396, 20},
                                     {u"Destinatario", 416, 10},
                                     {u"EntNome", 426, 120},
                                     {u"EntMorada", 546, 40},
                                     {u"EntCodigoPostal", 586, 8},
                                     {u"EntLocalidade", 594, 40},
                                     {u"EntPais", 634, 3},
                                     {u"EntContribuinte", 640, 20},
                                     {u"EntTelefone", 660, 40},
                                     {u"EntFax", 700, 40},
                                     {u"EntTelemovel", 740, 40},
                                     {u"Observacoes", 888, 70},
                                     {u"Empresa", 1002, 40},
                                 });
    return r;
}

const LayoutRegisto &registoL02()
{
    // There is a gap between Descricao, which ends at column 137, and Quantidade, which starts at
    // 173. The last field, UnidadeVolume, ends at column 269 of 450.
    static const LayoutRegisto r(QStringLiteral("L02"), 450,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"NumeroEntrega", 4, 10},
                                     {u"Item", 14, 6},
                                     {u"Artigo", 20, 18},
                                     {u"Descricao", 38, 100},
                                     {u"Quantidade", 173, 15},
                                     {u"Unidade", 188, 3},
                                     {u"CodigoBarras", 191, 13},
                                     {u"PesoTotal", 204, 20},
                                     {u"PrecoUnitario", 224, 20},
                                     {u"UnidadePeso", 244, 3},
                                     {u"Volume", 247, 20},
                                     {u"UnidadeVolume", 267, 3},
                                 });
    return r;
}

const LayoutRegisto &registoL03()
{
    // Carries the same seven fields at the same columns as PC9. Only the five-wide field at
    // columns 10 to 14 is named differently: Documentos here and Registos there.
    static const LayoutRegisto r(QStringLiteral("L03"), 55,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Linhas", 4, 6},
                                     {u"Documentos", 10, 5},
                                     {u"Data", 15, 8},
                                     {u"Hora", 23, 6},
                                     {u"Empresa", 29, 13},
                                     {u"Transportadora", 42, 13},
                                 });
    return r;
}

const LayoutRegisto &registoPC1()
{
    // Descricao covers columns 81 to 120 and ends at the record length. Columns 51 to 80, after
    // Reservado4, belong to no field.
    static const LayoutRegisto r(QStringLiteral("PC1"), 120,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Artigo", 4, 18},
                                     {u"Unidade", 22, 3},
                                     {u"PesoUnitario", 25, 7},
                                     {u"VolumeUnitario", 32, 6},
                                     // Written as zeros.
                                     {u"Reservado1", 38, 4},
                                     {u"Reservado2", 42, 3},
                                     {u"Reservado3", 45, 3},
                                     {u"Reservado4", 48, 3},
                                     {u"Descricao", 81, 40},
                                 });
    return r;
}

const LayoutRegisto &registoPC2()
{
    // CodigoBarras covers columns 22 to 39 and ends at the record length of 39. It is 18 wide
    // here, against 13 in L02.
    static const LayoutRegisto r(QStringLiteral("PC2"), 39,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Artigo", 4, 18},
                                     {u"CodigoBarras", 22, 18},
                                 });
    return r;
}

const LayoutRegisto &registoPC9()
{
    // Transportadora covers columns 42 to 54 and closes the record at its length of 54.
    static const LayoutRegisto r(QStringLiteral("PC9"), 54,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Linhas", 4, 6},
                                     {u"Registos", 10, 5},
                                     {u"Data", 15, 8},
                                     {u"Hora", 23, 6},
                                     {u"Empresa", 29, 13},
                                     {u"Transportadora", 42, 13},
                                 });
    return r;
}

const LayoutFicheiro &ficheiroDN()
{
    // The DN file is made of the FIL, L01, L02 and L03 records, listed in that order.
    static const LayoutFicheiro f(QStringLiteral("Urbanos DN"),
                                  {&registoFIL(), &registoL01(), &registoL02(), &registoL03()});
    return f;
}

const LayoutFicheiro &ficheiroMM()
{
    // Shares the FIL record with the DN file, so any change to registoFIL affects both files.
    static const LayoutFicheiro f(QStringLiteral("Urbanos MM"),
                                  {&registoFIL(), &registoPC1(), &registoPC2(), &registoPC9()});
    return f;
}

} // namespace zunedi::carriers::urbanos
