#pragma once

#include "core/platform/db.h"
#include "core/platform/recordset.h"

#include <QDate>

#include <functional>
#include <memory>

namespace zunedi {
class TabelaCompacta;
class XlsStreamWriter;
} // namespace zunedi

namespace zunedi::edi {

/// The sales map of export type 11: one row per sales-invoice line of a date
/// range whose article has user fields in CLART, with the columns of the
/// external reporting system it feeds.
///
/// Each extraction rebuilds the work table dbo.MapaFranca (other tools read
/// it) in one transaction, then reads the map from it. The statements sent
/// do not depend on the number of rows. GetRs() holds the whole map; the
/// others read it a row at a time, for maps of any size.
class Zeradazaru
{
public:
    Zeradazaru() = default;
    explicit Zeradazaru(Db *bd) : bd(bd) {}

    Db *bd = nullptr; ///< the connection, set before GetRs

    /// The map of the documents dated `inicio` to `fim`, both days whole,
    /// ordered by day and document. Throws DbError (std::logic_error
    /// without a connection).
    RecordSet GetRs(const QDate &inicio, const QDate &fim);
    static RecordSet GetRs(Db &bd, const QDate &inicio, const QDate &fim);

    /// The rows of GetRs() handed to `cadaLinha` one at a time as they are
    /// read (Db::percorre); answers how many.
    static qint64 percorre(Db &bd, const QDate &inicio, const QDate &fim,
                           const std::function<bool(const Db::Linha &)> &cadaLinha);
    /// The map of GetRs() in a compact table, out of memory (the screen's
    /// grid).
    std::unique_ptr<TabelaCompacta> extraiTabela(const QDate &inicio, const QDate &fim);
    static std::unique_ptr<TabelaCompacta> extraiTabela(Db &bd, const QDate &inicio,
                                                        const QDate &fim);
    /// Writes the map into `xls` as it is read: the rows of GetRs(), under
    /// their headings. Answers the rows written; none means an empty map
    /// and nothing written. Stops reading as soon as the workbook cannot be
    /// written (xls.errorString() says why). Throws DbError.
    static qint64 escreveFolha(Db &bd, const QDate &inicio, const QDate &fim, XlsStreamWriter &xls);
};

/// The sales map's file: "exp_" + `dia` as yyyyMMdd + ".xls" in `pasta`.
QString caminhoMapaVendas(const QString &pasta, const QDate &dia);

} // namespace zunedi::edi
