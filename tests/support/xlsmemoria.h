#pragma once

// The workbook of XlsStreamWriter built whole in memory and written at once,
// as the program wrote it before it streamed. The tests compare the two
// writers' files byte for byte, and the benchmarks their time and memory.

#include "core/platform/xlsdetail.h"
#include "core/platform/xlswriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <vector>

namespace zunedi {
class RecordSet;
namespace xlsdetail {
class Strings;
}
} // namespace zunedi

namespace zunedi::testes {

/// Same calls and same file as XlsStreamWriter, plus setCell() and
/// setRowStyle() in any order, and the workbook stream itself for the tests
/// that walk its records.
class XlsWriter
{
public:
    using RowStyle = XlsStreamWriter::RowStyle;

    static constexpr int MaxSheetRows = XlsStreamWriter::MaxSheetRows;
    static constexpr int MaxColumns = XlsStreamWriter::MaxColumns;
    static constexpr int MaxTextLength = XlsStreamWriter::MaxTextLength;

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    void setSheetName(const QString &name);
    QString sheetName() const { return m_sheetName; }
    void setColumnHeadings(const QStringList &captions);
    void setColumnWidth(int column, int pixels);

    /// Appends a row after the last one and returns its index.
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
    struct Row {
        std::vector<Cell> cells; // ascending columns, empty cells omitted
        bool heading = false;
    };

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

/// Fills `xls` with `rs`: the column names as headings, then every row in
/// order, each value through valorCelula(), as the sales map streams them.
void preencheFolha(XlsWriter &xls, const RecordSet &rs);

} // namespace zunedi::testes
