/*
 * Builds the Torrestir shipment export for one day. `lista` runs the `Sql_Get` query, narrowed by
 * the configured selection, the sent filter, the day and the document types. It then trims
 * INST_EXP2 in memory. `abreFicheiros` must run before `exportaLinha`: it opens the timestamped
 * shipments file and DEST.txt in the configured folder, and `exportaLinha` throws while either is
 * unset. For each row, `exportaLinha` writes one shipment line and one consignee line from the
 * fixed-width field helpers, then stamps the document as exported in the run.
 */
#include "core/carriers/cl_torrestir.h"

#include "core/carriers/layoutsseparados.h"
#include "core/config/configuracao.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"
#include "core/platform/fixedrecord.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

// Listing columns read by the export (by position, as the layout names them).
enum Coluna {
    // Each value is a position in the `Sql_Get` SELECT list and must follow it. Unlisted positions
    // such as 1 (GUIA), 6 (Postal_De2) and 43 to 46 (Nr_Palgest2 to Nr_Palgest5) are still
    // counted. Any column added to or removed from the SELECT shifts every later value.
    NR_Conta = 0,
    NR_EXTERNO = 2,
    Data = 3,
    Nome_Des = 4,
    Morada_Des = 5,
    OBSERV = 9,
    V_Reembols = 10,
    Tipo_Pag = 11,
    Taxa_Iva = 12,
    V_Fac = 13,
    Pagador = 14,
    Trans_Gran = 15,
    Livre = 16,
    Postal_Des = 17,
    Livre2 = 18,
    DES_P_Des = 19,
    INST_Exp2 = 22,
    Livre3 = 23,
    Marcas1 = 24,
    Marcas2 = 25,
    Natur1 = 26,
    Natur2 = 27,
    Cod_Dest = 30,
    V_Extra = 31,
    Livre4 = 32,
    EMAIL = 33,
    Contrib_D = 34,
    Cod_Merc = 35,
    Comprov = 36,
    Nr_User = 37,
    Nome_Exp = 38,
    Morada_Exp = 39,
    Postal_Exp = 40,
    Local_exp = 41,
    Nr_Palgest = 42,
    Matricula = 47,
    Reboque = 48,
    Modo_Reem = 49,
    Nr_Extern2 = 51,
    Contacto = 52,
    Pais_Dest = 53,
    Tipo_Servico = 54,
    Cod_At = 55,
    INST_EXP = 56,
    INST_EXP2 = 57,
    MORADADSG = 58,
    LOCALDSG = 59,
    CDPOSTDSG = 60,
    Volumes_Qtd = 62,
    Volumes_Peso = 63,
    Paletes_Qtd = 64,
    Paletes_Peso = 65,
};

// The four key columns come right after the 66 layout columns, at positions 66, 67, 68 and 69, in
// the SELECT's order TPDOC, SERIE, NNUMDOC, ANO.
constexpr int ColTPDOC = cl_TorresTir::ColunaChave;
constexpr int ColSERIE = cl_TorresTir::ColunaChave + 1;
constexpr int ColNNUMDOC = cl_TorresTir::ColunaChave + 2;
constexpr int ColANO = cl_TorresTir::ColunaChave + 3;

const QString Fim = QStringLiteral(";");

// The field helpers' values, without the ";" that closes every field: the
// record's description adds it when the line is joined.

QString textoFixo(const QVariant &valor, int n)
{
    // The value is padded with n blanks and then cut to n characters. With n = 6, "AB;C" becomes
    // "AB;C  " and then "AB C  ", and a 10-character text loses its last 4.
    QString campo = QString(comoEscrito(sTrataNulos(valor)) + QString(n, u' ')).left(n);
    campo.replace(u';', u' ');
    return campo;
}

