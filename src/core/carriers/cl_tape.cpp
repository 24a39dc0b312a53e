/*
 * Writes the Tape shipment file from a day's documents sent by one of the carrier's fixed shipping
 * modes. lista runs the query, checks it returns the 16 expected columns and rebuilds the result
 * under the names of colunas(). abreFicheiros opens one file in the configured directory, with the
 * name from prefixoFicheiro and the run's moment. preparaColunas then finds the 12 record columns
 * by name, and exportaLinha writes each chosen row as 15 fields and marks its document exported.
 * Document types and series come from the "RsContreras" configuration.
 */
#include "core/carriers/cl_tape.h"

#include "core/carriers/layoutsseparados.h"
#include "core/config/configuracao.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/partnerfile.h"

#include <QDir>
#include <QLocale>

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

// The carrier's shipping modes: fixed by the carrier, not configurable.
const char *const ModosExpedicao[] = {
    "T00", "T01", "T02", "T03", "T04", "T30", "T31", "T32", "T33", "T34",
    "T50", "T51", "T52", "T53", "T54", "T90", "T91", "T92", "T93", "T94",
};

// Produces the quoted, comma-separated list for the IN clause, "'T00', 'T01', …"; the codes are
// fixed literals, so they are written into the text rather than passed as parameters.
QString listaModos()
{
    QStringList codigos;
    for (const char *c : ModosExpedicao)
        codigos << u'\'' + QString::fromLatin1(c) + u'\'';
    return codigos.join(QStringLiteral(", "));
}

// A quantity as the system writes a number; a document without lines has none.
QString quantidade(const QVariant &v)
{
    // A document without article lines sums to NULL and is written as an empty field, not as 0.
    if (v.isNull())
        return {};
    if (const auto d = Decimal::fromVariant(v))
        return plainNumber(*d, QLocale::system());
    return sTrataNulos(v);
}

// Weights and amounts: NULL or non-numeric is 0, always two decimals rounded
// from the stored value, and a point whatever the system's decimal separator.
QString decimal(const QVariant &v)
{
    // A NULL or non-numeric value becomes "0.00"; 3.456 becomes "3.46", and "3,46" from a comma
    // locale is turned into "3.46". The pattern has no grouping, so no thousands separator reaches
    // the replace.
    return formatNumber(Decimal::fromVariant(v).value_or(Decimal()), QStringLiteral("######0.00"),
                        QLocale::system())
        .replace(u',', u'.');
}

// The listing columns the record is written from, in record order.
enum ColunaRegisto {
    Codigo,
    Contribuinte,
    Nome,
    Morada,
    CodigoPostal,
    Localidade,
    Tipo,
    Qtd,
    Peso,
    Valor,
    Observacoes,
    RefInterna,
    NumColunasRegisto
};
// Names exactly as colunas() spells them, including "NOME" and the accented "Observações", since
// preparaColunas looks them up in the rebuilt listing.
const char *const NomesRegisto[NumColunasRegisto] = {
    "Codigo", "Contribuinte", "NOME", "Morada", "CodigoPostal", "Localidade",
    "Tipo",   "Qtd",          "Peso", "Valor",  "Observações",  "RefInterna",
};

} // namespace

cl_TAPE::cl_TAPE(QObject *parent) : EscritorTransportadora(parent) {}

QStringList cl_TAPE::colunas()
{
    return {
        QStringLiteral("Codigo"), QStringLiteral("Contribuinte"), QStringLiteral("NOME"),
        QStringLiteral("Morada"), QStringLiteral("CodigoPostal"), QStringLiteral("Localidade"),
        QStringLiteral("Tipo"),   QStringLiteral("Qtd"),          QStringLiteral("Peso"),
        QStringLiteral("Valor"),  QStringLiteral("Observações"),  QStringLiteral("RefInterna"),
        QStringLiteral("TPDOC"),  QStringLiteral("SERIE"),        QStringLiteral("NNUMDOC"),
        QStringLiteral("Ano"),
    };
}

QStringList cl_TAPE::colunasEscondidas() const
{
    return {QStringLiteral("TPDOC"), QStringLiteral("SERIE"), QStringLiteral("NNUMDOC"),
            QStringLiteral("Ano")};
}

QString cl_TAPE::nomeClasse() const
{
    return QStringLiteral("cl_TAPE");
}

QString cl_TAPE::prefixoFicheiro() const
{
    return QStringLiteral("TAPE_");
}

std::optional<ChaveDocumento> cl_TAPE::chave(const RecordSet &rs, int row) const
{
    return exports::chaveDaLinha(rs, row, QStringLiteral("Ano"), QStringLiteral("TPDOC"),
                                 QStringLiteral("SERIE"), QStringLiteral("NNUMDOC"));
}

