/*
 * Lists a day's documents for the CARF or GoExpress carrier and writes each chosen one as a line
 * in one of two warehouse files. carf() decides, from TipoDeExportacao, both the service column
 * and the filter of lista. abreFicheiros reads the configuration, checks both folders and opens
 * one file of the same name in each, resetting the run's state. preparaColunas must then locate
 * columns "A" to "Q" before exportaLinha writes rows by letter, routes each to warehouse 1 or 2
 * and marks the document exported. antesDeConcluir drops the second file when no line went to it.
 */
#include "core/carriers/cl_rscontreras.h"

#include "core/carriers/layoutsseparados.h"
#include "core/config/configuracao.h"
#include "core/platform/conversions.h"
#include "core/platform/decimal.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/partnerfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

// Returned by nomeClasse for both variants.
const QString Modulo = QStringLiteral("cl_rsContreras");

// The delivery address counts only when its address or locality has text;
// CONCAT so that a NULL part reads as empty on both engines.
const QString SemMoradaEntrega = QStringLiteral(
    "CONCAT(RTRIM(LTRIM(DOCGCCAB.MORADADSG)), RTRIM(LTRIM(DOCGCCAB.LOCALDSG))) = ''");

// CARF service code by shipping-mode code; any other code gives ''.
const QString ServicoCarf =
    QStringLiteral("CASE"
                   " WHEN DOCGCCAB.EXPEDIR IN ('100', '101', '102', '103', '104') THEN '10'"
                   " WHEN DOCGCCAB.EXPEDIR IN ('130', '131', '132', '133', '134') THEN '13'"
                   " WHEN DOCGCCAB.EXPEDIR IN ('150', '151', '152', '153', '154') THEN '15'"
                   " WHEN DOCGCCAB.EXPEDIR IN ('190', '191', '192', '193', '194') THEN '19'"
                   " WHEN DOCGCCAB.EXPEDIR IN ('CF8', 'CF9', 'CFA', 'CFB', 'CFC', 'CFD') THEN '12'"
                   " WHEN DOCGCCAB.EXPEDIR = 'E' THEN 'E'"
                   " WHEN DOCGCCAB.EXPEDIR IN ('S00', 'S01', 'S02', 'S03', 'S04') THEN 'S'"
                   " WHEN DOCGCCAB.EXPEDIR = 'T' THEN 'T'"
                   " ELSE '' END");

// A number as the carrier reads it: the text of the value, decimal point.
QString comPonto(const QVariant &v)
{
    // Only a comma is swapped, so a value whose text is 12,5 is written 12.5 and a text with a
    // point stays as it is.
    return sTrataNulos(v).replace(u',', u'.');
}

// A number "as text": as the system writes it (2,5 on a Portuguese system).
QString comoNoSistema(const QVariant &v)
{
    // A value that is not a number falls back to its text unchanged.
    if (const auto d = Decimal::fromVariant(v))
        return plainNumber(*d, QLocale());
    return sTrataNulos(v);
}

} // namespace

cl_rsContreras::cl_rsContreras(QObject *parent) : EscritorTransportadora(parent) {}
cl_rsContreras::~cl_rsContreras() = default;

bool cl_rsContreras::carf() const
{
    // Any export type other than CARF takes the GoExpress path, in the listing's service column,
    // its filter and the file name.
    return TipoDeExportacao == config::CARF;
}

QStringList cl_rsContreras::colunas()
{
    return {QStringLiteral("A"),         QStringLiteral("B"),      QStringLiteral("C"),
            QStringLiteral("D"),         QStringLiteral("E"),      QStringLiteral("F"),
            QStringLiteral("G"),         QStringLiteral("H"),      QStringLiteral("I"),
            QStringLiteral("J"),         QStringLiteral("K"),      QStringLiteral("L"),
            QStringLiteral("M"),         QStringLiteral("N"),      QStringLiteral("O"),
            QStringLiteral("P"),         QStringLiteral("Q"),      QStringLiteral("TipoDoc"),
            QStringLiteral("NumDoc"),    QStringLiteral("Serie"),  QStringLiteral("Ano"),
            QStringLiteral("Expedicao"), QStringLiteral("Armazem")};
}

QStringList cl_rsContreras::colunasEscondidas() const
{
    return {QStringLiteral("TipoDoc"), QStringLiteral("NumDoc"),    QStringLiteral("Serie"),
            QStringLiteral("Ano"),     QStringLiteral("Expedicao"), QStringLiteral("Armazem")};
}

QString cl_rsContreras::nomeClasse() const
{
    return Modulo;
}

std::optional<ChaveDocumento> cl_rsContreras::chave(const RecordSet &rs, int row) const
{
    return exports::chaveDaLinha(rs, row, QStringLiteral("Ano"), QStringLiteral("TipoDoc"),
                                 QStringLiteral("Serie"), QStringLiteral("NumDoc"));
}

