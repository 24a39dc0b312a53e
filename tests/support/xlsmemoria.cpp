/*
 * Keeps a whole workbook in memory (headings, rows of column-sorted cells, column widths and one
 * shared string table) and turns it into BIFF8 records only when asked. addRow and setCell fill
 * m_rows through makeRow and makeCell. workbookStream writes the globals, then spreads the rows
 * over sheetCount() worksheets, patching each sheet's offset back into the globals. save wraps
 * that stream in a compound file. The first rejected cell is kept in m_cellError, and every later
 * workbookStream and save then fails.
 */
#include "support/xlsmemoria.h"

#include "core/platform/biff8.h"
#include "core/platform/compoundfile.h"
#include "core/platform/folhaxls.h"
#include "core/platform/recordset.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace zunedi::testes {

using namespace xlsdetail;

XlsWriter::XlsWriter() : m_strings(std::make_unique<Strings>()) {}

XlsWriter::~XlsWriter() = default;

void XlsWriter::setSheetName(const QString &name)
{
    // The name is kept already cleaned, so sheetName() returns the cleaned form.
    m_sheetName = cleanSheetName(name);
}

void XlsWriter::setColumnHeadings(const QStringList &captions)
{
    // Earlier headings are dropped before makeRow runs, even when it then fails.
    m_headings.clear();
    QString error;
    const QVariantList values = asValues(captions);
    if (!makeRow(values.constData(), values.size(), m_headings, *m_strings, error))
        rejectCell(error);
}

void XlsWriter::setColumnWidth(int column, int pixels)
{
    // Columns outside the sheet are ignored silently and negative widths become 0; as a map entry,
    // the last call for a column wins.
    if (column >= 0 && column < MaxColumns)
        m_widths[column] = std::max(pixels, 0);
}

int XlsWriter::addRow(const QVariantList &cells, RowStyle style)
{
    Row row;
    row.heading = style == RowStyle::Heading;
    row.cells.reserve(size_t(std::min<qsizetype>(cells.size(), MaxColumns)));
    QString error;
    if (!makeRow(cells.constData(), cells.size(), row.cells, *m_strings, error))
        rejectCell(error);
    // The row is appended even when makeRow failed, so returned indices still follow the order of
    // the calls; the kept error blocks saving anyway.
    m_rows.push_back(std::move(row));
    return int(m_rows.size()) - 1;
}

bool XlsWriter::setCell(int row, int column, const QVariant &value)
{
    // Only the column has an upper bound; rows grow to any index. The message counts from 1, so
    // row 0 and column 300 read "linha 1, coluna 301".
    if (row < 0 || column < 0 || column >= MaxColumns) {
        rejectCell(
            QStringLiteral(
                "A célula (linha %1, coluna %2) está fora da folha: há no máximo %3 colunas.")
                .arg(row + 1)
                .arg(column + 1)
                .arg(MaxColumns));
        return false;
    }
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell> &cells = m_rows[size_t(row)].cells;
    // Binary search keeps each row's cells in ascending column order, which sheet.row() receives
    // as is.
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    const bool exists = it != cells.end() && it->column == column;
    Cell cell;
    // When makeCell yields no cell, the position is cleared: any existing cell is erased, and the
    // call still succeeds.
    if (!makeCell(value, cell, *m_strings)) {
        if (exists)
            cells.erase(it);
        return true;
    }
    cell.column = quint16(column);
    if (exists)
        *it = cell;
    else
        cells.insert(it, cell);
    return true;
}

void XlsWriter::setRowStyle(int row, RowStyle style)
{
    // A negative row is ignored without an error. A row past the end is added empty, as in
    // setCell.
    if (row < 0)
        return;
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    m_rows[size_t(row)].heading = style == RowStyle::Heading;
}

int XlsWriter::sheetCount() const
{
    // Each sheet repeats the headings, so it holds one data row fewer. With perSheet + 1 rows
    // there are 2 sheets; with no rows there is still 1.
    const qsizetype perSheet = MaxSheetRows - (m_headings.empty() ? 0 : 1);
    return int(std::max<qsizetype>(1, (qsizetype(m_rows.size()) + perSheet - 1) / perSheet));
}

