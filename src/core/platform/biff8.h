#pragma once

// The BIFF8 records of an .xls workbook stream: cells made from values, the
// shared string table, the workbook globals and the worksheets. Internal to
// the .xls writer (and to the in-memory writer of the tests).

#include "core/platform/xlsdetail.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zunedi::xlsdetail {

// Every distinct text once, numbered in the order of first use. Each is kept
// as the SST stores it (character count, width flag, the characters), one
// after the other in one buffer: a few bytes more than its characters, where
// a QString in a hash would cost some eighty.
class Strings
{
public:
    struct Entry {
        qsizetype length;
        bool wide;
        const char *chars;
    };

    // 0 (and full()) once the table would outgrow any .xls.
    quint32 intern(QStringView s);

    quint32 count() const { return quint32(m_offsets.size()); }
    // What the strings take in the SST, headers included.
    qsizetype bytes() const { return m_pool.size(); }
    bool full() const { return m_full; }
    Entry at(quint32 i) const
    {
        const char *e = m_pool.constData() + m_offsets[i];
        return {qFromLittleEndian<quint16>(e), e[2] != 0, e + 3};
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 index = 0; // the string's number + 1; 0: free
    };

    static qsizetype entrySize(const char *e)
    {
        return 3 + qsizetype(qFromLittleEndian<quint16>(e)) * (e[2] ? 2 : 1);
    }

    void rehash();

    QByteArray m_pool;
    std::vector<quint32> m_offsets;
    std::vector<Slot> m_slots;
    QByteArray m_scratch;
    bool m_full = false;
};

// A value as a cell; false for an empty one (NULL, empty text). Text goes
// to the string table, cut to what a cell holds.
bool makeCell(const QVariant &value, Cell &cell, Strings &strings);

// The cells of one row, ascending columns, empty ones left out. False (with
// `error`) for a cell beyond the last column; the cells before it are kept.
bool makeRow(const QVariant *values, qsizetype count, std::vector<Cell> &cells, Strings &strings,
             QString &error);

QVariantList asValues(const QStringList &texts);

// A sheet name Excel accepts: its forbidden characters become "_", cut to 31.
QString cleanSheetName(const QString &name);

// Why a workbook past MaxStreamSize is refused.
QString tooLarge();

// The workbook globals, up to and including their EOF. Answers where each
// sheet's BOUNDSHEET keeps the sheet's offset, written as 0 until the sheet's
// place is known.
std::vector<qsizetype> writeGlobals(Out &o, const QString &sheetName, int sheets,
                                    const Strings &strings, quint32 references);

// Writes worksheets row by row. The rows of a block of 32 wait until the
// block is complete, since its ROW records come before its cells; the
// DIMENSIONS record is filled in through `patch` when the sheet ends.
class SheetEncoder
{
public:
    using Patch = std::function<void(qsizetype at, const char *data, qsizetype size)>;

    SheetEncoder(Out &o, Patch patch) : m_o(o), m_patch(std::move(patch)) {}

    // BOF, column widths and the headings row (bold) when there are any.
    void begin(bool first, const std::map<int, int> &widths, const std::vector<Cell> &headings);
    void row(const Cell *cells, size_t count, bool bold);
    // Rows of this sheet so far, the headings included.
    qsizetype rows() const { return m_nextRow; }
    void end();

private:
    struct BlockRow {
        size_t first;
        size_t count;
        bool bold;
    };

    void writeBlock();
    void writeCells(quint16 r, const Cell *cells, size_t count, bool bold);

    Out &m_o;
    Patch m_patch;
    bool m_first = true;
    qsizetype m_nextRow = 0;
    qsizetype m_rowMin = -1, m_rowMax = -1;
    int m_colMin = MaxColumns, m_colMax = -1;
    qsizetype m_dimensionsAt = 0;
    std::vector<BlockRow> m_block;
    std::vector<Cell> m_cells;
    std::array<std::optional<quint32>, MaxColumns> m_rk;
};

} // namespace zunedi::xlsdetail
