/*
 * Builds the CTT shipment listing for one day's sales documents and writes its ticked rows to a
 * "Ctt_" text file. GetRs queries the database and fills a RecordSet shaped by colunas(); the
 * operator then ticks or unticks "Sel". GerarTxt reads that same RecordSet by column name, writes
 * one layout record per ticked row and marks each written document through an ExecucaoExportacao
 * that keeps file and marks together. DiaCtt adapts the pair to the day-export interface, ticking
 * exactly the chosen rows for the run and restoring the operator's ticks afterwards.
 */
#include "core/carriers/cl_ctt.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/layoutsseparados.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"

#include <algorithm>
#include <iterator>

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

// The name nomeClasse reports for this exporter.
const QString Modulo = QStringLiteral("cl_Ctt");

// Trims blanks only (not tabs or line breaks), as the layout's own Trim does.
QString aparaBrancos(const QString &s)
{
    // Both ends are scanned inward, stopping at the first non-blank. For example, "  ab\t " gives
    // "ab\t" because the tab stops the right scan. An all-blank or empty string gives "".
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

// Trims before cutting, so leading blanks never use up the width: "  abc" with n = 2 gives "ab".
QString primeiros(const QString &s, int n)
{
    return aparaBrancos(s).left(n);
}

// A number as the record writes it: no grouping, decimal comma.
QString numeroRegisto(const QVariant &v)
{
    // Currency values go through toPlainString and everything else through sTrataNulos. Every
    // point in the text then becomes a comma, so "12.5" becomes "12,5".
    QString t = v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toPlainString()
                                                        : sTrataNulos(v);
    return t.replace(u'.', u',');
}

// Phone cleaning: blanks and points out, first nine characters.
QString limpaTelefone(const QString &phone)
{
    // Only spaces and points are removed; dashes, slashes and a leading "+" stay. For example,
    // "+351 912 345 678" becomes "+35191234", which later fails the digit check.
    QString t = phone;
    t.remove(u' ').remove(u'.');
    return t.left(9);
}

bool soDigitos(const QString &s)
{
    // An empty string is refused, and only the ASCII digits 0 to 9 count.
    return !s.isEmpty() &&
           std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Splits a comma-separated code list, trims each code and drops empty ones: " A, ,B " gives ["A",
// "B"], and a blank list gives an empty list.
QStringList codigos(const QString &list)
{
    QStringList out;
    for (const QString &c : list.split(u','))
        if (!c.trimmed().isEmpty())
            out << c.trimmed();
    return out;
}

} // namespace

cl_Ctt::cl_Ctt(QObject *parent) : QObject(parent) {}

// Defines the listing's column order, types and sizes. GerarTxt, DiaCtt and leChave find these
// columns by name, so a renamed column must be renamed there as well.
QVector<ColumnDef> cl_Ctt::colunas()
{
    using T = ColumnType;
    return {
        {QStringLiteral("Sel"), T::Boolean, 0},
        {QStringLiteral("Referência do Cliente"), T::Text, 21},
        {QStringLiteral("Quantidade"), T::Integer, 0},
        {QStringLiteral("Peso"), T::Currency, 0},
        {QStringLiteral("Valor a Cobrar"), T::Currency, 0},
        {QStringLiteral("Código Documento em Anexo"), T::Text, 20},
        {QStringLiteral("Nome do Destinatário"), T::Text, 60},
        {QStringLiteral("Titulo"), T::Text, 12},
        {QStringLiteral("Nome da Pessoa"), T::Text, 60},
        {QStringLiteral("Morada"), T::Text, 60},
        {QStringLiteral("Localidade"), T::Text, 50},
        {QStringLiteral("Código Postal 4"), T::Text, 4},
        {QStringLiteral("Código Postal 3"), T::Text, 3},
        {QStringLiteral("Observações"), T::Text, 36},
        {QStringLiteral("Back"), T::Integer, 0},
        {QStringLiteral("Telefone"), T::Text, 15},
        {QStringLiteral("Sábado"), T::Integer, 0},
        {QStringLiteral("Email"), T::Text, 200},
        {QStringLiteral("País"), T::Text, 2},
        {QStringLiteral("Frágil"), T::Integer, 0},
        {QStringLiteral("Documento de Cobrança"), T::Text, 3},
        {QStringLiteral("Código da Minuta a enviar por Email"), T::Text, 20},
        {QStringLiteral("Telemóvel"), T::Text, 15},
        {QStringLiteral("2 Entrega Agendada"), T::Integer, 0},
        {QStringLiteral("Data de entrega Agendada"), T::Text, 10},
        {QStringLiteral("Devolução de Documento Assinado"), T::Integer, 0},
        {QStringLiteral("SMS"), T::Integer, 0},
        {QStringLiteral("Impressora"), T::Text, 255},
        {QStringLiteral("Etiquetadora"), T::Text, 255},
        {QStringLiteral("CodigoAT"), T::Text, 256},
        {QStringLiteral("Ano"), T::Integer, 0},
        {QStringLiteral("TpDoc"), T::Text, 3},
        {QStringLiteral("Serie"), T::Text, 10},
        {QStringLiteral("NNUMDOC"), T::Integer, 0},
    };
}

QString cl_Ctt::nomeClasse() const
{
    return Modulo;
}

// Reads the CTT configuration, builds and runs one query for the day, and turns each result row
// into a ticked listing row. Any std::exception is reported under "GetRs" and the function returns
// false. If the failure happens before the query returns, rs keeps its previous contents.
bool cl_Ctt::GetRs(const QDate &data, bool incluirEnviados, RecordSet &rs)
{
    m_erro.clear();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        const config::ConfiguracaoCTT cfg = config::LeConfiguracaoCTT(ficheiroConfiguracao);
        // The parameters are bound positionally, so they must be appended in the same order as the
        // "?" marks appear: collection codes first (they sit in the SELECT), then the two dates,
        // then the five type/series pairs.
        QVariantList params;

        // Collection type by shipping mode: the first list that names the
        // mode wins. No codes at all simply means no collection type.
        QString cobranca;
        // The CASE tests its WHEN branches in this order, so a shipping code listed twice gets the
        // earlier type. For example, "A,B" for postal objects and nothing else gives "CASE WHEN
        // DOCGCCAB.EXPEDIR IN (?, ?) THEN 'CP1' ELSE '' END" with A and B bound.
        const std::pair<QString, const char *> listas[] = {
            {cfg.CobrancaPostalObjectos, "CP1"},
            {cfg.CobrancaContraReembolso, "CP2"},
            {cfg.CobrancaChequeNominativo, "CP3"},
        };
        for (const auto &[lista, tipo] : listas) {
            const QStringList cods = codigos(lista);
            if (cods.isEmpty())
                continue;
            QStringList marks;
            for (const QString &c : cods) {
                marks << QStringLiteral("?");
                params << c;
            }
            cobranca += QStringLiteral(" WHEN DOCGCCAB.EXPEDIR IN (") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(") THEN '") +
                        QString::fromLatin1(tipo) + u'\'';
        }
        // Without any codes the column becomes the literal '', so "Cobranca" still exists and
        // reads empty for every row.
        cobranca = cobranca.isEmpty()
                       ? QStringLiteral("''")
                       : QStringLiteral("CASE") + cobranca + QStringLiteral(" ELSE '' END");

        // The delivery address unless both its address and locality are blank.
        const QString semEntrega = QStringLiteral(
            "CONCAT(RTRIM(LTRIM(DOCGCCAB.MORADADSG)), RTRIM(LTRIM(DOCGCCAB.LOCALDSG))) = ''");

        // The INNER joins drop documents that lack a TERCVDI or CLIENTES row, while EXPEDIR and
        // CLDOCGC are optional. Quantity is the sum of QTDORIG over lines with TPLINHA = 1. A
        // non-zero QualPeso selects PESOLIQ, otherwise PESOTOT is used.
        QString sql =
            QStringLiteral("SELECT ") + cobranca +
            QStringLiteral(
                " AS Cobranca,\n"
                " DOCGCCAB.TERCEIRO AS Referencia,\n"
                " (SELECT SUM(QTDORIG) FROM DOCGCLIN WHERE DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC"
                " AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC AND DOCGCLIN.SERIE = DOCGCCAB.SERIE"
                " AND DOCGCLIN.ANO = DOCGCCAB.ANO AND DOCGCLIN.TPLINHA = 1) AS Quantidade,\n"
                " DOCGCCAB.VOLTOT AS QuantidadeCabecalho,\n") +
            (cfg.QualPeso != 0 ? QStringLiteral(" DOCGCCAB.PESOLIQ AS Peso,\n")
                               : QStringLiteral(" DOCGCCAB.PESOTOT AS Peso,\n")) +
            QStringLiteral(" DOCGCCAB.MBORI AS ValorCobrar,\n"
                           " TERCVDI.NOME AS Nome,\n"
                           " CASE WHEN ") +
            semEntrega +
            QStringLiteral(" THEN TERCVDI.MORADA ELSE DOCGCCAB.MORADADSG END AS Morada,\n"
                           " CASE WHEN ") +
            semEntrega +
            QStringLiteral(" THEN TERCVDI.LOCALIDA ELSE DOCGCCAB.LOCALDSG END AS Localidade,\n"
                           " CASE WHEN ") +
            semEntrega +
            QStringLiteral(
                " THEN TERCVDI.CODPOST ELSE DOCGCCAB.CDPOSTDSG END AS CodigoPostal,\n"
                " DOCGCCAB.OBSERV AS Observacoes,\n"
                " CLIENTES.TELEF AS Telefone,\n"
                " CAST(CLIENTES.EMAIL AS nvarchar(255)) AS Email,\n"
                " CLIENTES.TELEX AS Telemovel,\n"
                " EXPEDIR.DESCR AS ExpedicaoDescricao,\n"
                " DOCGCCAB.TPDOC, DOCGCCAB.NNUMDOC, DOCGCCAB.SERIE, DOCGCCAB.ANO\n"
                "FROM DOCGCCAB INNER JOIN TERCVDI ON DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC "
                "= TERCVDI.TPDOC"
                " AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC AND DOCGCCAB.SERIE = TERCVDI.SERIE\n"
                " INNER JOIN CLIENTES ON DOCGCCAB.TERCEIRO = CLIENTES.CODIGO\n"
                " LEFT OUTER JOIN EXPEDIR ON DOCGCCAB.EXPEDIR = EXPEDIR.CODIGO\n"
                " LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
                "CLDOCGC.TIPODOC"
                " AND DOCGCCAB.SERIE = CLDOCGC.SERIE AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC\n"
                "WHERE ");
        // The administrator's own condition comes first, as written in the
        // configuration; it is the one piece of SQL that is not bound.
        if (!cfg.Seleccao.trimmed().isEmpty())
            sql += u'(' + cfg.Seleccao + QStringLiteral(") AND ");
        // The half-open range [data, data + 1 day) matches every time within the day.
        sql += QStringLiteral("(DOCGCCAB.NVIAS > -1) AND DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?");
        params << data << data.addDays(1);
        // A missing CLDOCGC row yields NULL through the left join, so never-marked documents pass.
        // Only documents whose CL20 already holds a value are left out.
        if (!incluirEnviados)
            sql += QStringLiteral(" AND (CLDOCGC.CL20 IS NULL OR CLDOCGC.CL20 = '')");
        // All five pairs are bound whether or not they are configured. A document must match one
        // of them.
        const std::pair<QString, QString> pares[] = {
            {cfg.Fatura, cfg.SerieFatura1},
            {cfg.Fatura2, cfg.SerieFatura2},
            {cfg.GuiaTransporte, cfg.SerieGuiaTransporte},
            {cfg.GuiaTransporte2, cfg.SerieGuiaTransporte2},
            {cfg.GuiaRemessa, cfg.SerieGuiaRemessa},
        };
        QStringList alternativas;
        for (const auto &[tipo, serie] : pares) {
            alternativas << QStringLiteral("(DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?)");
            params << tipo << serie;
        }
        sql += QStringLiteral("\n AND (") + alternativas.join(QStringLiteral(" OR ")) + u')';
        sql += QStringLiteral(
            "\nORDER BY DOCGCCAB.ANO, DOCGCCAB.TPDOC, DOCGCCAB.SERIE, DOCGCCAB.NNUMDOC");

        // An empty day still returns true with a one-row listing, so callers never see an empty rs
        // from a successful call.
        const RecordSet q = bd->query(sql, params);
        rs = RecordSet(colunas());
        if (q.isEmpty()) {
            rs.AddNew(); // one blank, unticked row: the day has nothing to send
            rs.MoveFirst();
            return true;
        }
        // Column positions are looked up by alias once, before the row loop.
        auto col = [&](const char *name) { return q.columnIndex(QString::fromLatin1(name)); };
        const int iCob = col("Cobranca"), iRef = col("Referencia"), iQtd = col("Quantidade"),
                  iQtdCab = col("QuantidadeCabecalho"), iPeso = col("Peso"),
                  iValor = col("ValorCobrar"), iNome = col("Nome"), iMorada = col("Morada"),
                  iLocal = col("Localidade"), iCp = col("CodigoPostal"), iObs = col("Observacoes"),
                  iTel = col("Telefone"), iEmail = col("Email"), iTlm = col("Telemovel"),
                  iExp = col("ExpedicaoDescricao"), iTp = col("TPDOC"), iNum = col("NNUMDOC"),
                  iSerie = col("SERIE"), iAno = col("ANO");

        for (int r = 0; r < q.RecordCount(); ++r) {
            auto v = [&](int i) { return q.value(r, i); };
            const QString tpdoc = sTrataNulos(v(iTp));
            const QString serie = sTrataNulos(v(iSerie));
            const QString numero = sTrataNulos(v(iNum));
            const QString ano = sTrataNulos(v(iAno));
            // The document key is written as type/series/number/year. For example, "FT", "A",
            // "125" and "9" give "FT/A/125/9".
            const QString documento = tpdoc + u'/' + serie + u'/' + numero + u'/' + ano;
            const QString cobr = sTrataNulos(v(iCob));
            const QString postal = sTrataNulos(v(iCp));

            rs.AddNew();
            rs.setValue(QStringLiteral("Sel"), true);
            // A CodigoCliente of 0 uses the customer code; any other value uses the document key.
            // Either is cut to 21 characters to fit the column.
            rs.setValue(QStringLiteral("Referência do Cliente"),
                        (cfg.CodigoCliente == 0 ? sTrataNulos(v(iRef)) : documento).left(21));
            // A Volumes of 0 takes the summed line quantity. Any other value takes the header's
            // VOLTOT, rounded by toIntegerHalfEven, and a result of 0 becomes 1.
            if (cfg.Volumes == 0) {
                rs.setValue(QStringLiteral("Quantidade"), v(iQtd));
            } else {
                const qint64 cab = ValorLongo(v(iQtdCab)).toIntegerHalfEven();
                rs.setValue(QStringLiteral("Quantidade"), cab != 0 ? cab : 1);
            }
            rs.setValue(QStringLiteral("Peso"), v(iPeso));
            // An amount to collect is only listed when a collection type was found; otherwise the
            // column gets a default Currency.
            rs.setValue(QStringLiteral("Valor a Cobrar"),
                        cobr.trimmed().isEmpty() ? QVariant::fromValue(Currency()) : v(iValor));
            rs.setValue(QStringLiteral("Nome do Destinatário"), v(iNome));
            rs.setValue(QStringLiteral("Titulo"), QString());
            rs.setValue(QStringLiteral("Nome da Pessoa"), v(iNome));
            rs.setValue(QStringLiteral("Morada"), v(iMorada));
            rs.setValue(QStringLiteral("Localidade"), v(iLocal));
            // The postal code is split by position. "1000-205" gives "1000" and "205", but a bare
            // "1000" gives "1000" and "000".
            rs.setValue(QStringLiteral("Código Postal 4"), postal.left(4));
            rs.setValue(QStringLiteral("Código Postal 3"), postal.right(3));
            // An Observacoes of 0 lists the document's remarks; any other value lists the shipping
            // mode's description. Both are cut to 36 characters.
            rs.setValue(QStringLiteral("Observações"),
                        sTrataNulos(cfg.Observacoes == 0 ? v(iObs) : v(iExp)).left(36));
            rs.setValue(QStringLiteral("Back"), cfg.Back);
            rs.setValue(QStringLiteral("Código Documento em Anexo"), documento);
            const QString tel = limpaTelefone(sTrataNulos(v(iTel)));
            // After cleaning, the phone is kept only if it is exactly nine digits starting with 9,
            // 2 or 3. For example, "21 123 45 67" becomes "211234567" and is kept. Anything else
            // falls back to the configured cfg.Telefone.
            const bool telValido =
                tel.size() == 9 && soDigitos(tel) &&
                (tel.startsWith(u'9') || tel.startsWith(u'2') || tel.startsWith(u'3'));
            rs.setValue(QStringLiteral("Telefone"), telValido ? tel : cfg.Telefone);
            rs.setValue(QStringLiteral("Sábado"), cfg.Sabado);
            rs.setValue(QStringLiteral("Email"), v(iEmail));
            rs.setValue(QStringLiteral("País"), QStringLiteral("PT"));
            rs.setValue(QStringLiteral("Frágil"), cfg.Fragil);
            rs.setValue(QStringLiteral("Documento de Cobrança"), cobr);
            rs.setValue(QStringLiteral("Código da Minuta a enviar por Email"), cfg.CodigoMinuta);
            // A mobile number only needs nine digits, with no rule on the first one, and has no
            // fallback: a bad number leaves the column empty.
            const QString tlm = limpaTelefone(sTrataNulos(v(iTlm)));
            rs.setValue(QStringLiteral("Telemóvel"),
                        tlm.size() == 9 && soDigitos(tlm) ? tlm : QString());
            rs.setValue(QStringLiteral("2 Entrega Agendada"), cfg.SegundaEntrega);
            rs.setValue(QStringLiteral("Data de entrega Agendada"), QString());
            rs.setValue(QStringLiteral("Devolução de Documento Assinado"), cfg.Assinado);
            rs.setValue(QStringLiteral("SMS"), cfg.SMS);
            rs.setValue(QStringLiteral("Impressora"), cfg.Impressora);
            rs.setValue(QStringLiteral("Etiquetadora"), cfg.Etiquetadora);
            rs.setValue(QStringLiteral("CodigoAT"), cfg.CodigoAT);
            rs.setValue(QStringLiteral("Ano"), v(iAno));
            rs.setValue(QStringLiteral("TpDoc"), tpdoc);
            rs.setValue(QStringLiteral("Serie"), serie);
            rs.setValue(QStringLiteral("NNUMDOC"), v(iNum));
        }
        rs.MoveFirst();
        return true;
    } catch (const std::exception &e) {
        reportaExcepcao(e, QStringLiteral("GetRs"));
    }
    return false;
}

// Expects rs in the shape GetRs builds, because every field is found by column name. An empty rs
// returns false with no error recorded. The file list is cleared first, so a failed run leaves
// none.
bool cl_Ctt::GerarTxt(RecordSet &rs)
{
    m_erro.clear();
    m_ficheiros.clear();
    if (rs.isEmpty())
        return false;
    QString funcao = QStringLiteral("GerarTxt");
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        // A blank export folder stops the run before any file is opened.
        const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
        if (pasta.isEmpty())
            throw ErroExportacao(QStringLiteral("A directoria de ficheiros não está configurada."));
        QDateTime agora = Clock::now();

        // The run owns both the file and the export marks, and conclui keeps them together.
        ExecucaoExportacao run(*bd, config::CTT, contexto);
        // AbreFicheiro
        const auto abre = [&]() -> PartnerFile & {
            return run.abreFicheiro(
                juntaPasta(pasta, QStringLiteral("Ctt_") +
                                      formatDate(agora, QStringLiteral("yyyymmdd_hhMMss")) +
                                      QStringLiteral(".txt")));
        };
        // When the name is taken, that file is discarded and agora moves on by one second to form
        // the next name. Since the marks use agora.date(), they take the date of the name actually
        // used.
        PartnerFile *ficheiro = &abre();
        while (run.nomeOcupado()) {
            run.descarta(*ficheiro);
            agora = Clock::aposSegundo(agora);
            ficheiro = &abre();
        }
        PartnerFile &f = *ficheiro;

        // GeraFicheiro
        funcao = QStringLiteral("GeraFicheiro");
        // The total counts every row, including unticked ones, because progress is reported for
        // each row visited.
        const int total = rs.RecordCount();
        // Columns by name once per run, not once per row and field.
        const auto col = [&](const char *name) {
            return rs.requireColumn(QString::fromUtf8(name));
        };
        // The record's fields in order: how each is written, from which
        // listing column, cut to what width.
        enum class Como { Referencia, Numero, Valor, Texto, Vazio, Tal };
        // largura is the cut applied to the field: from the right for Referencia, from the left
        // for Numero, Valor and Texto. Vazio and Tal ignore it.
        struct Campo {
            Como como;
            int coluna;
            int largura;
        };
        const auto texto = [&](const char *name, int largura) {
            return Campo{Como::Texto, col(name), largura};
        };
        const Campo vazio{Como::Vazio, -1, 0};
        // This array is the record's field order, 32 fields in all. The three empty fields hold
        // places 12, 21 and 29, so adding or removing a field shifts every field after it.
        const Campo registo[] = {
            {Como::Referencia, col("Referência do Cliente"), 21},
            {Como::Numero, col("Quantidade"), 4},
            {Como::Numero, col("Peso"), 8},
            {Como::Valor, col("Valor a Cobrar"), 12},
            texto("Nome do Destinatário", 60),
            texto("Titulo", 20),
            texto("Nome da Pessoa", 60),
            texto("Morada", 60),
            texto("Localidade", 50),
            texto("Código Postal 4", 4),
            texto("Código Postal 3", 3),
            vazio,
            texto("Observações", 36),
            texto("Back", 1),
            texto("Código Documento em Anexo", 20),
            texto("Telefone", 15),
            texto("Sábado", 1),
            texto("Email", 200),
            texto("País", 2),
            texto("Frágil", 1),
            vazio,
            texto("Documento de Cobrança", 3),
            texto("Código da Minuta a enviar por Email", 20),
            texto("Telemóvel", 15),
            texto("2 Entrega Agendada", 1),
            {Como::Tal, col("Data de entrega Agendada"), 0},
            texto("Devolução de Documento Assinado", 1),
            texto("SMS", 1),
            vazio,
            texto("Impressora", 255),
            texto("Etiquetadora", 255),
            texto("CodigoAT", 255),
        };
        const int iSel = col("Sel"), iAno = col("Ano"), iTp = col("TpDoc"), iSerie = col("Serie"),
                  iNum = col("NNUMDOC");
        int atual = 0;
        QStringList campos;
        campos.reserve(int(std::size(registo)));
        // Walks the rows with the cursor, so rs is left at its end until the final MoveFirst.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            avanca(++atual, total);
            // Unticked rows are skipped, and so is the blank row GetRs lists for an empty day,
            // since its Sel does not read as true.
            if (!rs.value(iSel).toBool())
                continue;
            campos.clear();
            for (const Campo &c : registo) {
                switch (c.como) {
                case Como::Referencia:
                    // Unlike Texto, the reference keeps its last 21 characters after trimming, so
                    // a longer key loses its start rather than its end.
                    campos << aparaBrancos(sTrataNulos(rs.value(c.coluna))).right(c.largura);
                    break;
                case Como::Numero:
                    campos << numeroRegisto(rs.value(c.coluna)).left(c.largura);
                    break;
                case Como::Valor:
                    // The "ue" suffix is appended after the cut, so this field can run to 14
                    // characters.
                    campos << numeroRegisto(rs.value(c.coluna)).left(c.largura) +
                                  QStringLiteral("ue");
                    break;
                case Como::Texto:
                    campos << primeiros(sTrataNulos(rs.value(c.coluna)), c.largura);
                    break;
                case Como::Vazio:
                    campos << QString();
                    break;
                case Como::Tal: // as listed, not trimmed
                    campos << sTrataNulos(rs.value(c.coluna));
                    break;
                }
            }
            // Each written record marks its document with year, type, series, number and the run's
            // date, one mark per written line.
            f.writeLine(layouts::ctt().junta(campos));
            run.MarcaExportado(ValorInteiro(rs.value(iAno)), sTrataNulos(rs.value(iTp)),
                               sTrataNulos(rs.value(iSerie)),
                               ValorLongo(rs.value(iNum)).toIntegerHalfEven(), agora.date());
        }

        // FechaFicheiro: the file and the marks are kept together, or neither.
        funcao = QStringLiteral("FechaFicheiro");
        // Only reached when every line and mark succeeded. The returned file list becomes
        // m_ficheiros.
        m_ficheiros = run.conclui();
        rs.MoveFirst();
        return true;
    } catch (const std::exception &e) {
        // Reports the failure under the stage reached: "GerarTxt", "GeraFicheiro" or
        // "FechaFicheiro".
        reportaExcepcao(e, funcao);
    }
    return false;
}

