#include "core/edi/edi_ff.h"

#include <QDir>

#include "core/config/configuracao.h"
#include "core/edi/layoutedi.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/conversions.h"
#include "core/platform/currency.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/partnerfile.h"
#include "core/platform/sqldialect.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace zunedi::edi {

namespace {

// The columns of the document statement, in select order. Header columns
// repeat on every line; the lookups of the layout come joined in, so a
// document costs one statement whatever its number of lines.
enum Col {
    cTpDoc,
    cNNumDoc,
    cVNumDoc,
    cData,
    cTotDoc,
    cTotMerc,
    cTotIva1,
    cTotIva2,
    cTotIva3,
    cTotIva4,
    cBase1,
    cBase2,
    cBase3,
    cBase4,
    cDataCarga,
    cDtVenc,
    cCl1,
    lNumLinha,
    lArtigo,
    lPrUnit,
    lQuantidade,
    lValor,
    lIva,
    lOrDoc,
    lOrNum,
    lUnidade,
    aNome,
    aEan,
    mLinha,
    mVar1,
    mVar3,
    mVar4,
    eEanLocal,
    eCl03,
    eCodEdi,
    eNome,
    pCodigo,
    pDias,
    iCodigo,
    iTx1,
    iTx2,
    iTx3,
    iTx4,
    tCodigo,
    tAreag,
    tTpOper,
    tEntidade,
    tNatConta,
    tSinalCt,
    gGuia,
    NumColunas
};

struct Coluna {
    const char *expressao;
    const char *alias;
    const char *nome; // as an error names it
};

// clang-format off
constexpr Coluna Colunas[NumColunas] = {
    {"DOCGCCAB.TPDOC", "c_TpDoc", "c_TpDoc"},
    {"DOCGCCAB.NNUMDOC", "c_nNumDoc", "c_nNumDoc"},
    {"DOCGCCAB.VNUMDOC", "c_vNumDoc", "c_vNumDoc"},
    {"DOCGCCAB.DATA", "c_Data", "c_Data"},
    {"DOCGCCAB.TOTDOC", "c_TotDoc", "c_TotDoc"},
    {"DOCGCCAB.TOTMERC", "c_TotMerc", "c_TotMerc"},
    {"DOCGCCAB.TOTIVA1", "c_TotIva1", "c_TotIva1"},
    {"DOCGCCAB.TOTIVA2", "c_TotIva2", "c_TotIva2"},
    {"DOCGCCAB.TOTIVA3", "c_TotIva3", "c_TotIva3"},
    {"DOCGCCAB.TOTIVA4", "c_TotIva4", "c_TotIva4"},
    {"DOCGCCAB.BASE1", "c_base1", "c_base1"},
    {"DOCGCCAB.BASE2", "c_base2", "c_base2"},
    {"DOCGCCAB.BASE3", "c_base3", "c_base3"},
    {"DOCGCCAB.BASE4", "c_Base4", "c_Base4"},
    {"DOCGCCAB.DTCARGA", "c_DataCarga", "c_DataCarga"},
    {"DOCGCCAB.DTVENC", "c_DtVenc", "c_DtVenc"},
    {"CLDOCGC.CL01", "c_cl1", "c_cl1"},
    {"DOCGCLIN.NUMLINHA", "l_NumLinha", "l_NumLinha"},
    {"DOCGCLIN.ARTIGO", "l_Artigo", "l_Artigo"},
    {"DOCGCLIN.PRUNIT", "l_PrUnit", "l_PrUnit"},
    {"DOCGCLIN.QUANT", "l_Quantidade", "l_Quantidade"},
    {"DOCGCLIN.VALOR", "l_Valor", "l_Valor"},
    {"DOCGCLIN.IVA", "l_iva", "l_iva"},
    {"DOCGCLIN.ORDOC", "l_OrDoc", "l_OrDoc"},
    {"DOCGCLIN.ORNUM", "l_OrNum", "l_OrNum"},
    {"DOCGCLIN.UNIDADE", "l_Unidade", "l_Unidade"},
    {"ARTIGOS.NOME", "a_Nome", "ARTIGOS.NOME"},
    // The first Portuguese EAN of the article, whatever order the rows are in.
    {"(SELECT MIN(CBARRAS.CODIGO) FROM CBARRAS WHERE CBARRAS.ARTIGO = DOCGCLIN.ARTIGO"
     " AND CBARRAS.CODIGO LIKE '560%')", "a_EAN", "CBARRAS.CODIGO"},
    // LINHA tells a missing measures row from one with NULL values.
    {"VLMEDIDA.LINHA", "m_Linha", "VLMEDIDA.LINHA"},
    {"VLMEDIDA.VAR1", "m_Var1", "VLMEDIDA.VAR1"},
    {"VLMEDIDA.VAR3", "m_Var3", "VLMEDIDA.VAR3"},
    {"VLMEDIDA.VAR4", "m_Var4", "VLMEDIDA.VAR4"},
    {"CLCLIE.CL01", "e_EANLocalEntrega", "CLCLIE.CL01"},
    {"CLCLIE.CL03", "e_CL03", "CLCLIE.CL03"},
    {"CLIENTES.CODEDI", "e_CodEdi", "CLIENTES.CODEDI"},
    {"CLIENTES.NOME", "e_Nome", "CLIENTES.NOME"},
    {"REGRVCT.CODIGO", "p_Codigo", "REGRVCT.CODIGO"},
    {"REGRVCT.DESCCRD", "p_Dias", "REGRVCT.DESCCRD"},
    {"RGIVA.CODIGO", "i_Codigo", "RGIVA.CODIGO"},
    {"RGIVA.TX1", "i_Tx1", "RGIVA.TX1"},
    {"RGIVA.TX2", "i_Tx2", "RGIVA.TX2"},
    {"RGIVA.TX3", "i_Tx3", "RGIVA.TX3"},
    {"RGIVA.TX4", "i_Tx4", "RGIVA.TX4"},
    {"TD.CODIGO", "t_Codigo", "TpDoc.CODIGO"},
    {"TD.AREAG", "t_Areag", "TpDoc.AREAG"},
    {"TD.TPOPER", "t_TpOper", "TpDoc.TPOPER"},
    {"TD.ENTIDADE", "t_Entidade", "TpDoc.ENTIDADE"},
    {"TD.NATCONTA", "t_NatConta", "TpDoc.NATCONTA"},
    {"TD.SINALCT", "t_SinalCt", "TpDoc.SINALCT"},
    // Set when the line's origin document is of a despatch type.
    {"TG.CODIGO", "g_Guia", "TpDoc.CODIGO"},
};
// clang-format on

// The rows of the documents of table "k" (EscritorDocumento::tabelaDocumentos),
// each document's lines in their order.
QString consultaDocumentos(const QString &tabela, const QString &documentos,
                           const SqlDialect &dialecto)
{
    QStringList itens;
    for (const Coluna &c : Colunas)
        itens << QString::fromLatin1(c.expressao) + QStringLiteral(" AS ") +
                     QString::fromLatin1(c.alias);
    return tabela + QStringLiteral("SELECT ") + itens.join(QStringLiteral(",\n ")) +
           QStringLiteral(", k.O AS Lugar") + QStringLiteral("\nFROM ") + documentos +
           QStringLiteral(
               "\n INNER JOIN DOCGCLIN ON DOCGCCAB.NNUMDOC = DOCGCLIN.NNUMDOC"
               " AND DOCGCCAB.TPDOC = DOCGCLIN.TPDOCUM AND DOCGCCAB.SERIE = DOCGCLIN.SERIE"
               " AND DOCGCCAB.ANO = DOCGCLIN.ANO\n"
               " LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
               "CLDOCGC.TIPODOC"
               " AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC AND DOCGCCAB.SERIE = CLDOCGC.SERIE\n"
               " LEFT OUTER JOIN ARTIGOS ON ARTIGOS.CODIGO = DOCGCLIN.ARTIGO\n"
               " LEFT OUTER JOIN VLMEDIDA ON VLMEDIDA.TPDOC = DOCGCCAB.TPDOC AND VLMEDIDA.NUMDOC = "
               "DOCGCCAB.NNUMDOC"
               " AND VLMEDIDA.SERIE = DOCGCCAB.SERIE AND VLMEDIDA.ANO = DOCGCCAB.ANO"
               " AND VLMEDIDA.LINHA = DOCGCLIN.NUMLINHA\n"
               " LEFT OUTER JOIN CLCLIE ON CLCLIE.CODIGO = DOCGCCAB.TERCEIRO\n"
               " LEFT OUTER JOIN CLIENTES ON CLIENTES.CODIGO = DOCGCCAB.TERCEIRO\n"
               " LEFT OUTER JOIN REGRVCT ON REGRVCT.CODIGO = DOCGCCAB.PRAZOPGT\n"
               " LEFT OUTER JOIN RGIVA ON RGIVA.CODIGO = DOCGCCAB.RGIVA\n"
               " LEFT OUTER JOIN TpDoc TD ON TD.CODIGO = DOCGCCAB.TPDOC\n"
               " LEFT OUTER JOIN TpDoc TG ON TG.CODIGO = DOCGCLIN.ORDOC AND TG.AREAG = 4 AND "
               "TG.TPOPER = 2"
               " AND TG.ENTIDADE = 2 AND TG.NATCONTA = 2 AND TG.SINALCT = 1\n"
               "WHERE ") +
           dialecto.condicaoComLote(QStringLiteral("DOCGCCAB.NVIAS > -1"), QStringLiteral("k.O")) +
           QStringLiteral(" AND ") +
           dialecto.condicaoComLote(QStringLiteral("DOCGCLIN.TPLINHA = 1 AND DOCGCLIN.PRUNIT <> 0"),
                                    QStringLiteral("k.O")) +
           QStringLiteral("\nORDER BY k.O, DOCGCLIN.NUMLINHA");
}

// A stored date's day, in any form the database keeps it. Only the day is
// written, so it is read without building a local date and time: that costs
// a time-zone lookup each time (three per document) for the same day.
QDateTime dataGuardada(const QVariant &v)
{
    const QDate dia = Db::readDate(v);
    return dia.isValid() ? QDateTime(dia, QTime(0, 0), Qt::UTC) : QDateTime();
}

// A document that cannot be written as it stands, worded for the operator.
struct ErroDocumento {
    QString motivo;
};

// Reads one row of the document statement. Values the records cannot do
// without (dates, amounts, measures) must be there: a NULL fails the document
// and names the column. Plain texts (names, codes, user fields) read blank.
class Linha
{
public:
    Linha(const RecordSet &rs, int row, const QLocale &locale)
        : m_rs(rs), m_row(row), m_locale(locale)
    {
    }

