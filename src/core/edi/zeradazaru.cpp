#include "core/edi/zeradazaru.h"

#include "core/platform/db.h"
#include "core/platform/folders.h"
#include "core/platform/folhaxls.h"
#include "core/platform/sqldialect.h"
#include "core/platform/tabelacompacta.h"
#include "core/platform/xlswriter.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zunedi::edi {

namespace {

// Portable: [..] quotes names on both engines. The unit cost of an article
// without one is 0; SQL Server turns the '0' of the original text into the
// decimal type of the other branch anyway, and a number keeps the column
// numeric on SQLite too. A blank CL07 counts as empty, as SQL Server's
// comparison has it.
const QString ConsultaMapa =
    u"SELECT MF.CALDAY, MF.COMP_CODE, MF.DISTR_CHAN, MF.COUNTRY, MF.FISCPER, MF.FISCVARNT,"
    " MF.FISCYEAR,"
    " CL.CL01 AS [/BIC/C_MLVTF09], CL.CL02 AS [/BIC/C_NIVEL1], CL.CL03 AS [/BIC/C_NIVEL2],"
    " CL.CL04 AS [/BIC/C_NIVEL3], CL.CL05 AS [/BIC/C_NIVEL4], CL.CL06 AS LPR,"
    " MF.[0MATERIAL], MF.[0CUSTOMER],"
    " ((MF.QUANT * CAST(REPLACE(CL.CL08, ',', '.') AS decimal(19,6))) * (MF.FATOR * 2 - 1))"
    " AS G_QVVNET,"
    " MF.G_UVVNET,"
    " ((MF.QUANT * CAST(REPLACE(CL.CL08, ',', '.') AS decimal(19,6))) * (MF.FATOR * 2 - 1))"
    " AS G_QVVPNT,"
    " MF.G_UVVPNT, MF.CURRENCY, MF.G_AVVPXB, MF.G_AVVTRA, MF.G_AVVRPA, MF.G_AMRABA,"
    " MF.G_AVVPRO, MF.G_AVVRIS, MF.G_ABONUS, MF.G_AVVCPV, MF.G_AVVCCO, MF.G_AVVPB3,"
    " CASE WHEN CL.CL07 IS NULL OR RTRIM(CL.CL07) = '' THEN 0"
    " ELSE CAST(REPLACE(CL.CL07, ',', '.') AS decimal(18,4)) * MF.QUANT END AS G_AVVPB1,"
    " MF.G_AVVCPF, MF.G_AVVSTK, MF.TPDOCUM, MF.SERIE, MF.NNUMDOC, MF.ANO, MF.[Taxa Iva]"
    " FROM MapaFranca AS MF INNER JOIN CLART AS CL ON MF.[0MATERIAL] = CL.CODIGO"
    " ORDER BY MF.CALDAY, MF.TPDOCUM, MF.SERIE, MF.NNUMDOC"_s;

// Rebuilds the work table of the range.
void refazMapaFranca(Db &bd, const QDate &inicio, const QDate &fim)
{
    const SqlDialect dialecto(bd.engine());
    // Dropped and refilled together: a failed fill keeps the last map.
    Db::Transaction t(bd);
    dialecto.dropTableIfExists(bd, u"MapaFranca"_s);
    // The whole last day, whatever the time of its documents.
    dialecto.fillMapaFranca(bd, inicio, fim.addDays(1));
    t.commit();
}

} // namespace

RecordSet Zeradazaru::GetRs(const QDate &inicio, const QDate &fim)
{
    if (!bd)
        throw std::logic_error("Zeradazaru sem ligação à base de dados");
    return GetRs(*bd, inicio, fim);
}

RecordSet Zeradazaru::GetRs(Db &bd, const QDate &inicio, const QDate &fim)
{
    refazMapaFranca(bd, inicio, fim);
    RecordSet rs = bd.query(ConsultaMapa);
    rs.MoveFirst();
    return rs;
}

qint64 Zeradazaru::percorre(Db &bd, const QDate &inicio, const QDate &fim,
                            const std::function<bool(const Db::Linha &)> &cadaLinha)
{
    refazMapaFranca(bd, inicio, fim);
    return bd.percorre(ConsultaMapa, {}, cadaLinha);
}

std::unique_ptr<TabelaCompacta> Zeradazaru::extraiTabela(const QDate &inicio, const QDate &fim)
{
    if (!bd)
        throw std::logic_error("Zeradazaru sem ligação à base de dados");
    return extraiTabela(*bd, inicio, fim);
}

std::unique_ptr<TabelaCompacta> Zeradazaru::extraiTabela(Db &bd, const QDate &inicio,
                                                         const QDate &fim)
{
    auto tabela = std::make_unique<TabelaCompacta>();
    percorre(bd, inicio, fim, [&tabela](const Db::Linha &l) {
        if (tabela->rowCount() == 0)
            tabela->setColumnNames(l.columnNames());
        tabela->acrescenta(l.values());
        return true;
    });
    return tabela;
}

qint64 Zeradazaru::escreveFolha(Db &bd, const QDate &inicio, const QDate &fim, XlsStreamWriter &xls)
{
    qint64 escritas = 0;
    percorre(bd, inicio, fim, [&](const Db::Linha &l) {
        if (escritas == 0)
            xls.setColumnHeadings(l.columnNames());
        if (!acrescentaLinha(xls, l.values()))
            return false;
        ++escritas;
        return true;
    });
    return escritas;
}

QString caminhoMapaVendas(const QString &pasta, const QDate &dia)
{
    return juntaPasta(pasta, u"exp_"_s + dia.toString(u"yyyyMMdd"_s) + u".xls"_s);
}

} // namespace zunedi::edi