// A NULL value leaves `numero` at its default. Only a non-NULL value that Decimal can't read takes
// the warning path.
QString numeroFixo(const QVariant &valor, int n, int coluna, QString *aviso)
{
    Decimal numero;
    if (!valor.isNull()) {
        const std::optional<Decimal> lido = Decimal::fromVariant(valor);
        if (!lido) {
            if (aviso)
                *aviso = QStringLiteral("Erro 13\r\n(Tipos incompatíveis)\r\n"
                                        "Na função FormataNumero do cl_TorresTir - Coluna ") +
                         QString::number(coluna);
            // An unreadable value still fills its width with zeros, so the line keeps its layout.
            return QString(n, u'0');
        }
        numero = *lido;
    }
    // Any whole number is written without decimals, however large; the test
    // is on the stored value, so 12.00001 is not taken for 12.
    const bool inteiro = numero.isInteger();
    const QString texto =
        formatNumber(numero, inteiro ? QStringLiteral("######") : QStringLiteral("######.##"));
    // The value is left-padded with n zeros and the last n characters are kept. With n = 5, "12"
    // gives "00012". A formatted value longer than n loses its leading characters.
    QString campo = QString(QString(n, u'0') + texto).right(n);
    // Any decimal comma that `formatNumber` produces becomes a point. For example, "12,5" with n =
    // 7 ends as "00012.5".
    campo.replace(u',', u'.');
    return campo;
}

QString dataFixa(const QVariant &valor)
{
    const QDateTime dt = Db::readDateTime(valor);
    // A NULL or unreadable date gives an empty field rather than blanks of fixed width.
    return dt.isValid() ? formatDate(dt, QStringLiteral("yyyy.mm.dd")) : QString();
}

} // namespace

cl_TorresTir::cl_TorresTir(QObject *parent) : EscritorTransportadora(parent) {}

QString cl_TorresTir::Sql_Get(const QString &codigoConta, QVariantList &params)
{
    // The trimmed account code is the first bound parameter, so `lista` must append its own
    // parameters after it, in the order their placeholders appear.
    params << codigoConta.trimmed();
    return QStringLiteral(
        "SELECT ? AS NR_Conta,"
        " '' AS GUIA,"
        " CONCAT(Cab.TPDOC, '/', Cab.SERIE, '/', CAST(Cab.NNUMDOC AS nvarchar(8)), '/',"
        " CAST(Cab.ANO AS nvarchar(4))) AS NR_EXTERNO,"
        " Cab.DATA AS Data,"
        " Terc.NOME AS Nome_Des,"
        " Terc.MORADA AS Morada_Des,"
        " Terc.CODPOST AS Postal_De2,"
        " Cab.VOLTOT AS Quant1,"
        " Cab.PESOTOT AS Peso,"
        " Cab.OBSERV AS OBSERV,\n"
        " CASE COALESCE(CLDOCGC.CL02, 0) WHEN -1 THEN Cab.TOTDOC ELSE 0 END AS V_Reembols,"
        " 'F' AS Tipo_Pag,"
        " 23 AS Taxa_Iva,"
        " 0 AS V_Fac,"
        " CASE CLDOCGC.CL03 WHEN -1 THEN 'D' ELSE 'E' END AS Pagador,"
        " CASE CLCLIE.CL01 WHEN -1 THEN 'T' ELSE 'F' END AS Trans_Gran,\n"
        " SPACE(50) AS Livre,"
        " Terc.CODPOST AS Postal_Des,"
        " SPACE(30) AS Livre2,"
        " Terc.LOCALIDA AS DES_P_Des,"
        " 0 AS Quant2,"
        " 0 AS peso2,"
        " SPACE(50) AS INST_Exp2,"
        " SPACE(50) AS Livre3,"
        " SPACE(15) AS Marcas1,"
        " SPACE(15) AS Marcas2,"
        " SPACE(20) AS Natur1,"
        " SPACE(20) AS Natur2,"
        " 0 AS Cubic1,"
        " COALESCE(CLDOCGC.CL04, 0) AS Cubic2,\n"
        " SUBSTRING(C.CODIGO, 1, 10) AS Cod_Dest,"
        " 0 AS V_Extra,"
        " SPACE(6) AS Livre4,"
        " C.EMAIL AS EMAIL,"
        " C.NCONTRIB AS Contrib_D,"
        " SPACE(10) AS Cod_Merc,"
        " 0 AS Comprov,"
        " SPACE(15) AS Nr_User,\n"
        // Company record 0 is the sender; CODIGO is its key, so each
        // sub-query answers one row at most.
        " (SELECT NOME FROM EMPRESA WHERE (CODIGO = 0)) AS Nome_Exp,"
        " (SELECT MORADA FROM EMPRESA AS EMPRESA_3 WHERE (CODIGO = 0)) AS Morada_Exp,"
        " (SELECT SUBSTRING(CODPOSTA, 1, 8) FROM EMPRESA AS EMPRESA_2 WHERE (CODIGO = 0)) AS "
        "Postal_Exp,"
        " (SELECT LOCALIDA FROM EMPRESA AS EMPRESA_1 WHERE (CODIGO = 0)) AS Local_exp,\n"
        " 0 AS Nr_Palgest, 0 AS Nr_Palgest2, 0 AS Nr_Palgest3, 0 AS Nr_Palgest4, 0 AS Nr_Palgest5,"
        " SPACE(15) AS Matricula,"
        " SPACE(15) AS Reboque,"
        " CASE Cab.MODOPGT WHEN 'NUM' THEN 2 WHEN 'CPD' THEN 1 WHEN 'CHQ' THEN 1 ELSE 0 END AS "
        "Modo_Reem,"
        " SPACE(10) AS Data_Entr,"
        " SPACE(80) AS Nr_Extern2,\n"
        " C.TELEF AS Contacto,"
        " C.PAIS AS Pais_Dest,"
        " CLCLIE.CL02 AS Tipo_Servico,"
        " Cab.ATDOCCODEID AS Cod_At,"
        " SUBSTRING(CAST(C.OBS2 AS nvarchar(50)), 1, 50) AS INST_EXP,"
        // The right-hand 50 characters are taken after the query.
        " CAST(C.OBS2 AS nvarchar(100)) AS INST_EXP2,\n"
        " Cab.MORADADSG AS MORADADSG,"
        " Cab.LOCALDSG AS LOCALDSG,"
        " Cab.CDPOSTDSG AS CDPOSTDSG,"
        " Cab.PAISDSG AS PAISDSG,"
        " COALESCE(CLDOCGC.CL04, 0) AS Volumes_Qtd,"
        " COALESCE(CLDOCGC.CL05, 0) AS Volumes_Peso,"
        " COALESCE(CLDOCGC.CL06, 0) AS Paletes_Qtd,"
        " COALESCE(CLDOCGC.CL07, 0) AS Paletes_Peso,\n"
        " Cab.TPDOC AS TPDOC, Cab.SERIE AS SERIE, Cab.NNUMDOC AS NNUMDOC, Cab.ANO AS ANO\n"
        "FROM DOCGCCAB AS Cab"
        " INNER JOIN TERCVDI AS Terc ON Cab.NNUMDOC = Terc.NUMDOC AND Cab.TPDOC = Terc.TPDOC"
        " AND Cab.SERIE = Terc.SERIE AND Cab.ANO = Terc.ANO\n"
        " INNER JOIN CLIENTES AS C ON Cab.TERCEIRO = C.CODIGO\n"
        " LEFT OUTER JOIN CLDOCGC ON Cab.TPDOC = CLDOCGC.TIPODOC AND Cab.NNUMDOC = CLDOCGC.NDOC"
        " AND Cab.SERIE = CLDOCGC.SERIE AND Cab.ANO = CLDOCGC.ANO\n"
        " LEFT OUTER JOIN CLCLIE ON C.CODIGO = CLCLIE.CODIGO\n"
        "WHERE (Cab.NVIAS > -1)");
}

