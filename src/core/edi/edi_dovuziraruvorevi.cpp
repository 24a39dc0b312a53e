/*
 * Exports one sales document at a time to a partner file as fixed-width text records. A query
 * joins the document header, its lines, and the customer's and article's user fields;
 * Gera_Ficheiro turns the rows into one header record plus one record per line. A run starts with
 * LimpaFicheiro, or with the first Gera_Ficheiro, which opens the file either through the export
 * run or as a PartnerFile of its own. It ends with Conclui, which hands on the file or leaves the
 * previous one when nothing was written. The Variante given at construction sets the supplier
 * code, whether advances are subtracted, whether return lines are read, and whether quantities and
 * prices are per-1000 figures.
 */
#include "core/edi/edi_dovuziraruvorevi.h"

#include "core/exports/execucaoexportacao.h"

#include "core/edi/layoutedi.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/partnerfile.h"
#include "core/platform/sqldialect.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <iterator>

namespace zunedi::edi {

namespace {

// The document query's columns, in select order; Col names their positions.
struct Item {
    // SQL expression selected for the column.
    const char *expressao;
    // Name the expression is selected as; error messages about the column use it too.
    const char *alias;
};
// Select order is column order: entry n is read back through the Col enumerator whose value is n.
constexpr Item Itens[] = {
    {"DOCGCCAB.NNUMDOC", "[Numero Documento]"},
    {"DOCGCCAB.DATA", "[Data Documento]"},
    {"CLCLIE.CL01", "[Numero Entidade]"},
    {"CLCLIE.CL04", "[Morada facturação]"},
    {"CLCLIE.CL02", "[Armazem Destino]"},
    {"CLCLIE.CL03", "nrMoradaArm"},
    {"DOCGCCAB.TOTMERC", "TotalMercadoria"},
    {"DOCGCCAB.TOTADIAM", "TOTADIAM"},
    {"DOCGCCAB.DESCABVL", "DescontoCabecalho"},
    {"DOCGCCAB.DESCCAB", "PercentagemDescontoCabecalho"},
    {"DOCGCCAB.DESCLIN", "DescontoLinha"},
    {"DOCGCCAB.BASE1", "BASE1"},
    {"DOCGCCAB.BASE2", "BASE2"},
    {"DOCGCCAB.BASE3", "BASE3"},
    {"DOCGCCAB.BASE4", "BASE4"},
    {"DOCGCCAB.TOTIVA1", "TOTIVA1"},
    {"DOCGCCAB.TOTIVA2", "TOTIVA2"},
    {"DOCGCCAB.TOTIVA3", "TOTIVA3"},
    {"DOCGCCAB.TOTIVA4", "TOTIVA4"},
    {"DOCGCCAB.MOEDA", "CodMoeda"},
    {"DOCGCCAB.OBSERV", "Observacoes"},
    {"DOCGCCAB.DTVENC", "DataVencimento"},
    {"DOCGCCAB.AREAG", "AreaGestao"},
    {"DOCGCCAB.TPOPER", "TipoOperacao"},
    {"DOCGCCAB.NATCONTA", "NaturezaConta"},
    {"DOCGCCAB.SINALCT", "SINALCT"},
    {"CLART.CL01", "[Marca da Peca]"},
    {"CLART.CL02", "Referencia"},
    {"CLART.CL05", "QtdMl"},
    // The article's name comes with its user fields or not at all.
    {"CASE WHEN CLART.CODIGO IS NULL THEN NULL ELSE ARTIGOS.NOME END", "[Nome da referencia]"},
    {"DOCGCLIN.QUANT", "[Quantidade encomendada]"},
    {"DOCGCLIN.PRUNIT", "vlMoeda"},
    {"DOCGCLIN.TXDESC", "prDesc"},
    {"DOCGCLIN.VALOR", "vlTotsIva"},
    {"DOCGCLIN.IVA", "txIva"},
    {"DOCGCCAB.LOCALDSG", "[Local de Entrega]"},
    {"DOCGCCAB.VNUMDOC", "[Encomenda Grupo Ruvorevi]"},
    {"DOCGCCAB.DTCARGA", "[Data Hora Entrega]"},
    {"DOCGCCAB.HORA", "[Hora Entrega]"},
    {"DOCGCLIN.QUANT", "[Numero de embalagens]"},
    {"DOCGCLIN.TPLINHA", "TipoLinha"},
    {"DOCGCLIN.ARTIGO", "CodArtigo"},
};
// clang-format off
enum Col : int {
    // Each enumerator is its column's index in the result set, so reordering Itens without
    // reordering Col reads the wrong values; the assertion below checks only the count. The query
    // adds k.O as Lugar after the last item, at index NumColunas.
    cNumero, cData, cNumeroEntidade, cMoradaFacturacao, cArmazemDestino, cNrMoradaArm,
    cTotalMercadoria, cAdiantamentos, cDescontoCabecalho, cPercentagemDescontoCabecalho,
    cDescontoLinha, cBase1, cBase2, cBase3, cBase4, cTotIva1, cTotIva2, cTotIva3, cTotIva4,
    cCodMoeda, cObservacoes, cDataVencimento, cAreaGestao, cTipoOperacao, cNaturezaConta,
    cSinalCt, cMarcaPeca, cReferencia, cQtdMl, cNomeReferencia, cQuantidade, cVlMoeda, cPrDesc,
    cVlTotsIva, cTxIva, cLocalEntrega, cEncomenda, cDataEntrega, cHoraEntrega, cEmbalagens,
    cTipoLinha, cCodArtigo, NumColunas
};
// clang-format on
static_assert(std::size(Itens) == NumColunas);

// The headers and their lines, of the documents of table "k"
// (EscritorDocumento::tabelaDocumentos), each document's lines in their
// order. Outer joins: a line without an article, a customer or an article
// without user fields still gives its row. The user fields are reached
// through CLIENTES and ARTIGOS, so they count only where those rows exist; a
// flat chain of joins, because SQLite materialises a parenthesised join on
// every run. The two line types are bound: 1 and 1, or 1 and 3 where returns
// are written.
QString consultaDocumentos(const QString &tabela, const QString &documentos,
                           const SqlDialect &dialecto)
{
    // Each item becomes "expression AS alias", and the items are joined with commas.
    QStringList itens;
    for (const Item &i : Itens)
        itens << QString::fromUtf8(i.expressao) + QStringLiteral(" AS ") +
                     QString::fromUtf8(i.alias);
    // The two ? placeholders take the line types from valoresConsulta. Lines with a zero unit
    // price are left out. Rows come ordered by the lot column k.O and then by line number.
    return tabela + QStringLiteral("SELECT ") + itens.join(QStringLiteral(", ")) +
           QStringLiteral(", k.O AS Lugar\nFROM ") + documentos +
           QStringLiteral(
               "\n INNER JOIN DOCGCLIN ON DOCGCCAB.NNUMDOC = DOCGCLIN.NNUMDOC"
               " AND DOCGCCAB.TPDOC = DOCGCLIN.TPDOCUM AND DOCGCCAB.SERIE = DOCGCLIN.SERIE"
               " AND DOCGCCAB.ANO = DOCGCLIN.ANO"
               "\n LEFT OUTER JOIN CLIENTES ON CLIENTES.CODIGO = DOCGCCAB.TERCEIRO"
               "\n LEFT OUTER JOIN CLCLIE ON CLCLIE.CODIGO = CLIENTES.CODIGO"
               "\n LEFT OUTER JOIN ARTIGOS ON ARTIGOS.CODIGO = DOCGCLIN.ARTIGO"
               "\n LEFT OUTER JOIN CLART ON CLART.CODIGO = ARTIGOS.CODIGO"
               "\nWHERE ") +
           dialecto.condicaoComLote(QStringLiteral("DOCGCCAB.NVIAS > -1"), QStringLiteral("k.O")) +
           QStringLiteral(" AND ") +
           dialecto.condicaoComLote(
               QStringLiteral(
                   "(DOCGCLIN.TPLINHA = ? OR DOCGCLIN.TPLINHA = ?) AND DOCGCLIN.PRUNIT <> 0"),
               QStringLiteral("k.O")) +
           QStringLiteral("\nORDER BY k.O, DOCGCLIN.NUMLINHA");
}

// A value the layout cannot do without is missing or unreadable.
struct ColunaInvalida {
    // Column whose value failed.
    Col coluna;
    // True when the value was NULL, false when it was present but unreadable; this chooses the
    // wording of the error.
    bool vazia;
};

// One row of the document query, read as the layout needs it.
class Linha
{
public:
    // Keeps a reference to the record set, so the record set must outlive the Linha.
    Linha(const RecordSet &rs, int row) : m_rs(rs), m_row(row) {}

