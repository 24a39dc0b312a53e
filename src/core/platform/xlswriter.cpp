#include "xlswriter.h"

#include "platform/currency.h"
#include "platform/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace zunedi {

namespace {

// BIFF8 record types.
enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecDatemode = 0x0022,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundsheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecExtsst = 0x00FF,
    RecColinfo = 0x007D,
    RecDimensions = 0x0200,
    RecRow = 0x0208,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecRk = 0x027E,
    RecMulRk = 0x00BD,
    RecBoolErr = 0x0205,
    RecWindow2 = 0x023E,
};

constexpr int MaxRecordData = 8224;

// Cell formats: 15 is the default cell XF; 16 and 17 show dates; the bold
// copies of the three follow at +3.
constexpr quint16 XfGeneral = 15;
constexpr quint16 XfDate = 16;
constexpr quint16 XfDateTime = 17;
constexpr quint16 XfBoldOffset = 3;
constexpr quint16 FormatDate = 164; // first number format id free for the file's own
constexpr quint16 FormatDateTime = 165;
constexpr quint16 FontBold = 5;     // font index 4 does not exist in BIFF

// Compound file.
constexpr quint32 SectorSize = 512;
constexpr quint32 EntriesPerSector = SectorSize / 4;
constexpr quint32 HeaderDifatEntries = 109;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qsizetype MiniStreamCutoff = 4096;
// Keeps every offset (BOUNDSHEET, the compound file's sizes) well inside 31 bits.
constexpr qsizetype MaxStreamSize = 0x7F000000;

// Little-endian output into one growing buffer. Sizes are estimated up
// front, so the buffer is normally allocated once.
class Out
{
public:
    explicit Out(qsizetype reserve) { m_buf.resize(std::max<qsizetype>(reserve, 4096)); m_data = m_buf.data(); }

    char *take(qsizetype n)
    {
        if (m_pos + n > m_buf.size()) {
            m_buf.resize(std::max(m_buf.size() * 2, m_pos + n));
            m_data = m_buf.data();
        }
        char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    void u8(quint8 v) { *take(1) = char(v); }
    void u16(quint16 v) { qToLittleEndian(v, take(2)); }
    void u32(quint32 v) { qToLittleEndian(v, take(4)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToLittleEndian(bits, take(8));
    }
    void zeros(qsizetype n) { std::memset(take(n), 0, size_t(n)); }
    void header(quint16 type, qsizetype size)
    {
        u16(type);
        u16(quint16(size));
    }
    void patch8(qsizetype at, quint8 v) { m_data[at] = char(v); }
    void patch16(qsizetype at, quint16 v) { qToLittleEndian(v, m_data + at); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data + at); }
    qsizetype pos() const { return m_pos; }
    char *ptr(qsizetype at) { return m_data + at; }
    QByteArray finish()
    {
        m_buf.truncate(m_pos);
        return std::move(m_buf);
    }

private:
    QByteArray m_buf;
    char *m_data = nullptr;
    qsizetype m_pos = 0;
};

bool needsWide(const QChar *s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (s[i].unicode() > 0xFF)
            return true;
    return false;
}

// Characters in BIFF's two forms: one byte each when every character is
// Latin-1 ("compressed"), UTF-16LE otherwise.
void putChars(Out &o, const QChar *s, qsizetype n, bool wide)
{
    if (wide) {
        qToLittleEndian<quint16>(s, n, o.take(n * 2));
    } else {
        char *p = o.take(n);
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(s[i].unicode());
    }
}

// A string with an 8-bit length (fonts, sheet names).
void putShortString(Out &o, const QString &s)
{
    const bool wide = needsWide(s.constData(), s.size());
    o.u8(quint8(s.size()));
    o.u8(wide ? 1 : 0);
    putChars(o, s.constData(), s.size(), wide);
}

qsizetype shortStringSize(const QString &s)
{
    return 2 + s.size() * (needsWide(s.constData(), s.size()) ? 2 : 1);
}

// RK is the compact number form: a 30-bit integer or the top 30 bits of a
// double, optionally scaled by 1/100. Only values it gives back exactly.
std::optional<quint32> toRk(double v)
{
    constexpr double Limit = 536870912.0; // 2^29
    if (v >= -Limit && v < Limit) {
        if (v == std::trunc(v))
            return (quint32(qint32(v)) << 2) | 2u;
        const double scaled = std::round(v * 100);
        if (scaled >= -Limit && scaled < Limit && scaled / 100 == v)
            return (quint32(qint32(scaled)) << 2) | 3u;
    }
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

// Excel's 1900 date system counts a 29 February 1900 that never was, so
// serials from 1 March 1900 on are one day ahead of a plain count.
std::optional<double> dateSerial(const QDate &d)
{
    static const QDate First(1900, 1, 1);
    static const QDate Last(9999, 12, 31);
    static const QDate Epoch(1899, 12, 30);
    static const QDate LeapBug(1900, 3, 1);
    if (!d.isValid() || d < First || d > Last)
        return std::nullopt;
    qint64 days = Epoch.daysTo(d);
    if (d < LeapBug)
        --days;
    return double(days);
}

QString cleanSheetName(const QString &name)
{
    QString s = name.left(31);
    for (QChar &c : s)
        if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' || c == u']')
            c = u'_';
    if (s.startsWith(u'\''))
        s[0] = u'_';
    if (s.endsWith(u'\''))
        s[s.size() - 1] = u'_';
    if (s.trimmed().isEmpty())
        s = QStringLiteral("Folha1");
    return s;
}

QString numberedSheetName(const QString &base, int sheet)
{
    if (sheet == 0)
        return base;
    const QString suffix = QStringLiteral(" (%1)").arg(sheet + 1);
    QString cut = base.left(31 - suffix.size());
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + suffix;
}

} // namespace

