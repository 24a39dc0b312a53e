#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <vector>

namespace zunedi {

namespace xlsdetail {

enum class Kind : quint8 { Text, Number, Date, DateTime, Boolean, Error };

// 12 bytes: a large export holds millions of these.
struct Cell {
    quint32 value[2] = {0, 0}; // a double (numbers, date serials, 0/1), or a string index
    quint16 column = 0;
    Kind kind = Kind::Number;

    double number() const;
    void setNumber(double v);
    quint32 string() const { return value[0]; }
    void setString(quint32 index) { value[0] = index; }
};

class Strings;

} // namespace xlsdetail

/// Writes a table as an Excel 97–2003 workbook (.xls: BIFF8 inside an OLE2
/// compound file), the spreadsheet the grid exports.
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
/// most 256 columns fit: a cell beyond them makes save() fail.
///
/// The workbook is built in memory and written at once by save();
/// XlsStreamWriter writes the same file row by row.
class XlsWriter
{
public:
    enum class RowStyle { Normal, Heading };

    static constexpr int MaxSheetRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    /// Name of the (first) worksheet; default "Folha1". Characters Excel
    /// refuses in a sheet name (: \ / ? * [ ]) become "_", and the name is
    /// cut to 31 characters.
    void setSheetName(const QString &name);
    QString sheetName() const { return m_sheetName; }

    /// Captions written in bold on the first row of every worksheet, above
    /// the rows; empty for none.
    void setColumnHeadings(const QStringList &captions);
    /// Width of a column in screen pixels (96 dpi, default font); without
    /// one a column keeps Excel's default width.
    void setColumnWidth(int column, int pixels);

    /// Appends a row after the last one and returns its index. A heading
    /// row (a group's title in the grid) is written in bold.
    int addRow(const QVariantList &cells, RowStyle style = RowStyle::Normal);
    /// Sets one cell (0-based, rows counted without the column headings),
    /// adding empty rows up to `row` when needed. False for a position
    /// outside the sheet; the error then also stops save().
    bool setCell(int row, int column, const QVariant &value);
    void setRowStyle(int row, RowStyle style);
    int rowCount() const { return int(m_rows.size()); }
    /// Worksheets save() will write for the rows so far.
    int sheetCount() const;

    /// The workbook stream (the BIFF8 records) that save() stores in the
    /// compound file; empty, with errorString(), when it cannot be written.
    QByteArray workbookStream() const;

    /// Writes the .xls file through a temporary file in the same folder,
    /// renamed over `path` only when complete: a failed save leaves an
    /// existing file at `path` as it was.
    bool save(const QString &path);
    QString errorString() const { return m_error; }

private:
    using Cell = xlsdetail::Cell;
    using Kind = xlsdetail::Kind;
    struct Row {
        std::vector<Cell> cells; // ascending columns, empty cells omitted
        bool heading = false;
    };

    bool makeCell(const QVariant &value, Cell &cell);
    bool fail(const QString &message) const;
    void rejectCell(const QString &message);

    QString m_sheetName = QStringLiteral("Folha1");
    std::vector<Cell> m_headings;
    std::vector<Row> m_rows;
    std::map<int, int> m_widths; // column → pixels
    std::unique_ptr<xlsdetail::Strings> m_strings;
    mutable QString m_error;
    QString m_cellError; // sticks from setCell/addRow until save
};

/// Writes the workbook of XlsWriter row by row, for results too large to
/// hold: each row goes to a temporary file as it comes, and commit() puts
/// the file together. Only the texts of the shared string table (each
/// distinct text once) stay in memory. Given the same calls (sheet name,
/// headings and widths first, then addRow()), the file is byte for byte the
/// one XlsWriter::save() writes.
///
/// Nothing appears at `path` before commit(), which replaces an existing
/// file only when the new one is complete; a writer destroyed without it
/// leaves no file behind.
class XlsStreamWriter
{
public:
    using RowStyle = XlsWriter::RowStyle;

    explicit XlsStreamWriter(const QString &path);
    ~XlsStreamWriter();
    XlsStreamWriter(const XlsStreamWriter &) = delete;
    XlsStreamWriter &operator=(const XlsStreamWriter &) = delete;

    /// As XlsWriter's; they take effect only before the first row.
    void setSheetName(const QString &name);
    void setColumnHeadings(const QStringList &captions);
    void setColumnWidth(int column, int pixels);

    /// Writes a row after the last one. False once the workbook cannot be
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