RecordSet cl_TorresTir::lista(const QDate &data, bool incluirEnviados)
{
    // The configuration is read again on every listing, so edits apply without a restart.
    const config::ConfiguracaoTorresTir cfg = config::LeConfiguracaoTorresTir(ficheiroConfiguracao);
    QVariantList params;
    QString sql = Sql_Get(cfg.CodCliente, params);
    // The administrator's selection ("AND …"): the one piece of SQL not bound.
    sql += QStringLiteral("  ") + cfg.Expedicao + u' ';
    // A document counts as sent when its CLDOCGC row has a non-empty CL20.
    if (!incluirEnviados)
        sql += QStringLiteral("\n AND (NOT EXISTS (SELECT CL20 FROM CLDOCGC WHERE (ANO = Cab.ANO)"
                              " AND (TIPODOC = Cab.TPDOC) AND (SERIE = Cab.SERIE)"
                              " AND (NDOC = Cab.NNUMDOC) AND (CL20 > '')))");
    // The whole day, whatever time of day the document carries.
    sql += QStringLiteral("\n AND Cab.DATA >= ? AND Cab.DATA < ?");
    // The range is half-open, from midnight of `data` up to but excluding midnight of the next
    // day. These two values fill the two date placeholders just appended.
    params << data << data.addDays(1);

    // Each pair is a document type and its series. A pair with an empty type is skipped, and when
    // every type is empty no type filter is added at all.
    const std::pair<QString, QString> pares[] = {
        {cfg.Fatura, cfg.SerieFatura1},
        {cfg.Fatura2, cfg.SerieFatura2},
        {cfg.GuiaRemessa, cfg.SerieGuiaRemessa},
        {cfg.GuiaTransporte, cfg.SerieGuiaTransporte},
        {cfg.GuiaTransporte2, cfg.SerieGuiaTransporte2},
    };
    QStringList alternativas;
    for (const auto &[tipo, serie] : pares) {
        if (tipo.isEmpty())
            continue;
        alternativas << QStringLiteral("(Cab.TPDOC = ? AND Cab.SERIE = ?)");
        // The values are appended in the same loop that adds their placeholders, so the parameters
        // stay aligned with the SQL text.
        params << tipo << serie;
    }
    if (!alternativas.isEmpty())
        sql += QStringLiteral("\n AND (") + alternativas.join(QStringLiteral(" OR ")) + u')';
    sql += QStringLiteral("\nORDER BY Cab.ANO, Cab.TPDOC, Cab.SERIE, Cab.NNUMDOC");

    RecordSet rs = bd->query(sql, params);
    // INST_EXP2: the last 50 of the first 100 characters of the remarks.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // Only non-NULL remarks are rewritten. With 120 characters the field keeps characters 51
        // to 100. With 70 characters it keeps 21 to 70, which overlaps what INST_EXP already
        // holds.
        const QVariant obs = rs.value(r, INST_EXP2);
        if (!obs.isNull())
            rs.setValue(r, INST_EXP2, sTrataNulos(obs).left(100).right(50));
    }
    return rs;
}

