#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace zunedi {

/// Writes a table as an Excel 97–2003 workbook (.xls: BIFF8 inside an OLE2
/// compound file), the spreadsheet the grid and the sales map export, row by
/// row, for results too large to hold: each row goes to a temporary file as
/// it comes, and commit() puts the file together. Only the texts of the
/// shared string table (each distinct text once) stay in memory.
///
/// Cells take their kind from the QVariant: text (QString) goes to the
/// shared string table, numbers (integers, doubles, Currency) are numbers,
/// QDate and QDateTime are date serials of the 1900 date system shown as
/// "dd/mm/yyyy" (a QDateTime with a time of day as "dd/mm/yyyy hh:mm"), bool
/// is a logical cell; NULL and empty text leave the cell empty. Text longer
/// than 32,767 characters (the most a cell holds) is cut; a NaN or infinite
/// number is written as #NUM!; a date before 1900 as ISO text.
///
/// A worksheet holds 65,536 rows. Rows past that continue on further
/// worksheets of the same workbook, named after the first one ("Mapa",
/// "Mapa (2)", …), each starting with the column headings when there are
/// any: the export never loses rows and never writes an invalid file. At
/// most 256 columns fit: a cell beyond them makes addRow() fail.
///
/// Nothing appears at `path` before commit(), which replaces an existing
/// file only when the new one is complete; a writer destroyed without it
/// leaves no file behind.
class XlsStreamWriter
{
public:
    enum class RowStyle { Normal, Heading };

    static constexpr int MaxSheetRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    explicit XlsStreamWriter(const QString &path);
    ~XlsStreamWriter();
    XlsStreamWriter(const XlsStreamWriter &) = delete;
    XlsStreamWriter &operator=(const XlsStreamWriter &) = delete;

    /// The three settings below take effect only before the first row.
    ///
    /// Name of the (first) worksheet; default "Folha1". Characters Excel
    /// refuses in a sheet name (: \ / ? * [ ]) become "_", and the name is
    /// cut to 31 characters.
    void setSheetName(const QString &name);
    /// Captions written in bold on the first row of every worksheet, above
    /// the rows; empty for none.
    void setColumnHeadings(const QStringList &captions);
    /// Width of a column in screen pixels (96 dpi, default font); without
    /// one a column keeps Excel's default width.
    void setColumnWidth(int column, int pixels);

    /// Writes a row after the last one; a heading row (a group's title in
    /// the grid) is written in bold. False once the workbook cannot be
    /// written any more (a cell beyond the last column, a full disk): the
    /// reason is errorString(), and commit() then fails.
    bool addRow(const QVariantList &cells, RowStyle style = RowStyle::Normal);
    bool addRow(const QVariant *cells, qsizetype count, RowStyle style = RowStyle::Normal);
    qint64 rowCount() const;
    /// Worksheets so far (one before the first row).
    int sheetCount() const;

    /// Writes the .xls file. False, with errorString(), when it cannot.
    bool commit();
    QString errorString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zunedi