    // A Col value is the column index itself, so it is passed straight to the record set.
    QVariant valor(Col c) const { return m_rs.value(m_row, c); }
    QString texto(Col c) const { return sTrataNulos(valor(c)); }
    /// 0 when NULL or not a number.
    Currency moedaOuZero(Col c) const { return cTrataNulos(valor(c)); }
    qint16 inteiro(Col c) const { return ValorInteiro(valor(c)); }
    /// A value that must be there.
    Currency moeda(Col c) const
    {
        // Currency::fromVariant yields nothing for a value it cannot read. The throw is caught in
        // Gera_Ficheiro, which turns it into an error naming the column's alias.
        const QVariant v = valor(c);
        const auto m = Currency::fromVariant(v);
        if (!m)
            throw ColunaInvalida{c, v.isNull()};
        return *m;
    }
    QDateTime data(Col c) const
    {
        // An invalid date, whether NULL or not, aborts the document the same way a missing amount
        // does.
        const QVariant v = valor(c);
        const QDateTime d = Db::readDateTime(v);
        if (!d.isValid())
            throw ColunaInvalida{c, v.isNull()};
        return d;
    }

private:
    const RecordSet &m_rs;
    int m_row;
};

// Only area 4 with operation type 2 is described. Nature 1 with sign 1 is an invoice; sign 2 with
// nature 0 or 1 is a credit note. Anything else gives an empty type field.
QString descricaoDocumento(const Linha &l)
{
    const int areag = l.inteiro(cAreaGestao), tpoper = l.inteiro(cTipoOperacao),
              natconta = l.inteiro(cNaturezaConta), sinalct = l.inteiro(cSinalCt);
    if (areag != 4 || tpoper != 2)
        return {};
    if (natconta == 1 && sinalct == 1)
        return QStringLiteral("Factura");
    if ((natconta == 0 || natconta == 1) && sinalct == 2)
        return QStringLiteral("Nota Credito");
    return {};
}

// The line and header discounts applied one after the other, as a fraction:
// 10 % and 5 % give 0.145.
Currency descontoCombinado(Currency prDesc, Currency descontoCabecalho)
{
    // Works in percent. With prDesc 10 and a header discount of 5: a = 90 * 5 / 100 = 4.5, b = 90
    // - 4.5 = 85.5 is what remains of 100, and (100 - 85.5) / 100 = 0.145. Both zero give 0.
    const Currency cem = Currency::fromInt(100);
    const Currency a = (cem - prDesc) * descontoCabecalho / cem;
    const Currency b = (cem - prDesc) - a;
    return (cem - b) / cem;
}

} // namespace

// Delegates with a default-constructed Variante.
Edi_DovuziraRuvorevi::Edi_DovuziraRuvorevi() : Edi_DovuziraRuvorevi(Variante{}) {}

Edi_DovuziraRuvorevi::Edi_DovuziraRuvorevi(const Variante &variante) : m_variante(variante) {}

// Out of line: PartnerFile is complete here. Destroying an unconcluded run
// discards its temporary file and keeps the previous one.
Edi_DovuziraRuvorevi::~Edi_DovuziraRuvorevi() = default;

// The lot table and its documents come from the base class; the SQL dialect follows the engine of
// the open connection.
QString Edi_DovuziraRuvorevi::textoConsulta(int documentos) const
{
    return consultaDocumentos(tabelaDocumentos(documentos), documentosDaTabela(),
                              SqlDialect(LigacaoDados->engine()));
}

// Values for the two ? in the line-type condition: types 1 and 3 where returns are written,
// otherwise 1 twice, so only type 1 matches.
QVariantList Edi_DovuziraRuvorevi::valoresConsulta() const
{
    return {1, m_variante.linhasDevolucao ? 3 : 1};
}

// A zero value becomes 100 spaces instead of any digit. Otherwise a decimais of 0 or less gives
// the plain number in the C locale. A positive decimais gives a pattern of largura - decimais '#'
// characters, a point and decimais zeros: largura 17 with decimais 2 gives fifteen '#' and then
// .00. Any comma in the result becomes a point.
QString Edi_DovuziraRuvorevi::FormataValor(Currency valor, int largura, int decimais)
{
    if (valor == Currency())
        return QString(100, u' ');
    QString texto = decimais <= 0 ? plainNumber(valor, QLocale::c())
                                  : formatNumber(valor, QString(qMax(largura - decimais, 0), u'#') +
                                                            u'.' + QString(decimais, u'0'));
    return texto.replace(u',', u'.');
}

// The configured destination folder, trimmed, joined with the layout's file name.
QString Edi_DovuziraRuvorevi::caminho() const
{
    return juntaPasta(Ficheiros_Destino.trimmed(), nomeFicheiro());
}

// Starts a run and marks it open first, so Conclui sees it even when opening fails and reports the
// stored reason. With an export run, the file comes from the run under a replaceable name. Without
// one, a PartnerFile is opened here and owned in m_ficheiro. In both cases m_escrita points to the
// file in use.
bool Edi_DovuziraRuvorevi::abreExecucao()
{
    m_emExecucao = true;
    // Drops any file left from an earlier unconcluded run before anything new is opened.
    m_ficheiro.reset();
    m_escrita = nullptr;
    // An empty folder setting fails before any file is touched.
    if (Ficheiros_Destino.trimmed().isEmpty()) {
        m_erroAbertura = QStringLiteral("A directoria de ficheiros não está configurada.");
        return false;
    }
    if (execucao) {
        // One name every run writes anew: it replaces the previous run's file.
        try {
            m_escrita =
                &execucao->abreFicheiro(caminho(), exports::ExecucaoExportacao::Nome::Substituivel);
        } catch (const exports::ErroExportacao &e) {
            m_erroAbertura = e.message();
            return false;
        }
        m_erroAbertura.clear();
        return true;
    }
    auto f = std::make_unique<PartnerFile>();
    if (!f->open(caminho())) {
        m_erroAbertura = f->errorString();
        return false;
    }
    m_erroAbertura.clear();
    m_ficheiro = std::move(f);
    m_escrita = m_ficheiro.get();
    return true;
}

// Begins a run with no error and no produced files; an opening failure is copied to m_erro for the
// caller.
bool Edi_DovuziraRuvorevi::LimpaFicheiro()
{
    m_erro.clear();
    m_ficheiros.clear();
    if (abreExecucao())
        return true;
    m_erro = m_erroAbertura;
    return false;
}

// Ends the run only once: a second call, or a call with no run open, succeeds without doing
// anything. A failed opening returns its reason here. A file from the export run is handed back
// with descarta when empty, and otherwise only its path is recorded. A file owned here is
// committed only when something was written.
bool Edi_DovuziraRuvorevi::Conclui()
{
    m_erro.clear();
    if (!m_emExecucao)
        return true;
    m_emExecucao = false;
    if (!m_escrita) {
        m_erro = m_erroAbertura;
        return false;
    }
    if (!m_ficheiro) {
        // The run puts it in place with its journal entry.
        PartnerFile &escrito = *std::exchange(m_escrita, nullptr);
        if (escrito.size() == 0) {
            execucao->descarta(escrito); // nothing written: the previous file stays
            return true;
        }
        m_ficheiros = {escrito.path()};
        return true;
    }
    m_escrita = nullptr;
    // Moving the file out of m_ficheiro means it is released when this function returns, whether
    // committed or not.
    const std::unique_ptr<PartnerFile> f = std::move(m_ficheiro);
    // A run that wrote no line leaves the previous run's file as it was.
    if (f->size() == 0)
        return true;
    // A failed commit reports the file's error; on success its path is the one file the run
    // produced.
    if (!f->commit()) {
        m_erro = f->errorString();
        return false;
    }
    m_ficheiros = {f->path()};
    return true;
}

// Writes one document, chosen by NumeroDocumento and Ano, as a header record followed by its line
// records. On failure it returns false with m_erro set to a message prefixed with the document. A
// document with no matching rows writes nothing and succeeds.
bool Edi_DovuziraRuvorevi::Gera_Ficheiro()
{
    m_erro.clear();
    const auto falha = [this](const QString &motivo) {
        m_erro = QStringLiteral("Documento ") + documento() + QStringLiteral(": ") + motivo;
        return false;
    };
    if (!LigacaoDados)
        return falha(QStringLiteral("sem ligação à base de dados"));
    bool numeroOk = false, anoOk = false;
    // Both values must parse as whole numbers after trimming; text such as 12A fails here, before
    // any query runs.
    const qint64 numero = NumeroDocumento.trimmed().toLongLong(&numeroOk);
    const int ano = Ano.trimmed().toInt(&anoOk);
    if (!numeroOk || !anoOk)
        return falha(QStringLiteral("o número ou o ano do documento não é válido"));
    // A writer driven without LimpaFicheiro still starts its run here.
    if (!m_escrita && !abreExecucao())
        return falha(m_erroAbertura);

    const Variante &var = m_variante;
    try {
        const RecordSet rs = linhasDoDocumento(numero, ano);
        if (rs.isEmpty())
            return true;

        // The whole document is built before any of it reaches the file.
        QStringList registos;
        // One record per row, plus one for the header.
        registos.reserve(rs.RecordCount() + 1);

        // Header columns repeat on every row: read once, from the first.
        const Linha cab(rs, 0);
        const QString descricao = descricaoDocumento(cab);
        const QDateTime data = cab.data(cData);
        // The document number and the year of its date, separated by a slash.
        const QString numAno = cab.texto(cNumero) + u'/' + formatDate(data, QStringLiteral("yyyy"));
        const QString localEntrega = cab.texto(cLocalEntrega);
        const QString encomenda = cab.texto(cEncomenda);
        // Delivery date and hour are read as required dates, so a document missing either fails
        // with that column's name.
        const QString entrega = formatDate(cab.data(cDataEntrega), QStringLiteral("yyyymmdd")) +
                                formatDate(cab.data(cHoraEntrega), QStringLiteral("hhmmss"));
        // The variant may subtract advances from the merchandise total: 1000.00 with 200.00 in
        // advances gives 800.00.
        const Currency totalMercadoria =
            cab.moeda(cTotalMercadoria) -
            (var.descontaAdiantamentos ? cab.moeda(cAdiantamentos) : Currency());
        FixedRecord h(dovuzira::registoCabecalho());
        // The fixed message code 201 and the variant's supplier code, formatted as plain numbers.
        h.put(u"Mensagem", FormataValor(Currency::fromInt(201), 10, 0));
        h.put(u"Fornecedor", FormataValor(Currency::fromInt(var.codFornecedor), 10, 0));
        h.put(u"TipoDocumento", descricao);
        h.put(u"NumeroAno", numAno);
        h.put(u"Data", formatDate(data, QStringLiteral("yyyymmdd")));
        // User fields are read with moedaOuZero, so a customer without them gives 0, which
        // FormataValor writes as spaces.
        h.put(u"Entidade", FormataValor(cab.moedaOuZero(cNumeroEntidade), 10, 0));
        h.put(u"MoradaFacturacao", FormataValor(cab.moedaOuZero(cMoradaFacturacao), 3, 0));
        h.put(u"Armazem", FormataValor(cab.moedaOuZero(cArmazemDestino), 10, 0));
        h.put(u"MoradaArmazem", FormataValor(cab.moedaOuZero(cNrMoradaArm), 3, 0));
        h.put(u"TotalMercadoria", FormataValor(totalMercadoria, 17, 2));
        // Totals are read with moeda, so any NULL among them aborts the document.
        h.put(u"TotalDescontos",
              FormataValor(cab.moeda(cDescontoCabecalho) + cab.moeda(cDescontoLinha), 17, 2));
        h.put(u"TotalBases", FormataValor(cab.moeda(cBase1) + cab.moeda(cBase2) +
                                              cab.moeda(cBase3) + cab.moeda(cBase4),
                                          17, 2));
        h.put(u"TotalIva", FormataValor(cab.moeda(cTotIva1) + cab.moeda(cTotIva2) +
                                            cab.moeda(cTotIva3) + cab.moeda(cTotIva4),
                                        17, 2));
        h.put(u"Moeda", cab.texto(cCodMoeda));
        h.put(u"Observacoes", cab.texto(cObservacoes));
        // A document without a due date keeps the field blank.
        if (!cab.valor(cDataVencimento).isNull())
            h.put(u"DataVencimento",
                  formatDate(cab.data(cDataVencimento), QStringLiteral("yyyymmdd")));
        registos << h.text();

        // Each row gives one line record, with the document's type, number and delivery data
        // repeated on it.
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const Linha l(rs, r);
            const Currency quantidade = l.moedaOuZero(cQuantidade);
            const Currency vlMoeda = l.moeda(cVlMoeda);
            // The combined line and header discount as a fraction. The discount amount is the unit
            // price times it, rounded half-to-even to cents: 20.00 * 0.145 = 2.90.
            const Currency f = descontoCombinado(l.moedaOuZero(cPrDesc),
                                                 l.moedaOuZero(cPercentagemDescontoCabecalho));
            Currency desconto = (vlMoeda * f).roundedHalfEven(2);

            FixedRecord d(dovuzira::registoLinha());
            d.put(u"TipoDocumento", descricao);
            d.put(u"NumeroAno", numAno);
            d.put(u"Marca", FormataValor(l.moedaOuZero(cMarcaPeca), 5, 0));
            d.put(u"Nome", l.texto(cNomeReferencia));
            if (var.porMil) {
                const Currency qtdMl = l.moedaOuZero(cQtdMl);
                d.put(u"Referencia", l.texto(cReferencia));
                // Quantities become units of measure: 4 articles with QtdMl 250 give 1000.
                d.put(u"Quantidade", FormataValor(quantidade * qtdMl, 8, 2));
                d.put(u"QuantidadeFacturada", FormataValor(quantidade * qtdMl, 8, 2));
                if (qtdMl != Currency()) {
                    // The price of 1000 units of measure, in floating point as
                    // the layout has always computed it.
                    const auto porMil =
                        Currency::fromDouble(vlMoeda.toDouble() / (qtdMl.toDouble() / 1000.0));
                    if (!porMil)
                        throw ColunaInvalida{cQtdMl, false};
                    d.put(u"Preco", FormataValor(*porMil, 17, 3));
                    // The discount then follows the per-thousand price: 0.145 * 5.000.
                    desconto = f * *porMil;
                }
            } else {
                d.put(u"Referencia", l.texto(cCodArtigo));
                // Line type 3 is a return: its ordered quantity goes out negated, while the
                // invoiced quantity keeps the value read.
                const bool devolucao = l.inteiro(cTipoLinha) == 3;
                d.put(u"Quantidade", FormataValor(devolucao ? -quantidade : quantidade, 8, 2));
                d.put(u"QuantidadeFacturada", FormataValor(quantidade, 8, 2));
                d.put(u"Preco", FormataValor(vlMoeda, 17, 3));
            }
            // The fraction as a percentage with three decimals: 0.145 gives 14.500.
            d.put(u"PercentagemDesconto", FormataValor(f * Currency::fromInt(100), 7, 3));
            d.put(u"Desconto", FormataValor(desconto, 17, 2));
            d.put(u"ValorSemIva", FormataValor(l.moeda(cVlTotsIva), 17, 2));
            d.put(u"TaxaIva", FormataValor(l.moeda(cTxIva), 7, 3));
            d.put(u"LocalEntrega", localEntrega);
            d.put(u"Encomenda", encomenda);
            d.put(u"Entrega", entrega);
            // The package count reuses the line quantity, which is selected a second time as its
            // own column.
            d.put(u"Embalagens", FormataValor(l.moeda(cEmbalagens), 5, 0));
            d.put(u"TipoReferencia", QStringLiteral("REQUIS"));
            d.put(u"Requisicao", encomenda);
            registos << d.text();
        }

        // Records are written only after all of them are built, so a missing column leaves the
        // file untouched; a write failure stops at that record and reports the writer's error.
        for (const QString &registo : std::as_const(registos))
            if (!m_escrita->writeLine(registo))
                return falha(m_escrita->errorString());
        return true;
    } catch (const ColunaInvalida &e) {
        // The error names the column by its alias from Itens.
        const QString nome = QString::fromUtf8(Itens[e.coluna].alias);
        return falha(e.vazia ? QStringLiteral("a coluna ") + nome + QStringLiteral(" está vazia")
                             : QStringLiteral("a coluna ") + nome +
                                   QStringLiteral(" não tem um valor válido"));
    } catch (const DbError &e) {
        return falha(e.message());
    } catch (const std::exception &e) {
        return falha(QString::fromUtf8(e.what()));
    }
}

// The writer of its export types in the table of export types.
std::unique_ptr<EscritorDocumento> criaEdi_DovuziraRuvorevi()
{
    // Builds the writer with the default variant.
    return std::make_unique<Edi_DovuziraRuvorevi>();
}

} // namespace zunedi::edi