    QVariant valor(Col c) const { return m_rs.value(m_row, c); }
    bool nulo(Col c) const { return valor(c).isNull(); }
    QString texto(Col c) const { return sTrataNulos(valor(c)); }

    QVariant exige(Col c) const
    {
        const QVariant v = valor(c);
        if (v.isNull())
            falha(c, QStringLiteral("está vazia"));
        return v;
    }
    Currency moeda(Col c) const
    {
        const auto v = Currency::fromVariant(exige(c));
        if (!v)
            falha(c, QStringLiteral("não tem um número"));
        return *v;
    }
    /// The default text form of the number as stored (a price of 45.123456
    /// keeps its six places): no grouping, no trailing zeros, the system's
    /// decimal separator.
    QString numero(Col c) const
    {
        const QVariant v = exige(c);
        if (const auto n = Decimal::fromVariant(v))
            return plainNumber(*n, m_locale);
        return sTrataNulos(v);
    }
    QString data(Col c) const
    {
        const QDateTime dt = dataGuardada(exige(c));
        if (!dt.isValid())
            falha(c, QStringLiteral("não tem uma data"));
        return formatDate(dt, QStringLiteral("ddmmyyyy"));
    }
    QString montante(Currency c) const { return plainNumber(c, m_locale); }

private:
    [[noreturn]] void falha(Col c, const QString &como) const
    {
        QString motivo =
            QStringLiteral("a coluna ") + QString::fromLatin1(Colunas[c].nome) + u' ' + como;
        // Line columns say which line, so the operator can find it.
        if (c >= lNumLinha && c <= mVar4)
            motivo += QStringLiteral(" (linha ") + sTrataNulos(valor(lNumLinha)) + u')';
        throw ErroDocumento{motivo};
    }