namespace {

// CTT writes the ticked rows of its listing: the run ticks exactly the
// chosen rows for the time of the export and gives the operator's ticks back.
class DiaCtt : public EscritorDiaSobre<cl_Ctt>
{
public:
    DiaCtt() : EscritorDiaSobre(std::make_unique<cl_Ctt>()) {}
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) override
    {
        // Lists the day through GetRs, with the same true or false outcome.
        return m_w->GetRs(dia, incluirEnviados, rs);
    }
    QStringList colunasResumo() const override
    {
        // The two columns used to summarise a listing row.
        return {QStringLiteral("Referência do Cliente"), QStringLiteral("Nome do Destinatário")};
    }
    QStringList colunasEscondidas() const override
    {
        // These four columns hold the document key that leChave reads, so they stay in the listing
        // but are hidden.
        return {QStringLiteral("Ano"), QStringLiteral("TpDoc"), QStringLiteral("Serie"),
                QStringLiteral("NNUMDOC")};
    }

    // Saves each row's Sel value by index, unticks every row and ticks only the rows in linhas, so
    // GerarTxt writes exactly those rows. The progress callback is set only for this call. The
    // saved ticks are then restored whether the run succeeded or not, which relies on GerarTxt
    // leaving the row count unchanged.
    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &,
                 const std::function<void(int, int)> &progresso) override
    {
        const int sel = rs.columnIndex(QStringLiteral("Sel"));
        QList<QVariant> marcas;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            marcas << rs.value(r, sel);
            rs.setValue(r, sel, false);
        }
        for (const int r : linhas)
            rs.setValue(r, sel, true);
        m_w->defineProgresso(progresso);
        const bool ok = m_w->GerarTxt(rs);
        m_w->defineProgresso({});
        for (int r = 0; r < rs.RecordCount(); ++r)
            rs.setValue(r, sel, marcas.at(r));
        return ok;
    }

protected:
    std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const override
    {
        // Builds the document key from the four hidden columns of the given row.
        return exports::chaveDaLinha(rs, row, QStringLiteral("Ano"), QStringLiteral("TpDoc"),
                                     QStringLiteral("Serie"), QStringLiteral("NNUMDOC"));
    }
};

} // namespace

std::unique_ptr<EscritorDia> criaEscritorDiaCTT()
{
    // Each call returns a new DiaCtt, each with its own cl_Ctt.
    return std::make_unique<DiaCtt>();
}

} // namespace zunedi::carriers