RecordSet cl_TAPE::lista(const QDate &data, bool incluirEnviados)
{
    // Tape reads its document types and series from the same section as CARF and GoExpress.
    const config::ConfiguracaoRsContreras cfg =
        config::LeConfiguracaoRsContreras(ficheiroConfiguracao);
    QVariantList params;

    // The delivery address counts only when its address or locality holds
    // something; CONCAT keeps a NULL part from blanking the whole test (and
    // the whole address line) the way "+" would.
    const QString semEntrega = QStringLiteral(
        "CONCAT(RTRIM(LTRIM(DOCGCCAB.MORADADSG)), RTRIM(LTRIM(DOCGCCAB.LOCALDSG))) = ''");
    // Used twice in the SELECT, for Valor and Observacoes; each use consumes one type and one
    // series parameter.
    const QString faturaCobranca = QStringLiteral("DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?");

    QString sql =
        QStringLiteral("SELECT DOCGCCAB.TERCEIRO AS Codigo,\n"
                       " DOCGCCAB.NCONTRIB AS Contribuinte,\n"
                       " TERCVDI.NOME AS NOME,\n"
                       " CASE WHEN ") +
        semEntrega +
        QStringLiteral(" THEN CONCAT(TERCVDI.MORADA, ' ', TERCVDI.LOCALIDA)"
                       " ELSE CONCAT(DOCGCCAB.MORADADSG, ' ', DOCGCCAB.LOCALDSG) END AS Morada,\n"
                       " CASE WHEN ") +
        semEntrega +
        QStringLiteral(" THEN TERCVDI.CODPOST ELSE DOCGCCAB.CDPOSTDSG END AS CodigoPostal,\n"
                       " CASE WHEN ") +
        semEntrega +
        QStringLiteral(
            " THEN CODPOST.DESCR ELSE CODPOST_1.DESCR END AS Localidade,\n"
            " '002' AS Tipo,\n"
            " (SELECT SUM(DOCGCLIN.QUANT) FROM DOCGCLIN WHERE DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC"
            " AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC AND DOCGCLIN.SERIE = DOCGCCAB.SERIE"
            " AND DOCGCLIN.ANO = DOCGCCAB.ANO AND DOCGCLIN.TPLINHA = 1) AS Qtd,\n"
            " DOCGCCAB.PESOTOT AS Peso,\n"
            " CASE WHEN ") +
        faturaCobranca +
        QStringLiteral(" THEN DOCGCCAB.TOTDOCMB ELSE 0 END AS Valor,\n"
                       " CASE WHEN ") +
        faturaCobranca +
        QStringLiteral(
            " THEN EXPEDIR.DESCR ELSE '' END AS Observacoes,\n"
            " CONCAT(DOCGCCAB.TPDOC, '/', DOCGCCAB.SERIE, '/', CAST(DOCGCCAB.NNUMDOC AS "
            "nvarchar(8)), '/',"
            " CAST(DOCGCCAB.ANO AS nvarchar(4))) AS RefInterna,\n"
            " DOCGCCAB.TPDOC AS TPDOC, DOCGCCAB.SERIE AS SERIE, DOCGCCAB.NNUMDOC AS NNUMDOC, "
            "DOCGCCAB.ANO AS Ano\n"
            "FROM DOCGCCAB INNER JOIN TERCVDI ON DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC = "
            "TERCVDI.TPDOC"
            " AND DOCGCCAB.SERIE = TERCVDI.SERIE AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC\n"
            " LEFT OUTER JOIN CODPOST ON TERCVDI.CODPOST = CODPOST.COD\n"
            " LEFT OUTER JOIN CODPOST AS CODPOST_1 ON DOCGCCAB.CDPOSTDSG = CODPOST_1.COD\n"
            " LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
            "CLDOCGC.TIPODOC"
            " AND DOCGCCAB.SERIE = CLDOCGC.SERIE AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC\n"
            " LEFT OUTER JOIN EXPEDIR ON DOCGCCAB.EXPEDIR = EXPEDIR.CODIGO\n"
            "WHERE (DOCGCCAB.NVIAS > -1) AND DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?\n"
            " AND DOCGCCAB.EXPEDIR IN (") +
        listaModos() + u')';
    // Parameters follow the order of their placeholders: two pairs for the two faturaCobranca
    // tests, so only invoices of SerieFatura2 carry an amount and description, then the date
    // range, then the filter values below.
    params << cfg.Fatura << cfg.SerieFatura2 << cfg.Fatura << cfg.SerieFatura2;
    // Half-open range covering the whole of `data`, whatever the time stamped on each document.
    params << data << data.addDays(1);
    if (!incluirEnviados)
        sql += QStringLiteral("\n AND (CLDOCGC.CL20 IS NULL OR CLDOCGC.CL20 = '')");
    sql +=
        QStringLiteral("\n AND ((DOCGCCAB.TPDOC = ? AND (DOCGCCAB.SERIE = ? OR DOCGCCAB.SERIE = ?))"
                       " OR (DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?)"
                       " OR (DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?))"
                       "\nORDER BY DOCGCCAB.ANO, DOCGCCAB.TPDOC, DOCGCCAB.SERIE, DOCGCCAB.NNUMDOC");
    params << cfg.Fatura << cfg.SerieFatura1 << cfg.SerieFatura2 << cfg.GuiaTransporte
           << cfg.SerieGuiaTransporte << cfg.GuiaRemessa << cfg.SerieGuiaRemessa;

    const RecordSet q = bd->query(sql, params);
    // The listing's own column names (one of them not ASCII, which not every
    // driver carries through an alias intact).
    const QStringList nomes = colunas();
    // The names of colunas() are applied by position, so a query whose column count drifts from 16
    // is refused rather than misnamed.
    if (q.columnCount() != nomes.size())
        throw std::logic_error("listagem com colunas inesperadas");
    QVector<QVector<QVariant>> linhas;
    linhas.reserve(q.RecordCount());
    for (int r = 0; r < q.RecordCount(); ++r)
        linhas.push_back(q.row(r));
    // The rows are copied unchanged; only the column names are replaced.
    return RecordSet(nomes, std::move(linhas));
}