QStringList cl_TorresTir::colunasEscondidas() const
{
    return {QStringLiteral("TPDOC"), QStringLiteral("SERIE"), QStringLiteral("NNUMDOC"),
            QStringLiteral("ANO")};
}

std::optional<ChaveDocumento> cl_TorresTir::chave(const RecordSet &rs, int row) const
{
    // The key is read from the hidden key columns, not parsed from NR_EXTERNO.
    return exports::chaveDaLinha(rs, row, ColANO, ColTPDOC, ColSERIE, ColNNUMDOC);
}

QString cl_TorresTir::FormataTexto(const QVariant &valor, int n)
{
    // The public helpers are the internal ones plus the closing ";". `exportaLinha` uses the
    // internal ones directly because the layout adds the separators.
    return textoFixo(valor, n) + Fim;
}

QString cl_TorresTir::FormataNumero(const QVariant &valor, int n, int coluna, QString *aviso)
{
    return numeroFixo(valor, n, coluna, aviso) + Fim;
}

QString cl_TorresTir::FormataData(const QVariant &valor)
{
    return dataFixa(valor) + Fim;
}

void cl_TorresTir::abreFicheiros(ExecucaoExportacao &run)
{
    // Both pointers are cleared first, so a failure below leaves `exportaLinha` refusing to write.
    m_envios = m_destinatarios = nullptr;
    const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
    if (pasta.isEmpty())
        throw ErroExportacao(QStringLiteral("A directoria de ficheiros não está configurada."));
    // The shipments file is named after the run's moment (`momento()`). DEST.txt has a fixed name
    // and is opened with the Substituivel naming option.
    m_envios = &run.abreFicheiro(juntaPasta(
        pasta, QStringLiteral("EDI") + formatDate(momento(), QStringLiteral("yyyymmddhhMMss")) +
                   QStringLiteral(".txt")));
    m_destinatarios = &run.abreFicheiro(juntaPasta(pasta, QStringLiteral("DEST.txt")),
                                        ExecucaoExportacao::Nome::Substituivel);
}