RecordSet cl_rsContreras::lista(const QDate &data, bool incluirEnviados)
{
    const config::ConfiguracaoRsContreras cfg =
        config::LeConfiguracaoRsContreras(ficheiroConfiguracao);
    QVariantList params;

    // GoExpress takes the last two characters of the shipping-mode code,
    // cut here in C++ below: RIGHT( is not portable.
    QString sql =
        QStringLiteral("SELECT DOCGCCAB.TERCEIRO AS A,\n"
                       " DOCGCCAB.NCONTRIB AS B,\n"
                       " TERCVDI.NOME AS C,\n"
                       " CASE WHEN ") +
        SemMoradaEntrega +
        QStringLiteral(" THEN CONCAT(TERCVDI.MORADA, ' ', TERCVDI.LOCALIDA)"
                       " ELSE CONCAT(DOCGCCAB.MORADADSG, ' ', DOCGCCAB.LOCALDSG) END AS D,\n"
                       " CASE WHEN ") +
        SemMoradaEntrega +
        QStringLiteral(" THEN TERCVDI.CODPOST ELSE DOCGCCAB.CDPOSTDSG END AS E,\n"
                       " CASE WHEN ") +
        SemMoradaEntrega +
        QStringLiteral(" THEN CODPOST.DESCR ELSE CODPOST_1.DESCR END AS F,\n"
                       " 'Portugal' AS G,\n"
                       " CONCAT(DOCGCCAB.TPDOC, '/', DOCGCCAB.SERIE, '/', CAST(DOCGCCAB.NNUMDOC AS "
                       "nvarchar(8)), '/',"
                       " CAST(DOCGCCAB.ANO AS nvarchar(4))) AS H,\n"
                       " 'N' AS I,\n"
                       " DOCGCCAB.TOTDOCMB AS J,\n"
                       " '6' AS K,\n ") +
        (carf() ? ServicoCarf : QStringLiteral("DOCGCCAB.EXPEDIR")) +
        QStringLiteral(
            " AS L,\n"
            " DOCGCCAB.PESOTOT AS M,\n"
            " (SELECT SUM(QUANT) FROM DOCGCLIN WHERE DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC"
            " AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC AND DOCGCLIN.SERIE = DOCGCCAB.SERIE"
            " AND DOCGCLIN.ANO = DOCGCCAB.ANO AND DOCGCLIN.TPLINHA = 1) AS N,\n"
            " CLCLIE.CL01 AS O,\n"
            " CAST(? AS nvarchar(20)) AS P,\n"
            " CAST(? AS nvarchar(20)) AS Q,\n"
            " DOCGCCAB.TPDOC AS TipoDoc, DOCGCCAB.NNUMDOC AS NumDoc, DOCGCCAB.SERIE AS Serie,"
            " DOCGCCAB.ANO AS Ano, EXPEDIR.DESCR AS Expedicao,\n"
            // The warehouse of the first article line ('' without one), NULL
            // when the document has no article line: it picks the file.
            " (SELECT MIN(COALESCE(U_ZUN_ARTIGOS.ARMAZEM, ''))"
            " FROM DOCGCLIN LEFT OUTER JOIN U_ZUN_ARTIGOS ON DOCGCLIN.ARTIGO = U_ZUN_ARTIGOS.CODIGO"
            " WHERE DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC"
            " AND DOCGCLIN.SERIE = DOCGCCAB.SERIE AND DOCGCLIN.ANO = DOCGCCAB.ANO"
            " AND DOCGCLIN.NUMLINHA = (SELECT MIN(PRIMEIRA.NUMLINHA) FROM DOCGCLIN AS PRIMEIRA"
            " WHERE PRIMEIRA.TPDOCUM = DOCGCLIN.TPDOCUM AND PRIMEIRA.NNUMDOC = DOCGCLIN.NNUMDOC"
            " AND PRIMEIRA.SERIE = DOCGCLIN.SERIE AND PRIMEIRA.ANO = DOCGCLIN.ANO"
            " AND PRIMEIRA.TPLINHA = 1 AND PRIMEIRA.ARTIGO > '')) AS Armazem\n"
            "FROM DOCGCCAB INNER JOIN EXPEDIR ON DOCGCCAB.EXPEDIR = EXPEDIR.CODIGO\n"
            " INNER JOIN TERCVDI ON DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC = TERCVDI.TPDOC"
            " AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC AND DOCGCCAB.SERIE = TERCVDI.SERIE\n"
            " LEFT OUTER JOIN CODPOST ON TERCVDI.CODPOST = CODPOST.COD\n"
            " LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
            "CLDOCGC.TIPODOC"
            " AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC AND DOCGCCAB.SERIE = CLDOCGC.SERIE\n"
            " LEFT OUTER JOIN CLCLIE ON DOCGCCAB.TERCEIRO = CLCLIE.CODIGO\n"
            " LEFT OUTER JOIN CODPOST AS CODPOST_1 ON DOCGCCAB.CDPOSTDSG = CODPOST_1.COD\n"
            "WHERE ");
    // Parameters are appended in the order their "?" appear in the text: first the two constant
    // columns P and Q, then the date range, then the seven type and series values below. Moving a
    // fragment means moving its parameters with it.
    params << QStringLiteral("Peças Auto") << QStringLiteral("Não");
    // CARF selects by the word in the shipping-mode description, case-insensitive; GoExpress
    // selects by the code's first two letters.
    sql += carf() ? QStringLiteral("(UPPER(EXPEDIR.DESCR) LIKE '%CARF%')")
                  : QStringLiteral("(DOCGCCAB.EXPEDIR LIKE 'GE%' OR DOCGCCAB.EXPEDIR LIKE 'GF%')");
    sql +=
        QStringLiteral(" AND (DOCGCCAB.NVIAS > -1) AND DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?");
    // A half-open range from midnight to the next midnight, so documents stamped with a time of
    // day still fall within `data`.
    params << data << data.addDays(1);
    if (!incluirEnviados)
        sql += QStringLiteral(" AND (CLDOCGC.CL20 IS NULL OR CLDOCGC.CL20 = '')");
    sql +=
        QStringLiteral("\n AND ((DOCGCCAB.TPDOC = ? AND (DOCGCCAB.SERIE = ? OR DOCGCCAB.SERIE = ?))"
                       " OR (DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?)"
                       " OR (DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?))"
                       "\nORDER BY DOCGCCAB.ANO, DOCGCCAB.TPDOC, DOCGCCAB.SERIE, DOCGCCAB.NNUMDOC");
    // Three document kinds are accepted: invoices of either configured series, transport guides
    // and delivery guides, each with its own series.
    params << cfg.Fatura << cfg.SerieFatura1 << cfg.SerieFatura2 << cfg.GuiaTransporte
           << cfg.SerieGuiaTransporte << cfg.GuiaRemessa << cfg.SerieGuiaRemessa;

    RecordSet rs = bd->query(sql, params);
    // For GoExpress the L column holds the raw shipping-mode code; its last two characters are
    // kept, so a code "GE05" becomes "05". A NULL code becomes an empty text.
    if (!carf()) {
        const int l = rs.columnIndex(QStringLiteral("L"));
        for (int r = 0; r < rs.RecordCount(); ++r)
            rs.setValue(r, l, sTrataNulos(rs.value(r, l)).right(2));
    }
    return rs;
}