void cl_TAPE::abreFicheiros(ExecucaoExportacao &run)
{
    // Reset first, so a failure below leaves no file or columns from an earlier run.
    m_ficheiro = nullptr;
    m_colunas.clear();
    const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
    if (pasta.isEmpty())
        throw ErroExportacao(QStringLiteral("A directoria de ficheiros não está configurada."));
    // The file belongs to the run; only a pointer is kept, used by exportaLinha.
    m_ficheiro = &run.abreFicheiro(juntaPasta(
        pasta, prefixoFicheiro() + formatDate(momento(), QStringLiteral("yyyymmddhhMMss")) +
                   QStringLiteral(".txt")));
}

void cl_TAPE::preparaColunas(const RecordSet &rs)
{
    m_colunas.clear();
    // Names are decoded as UTF-8 because "Observações" is not ASCII.
    for (const char *nome : NomesRegisto)
        m_colunas << rs.requireColumn(QString::fromUtf8(nome));
}

void cl_TAPE::exportaLinha(const RecordSet &rs, int row, ExecucaoExportacao &run)
{
    // Both checks guard against exportaLinha running before abreFicheiros or preparaColunas for
    // this run.
    if (!m_ficheiro)
        throw std::logic_error("ficheiro não aberto");
    if (m_colunas.size() != NumColunasRegisto)
        throw std::logic_error("colunas do registo por localizar");
    const auto valor = [&](ColunaRegisto c) { return rs.value(row, m_colunas.at(c)); };
    const auto texto = [&](ColunaRegisto c) { return sTrataNulos(valor(c)); };
    const QStringList campos = {
        texto(Codigo),
        texto(Contribuinte),
        texto(Nome),
        texto(Morada),
        texto(CodigoPostal),
        texto(Localidade),
        texto(Tipo),
        quantidade(valor(Qtd)),
        decimal(valor(Peso)),
        decimal(valor(Valor)),
        texto(Observacoes),
        texto(RefInterna),
        // Three empty fields close the record.
        QString(),
        QString(),
        QString(),
    };
    // The line is written before the mark, so a document is marked only after its line is in the
    // file.
    m_ficheiro->writeLine(layouts::tape().junta(campos));
    const ChaveDocumento k = documento(rs, row);
    // Marked with the day of the run's moment.
    run.MarcaExportado(k.ano, k.tipo, k.serie, k.numero, momento().date());
}

QString cl_TAPE::mensagemFinal(const QStringList &ficheiros) const
{
    // Names only the first file, in the platform's separators; with no file the message ends after
    // "ficheiro ".
    return QStringLiteral("Foi criado o ficheiro ") +
           (ficheiros.isEmpty() ? QString() : QDir::toNativeSeparators(ficheiros.constFirst()));
}

std::unique_ptr<EscritorDia> criaEscritorDiaTape()
{
    // The export type handed to escritorDiaDe is Tape.
    return escritorDiaDe(std::make_unique<cl_TAPE>(), config::Tape);
}

} // namespace zunedi::carriers