    const RecordSet &m_rs;
    int m_row;
    const QLocale &m_locale;
};

struct Classificacao {
    QString prefixo;
    QString codigo;
};

Classificacao classifica(const Linha &l)
{
    if (l.nulo(tCodigo))
        return {QStringLiteral("Erro"), QString()};
    const auto n = [&](Col c) { return l.valor(c).toInt(); };
    if (!(n(tAreag) == 4 && n(tTpOper) == 2 && n(tEntidade) == 2))
        return {QStringLiteral("Erro"), QStringLiteral("0")};
    const int natureza = n(tNatConta);
    const int sinal = n(tSinalCt);
    if ((natureza == 0 || natureza == 1) && sinal == 1)
        return {QStringLiteral("INV"), QStringLiteral("380")};
    if ((natureza == 0 || natureza == 1) && sinal == 2)
        return {QStringLiteral("NC"), QStringLiteral("381")};
    if (natureza == 2 && sinal == 1)
        return {QStringLiteral("DES"), QStringLiteral("351")};
    return {QStringLiteral("Erro"), QStringLiteral("0")};
}

QString nomeFicheiro(const QString &prefixo, const QString &numero)
{
    const QString alinhado = QStringLiteral("00000000") + numero.trimmed();
    return prefixo + alinhado.right(8) + QStringLiteral(".txt");
}

QString cabecalho(const Linha &l, const Classificacao &tipo, const QString &ean)
{
    FixedRecord r(ff::registoCabecalho());
    r.put(u"Numero", l.numero(cNNumDoc));
    r.put(u"Data", l.data(cData));
    r.put(u"TipoMensagem", tipo.codigo);
    if (tipo.codigo == u"351")
        r.put(u"Funcao", QStringLiteral("ON"));
    if (tipo.codigo == u"380" || tipo.codigo == u"381" || tipo.codigo == u"351")
        r.put(u"NumeroVisivel", l.texto(cVNumDoc));
    r.put(u"EANFornecedor", ean);
    r.put(u"EANLocalEntrega", l.texto(eEanLocal));
    r.put(u"ClienteCL03", l.texto(eCl03));
    r.put(u"CodigoEDI", l.texto(eCodEdi));
    r.put(u"TotalDocumento", l.numero(cTotDoc));
    r.put(u"TotalMercadoria", l.numero(cTotMerc));
    r.put(u"TotalBases",
          l.montante(l.moeda(cBase1) + l.moeda(cBase2) + l.moeda(cBase3) + l.moeda(cBase4)));
    r.put(u"TotalIva", l.montante(l.moeda(cTotIva1) + l.moeda(cTotIva2) + l.moeda(cTotIva3) +
                                  l.moeda(cTotIva4)));
    r.put(u"Moeda", QStringLiteral("EUR"));
    // A payment term without a row counts as cash.
    r.put(u"DiasPagamento", l.nulo(pCodigo) ? QStringLiteral("0") : l.numero(pDias));
    r.put(u"DataVencimento", l.data(cDtVenc));
    const QString origem = l.texto(lOrDoc);
    if (!origem.trimmed().isEmpty())
        r.put(u"TipoOrigem", origem);
    // Invoices made from a despatch document refer to that document.
    r.put(u"NumeroOrigem", l.nulo(gGuia) ? l.numero(cNNumDoc) : l.numero(lOrNum));
    r.put(u"DocumentoCL01", l.texto(cCl1));
    r.put(u"NomeCliente", l.texto(eNome));
    r.put(u"DataCarga", l.data(cDataCarga));
    return r.text();
}

// The VAT amount of a line: the product in currency, then divided and
// rounded (half to even) in floating point, as the partner's figures expect.
Currency ivaDaLinha(Currency taxa, Currency valor)
{
    const double semPercentagem = (taxa * valor).toDouble() / 100.0;
    const double arredondado = std::nearbyint(semPercentagem * 100.0) / 100.0;
    return Currency::fromDouble(arredondado).value_or(Currency());
}

QString detalhe(const Linha &l, int contador)
{
    FixedRecord r(ff::registoDetalhe());
    r.put(u"Linha", QString::number(contador));
    r.put(u"EAN", l.texto(aEan));
    r.put(u"Artigo", l.texto(lArtigo));
    r.put(u"Descricao", l.texto(aNome));
    // A line without value (an offer) carries its quantity apart.
    const Currency valor = l.moeda(lValor);
    const QString quantidade = l.numero(lQuantidade);
    const bool pago = valor != Currency();
    r.put(u"Quantidade", pago ? quantidade : QStringLiteral("0"));
    r.put(u"QuantidadeOferta", pago ? QStringLiteral("0") : quantidade);
    r.put(u"PrecoUnitario", l.numero(lPrUnit));
    r.put(u"Unidade", l.texto(lUnidade));
    r.put(u"Valor", l.montante(valor.roundedHalfEven(2)));
    QString var1, var3, var4;
    if (!l.nulo(mLinha)) {
        var1 = l.numero(mVar1);
        var3 = l.numero(mVar3);
        var4 = l.numero(mVar4).trimmed();
    }
    r.put(u"Medida1", var1);
    r.put(u"Embalagem", QStringLiteral("BX"));
    r.put(u"TaxaIva", l.numero(lIva));
    r.put(u"ValorIva", l.montante(ivaDaLinha(l.moeda(lIva), valor)));
    r.put(u"Imposto", QStringLiteral("VAT"));
    r.put(u"Medida3", var3);
    // A lot date stored as a number loses the leading zero of its day.
    r.put(u"DataLote", var4.size() < 8 ? u'0' + var4 : var4);
    r.put(u"Embalagens", QStringLiteral("1"));
    return r.text();
}

QStringList resumoIva(const Linha &l)
{
    constexpr Col bases[] = {cBase1, cBase2, cBase3, cBase4};
    constexpr Col ivas[] = {cTotIva1, cTotIva2, cTotIva3, cTotIva4};
    constexpr Col taxas[] = {iTx1, iTx2, iTx3, iTx4};
    QStringList out;
    for (int n = 0; n < 4; ++n) {
        const Currency base = l.moeda(bases[n]);
        if (base <= Currency())
            continue;
        FixedRecord r(ff::registoIva());
        r.put(u"Imposto", QStringLiteral("VAT"));
        r.put(u"Taxa", l.nulo(iCodigo) ? QString() : l.numero(taxas[n]));
        r.put(u"ValorIva", l.numero(ivas[n]));
        r.put(u"Base", l.numero(bases[n]));
        out << r.text();
    }
    return out;
}

} // namespace