void cl_TorresTir::exportaLinha(const RecordSet &rs, int row, ExecucaoExportacao &run)
{
    if (!m_envios || !m_destinatarios)
        throw ErroExportacao(QStringLiteral("Os ficheiros não estão abertos."));
    const auto v = [&](int c) { return rs.value(row, c); };
    const auto T = [&](int c, int n) { return textoFixo(v(c), n); };
    // Each field that isn't a number shows its own message through `comunica` and is written as
    // zeros, so the export continues.
    const auto N = [&](int c, int n) {
        QString aviso;
        QString campo = numeroFixo(v(c), n, c, &aviso);
        if (!aviso.isEmpty())
            comunica(aviso, TipoMensagem::Simples);
        return campo;
    };
    // A value that Decimal can't read counts as zero here, as well as a true 0.
    const auto zero = [&](int c) {
        const std::optional<Decimal> d = Decimal::fromVariant(v(c));
        return !d || d->isZero();
    };
    // Counts and weights that are 0 leave their field empty.
    const auto NouVazio = [&](int c, int n) { return zero(c) ? QString() : N(c, n); };

    // The order of this list is the order of the shipment layout's fields. NR_Conta is only
    // trimmed, never padded, and CDPOSTDSG appears twice.
    QStringList envio{
        sTrataNulos(v(NR_Conta)).trimmed(),
        T(NR_EXTERNO, 10),
        dataFixa(v(Data)),
        T(Nome_Des, 50),
        T(MORADADSG, 50),
        T(CDPOSTDSG, 10),
        NouVazio(Volumes_Qtd, 5),
        NouVazio(Volumes_Peso, 9),
        T(OBSERV, 50),
        N(V_Reembols, 11),
        T(Tipo_Pag, 1),
        N(Taxa_Iva, 2),
        N(V_Fac, 11),
        T(Pagador, 1),
        T(Trans_Gran, 1),
        T(Livre, 50),
        T(CDPOSTDSG, 10),
        T(Livre2, 30),
        T(LOCALDSG, 25),
        NouVazio(Paletes_Qtd, 9),
        NouVazio(Paletes_Peso, 9),
        T(INST_Exp2, 50),
        T(Livre3, 50),
        T(Marcas1, 15),
        T(Marcas2, 15),
        T(Natur1, 20),
        T(Natur2, 20),
        // Unit flags: 0 = the weight is the volumes', 1 = the pallets'.
        zero(Volumes_Peso) ? QString() : QStringLiteral("0"),
        zero(Paletes_Peso) ? QString() : QStringLiteral("1"),
        T(Cod_Dest, 10),
        N(V_Extra, 10),
        T(Livre4, 6),
        T(EMAIL, 100),
        T(Contrib_D, 15),
        T(Cod_Merc, 10),
        N(Comprov, 3),
        T(Nr_User, 15),
        T(Nome_Exp, 50),
        T(Morada_Exp, 50),
        T(Postal_Exp, 10),
        T(Local_exp, 25),
        N(Nr_Palgest, 15),
    };
    // This covers positions 43 to 46, the columns Nr_Palgest2 to Nr_Palgest5, each written 5 wide.
    for (int c = Nr_Palgest + 1; c <= Nr_Palgest + 4; ++c)
        envio << N(c, 5);
    envio << T(Matricula, 15) << T(Reboque, 15);
    // The payment mode only matters when there is something to collect.
    envio << (zero(V_Reembols) ? QStringLiteral(" ") : T(Modo_Reem, 1));
    // This field is the day after the run's moment, not a value from the document.
    envio << formatDate(momento().addDays(1), QStringLiteral("yyyy.mm.dd"));
    envio << T(Nr_Extern2, 80) << T(Contacto, 15) << T(Pais_Dest, 3) << N(Tipo_Servico, 2)
          << T(Cod_At, 30);
    m_envios->writeLine(layouts::torrestirEnvios().junta(envio));

    // One consignee line is written per document, so a customer with several documents appears
    // several times in DEST.txt.
    m_destinatarios->writeLine(layouts::torrestirDestinatarios().junta(
        {T(Cod_Dest, 10), T(Nome_Des, 50), T(Morada_Des, 50), T(DES_P_Des, 25), T(Postal_Des, 10),
         T(Contacto, 15), T(Contrib_D, 15), T(NR_Conta, 10), T(INST_EXP, 50), T(INST_EXP2, 50),
         T(EMAIL, 50), T(Pais_Dest, 3)}));

    // Marked from the key columns: a series may itself contain "/".
    const ChaveDocumento k = documento(rs, row);
    // The stamp carries the run moment's date.
    run.MarcaExportado(k.ano, k.tipo, k.serie, k.numero, momento().date());
}

QString cl_TorresTir::mensagemFinal(const QStringList &ficheiros) const
{
    // `value()` answers an empty string for a missing entry, so fewer than two files still gives a
    // message.
    return QStringLiteral("Forami criados o ficheiros \r\n") + ficheiros.value(0) +
           QStringLiteral("\r\n") + ficheiros.value(1);
}

std::unique_ptr<EscritorDia> criaEscritorDiaTorrestir()
{
    return escritorDiaDe(std::make_unique<cl_TorresTir>(), config::TorrestirEdi);
}

} // namespace zunedi::carriers