void cl_rsContreras::abreFicheiros(ExecucaoExportacao &run)
{
    const config::ConfiguracaoRsContreras cfg =
        config::LeConfiguracaoRsContreras(ficheiroConfiguracao);
    // Kept for exportaLinha, which uses them to decide which documents carry an amount to collect
    // and which leave from warehouse 1.
    m_fatura = cfg.Fatura;
    m_serieFatura1 = cfg.SerieFatura1;
    m_armazem1 = cfg.Armazem1.trimmed();
    // Cleared before any check can throw, so a failed run leaves no file pointers from an earlier
    // one.
    m_ficheiro1 = m_ficheiro2 = nullptr;
    m_linhas2 = 0;
    m_colunas.clear();

    const QString pasta1 = cfg.Percurso1.trimmed();
    const QString pasta2 = cfg.Percurso2.trimmed();
    // An empty folder would put the file wherever the program happens to run.
    if (pasta1.isEmpty())
        throw ErroExportacao(
            QStringLiteral("O percurso dos ficheiros do Armazem 1 não está configurado."));
    if (pasta2.isEmpty())
        throw ErroExportacao(
            QStringLiteral("O percurso dos ficheiros do Armazem 2 não está configurado."));
    // Both files carry the same name: in one folder the second would replace
    // the first and one warehouse's shipments would be lost.
    const QFileInfo info1(pasta1), info2(pasta2);
    // Only folders that both exist are compared; two paths that reach the same folder are caught
    // by the comparison of the file infos.
    if (info1.exists() && info2.exists() && info1 == info2)
        throw ErroExportacao(QStringLiteral("Os percursos dos armazéns 1 e 2 são a mesma pasta: %1")
                                 .arg(QDir::toNativeSeparators(info1.absoluteFilePath())));

    // The same name is used in both folders, built from the run's moment with the "CARF_" or
    // "GOExpress_" prefix.
    const QString nome = (carf() ? QStringLiteral("CARF_") : QStringLiteral("GOExpress_")) +
                         formatDate(momento(), QStringLiteral("yyyymmddhhMMss")) +
                         QStringLiteral(".txt");
    // The files belong to the run, which keeps or discards them at its end; only pointers are held
    // here.
    m_ficheiro1 = &run.abreFicheiro(juntaPasta(pasta1, nome));
    m_ficheiro2 = &run.abreFicheiro(juntaPasta(pasta2, nome));
}

