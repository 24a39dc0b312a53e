/*
 * Defines the fixed-width record layouts of the two document file families. Each record and file
 * layout is a function-local static, built on first call and then shared by reference. The file
 * layouts hold pointers to these same record objects. Fields are given as name, 1-based start
 * column and width, as consecutive entries show: Numero starts at 2 with 15 columns, so Data
 * starts at 17.
 */
#include "core/edi/layoutedi.h"

namespace zunedi::edi {

namespace ff {

// Not every column is covered by a field. Nothing covers 86 to 105 (after EANLocalEntrega ends at
// 85), 206 to 220 (after TotalIva), or 235 to 296 (after DataVencimento).
const LayoutRegisto &registoCabecalho()
{
    static const LayoutRegisto r(
        QStringLiteral("C"), 420,
        {
            {u"TipoRegisto", 1, 1},     {u"Numero", 2, 15},           {u"Data", 17, 8},
            {u"TipoMensagem", 25, 3},   {u"Funcao", 28, 3},           {u"NumeroVisivel", 31, 15},
            {u"EANFornecedor", 46, 20}, {u"EANLocalEntrega", 66, 20}, {u"ClienteCL03", 106, 20},
            {u"CodigoEDI", 126, 20},    {u"TotalDocumento", 146, 15}, {u"TotalMercadoria", 161, 15},
            {u"TotalBases", 176, 15},   {u"TotalIva", 191, 15},       {u"Moeda", 221, 3},
            {u"DiasPagamento", 224, 3}, {u"DataVencimento", 227, 8},  {u"TipoOrigem", 297, 3},
            {u"NumeroOrigem", 300, 15}, {u"DocumentoCL01", 315, 8},   {u"NomeCliente", 323, 35},
            {u"DataCarga", 358, 8},
        });
    return r;
}

// The fields run contiguously except for gaps after Descricao's neighbours: 48 to 67, 138 to 167,
// 186 to 200 and 244 to 258. Embalagens ends at column 286, the number given after the code.
const LayoutRegisto &registoDetalhe()
{
    static const LayoutRegisto r(QStringLiteral("D"), 286,
                                 {
                                     {u"TipoRegisto", 1, 1},
                                     {u"Linha", 2, 6},
                                     {u"EAN", 8, 20},
                                     {u"Artigo", 28, 20},
                                     {u"Descricao", 68, 35},
                                     {u"Quantidade", 103, 10},
                                     {u"QuantidadeOferta", 113, 10},
                                     {u"PrecoUnitario", 123, 15},
                                     {u"Unidade", 168, 3},
                                     {u"Valor", 171, 15},
                                     {u"Medida1", 201, 10},
                                     {u"Embalagem", 211, 10},
                                     {u"TaxaIva", 221, 5},
                                     {u"ValorIva", 226, 15},
                                     {u"Imposto", 241, 3},
                                     {u"Medida3", 259, 10},
                                     {u"DataLote", 269, 8},
                                     {u"Embalagens", 277, 10},
                                 });
    return r;
}

// The fields follow each other with no gap: 1, 2 to 4, 5 to 9, 10 to 24 and 25 to 39.
const LayoutRegisto &registoIva()
{
    static const LayoutRegisto r(QStringLiteral("R"), 40,
                                 {
                                     {u"TipoRegisto", 1, 1},
                                     {u"Imposto", 2, 3},
                                     {u"Taxa", 5, 5},
                                     {u"ValorIva", 10, 15},
                                     {u"Base", 25, 15},
                                 });
    return r;
}

// Groups the three record layouts under one file description. The records are named by reference
// to the shared statics above.
const LayoutFicheiro &ficheiro()
{
    static const LayoutFicheiro f(QStringLiteral("Factura EDI"),
                                  {&registoCabecalho(), &registoDetalhe(), &registoIva()});
    return f;
}

} // namespace ff

namespace dovuzira {

// The code " 21" has a leading space, and its three characters match the width of the first field,
// TipoRegisto. The fields run contiguously up to DataVencimento, which ends at column 241.
const LayoutRegisto &registoCabecalho()
{
    static const LayoutRegisto r(QStringLiteral(" 21"), QStringLiteral("21"), 242,
                                 {
                                     {u"TipoRegisto", 1, 3},
                                     {u"Mensagem", 4, 10},
                                     {u"Fornecedor", 14, 10},
                                     {u"TipoDocumento", 24, 10},
                                     {u"NumeroAno", 34, 15},
                                     {u"Data", 49, 8},
                                     {u"Entidade", 57, 10},
                                     {u"MoradaFacturacao", 67, 3},
                                     {u"Armazem", 70, 10},
                                     {u"MoradaArmazem", 80, 3},
                                     {u"TotalMercadoria", 83, 17},
                                     {u"TotalDescontos", 100, 17},
                                     {u"TotalBases", 117, 17},
                                     {u"TotalIva", 134, 17},
                                     {u"Moeda", 151, 3},
                                     {u"Observacoes", 154, 80},
                                     {u"DataVencimento", 234, 8},
                                 });
    return r;
}

// The empty code is given where the header gives " 21". The fields are contiguous until Embalagens
// ends at 245; nothing covers 246 to 280 before TipoReferencia.
const LayoutRegisto &registoLinha()
{
    static const LayoutRegisto r(QString(), QStringLiteral("linha"), 305,
                                 {
                                     {u"TipoDocumento", 1, 10},
                                     {u"NumeroAno", 11, 15},
                                     {u"Marca", 26, 5},
                                     {u"Referencia", 31, 20},
                                     {u"Nome", 51, 50},
                                     {u"Quantidade", 101, 8},
                                     {u"QuantidadeFacturada", 109, 8},
                                     {u"Preco", 117, 17},
                                     {u"PercentagemDesconto", 134, 7},
                                     {u"Desconto", 141, 17},
                                     {u"ValorSemIva", 158, 17},
                                     {u"TaxaIva", 175, 7},
                                     {u"LocalEntrega", 182, 30},
                                     {u"Encomenda", 212, 15},
                                     {u"Entrega", 227, 14},
                                     {u"Embalagens", 241, 5},
                                     {u"TipoReferencia", 281, 10},
                                     {u"Requisicao", 291, 15},
                                 });
    return r;
}

const LayoutFicheiro &ficheiro()
{
    // The line record recognises every line: the header must be tried first.
    static const LayoutFicheiro f(QStringLiteral("Dovuzira"),
                                  {&registoCabecalho(), &registoLinha()});
    return f;
}

} // namespace dovuzira

} // namespace zunedi::edi
