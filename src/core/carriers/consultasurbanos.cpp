/*
 * Builds the SQL text of the Urbanos and TAS export. The listing picks one day's documents of the
 * shipping method. The header and line statements take no parameters of their own: they join a
 * table named "lote" that the caller defines in a WITH clause, and each row carries lote.ORDEM so
 * it can be matched back to its place in the batch. The line statement is finished by the
 * SqlDialect, which adds the column that marks the lines that qualify. The values of
 * parametrosListagem must stay in the same order as the listing's twelve placeholders.
 */
#include "core/carriers/consultasurbanos.h"

#include "core/config/configuracao.h"
#include "core/platform/sqldialect.h"

namespace zunedi::carriers::urbanos::consultas {

namespace {

// The lines of a batch's document, and those that qualify: an article, a
// normal line, a quantity.
const QString LinhasDoDocumento = QStringLiteral("DOCGCLIN.TPDOCUM = lote.TPDOC AND DOCGCLIN.SERIE "
                                                 "= lote.SERIE AND DOCGCLIN.NNUMDOC = lote.NNUMDOC"
                                                 " AND DOCGCLIN.ANO = lote.ANO");
// One condition serves the per-document totals and the line statement's marker, so the "Linhas"
// count of a header equals the number of its lines marked as qualifying.
const QString Qualificada =
    QStringLiteral("DOCGCLIN.ARTIGO > '' AND DOCGCLIN.TPLINHA = 1 AND DOCGCLIN.QTDORIG > 0");

// A total of the qualifying lines of the row's document. Each total is its
// own subquery on that document alone, so its lines are added up in the
// order a single document's statement adds them (floating-point totals are
// then the same to the last bit).
QString totalDasLinhas(const char *expressao, const char *nome)
{
    // Gives " (SELECT expressao FROM … WHERE <lines of this lote row> AND <qualifies>) AS nome".
    // For example, ("COUNT(*)", "Linhas") counts the qualifying lines of each batch document.
    // ARTIGOS is left-joined, so a line whose article is missing from ARTIGOS still counts, while
    // its null PESO or VOLUME is left out of the SUM.
    return QStringLiteral(" (SELECT ") + QLatin1StringView(expressao) +
           QStringLiteral(" FROM DOCGCLIN LEFT OUTER JOIN ARTIGOS ON DOCGCLIN.ARTIGO = "
                          "ARTIGOS.CODIGO WHERE ") +
           LinhasDoDocumento + QStringLiteral(" AND ") + Qualificada + QStringLiteral(") AS ") +
           QLatin1StringView(nome);
}

// DOCGCCAB is inner-joined to lote, so a batch key with no header returns no row. Every other join
// is outer, so a missing customer, address or postal code gives nulls and does not drop the
// document. Volume is VOLUME times quantity, times 1000.
const QString SqlCabecalhos =
    QStringLiteral(
        "SELECT lote.ORDEM AS Ordem, DOCGCCAB.MBORI AS TotalValue, DOCGCCAB.DATA AS Data, "
        "DOCGCCAB.TERCEIRO AS Terceiro,"
        " TERCVDI.NOME AS Nome, TERCVDI.MORADA AS Morada, TERCVDI.CODPOST AS CodPost,"
        " TERCVDI.LOCALIDA AS Localidade, CODPOST.DESCR AS DescricaoPostal, PAISES.CODINTRA AS "
        "Pais,"
        " CLIENTES.NCONTRIB AS Contribuinte, CLIENTES.TELEF AS Telefone, CLIENTES.FAX AS Fax,"
        " CLIENTES.TELEX AS Telemovel, DOCGCCAB.OBSERV AS Observacoes,"
        " MORADAS.DESCR AS EntNome, MORADAS.MORADA AS EntMorada, MORADAS.CDPOSTAL AS EntCodPost,"
        " MORADAS.LOCAL AS EntLocalidade, CPENT.DESCR AS EntDescricaoPostal, PAISENT.CODINTRA AS "
        "EntPais,"
        " MORADAS.TELEF AS EntTelefone, MORADAS.FAX AS EntFax, MORADAS.TELEX AS EntTelemovel,") +
    totalDasLinhas("SUM(ARTIGOS.PESO * DOCGCLIN.QTDORIG)", "Peso") + u',' +
    totalDasLinhas("SUM(ARTIGOS.VOLUME * DOCGCLIN.QTDORIG) * 1000", "Volume") + u',' +
    totalDasLinhas("SUM(DOCGCLIN.QTDORIG)", "Pacotes") + u',' +
    totalDasLinhas("SUM(DOCGCLIN.VALORO)", "ValorMerc") + u',' +
    totalDasLinhas("COUNT(*)", "Linhas") +
    QStringLiteral(
        "\n"
        "FROM lote INNER JOIN DOCGCCAB ON DOCGCCAB.TPDOC = lote.TPDOC AND DOCGCCAB.SERIE = "
        "lote.SERIE"
        " AND DOCGCCAB.NNUMDOC = lote.NNUMDOC AND DOCGCCAB.ANO = lote.ANO\n"
        " LEFT OUTER JOIN TERCVDI ON TERCVDI.ANO = DOCGCCAB.ANO AND TERCVDI.SERIE = DOCGCCAB.SERIE"
        " AND TERCVDI.NUMDOC = DOCGCCAB.NNUMDOC AND TERCVDI.TPDOC = DOCGCCAB.TPDOC\n"
        " LEFT OUTER JOIN CODPOST ON TERCVDI.CODPOST = CODPOST.COD\n"
        " LEFT OUTER JOIN CLIENTES ON CLIENTES.CODIGO = DOCGCCAB.TERCEIRO\n"
        " LEFT OUTER JOIN PAISES ON CLIENTES.PAIS = PAISES.COD\n"
        " LEFT OUTER JOIN MORADAS ON MORADAS.TPTERC = DOCGCCAB.TPTERC AND MORADAS.TERCEIRO = "
        "DOCGCCAB.TERCEIRO"
        " AND MORADAS.CDMORADA = DOCGCCAB.ONDEENTR\n"
        " LEFT OUTER JOIN PAISES AS PAISENT ON PAISENT.COD = MORADAS.PAÍS\n"
        " LEFT OUTER JOIN CODPOST AS CPENT ON MORADAS.CDPOSTAL = CPENT.COD");

// The item and material records of a batch's documents, bar code included:
// document by document, each in line order (see SqlDialect::selectComMarca
// for the lines that do not qualify).
const QString ColunasLinhas = QStringLiteral(
    "lote.ORDEM AS Ordem, DOCGCLIN.ARTIGO AS Artigo, DOCGCLIN.DESCR AS Descricao,"
    " DOCGCLIN.QTDORIG AS Quantidade, DOCGCLIN.VALORO AS Valor, ARTIGOS.PESO * DOCGCLIN.QTDORIG AS "
    "PesoTotal,"
    " ARTIGOS.VOLUME * DOCGCLIN.QTDORIG * 1000 AS Volume, ARTIGOS.PESO AS PesoUnitario,"
    " ARTIGOS.VOLUME AS VolumeUnitario,"
    " (SELECT MIN(CBARRAS.CODIGO) FROM CBARRAS WHERE CBARRAS.ARTIGO = DOCGCLIN.ARTIGO AND "
    "CBARRAS.TIPO = 3)"
    " AS CodigoBarras");
// The Qualificada filter is not applied here. It is passed apart to selectComMarca, so
// non-qualifying lines can still come back, marked.
const QString OrigemLinhas =
    QStringLiteral("lote INNER JOIN DOCGCLIN ON ") + LinhasDoDocumento +
    QStringLiteral(" LEFT OUTER JOIN ARTIGOS ON DOCGCLIN.ARTIGO = ARTIGOS.CODIGO");
// Sorting by batch place first, then line number, returns the rows document by document, each in
// line order.
const QString OrdemLinhas = QStringLiteral("lote.ORDEM, DOCGCLIN.NUMLINHA");

} // namespace

// Function-local statics are built once, so the returned references stay valid for the life of the
// program.
const QString &tabelaLote()
{
    static const QString t = QStringLiteral("lote");
    return t;
}

const QStringList &colunasLote()
{
    // ORDEM comes first, then the four key columns that LinhasDoDocumento and the header join
    // compare with DOCGCLIN and DOCGCCAB.
    static const QStringList c = {QStringLiteral("ORDEM"), QStringLiteral("TPDOC"),
                                  QStringLiteral("SERIE"), QStringLiteral("NNUMDOC"),
                                  QStringLiteral("ANO")};
    return c;
}

// campoMarca is pasted into the SQL text rather than bound, so it must already be a checked field
// name.
QString listagem(const QString &campoMarca, bool incluirEnviados)
{
    // The date test is a half-open range, DATA >= dia AND DATA < dia+1, so it takes every time of
    // that day. The NOT EXISTS drops any document with a line whose ORDOC equals the last
    // parameter.
    QString sql = QStringLiteral(
        "SELECT DOCGCCAB.TPDOC AS Tipo, DOCGCCAB.NNUMDOC AS Numero, DOCGCCAB.TERCEIRO AS "
        "Codigo,"
        " TERCVDI.NOME AS Cliente, DOCGCCAB.MBORI AS Total, DOCGCCAB.SERIE AS Serie, "
        "DOCGCCAB.ANO AS Ano\n"
        "FROM DOCGCCAB INNER JOIN TERCVDI ON DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC = "
        "TERCVDI.TPDOC"
        " AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC AND DOCGCCAB.SERIE = TERCVDI.SERIE\n"
        " LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
        "CLDOCGC.TIPODOC"
        " AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC AND DOCGCCAB.SERIE = CLDOCGC.SERIE\n"
        "WHERE DOCGCCAB.EXPEDIR = ? AND DOCGCCAB.NVIAS > -1 AND DOCGCCAB.DATA >= ? AND "
        "DOCGCCAB.DATA < ?\n"
        " AND ((DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?) OR (DOCGCCAB.TPDOC = ? AND "
        "DOCGCCAB.SERIE = ?)"
        " OR (DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?) OR (DOCGCCAB.TPDOC = ? AND "
        "DOCGCCAB.SERIE = ?))\n"
        // Invoices made from delivery notes travel with the delivery note.
        " AND NOT EXISTS (SELECT 1 FROM DOCGCLIN WHERE DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC"
        " AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC AND DOCGCLIN.SERIE = DOCGCCAB.SERIE"
        " AND DOCGCLIN.ANO = DOCGCCAB.ANO AND DOCGCLIN.ORDOC = ?)");
    // A document counts as not sent when it has no CLDOCGC row (the outer join gives null), or
    // when its mark field is null or empty.
    if (!incluirEnviados)
        sql += QStringLiteral("\n AND (CLDOCGC.") + campoMarca +
               QStringLiteral(" IS NULL OR CLDOCGC.") + campoMarca + QStringLiteral(" = '')");
    return sql + QStringLiteral(
                     "\nORDER BY DOCGCCAB.ANO, DOCGCCAB.TPDOC, DOCGCCAB.SERIE, DOCGCCAB.NNUMDOC");
}

// The values follow the placeholders in order: the shipping method, the day, the next day, the
// four type/series pairs, then GuiaRemessa again for the ORDOC test.
QVariantList parametrosListagem(const config::ConfiguracaoUrbanos &cfg, const QDate &dia)
{
    return {cfg.Expedicao,           dia,
            dia.addDays(1),          cfg.Fatura,
            cfg.SerieFatura,         cfg.GuiaTransporte,
            cfg.SerieGuiaTransporte, cfg.VendaDinheiro,
            cfg.SerieVendaDinheiro,  cfg.GuiaRemessa,
            cfg.SerieGuiaRemessa,    cfg.GuiaRemessa};
}

QString cabecalhos()
{
    return SqlCabecalhos;
}

QString linhas(const SqlDialect &dialecto)
{
    // The first argument names the marker column that callers read. The fourth is the condition
    // that sets it.
    return dialecto.selectComMarca(QStringLiteral("Qualificada"), ColunasLinhas, OrigemLinhas,
                                   Qualificada, OrdemLinhas);
}

} // namespace zunedi::carriers::urbanos::consultas