bool cl_rsContreras::DocumentoDoArmazem1(const RecordSet &rs, int row) const
{
    const int coluna = rs.columnIndex(QStringLiteral("Armazem"));
    // A listing without the Armazem column cannot be routed, so it is treated as a program error
    // rather than an export error.
    if (coluna < 0)
        throw std::logic_error("listagem sem a coluna Armazem");
    const QVariant armazem = rs.value(row, coluna);
    if (armazem.isNull())
        return false; // no article line: it cannot be told to leave from warehouse 1
    const QString a = sTrataNulos(armazem).trimmed();
    // An empty warehouse text counts as warehouse 1, as does the configured "Armazem1"; any other
    // warehouse goes to file 2.
    return a.isEmpty() || a == m_armazem1;
}

void cl_rsContreras::preparaColunas(const RecordSet &rs)
{
    m_colunas.clear();
    // Resolves the 17 record columns once per run, so exportaLinha reads them by position: letter
    // 'C' is index 'C' - 'A' = 2.
    for (char16_t letra = u'A'; letra <= u'Q'; ++letra)
        m_colunas << rs.requireColumn(QString(QChar(letra)));
}

void cl_rsContreras::exportaLinha(const RecordSet &rs, int row, ExecucaoExportacao &run)
{
    // 'Q' - 'A' + 1 is 17; a different count means preparaColunas has not run for this listing.
    if (m_colunas.size() != 'Q' - 'A' + 1)
        throw std::logic_error("colunas do registo por localizar");
    const ChaveDocumento doc = documento(rs, row);
    const auto valor = [&](char coluna) { return rs.value(row, m_colunas.at(coluna - 'A')); };
    const auto texto = [&](char coluna) { return sTrataNulos(valor(coluna)); };
    // Only invoices of the first series carry an amount to collect.
    const bool cobra = doc.tipo == m_fatura && doc.serie == m_serieFatura1;

    const QStringList campos = {
        texto('A'),
        texto('B'),
        texto('C'),
        texto('D'),
        texto('E'),
        texto('F'),
        texto('G'),
        texto('H'),
        texto('I'),
        cobra ? comPonto(valor('J')) : QStringLiteral("0"),
        texto('K'),
        texto('L'),
        comPonto(valor('M')),
        comoNoSistema(valor('N')),
        cobra ? texto('H') + u' ' + texto('O') : texto('H'),
        texto('P'),
        texto('Q'),
    };
    // The 17 fields are joined with the CARF layout's separator, which both variants use.
    const QString linha = layouts::carf().junta(campos);
    if (DocumentoDoArmazem1(rs, row)) {
        // Lines for warehouse 1 are not counted: that file is kept even when empty.
        m_ficheiro1->writeLine(linha);
    } else {
        m_ficheiro2->writeLine(linha);
        // This count alone decides whether antesDeConcluir keeps the second file.
        ++m_linhas2;
    }
    // The mark carries the day of the run's moment, not the document's date.
    run.MarcaExportado(doc.ano, doc.tipo, doc.serie, doc.numero, momento().date());
}

void cl_rsContreras::antesDeConcluir(ExecucaoExportacao &run)
{
    // The first file is kept even when empty; the second only with lines.
    if (m_linhas2 == 0 && m_ficheiro2) {
        // The null pointer keeps a later call from reaching a file the run has already dropped.
        run.descarta(*m_ficheiro2);
        m_ficheiro2 = nullptr;
    }
}

QString cl_rsContreras::mensagemFinal(const QStringList &ficheiros) const
{
    // Lists every file the run kept, one per line, so a GoExpress or CARF run without warehouse 2
    // lines names only one file.
    return QStringLiteral("Foram criados os ficheiros: \r\n") +
           ficheiros.join(QStringLiteral("\r\n"));
}

std::unique_ptr<EscritorDia> criaEscritorDiaCARF()
{
    // Both factories build the same class and differ only in the export type handed to
    // escritorDiaDe.
    return escritorDiaDe(std::make_unique<cl_rsContreras>(), config::CARF);
}

std::unique_ptr<EscritorDia> criaEscritorDiaGoExpress()
{
    return escritorDiaDe(std::make_unique<cl_rsContreras>(), config::GoExpress);
}

} // namespace zunedi::carriers
