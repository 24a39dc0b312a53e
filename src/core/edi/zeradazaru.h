#pragma once

#include "platform/recordset.h"

#include <QDate>

namespace zunedi {
class Db;
}

namespace zunedi::edi {

/// The sales map of export type 11: one row per sales-invoice line of a date
/// range whose article has user fields in CLART, with the columns of the
/// external reporting system it feeds.
///
/// Each extraction rebuilds the work table dbo.MapaFranca (other tools read
/// it) in one transaction, then reads the map from it. The statements sent
/// do not depend on the number of rows.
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
};

/// The sales map's file: "exp_" + `dia` as yyyyMMdd + ".xls" in `pasta`.
QString caminhoMapaVendas(const QString &pasta, const QDate &dia);

} // namespace zunedi::edi