struct EDI_FF::Estado {
    // The configured EAN, read once per configuration file.
    std::optional<QString> configuracaoLida;
    QString ean;
};

EDI_FF::EDI_FF() : d(std::make_unique<Estado>()) {}

EDI_FF::~EDI_FF() = default;

QString EDI_FF::textoConsulta(int documentos) const
{
    return consultaDocumentos(tabelaDocumentos(documentos), documentosDaTabela(),
                              SqlDialect(LigacaoDados->engine()));
}

bool EDI_FF::Gera_Ficheiro()
{
    m_erro.clear();
    const QString doc = documento();
    const auto falha = [&](const QString &motivo) {
        m_erro = QStringLiteral("Documento ") + doc + QStringLiteral(": ") + motivo;
        return false;
    };
    if (!LigacaoDados)
        return falha(QStringLiteral("não há ligação à base de dados"));
    if (Ficheiros_Destino.trimmed().isEmpty())
        return falha(QStringLiteral("a pasta de destino não está definida"));
    bool numeroOk = false, anoOk = false;
    const qlonglong numero = NumeroDocumento.trimmed().toLongLong(&numeroOk);
    const int ano = Ano.trimmed().toInt(&anoOk);
    if (!numeroOk || !anoOk)
        return falha(QStringLiteral("o número e o ano do documento têm de ser números inteiros"));

    try {
        if (d->configuracaoLida != ficheiroConfiguracao) {
            d->ean = config::LeEAN(ficheiroConfiguracao);
            d->configuracaoLida = ficheiroConfiguracao;
        }

        const RecordSet rs = linhasDoDocumento(numero, ano);
        if (rs.isEmpty())
            return true; // nothing invoiced: no file, as before

        const QLocale locale = QLocale::system();
        const Linha primeira(rs, 0, locale);
        const Classificacao tipo = classifica(primeira);

        // Every record is built before the file is opened: a document that
        // fails on the way leaves no trace in the folder.
        QStringList registos;
        registos.reserve(rs.RecordCount() + 5);
        registos << cabecalho(primeira, tipo, d->ean);
        for (int row = 0; row < rs.RecordCount(); ++row)
            registos << detalhe(Linha(rs, row, locale), row + 1);
        registos << resumoIva(primeira);

        const QString caminho =
            juntaPasta(Ficheiros_Destino, nomeFicheiro(tipo.prefixo, primeira.numero(cNNumDoc)));
        if (execucao) {
            // The run puts the file in place after its journal entry; the
            // document's file of an earlier run is replaced then.
            PartnerFile &f =
                execucao->abreFicheiro(caminho, exports::ExecucaoExportacao::Nome::Substituivel);
            f.setSyncOnCommit(false); // one sync per folder for the whole run
            for (const QString &r : std::as_const(registos))
                f.writeLine(r);
            if (!f.prepara()) { // closed now: a year of documents holds no descriptors
                const QString motivo = f.errorString();
                execucao->descarta(f);
                return falha(motivo);
            }
            m_ficheiros << caminho;
            return true;
        }
        PartnerFile f;
        f.setSyncOnCommit(false); // one sync for the whole run, in Conclui()
        if (!f.open(caminho))
            return falha(f.errorString());
        for (const QString &r : std::as_const(registos))
            f.writeLine(r);
        if (!f.commit())
            return falha(f.errorString());
        m_ficheiros << caminho;
        return true;
    } catch (const ErroDocumento &e) {
        return falha(e.motivo);
    } catch (const exports::ErroExportacao &e) {
        return falha(e.message());
    } catch (const DbError &e) {
        return falha(e.message());
    }
}

bool EDI_FF::Conclui()
{
    // The run's files were renamed into place without waiting for the disk;
    // wait once for all of them (a processing run does that itself).
    if (!execucao && !m_ficheiros.isEmpty() && !PartnerFile::sincronizaPasta(Ficheiros_Destino)) {
        m_erro = QStringLiteral("Não foi possível confirmar a escrita dos ficheiros em \"%1\".")
                     .arg(QDir::toNativeSeparators(Ficheiros_Destino));
        return false;
    }
    return true;
}

// The writer of its export types in the table of export types.
std::unique_ptr<EscritorDocumento> criaEDI_FF()
{
    return std::make_unique<EDI_FF>();
}

} // namespace zunedi::edi
