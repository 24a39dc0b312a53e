#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace zunedi {
class RecordSet;
}

namespace zunedi::edi {

class XlsWriter;

/// A database value as a spreadsheet cell: numbers stay numbers, dates
/// become dates (a date without a time of day a plain date), including the
/// 'yyyy-MM-dd[ HH:mm:ss]' text SQLite keeps them as; other text stays text
/// and NULL an empty cell.
QVariant valorCelula(const QVariant &v);

/// Fills `xls` with `rs`: the column names as headings, then every row in
/// order.
void preencheFolha(XlsWriter &xls, const RecordSet &rs);

/// The sales map's file: "exp_" + `dia` as yyyyMMdd + ".xls" in `pasta`.
QString caminhoMapaVendas(const QString &pasta, const QDate &dia);

} // namespace zunedi::edi
