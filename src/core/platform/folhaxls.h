#pragma once

#include <QVariant>
#include <QVector>

namespace zunedi {

class XlsStreamWriter;

/// A database value as a spreadsheet cell: numbers stay numbers, dates
/// become dates (a date without a time of day a plain date), including the
/// text forms SQLite keeps them in ('yyyy-MM-dd', with a time after a blank
/// or a 'T'); other text stays text and NULL an empty cell.
QVariant valorCelula(const QVariant &v);

/// Appends one database row to `xls`, each value through valorCelula();
/// false once the workbook cannot be written.
bool acrescentaLinha(XlsStreamWriter &xls, const QVector<QVariant> &valores);

} // namespace zunedi