bool XlsWriter::fail(const QString &message) const
{
    m_error = message;
    return false;
}

// Only the first message is kept; later rejections leave it unchanged but reset m_error to it.
void XlsWriter::rejectCell(const QString &message)
{
    // Kept until save(): a workbook that lost a cell is not written.
    if (m_cellError.isEmpty())
        m_cellError = message;
    m_error = m_cellError;
}

QByteArray XlsWriter::workbookStream() const
{
    if (!m_cellError.isEmpty()) {
        fail(m_cellError);
        return {};
    }
    if (m_strings->full()) {
        fail(tooLarge());
        return {};
    }
    m_error.clear();

    const int sheets = sheetCount();
    const bool hasHeadings = !m_headings.empty();
    const qsizetype perSheet = MaxSheetRows - (hasHeadings ? 1 : 0);

    // How many cells refer to the string table (SST counts references as
    // well as strings).
    qsizetype cellCount = qsizetype(m_headings.size()) * sheets;
    // Headings are written on every sheet, so two text headings over three sheets count as 6
    // references.
    quint32 references = 0;
    for (const Cell &c : m_headings)
        references += c.kind == Kind::Text ? quint32(sheets) : 0;
    for (const Row &r : m_rows) {
        cellCount += qsizetype(r.cells.size());
        for (const Cell &c : r.cells)
            references += c.kind == Kind::Text ? 1 : 0;
    }
    const qsizetype stringBytes = m_strings->bytes();

    Out o(4096 + stringBytes + stringBytes / MaxRecordData * 5 + cellCount * 14 +
          qsizetype(m_rows.size()) * 20 + sheets * 256);

    // Sheet offsets are unknown until each sheet is written, so writeGlobals returns the positions
    // to patch later.
    const std::vector<qsizetype> sheetOffsetAt =
        writeGlobals(o, m_sheetName, sheets, *m_strings, references);

    SheetEncoder sheet(o, [&o](qsizetype at, const char *data, qsizetype size) {
        std::memcpy(o.ptr(at), data, size_t(size));
    });
    for (int s = 0; s < sheets; ++s) {
        // The offset written is the stream position where this sheet's records start.
        o.patch32(sheetOffsetAt[size_t(s)], quint32(o.pos()));
        // Sheet s takes rows from s * perSheet up to the end or (s + 1) * perSheet, whichever
        // comes first.
        const qsizetype first = s * perSheet;
        const qsizetype last = std::min<qsizetype>(qsizetype(m_rows.size()), first + perSheet);
        sheet.begin(s == 0, m_widths, m_headings);
        for (qsizetype r = first; r < last; ++r) {
            const Row &row = m_rows[size_t(r)];
            sheet.row(row.cells.data(), row.cells.size(), row.heading);
        }
        sheet.end();
        // Checked after each sheet, so an oversized workbook stops before encoding the remaining
        // sheets.
        if (o.pos() > MaxStreamSize) {
            fail(tooLarge());
            return {};
        }
    }
    return o.finish();
}

bool XlsWriter::save(const QString &path)
{
    const QByteArray stream = workbookStream();
    // An empty stream means workbookStream has already set m_error.
    if (stream.isEmpty())
        return false;
    const Envelope env = compoundFile(stream.size());
    const QByteArray padding(env.padding, '\0');

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The head, stream, zero padding and tail are written in this order. Any short write or a
    // failed commit reports the path, and the existing file is left as it was.
    if (file.write(env.head) != env.head.size() || file.write(stream) != stream.size() ||
        file.write(padding) != padding.size() || file.write(env.tail) != env.tail.size() ||
        !file.commit())
        return fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

void preencheFolha(XlsWriter &xls, const RecordSet &rs)
{
    xls.setColumnHeadings(rs.columnNames());
    const int colunas = rs.columnCount();
    QVariantList celulas;
    celulas.reserve(colunas);
    // celulas is reused across rows, cleared each time, with its capacity reserved once for the
    // column count.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        celulas.clear();
        const QVector<QVariant> &linha = rs.row(r);
        for (int c = 0; c < colunas; ++c)
            celulas << valorCelula(linha.at(c));
        xls.addRow(celulas);
    }
}

} // namespace zunedi::testes