double XlsWriter::Cell::number() const
{
    double v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

void XlsWriter::Cell::setNumber(double v)
{
    std::memcpy(value, &v, sizeof v);
}

void XlsWriter::setSheetName(const QString &name)
{
    m_sheetName = cleanSheetName(name);
}

void XlsWriter::setColumnHeadings(const QStringList &captions)
{
    m_headings.clear();
    for (qsizetype c = 0; c < captions.size(); ++c) {
        Cell cell;
        if (!makeCell(captions.at(c), cell))
            continue;
        if (c >= MaxColumns) {
            rejectCell(QStringLiteral("A folha tem mais de %1 colunas.").arg(MaxColumns));
            break;
        }
        cell.column = quint16(c);
        m_headings.push_back(cell);
    }
}

void XlsWriter::setColumnWidth(int column, int pixels)
{
    if (column >= 0 && column < MaxColumns)
        m_widths[column] = std::max(pixels, 0);
}

int XlsWriter::addRow(const QVariantList &cells, RowStyle style)
{
    Row row;
    row.heading = style == RowStyle::Heading;
    row.cells.reserve(size_t(std::min<qsizetype>(cells.size(), MaxColumns)));
    for (qsizetype c = 0; c < cells.size(); ++c) {
        Cell cell;
        if (!makeCell(cells.at(c), cell))
            continue;
        if (c >= MaxColumns) {
            rejectCell(QStringLiteral("A folha tem mais de %1 colunas.").arg(MaxColumns));
            break;
        }
        cell.column = quint16(c);
        row.cells.push_back(cell);
    }
    m_rows.push_back(std::move(row));
    return int(m_rows.size()) - 1;
}

bool XlsWriter::setCell(int row, int column, const QVariant &value)
{
    if (row < 0 || column < 0 || column >= MaxColumns) {
        rejectCell(QStringLiteral("A célula (linha %1, coluna %2) está fora da folha: há no máximo %3 colunas.")
                       .arg(row + 1).arg(column + 1).arg(MaxColumns));
        return false;
    }
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell> &cells = m_rows[size_t(row)].cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    const bool exists = it != cells.end() && it->column == column;
    Cell cell;
    if (!makeCell(value, cell)) {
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
    if (row < 0)
        return;
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    m_rows[size_t(row)].heading = style == RowStyle::Heading;
}

int XlsWriter::sheetCount() const
{
    const qsizetype perSheet = MaxSheetRows - (m_headings.empty() ? 0 : 1);
    return int(std::max<qsizetype>(1, (qsizetype(m_rows.size()) + perSheet - 1) / perSheet));
}

quint32 XlsWriter::intern(const QString &text)
{
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const auto index = quint32(m_strings.size());
    m_stringIndex.insert(text, index);
    m_strings.push_back(text);
    return index;
}

bool XlsWriter::makeCell(const QVariant &value, Cell &cell)
{
    if (value.isNull())
        return false;
    const auto text = [&](const QString &s) {
        if (s.isEmpty())
            return false;
        cell.kind = Kind::Text;
        if (s.size() <= MaxTextLength) {
            cell.setString(intern(s));
        } else {
            qsizetype n = MaxTextLength;
            if (s.at(n - 1).isHighSurrogate()) // never leave half a character
                --n;
            cell.setString(intern(s.left(n)));
        }
        return true;
    };
    const auto number = [&](double v) {
        if (std::isfinite(v)) {
            cell.kind = Kind::Number;
            cell.setNumber(v);
        } else {
            cell.kind = Kind::Error;
        }
        return true;
    };
    const auto date = [&](const QDate &d, qint64 msecsOfDay) {
        const std::optional<double> serial = dateSerial(d);
        if (!serial) // Excel has no date before 1900: keep it readable as text
            return text(msecsOfDay ? QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : d.toString(QStringLiteral("yyyy-MM-dd")));
        cell.kind = msecsOfDay ? Kind::DateTime : Kind::Date;
        cell.setNumber(*serial + double(msecsOfDay) / 86400000.0);
        return true;
    };

    // The common kinds read in place, without QVariant's conversions.
    const void *data = value.constData();
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return text(*static_cast<const QString *>(data));
    case QMetaType::Double:
        return number(*static_cast<const double *>(data));
    case QMetaType::Int:
        return number(*static_cast<const int *>(data));
    case QMetaType::LongLong:
        return number(double(*static_cast<const qlonglong *>(data)));
    case QMetaType::Bool:
        cell.kind = Kind::Boolean;
        cell.setNumber(value.toBool() ? 1 : 0);
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
        return number(value.toDouble());
    case QMetaType::QDate:
        return date(value.toDate(), 0);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return date(dt.date(), dt.time().msecsSinceStartOfDay());
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return number(static_cast<const Currency *>(data)->toDouble());
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return number(static_cast<const Decimal *>(data)->toDouble());
    return text(value.toString());
}

bool XlsWriter::fail(const QString &message) const
{
    m_error = message;
    return false;
}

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
    m_error.clear();

    const int sheets = sheetCount();
    const bool hasHeadings = !m_headings.empty();
    const qsizetype perSheet = MaxSheetRows - (hasHeadings ? 1 : 0);

    // Which strings need two bytes a character, and how many cells refer
    // to the table (SST counts references as well as strings).
    std::vector<bool> wide(m_strings.size());
    qsizetype stringBytes = 0;
    for (size_t i = 0; i < m_strings.size(); ++i) {
        const QString &s = m_strings[i];
        wide[i] = needsWide(s.constData(), s.size());
        stringBytes += 3 + s.size() * (wide[i] ? 2 : 1);
    }
    qsizetype cellCount = qsizetype(m_headings.size()) * sheets;
    quint32 references = 0;
    for (const Cell &c : m_headings)
        references += c.kind == Kind::Text ? quint32(sheets) : 0;
    for (const Row &r : m_rows) {
        cellCount += qsizetype(r.cells.size());
        for (const Cell &c : r.cells)
            references += c.kind == Kind::Text ? 1 : 0;
    }

    Out o(4096 + stringBytes + stringBytes / MaxRecordData * 5 + cellCount * 14
          + qsizetype(m_rows.size()) * 20 + sheets * 256);

    // ---- Workbook globals ----
    const auto bof = [&o](quint16 kind) {
        o.header(RecBof, 16);
        o.u16(0x0600); // BIFF8
        o.u16(kind);
        o.u16(0x0DBB); // build
        o.u16(0x07CC); // year
        o.u32(0);      // file history
        o.u32(6);      // lowest version that can read the file: BIFF8
    };
    bof(0x0005);

    o.header(RecCodepage, 2);
    o.u16(1200); // UTF-16: the strings carry their own width flag

    o.header(RecWindow1, 18);
    o.u16(0);
    o.u16(0);
    o.u16(0x4000);
    o.u16(0x2000);
    o.u16(0x0038); // scroll bars and sheet tabs shown
    o.u16(0);      // active sheet
    o.u16(0);      // first visible tab
    o.u16(1);      // selected tabs
    o.u16(600);    // tab bar width ratio

    o.header(RecDatemode, 2);
    o.u16(0); // 1900 date system

    const QString fontName = QStringLiteral("Arial");
    for (int f = 0; f < 5; ++f) {
        o.header(RecFont, 14 + shortStringSize(fontName));
        o.u16(200);                  // 10 pt in twentieths of a point
        const bool bold = f == 4;    // the fifth record is font 5
        o.u16(bold ? 0x0001 : 0);    // the bold flag repeats the weight below
        o.u16(0x7FFF);               // automatic colour
        o.u16(bold ? 700 : 400);
        o.u16(0);                    // no super/subscript
        o.u8(0);                     // no underline
        o.u8(0);                     // family
        o.u8(0);                     // character set
        o.u8(0);
        putShortString(o, fontName);
    }

    const auto format = [&o](quint16 id, const QString &code) {
        o.header(RecFormat, 5 + code.size());
        o.u16(id);
        o.u16(quint16(code.size()));
        o.u8(0);
        putChars(o, code.constData(), code.size(), false);
    };
    format(FormatDate, QStringLiteral("dd/mm/yyyy"));
    format(FormatDateTime, QStringLiteral("dd/mm/yyyy hh:mm"));

    const auto xf = [&o](quint16 font, quint16 fmt, bool style, quint8 used) {
        o.header(RecXf, 20);
        o.u16(font);
        o.u16(fmt);
        o.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
        o.u8(0x20);                     // general alignment, bottom
        o.u8(0);
        o.u8(0);
        o.u8(used);                     // attributes this XF sets itself
        o.u32(0);                       // no borders
        o.u32(0);
        o.u16(0x20C0);                  // default pattern colours
    };
    xf(0, 0, true, 0x00);               // 0: the Normal style
    for (int i = 1; i < 15; ++i)
        xf(0, 0, true, 0xF4);           // 1–14: the other style XFs Excel expects
    xf(0, 0, false, 0x00);              // 15 XfGeneral
    xf(0, FormatDate, false, 0x04);     // 16 XfDate
    xf(0, FormatDateTime, false, 0x04); // 17 XfDateTime
    xf(FontBold, 0, false, 0x08);       // 18 bold
    xf(FontBold, FormatDate, false, 0x0C);
    xf(FontBold, FormatDateTime, false, 0x0C);

    o.header(RecStyle, 4);
    o.u16(0x8000); // built-in style on XF 0
    o.u8(0);       // Normal
    o.u8(0xFF);

    std::vector<qsizetype> sheetOffsetAt(static_cast<size_t>(sheets));
    for (int s = 0; s < sheets; ++s) {
        const QString name = numberedSheetName(m_sheetName, s);
        o.header(RecBoundsheet, 6 + shortStringSize(name));
        sheetOffsetAt[size_t(s)] = o.pos();
        o.u32(0); // patched once the sheet's place is known
        o.u8(0);  // visible
        o.u8(0);  // worksheet
        putShortString(o, name);
    }

    // Shared string table. A record holds at most 8224 bytes; the rest goes
    // on in CONTINUE records. A string's header is never split, and where its
    // characters are, the continuation starts with the width flag again.
    const auto uniqueCount = quint32(m_strings.size());
    const quint32 bucketSize = std::max<quint32>(8, (uniqueCount + 127) / 128);
    std::vector<std::pair<quint32, quint16>> buckets;
    buckets.reserve((uniqueCount + bucketSize - 1) / bucketSize);
    qsizetype recordStart = o.pos();
    o.header(RecSst, 0);
    o.u32(references);
    o.u32(uniqueCount);
    qsizetype room = MaxRecordData - 8;
    const auto nextRecord = [&] {
        o.patch16(recordStart + 2, quint16(MaxRecordData - room));
        recordStart = o.pos();
        o.header(RecContinue, 0);
        room = MaxRecordData;
    };
    for (quint32 i = 0; i < uniqueCount; ++i) {
        const QString &s = m_strings[i];
        const int charSize = wide[i] ? 2 : 1;
        if (room < 3 + charSize)
            nextRecord();
        if (i % bucketSize == 0)
            buckets.emplace_back(quint32(o.pos()), quint16(o.pos() - recordStart));
        o.u16(quint16(s.size()));
        o.u8(wide[i] ? 1 : 0);
        room -= 3;
        const QChar *chars = s.constData();
        qsizetype left = s.size();
        for (;;) {
            const qsizetype n = std::min<qsizetype>(left, room / charSize);
            putChars(o, chars, n, wide[i]);
            room -= n * charSize;
            chars += n;
            left -= n;
            if (left == 0)
                break;
            nextRecord();
            o.u8(wide[i] ? 1 : 0);
            room -= 1;
        }
    }
    o.patch16(recordStart + 2, quint16(MaxRecordData - room));

    o.header(RecExtsst, 2 + qsizetype(buckets.size()) * 8);
    o.u16(quint16(bucketSize));
    for (const auto &[streamPos, inRecord] : buckets) {
        o.u32(streamPos);
        o.u16(inRecord);
        o.u16(0);
    }

    o.header(RecEof, 0);

    // ---- Worksheets ----
    std::array<std::optional<quint32>, MaxColumns> rk;
    for (int s = 0; s < sheets; ++s) {
        o.patch32(sheetOffsetAt[size_t(s)], quint32(o.pos()));
        const qsizetype first = s * perSheet;
        const qsizetype last = std::min<qsizetype>(qsizetype(m_rows.size()), first + perSheet);
        const int top = hasHeadings ? 1 : 0;
        const qsizetype sheetRows = last - first + top;
        // Sheet row → its cells and whether it is bold.
        const auto rowAt = [&](qsizetype r) -> std::pair<const std::vector<Cell> *, bool> {
            if (hasHeadings && r == 0)
                return {&m_headings, true};
            const Row &row = m_rows[size_t(first + r - top)];
            return {&row.cells, row.heading};
        };

        bof(0x0010);

        for (const auto &[column, pixels] : m_widths) {
            o.header(RecColinfo, 12);
            o.u16(quint16(column));
            o.u16(quint16(column));
            // Stored in 1/256 of the default font's digit width (7 px),
            // padding included.
            o.u16(quint16(std::min(pixels * 256 / 7, 255 * 256)));
            o.u16(XfGeneral);
            o.u16(pixels == 0 ? 1 : 0); // hidden
            o.u16(0);
        }

        qsizetype rowMin = -1, rowMax = -1;
        int colMin = MaxColumns, colMax = -1;
        for (qsizetype r = 0; r < sheetRows; ++r) {
            const std::vector<Cell> &cells = *rowAt(r).first;
            if (cells.empty())
                continue;
            if (rowMin < 0)
                rowMin = r;
            rowMax = r;
            colMin = std::min<int>(colMin, cells.front().column);
            colMax = std::max<int>(colMax, cells.back().column);
        }
        o.header(RecDimensions, 14);
        o.u32(rowMin < 0 ? 0 : quint32(rowMin));
        o.u32(rowMin < 0 ? 0 : quint32(rowMax + 1));
        o.u16(rowMin < 0 ? 0 : quint16(colMin));
        o.u16(rowMin < 0 ? 0 : quint16(colMax + 1));
        o.u16(0);

        // Rows in blocks of 32: the ROW records, then the cells of those rows.
        for (qsizetype block = 0; block < sheetRows; block += 32) {
            const qsizetype blockEnd = std::min<qsizetype>(sheetRows, block + 32);
            for (qsizetype r = block; r < blockEnd; ++r) {
                const std::vector<Cell> &cells = *rowAt(r).first;
                if (cells.empty())
                    continue;
                o.header(RecRow, 16);
                o.u16(quint16(r));
                o.u16(cells.front().column);
                o.u16(quint16(cells.back().column + 1));
                o.u16(0x00FF); // default height
                o.u16(0);
                o.u16(0);
                o.u16(0x0100);
                o.u16(XfGeneral);
            }
            for (qsizetype r = block; r < blockEnd; ++r) {
                const auto [cellsPtr, bold] = rowAt(r);
                const std::vector<Cell> &cells = *cellsPtr;
                const quint16 boldOffset = bold ? XfBoldOffset : 0;
                const auto xfOf = [boldOffset](const Cell &c) {
                    const quint16 base = c.kind == Kind::Date       ? XfDate
                                         : c.kind == Kind::DateTime ? XfDateTime
                                                                    : XfGeneral;
                    return quint16(base + boldOffset);
                };
                const auto isNumeric = [](const Cell &c) {
                    return c.kind == Kind::Number || c.kind == Kind::Date || c.kind == Kind::DateTime;
                };
                for (size_t i = 0; i < cells.size(); ++i)
                    rk[i] = isNumeric(cells[i]) ? toRk(cells[i].number()) : std::nullopt;

                for (size_t i = 0; i < cells.size();) {
                    const Cell &c = cells[i];
                    if (rk[i]) {
                        // Neighbouring RK numbers share one MULRK record.
                        size_t j = i + 1;
                        while (j < cells.size() && rk[j] && cells[j].column == cells[j - 1].column + 1)
                            ++j;
                        if (j - i >= 2) {
                            const auto n = qsizetype(j - i);
                            o.header(RecMulRk, 6 + 6 * n);
                            o.u16(quint16(r));
                            o.u16(c.column);
                            for (size_t k = i; k < j; ++k) {
                                o.u16(xfOf(cells[k]));
                                o.u32(*rk[k]);
                            }
                            o.u16(cells[j - 1].column);
                        } else {
                            o.header(RecRk, 10);
                            o.u16(quint16(r));
                            o.u16(c.column);
                            o.u16(xfOf(c));
                            o.u32(*rk[i]);
                        }
                        i = j;
                        continue;
                    }
                    switch (c.kind) {
                    case Kind::Text:
                        o.header(RecLabelSst, 10);
                        o.u16(quint16(r));
                        o.u16(c.column);
                        o.u16(xfOf(c));
                        o.u32(c.string());
                        break;
                    case Kind::Number:
                    case Kind::Date:
                    case Kind::DateTime:
                        o.header(RecNumber, 14);
                        o.u16(quint16(r));
                        o.u16(c.column);
                        o.u16(xfOf(c));
                        o.f64(c.number());
                        break;
                    case Kind::Boolean:
                    case Kind::Error:
                        o.header(RecBoolErr, 8);
                        o.u16(quint16(r));
                        o.u16(c.column);
                        o.u16(xfOf(c));
                        o.u8(c.kind == Kind::Boolean ? quint8(c.number()) : 0x24); // 0x24: #NUM!
                        o.u8(c.kind == Kind::Error ? 1 : 0);
                        break;
                    }
                    ++i;
                }
            }
        }

        o.header(RecWindow2, 18);
        // Grid lines, headers, zeros, default grid colour, outline symbols;
        // the first sheet is the selected and shown one.
        o.u16(s == 0 ? 0x06B6 : 0x00B6);
        o.u16(0);
        o.u16(0);
        o.u16(0x40);
        o.u16(0);
        o.u16(0);
        o.u16(0);
        o.u32(0);

        o.header(RecEof, 0);
        if (o.pos() > MaxStreamSize) {
            fail(QStringLiteral("A folha de cálculo excede o tamanho máximo de um ficheiro .xls."));
            return {};
        }
    }
    return o.finish();
}

bool XlsWriter::save(const QString &path)
{
    QByteArray stream = workbookStream();
    if (stream.isEmpty())
        return false;

    // A stream under the cut-off would belong in the mini stream; zeros after
    // the last EOF record bring it up to the cut-off instead.
    const qsizetype streamSize = std::max<qsizetype>(stream.size(), MiniStreamCutoff);
    const auto streamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
    const qsizetype used = stream.size();
    stream.resize(qsizetype(streamSectors) * SectorSize);
    std::memset(stream.data() + used, 0, size_t(stream.size() - used));

    // Sectors: the stream, the FAT, the DIFAT (only past 109 FAT sectors),
    // then one directory sector. The FAT describes itself too, so its size
    // is found by iterating.
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + fatSectors + difatSectors + 1;
        const quint32 fat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 difat = fat > HeaderDifatEntries
                                  ? (fat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                                  : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 fatStart = streamSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 directorySector = difatStart + difatSectors;

    Out fat(qsizetype(fatSectors + difatSectors + 1) * SectorSize);
    for (quint32 i = 0; i + 1 < streamSectors; ++i)
        fat.u32(i + 1);
    fat.u32(EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(FatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        fat.u32(DifSect);
    fat.u32(EndOfChain); // directory
    while (fat.pos() < qsizetype(fatSectors) * SectorSize)
        fat.u32(FreeSect);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    quint32 listed = std::min(fatSectors, HeaderDifatEntries);
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 k = 0; k < EntriesPerSector - 1; ++k)
            fat.u32(listed < fatSectors ? fatStart + listed++ : FreeSect);
        fat.u32(d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }

    const auto entry = [&fat](const QString &name, quint8 type, quint32 child, quint32 start,
                              quint32 size) {
        const qsizetype at = fat.pos();
        fat.zeros(128);
        fat.patch32(at + 68, NoStream); // no siblings
        fat.patch32(at + 72, NoStream);
        fat.patch32(at + 76, child);
        if (name.isEmpty())
            return; // unused entry
        qToLittleEndian<quint16>(name.constData(), name.size(), fat.ptr(at));
        fat.patch16(at + 64, quint16(name.size() * 2 + 2)); // with the terminating zero
        fat.patch8(at + 66, type);
        fat.patch8(at + 67, 1); // black
        fat.patch32(at + 116, start);
        fat.patch32(at + 120, size);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(streamSize));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);
    const QByteArray tail = fat.finish();

    Out header(SectorSize);
    static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.take(8), Signature, 8);
    header.zeros(16);        // class id
    header.u16(0x003E);      // minor version
    header.u16(0x0003);      // version 3: 512-byte sectors
    header.u16(0xFFFE);      // little-endian
    header.u16(9);           // sector size 2^9
    header.u16(6);           // mini sector size 2^6
    header.zeros(6);
    header.u32(0);           // directory sectors (always 0 in version 3)
    header.u32(fatSectors);
    header.u32(directorySector);
    header.u32(0);           // transactions unused
    header.u32(quint32(MiniStreamCutoff));
    header.u32(EndOfChain);  // no mini FAT
    header.u32(0);
    header.u32(difatSectors ? difatStart : EndOfChain);
    header.u32(difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        header.u32(i < fatSectors ? fatStart + i : FreeSect);
    const QByteArray head = header.finish();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(head) != head.size() || file.write(stream) != stream.size()
        || file.write(tail) != tail.size() || !file.commit())
        return fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

} // namespace zunedi
