#include "core/platform/xlswriter.h"

#include "core/platform/currency.h"
#include "core/platform/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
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
constexpr quint16 FontBold = 5; // font index 4 does not exist in BIFF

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
// front, so the buffer is normally allocated once. A writer that streams
// hands the bytes over to its file from time to time (pending(),
// handedOver()); positions still count from the start of the stream.
class Out
{
public:
    explicit Out(qsizetype reserve)
    {
        m_buf.resize(std::max<qsizetype>(reserve, 4096));
        m_data = m_buf.data();
    }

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
    // Patches only bytes not handed over yet.
    void patch8(qsizetype at, quint8 v) { m_data[at - m_base] = char(v); }
    void patch16(qsizetype at, quint16 v) { qToLittleEndian(v, m_data + (at - m_base)); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data + (at - m_base)); }
    qsizetype pos() const { return m_base + m_pos; }
    qsizetype base() const { return m_base; }
    char *ptr(qsizetype at) { return m_data + (at - m_base); }
    QByteArray finish()
    {
        m_buf.truncate(m_pos);
        return std::move(m_buf);
    }
    const char *pending() const { return m_data; }
    qsizetype pendingSize() const { return m_pos; }
    void handedOver()
    {
        m_base += m_pos;
        m_pos = 0;
    }

private:
    QByteArray m_buf;
    char *m_data = nullptr;
    qsizetype m_pos = 0;
    qsizetype m_base = 0; // bytes handed over before m_data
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
        if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' ||
            c == u']')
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

// --- The shared string table ---------------------------------------------------------

namespace xlsdetail {

double Cell::number() const
{
    double v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

void Cell::setNumber(double v)
{
    std::memcpy(value, &v, sizeof v);
}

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
    quint32 intern(QStringView s)
    {
        const bool wide = needsWide(s.data(), s.size());
        const qsizetype size = 3 + s.size() * (wide ? 2 : 1);
        m_scratch.resize(size);
        char *p = m_scratch.data();
        qToLittleEndian(quint16(s.size()), p);
        p[2] = wide ? 1 : 0;
        if (wide) {
            qToLittleEndian<quint16>(s.data(), s.size(), p + 3);
        } else {
            for (qsizetype i = 0; i < s.size(); ++i)
                p[3 + i] = char(s[i].unicode());
        }
        const auto hash = quint32(qHash(QByteArrayView(m_scratch)));

        if ((m_offsets.size() + 1) * 2 > m_slots.size())
            rehash();
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].index != 0) {
            const Slot &slot = m_slots[i];
            if (slot.hash == hash) {
                const char *e = m_pool.constData() + m_offsets[slot.index - 1];
                if (entrySize(e) == size &&
                    std::memcmp(e, m_scratch.constData(), size_t(size)) == 0)
                    return slot.index - 1;
            }
            i = (i + 1) & mask;
        }
        if (m_pool.size() + size > MaxStreamSize) {
            m_full = true;
            return 0;
        }
        const auto index = quint32(m_offsets.size());
        m_offsets.push_back(quint32(m_pool.size()));
        m_pool.append(m_scratch);
        m_slots[i] = {hash, index + 1};
        return index;
    }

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

    void rehash()
    {
        // ("slots" is a Qt keyword.)
        std::vector<Slot> grown(std::max<size_t>(64, m_slots.size() * 2));
        const size_t mask = grown.size() - 1;
        for (const Slot &s : m_slots) {
            if (s.index == 0)
                continue;
            size_t i = s.hash & mask;
            while (grown[i].index != 0)
                i = (i + 1) & mask;
            grown[i] = s;
        }
        m_slots = std::move(grown);
    }

    QByteArray m_pool;
    std::vector<quint32> m_offsets;
    std::vector<Slot> m_slots;
    QByteArray m_scratch;
    bool m_full = false;
};

} // namespace xlsdetail

namespace {

using xlsdetail::Cell;
using xlsdetail::Kind;
using xlsdetail::Strings;

// A value as a cell; false for an empty one (NULL, empty text). Text goes
// to the string table, cut to what a cell holds.
bool makeCell(const QVariant &value, Cell &cell, Strings &strings)
{
    if (value.isNull())
        return false;
    const auto text = [&](const QString &s) {
        if (s.isEmpty())
            return false;
        cell.kind = Kind::Text;
        if (s.size() <= XlsWriter::MaxTextLength) {
            cell.setString(strings.intern(s));
        } else {
            qsizetype n = XlsWriter::MaxTextLength;
            if (s.at(n - 1).isHighSurrogate()) // never leave half a character
                --n;
            cell.setString(strings.intern(QStringView(s).left(n)));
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

// The cells of one row, ascending columns, empty ones left out. False (with
// `error`) for a cell beyond the last column; the cells before it are kept.
bool makeRow(const QVariant *values, qsizetype count, std::vector<Cell> &cells, Strings &strings,
             QString &error)
{
    cells.clear();
    for (qsizetype c = 0; c < count; ++c) {
        Cell cell;
        if (!makeCell(values[c], cell, strings))
            continue;
        if (c >= XlsWriter::MaxColumns) {
            error = QStringLiteral("A folha tem mais de %1 colunas.").arg(XlsWriter::MaxColumns);
            return false;
        }
        cell.column = quint16(c);
        cells.push_back(cell);
    }
    return true;
}

QVariantList asValues(const QStringList &texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString &t : texts)
        values << t;
    return values;
}

const QString TooLarge =
    QStringLiteral("A folha de cálculo excede o tamanho máximo de um ficheiro .xls.");

void bof(Out &o, quint16 kind)
{
    o.header(RecBof, 16);
    o.u16(0x0600); // BIFF8
    o.u16(kind);
    o.u16(0x0DBB); // build
    o.u16(0x07CC); // year
    o.u32(0);      // file history
    o.u32(6);      // lowest version that can read the file: BIFF8
}

// The workbook globals, up to and including their EOF. Answers where each
// sheet's BOUNDSHEET keeps the sheet's offset, written as 0 until the sheet's
// place is known.
std::vector<qsizetype> writeGlobals(Out &o, const QString &sheetName, int sheets,
                                    const Strings &strings, quint32 references)
{
    bof(o, 0x0005);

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
        o.u16(200);               // 10 pt in twentieths of a point
        const bool bold = f == 4; // the fifth record is font 5
        o.u16(bold ? 0x0001 : 0); // the bold flag repeats the weight below
        o.u16(0x7FFF);            // automatic colour
        o.u16(bold ? 700 : 400);
        o.u16(0); // no super/subscript
        o.u8(0);  // no underline
        o.u8(0);  // family
        o.u8(0);  // character set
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
        o.u8(used); // attributes this XF sets itself
        o.u32(0);   // no borders
        o.u32(0);
        o.u16(0x20C0); // default pattern colours
    };
    xf(0, 0, true, 0x00); // 0: the Normal style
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
        const QString name = numberedSheetName(sheetName, s);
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
    const quint32 uniqueCount = strings.count();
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
        const Strings::Entry s = strings.at(i);
        const int charSize = s.wide ? 2 : 1;
        if (room < 3 + charSize)
            nextRecord();
        if (i % bucketSize == 0)
            buckets.emplace_back(quint32(o.pos()), quint16(o.pos() - recordStart));
        o.u16(quint16(s.length));
        o.u8(s.wide ? 1 : 0);
        room -= 3;
        const char *chars = s.chars;
        qsizetype left = s.length;
        for (;;) {
            const qsizetype n = std::min<qsizetype>(left, room / charSize);
            std::memcpy(o.take(n * charSize), chars, size_t(n * charSize));
            room -= n * charSize;
            chars += n * charSize;
            left -= n;
            if (left == 0)
                break;
            nextRecord();
            o.u8(s.wide ? 1 : 0);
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
    return sheetOffsetAt;
}

// Writes worksheets row by row. The rows of a block of 32 wait until the
// block is complete, since its ROW records come before its cells; the
// DIMENSIONS record is filled in through `patch` when the sheet ends.
class SheetEncoder
{
public:
    using Patch = std::function<void(qsizetype at, const char *data, qsizetype size)>;

    SheetEncoder(Out &o, Patch patch) : m_o(o), m_patch(std::move(patch)) {}

    // BOF, column widths and the headings row (bold) when there are any.
    void begin(bool first, const std::map<int, int> &widths, const std::vector<Cell> &headings)
    {
        m_first = first;
        m_nextRow = 0;
        m_rowMin = m_rowMax = -1;
        m_colMin = XlsWriter::MaxColumns;
        m_colMax = -1;
        bof(m_o, 0x0010);
        for (const auto &[column, pixels] : widths) {
            m_o.header(RecColinfo, 12);
            m_o.u16(quint16(column));
            m_o.u16(quint16(column));
            // Stored in 1/256 of the default font's digit width (7 px),
            // padding included.
            m_o.u16(quint16(std::min(pixels * 256 / 7, 255 * 256)));
            m_o.u16(XfGeneral);
            m_o.u16(pixels == 0 ? 1 : 0); // hidden
            m_o.u16(0);
        }
        m_o.header(RecDimensions, 14);
        m_dimensionsAt = m_o.pos();
        m_o.zeros(14); // filled in by end()
        if (!headings.empty())
            row(headings.data(), headings.size(), true);
    }

    void row(const Cell *cells, size_t count, bool bold)
    {
        if (count > 0) {
            if (m_rowMin < 0)
                m_rowMin = m_nextRow;
            m_rowMax = m_nextRow;
            m_colMin = std::min<int>(m_colMin, cells[0].column);
            m_colMax = std::max<int>(m_colMax, cells[count - 1].column);
        }
        m_block.push_back({m_cells.size(), count, bold});
        m_cells.insert(m_cells.end(), cells, cells + count);
        ++m_nextRow;
        if (m_block.size() == 32)
            writeBlock();
    }

    // Rows of this sheet so far, the headings included.
    qsizetype rows() const { return m_nextRow; }

    void end()
    {
        writeBlock();

        m_o.header(RecWindow2, 18);
        // Grid lines, headers, zeros, default grid colour, outline symbols;
        // the first sheet is the selected and shown one.
        m_o.u16(m_first ? 0x06B6 : 0x00B6);
        m_o.u16(0);
        m_o.u16(0);
        m_o.u16(0x40);
        m_o.u16(0);
        m_o.u16(0);
        m_o.u16(0);
        m_o.u32(0);

        m_o.header(RecEof, 0);

        char d[14];
        const bool empty = m_rowMin < 0;
        qToLittleEndian(empty ? 0u : quint32(m_rowMin), d);
        qToLittleEndian(empty ? 0u : quint32(m_rowMax + 1), d + 4);
        qToLittleEndian(empty ? quint16(0) : quint16(m_colMin), d + 8);
        qToLittleEndian(empty ? quint16(0) : quint16(m_colMax + 1), d + 10);
        qToLittleEndian(quint16(0), d + 12);
        m_patch(m_dimensionsAt, d, 14);
    }

private:
    struct BlockRow {
        size_t first;
        size_t count;
        bool bold;
    };

    // The ROW records of the rows waiting, then their cells.
    void writeBlock()
    {
        const qsizetype top = m_nextRow - qsizetype(m_block.size());
        for (size_t k = 0; k < m_block.size(); ++k) {
            const BlockRow &b = m_block[k];
            if (b.count == 0)
                continue;
            const Cell *cells = m_cells.data() + b.first;
            m_o.header(RecRow, 16);
            m_o.u16(quint16(top + qsizetype(k)));
            m_o.u16(cells[0].column);
            m_o.u16(quint16(cells[b.count - 1].column + 1));
            m_o.u16(0x00FF); // default height
            m_o.u16(0);
            m_o.u16(0);
            m_o.u16(0x0100);
            m_o.u16(XfGeneral);
        }
        for (size_t k = 0; k < m_block.size(); ++k)
            writeCells(quint16(top + qsizetype(k)), m_cells.data() + m_block[k].first,
                       m_block[k].count, m_block[k].bold);
        m_block.clear();
        m_cells.clear();
    }

    void writeCells(quint16 r, const Cell *cells, size_t count, bool bold)
    {
        Out &o = m_o;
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
        for (size_t i = 0; i < count; ++i)
            m_rk[i] = isNumeric(cells[i]) ? toRk(cells[i].number()) : std::nullopt;

        for (size_t i = 0; i < count;) {
            const Cell &c = cells[i];
            if (m_rk[i]) {
                // Neighbouring RK numbers share one MULRK record.
                size_t j = i + 1;
                while (j < count && m_rk[j] && cells[j].column == cells[j - 1].column + 1)
                    ++j;
                if (j - i >= 2) {
                    const auto n = qsizetype(j - i);
                    o.header(RecMulRk, 6 + 6 * n);
                    o.u16(r);
                    o.u16(c.column);
                    for (size_t k = i; k < j; ++k) {
                        o.u16(xfOf(cells[k]));
                        o.u32(*m_rk[k]);
                    }
                    o.u16(cells[j - 1].column);
                } else {
                    o.header(RecRk, 10);
                    o.u16(r);
                    o.u16(c.column);
                    o.u16(xfOf(c));
                    o.u32(*m_rk[i]);
                }
                i = j;
                continue;
            }
            switch (c.kind) {
            case Kind::Text:
                o.header(RecLabelSst, 10);
                o.u16(r);
                o.u16(c.column);
                o.u16(xfOf(c));
                o.u32(c.string());
                break;
            case Kind::Number:
            case Kind::Date:
            case Kind::DateTime:
                o.header(RecNumber, 14);
                o.u16(r);
                o.u16(c.column);
                o.u16(xfOf(c));
                o.f64(c.number());
                break;
            case Kind::Boolean:
            case Kind::Error:
                o.header(RecBoolErr, 8);
                o.u16(r);
                o.u16(c.column);
                o.u16(xfOf(c));
                o.u8(c.kind == Kind::Boolean ? quint8(c.number()) : 0x24); // 0x24: #NUM!
                o.u8(c.kind == Kind::Error ? 1 : 0);
                break;
            }
            ++i;
        }
    }

    Out &m_o;
    Patch m_patch;
    bool m_first = true;
    qsizetype m_nextRow = 0;
    qsizetype m_rowMin = -1, m_rowMax = -1;
    int m_colMin = XlsWriter::MaxColumns, m_colMax = -1;
    qsizetype m_dimensionsAt = 0;
    std::vector<BlockRow> m_block;
    std::vector<Cell> m_cells;
    std::array<std::optional<quint32>, XlsWriter::MaxColumns> m_rk;
};

// The compound file around a workbook stream of `used` bytes: the header
// sector before it, the zeros that fill its last sector (and bring a small
// stream up to the mini-stream cut-off, so that it need not go in the mini
// stream), and the FAT, DIFAT and directory sectors after it.
struct Envelope {
    QByteArray head;
    qsizetype padding = 0;
    QByteArray tail;
};

Envelope compoundFile(qsizetype used)
{
    const qsizetype streamSize = std::max<qsizetype>(used, MiniStreamCutoff);
    const auto streamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
    Envelope env;
    env.padding = qsizetype(streamSectors) * SectorSize - used;

    // Sectors: the stream, the FAT, the DIFAT (only past 109 FAT sectors),
    // then one directory sector. The FAT describes itself too, so its size
    // is found by iterating.
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + fatSectors + difatSectors + 1;
        const quint32 fat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 difat =
            fat > HeaderDifatEntries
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
    env.tail = fat.finish();

    Out header(SectorSize);
    static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.take(8), Signature, 8);
    header.zeros(16);   // class id
    header.u16(0x003E); // minor version
    header.u16(0x0003); // version 3: 512-byte sectors
    header.u16(0xFFFE); // little-endian
    header.u16(9);      // sector size 2^9
    header.u16(6);      // mini sector size 2^6
    header.zeros(6);
    header.u32(0); // directory sectors (always 0 in version 3)
    header.u32(fatSectors);
    header.u32(directorySector);
    header.u32(0); // transactions unused
    header.u32(quint32(MiniStreamCutoff));
    header.u32(EndOfChain); // no mini FAT
    header.u32(0);
    header.u32(difatSectors ? difatStart : EndOfChain);
    header.u32(difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        header.u32(i < fatSectors ? fatStart + i : FreeSect);
    env.head = header.finish();

    return env;
}

} // namespace

// --- XlsWriter -----------------------------------------------------------------------

XlsWriter::XlsWriter() : m_strings(std::make_unique<Strings>()) {}

XlsWriter::~XlsWriter() = default;

void XlsWriter::setSheetName(const QString &name)
{
    m_sheetName = cleanSheetName(name);
}

void XlsWriter::setColumnHeadings(const QStringList &captions)
{
    m_headings.clear();
    QString error;
    const QVariantList values = asValues(captions);
    if (!makeRow(values.constData(), values.size(), m_headings, *m_strings, error))
        rejectCell(error);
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
    QString error;
    if (!makeRow(cells.constData(), cells.size(), row.cells, *m_strings, error))
        rejectCell(error);
    m_rows.push_back(std::move(row));
    return int(m_rows.size()) - 1;
}

bool XlsWriter::setCell(int row, int column, const QVariant &value)
{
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

bool XlsWriter::makeCell(const QVariant &value, Cell &cell)
{
    return zunedi::makeCell(value, cell, *m_strings);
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
    if (m_strings->full()) {
        fail(TooLarge);
        return {};
    }
    m_error.clear();

    const int sheets = sheetCount();
    const bool hasHeadings = !m_headings.empty();
    const qsizetype perSheet = MaxSheetRows - (hasHeadings ? 1 : 0);

    // How many cells refer to the string table (SST counts references as
    // well as strings).
    qsizetype cellCount = qsizetype(m_headings.size()) * sheets;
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

    const std::vector<qsizetype> sheetOffsetAt =
        writeGlobals(o, m_sheetName, sheets, *m_strings, references);

    SheetEncoder sheet(o, [&o](qsizetype at, const char *data, qsizetype size) {
        std::memcpy(o.ptr(at), data, size_t(size));
    });
    for (int s = 0; s < sheets; ++s) {
        o.patch32(sheetOffsetAt[size_t(s)], quint32(o.pos()));
        const qsizetype first = s * perSheet;
        const qsizetype last = std::min<qsizetype>(qsizetype(m_rows.size()), first + perSheet);
        sheet.begin(s == 0, m_widths, m_headings);
        for (qsizetype r = first; r < last; ++r) {
            const Row &row = m_rows[size_t(r)];
            sheet.row(row.cells.data(), row.cells.size(), row.heading);
        }
        sheet.end();
        if (o.pos() > MaxStreamSize) {
            fail(TooLarge);
            return {};
        }
    }
    return o.finish();
}

bool XlsWriter::save(const QString &path)
{
    const QByteArray stream = workbookStream();
    if (stream.isEmpty())
        return false;
    const Envelope env = compoundFile(stream.size());
    const QByteArray padding(env.padding, '\0');

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(env.head) != env.head.size() || file.write(stream) != stream.size() ||
        file.write(padding) != padding.size() || file.write(env.tail) != env.tail.size() ||
        !file.commit())
        return fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

// --- XlsStreamWriter -----------------------------------------------------------------

// The worksheets go to a temporary file as the rows come; commit() writes
// the globals (which need every string and the number of sheets) into the
// .xls, then copies the worksheets after them.
struct XlsStreamWriter::Impl {
    // Bytes kept before they go to the temporary file.
    static constexpr qsizetype Chunk = 1 << 20;

    explicit Impl(const QString &path)
        : path(path),
          sheets(QDir(QDir::tempPath()).filePath(QStringLiteral("zunedi-xls-XXXXXX.tmp")))
    {
    }

    QString path;
    QString sheetName = QStringLiteral("Folha1");
    std::vector<Cell> headings;
    std::map<int, int> widths;
    Strings strings;
    QTemporaryFile sheets;
    Out out{Chunk + Chunk / 4};
    SheetEncoder sheet{
        out, [this](qsizetype at, const char *data, qsizetype size) { patch(at, data, size); }};
    std::vector<qsizetype> sheetStarts; // in the worksheets file
    qint64 rows = 0;
    quint32 references = 0;
    bool started = false;
    bool done = false;
    QString error; // sticks: the workbook can no longer be written
    std::vector<Cell> cells;

    bool fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    bool handOver()
    {
        if (!sheets.isOpen() && !sheets.open())
            return fail(
                QStringLiteral(
                    "Não foi possível criar um ficheiro temporário para a folha de cálculo: %1")
                    .arg(sheets.errorString()));
        if (sheets.write(out.pending(), out.pendingSize()) != out.pendingSize())
            return fail(
                QStringLiteral(
                    "Não foi possível escrever o ficheiro temporário da folha de cálculo: %1")
                    .arg(sheets.errorString()));
        out.handedOver();
        if (out.base() > MaxStreamSize)
            return fail(TooLarge);
        return true;
    }

    // Bytes already handed over are rewritten in the file, the others in
    // the buffer.
    void patch(qsizetype at, const char *data, qsizetype size)
    {
        const qsizetype inFile = std::clamp<qsizetype>(out.base() - at, 0, size);
        if (inFile > 0) {
            const qint64 end = sheets.pos();
            if (!sheets.seek(at) || sheets.write(data, inFile) != inFile || !sheets.seek(end))
                fail(QStringLiteral(
                         "Não foi possível escrever o ficheiro temporário da folha de cálculo: %1")
                         .arg(sheets.errorString()));
        }
        if (inFile < size)
            std::memcpy(out.ptr(at + inFile), data + inFile, size_t(size - inFile));
    }

    void startSheet()
    {
        if (started)
            sheet.end();
        started = true;
        sheetStarts.push_back(out.pos());
        sheet.begin(sheetStarts.size() == 1, widths, headings);
        for (const Cell &c : headings)
            references += c.kind == Kind::Text ? 1 : 0;
    }

    qsizetype perSheet() const { return MaxSheetRows - (headings.empty() ? 0 : 1); }
    static constexpr int MaxSheetRows = XlsWriter::MaxSheetRows;
};

XlsStreamWriter::XlsStreamWriter(const QString &path) : d(std::make_unique<Impl>(path)) {}

XlsStreamWriter::~XlsStreamWriter() = default;

void XlsStreamWriter::setSheetName(const QString &name)
{
    if (!d->started)
        d->sheetName = cleanSheetName(name);
}

void XlsStreamWriter::setColumnHeadings(const QStringList &captions)
{
    if (d->started)
        return;
    QString error;
    const QVariantList values = asValues(captions);
    if (!makeRow(values.constData(), values.size(), d->headings, d->strings, error))
        d->fail(error);
}

void XlsStreamWriter::setColumnWidth(int column, int pixels)
{
    if (!d->started && column >= 0 && column < XlsWriter::MaxColumns)
        d->widths[column] = std::max(pixels, 0);
}

bool XlsStreamWriter::addRow(const QVariantList &cells, RowStyle style)
{
    return addRow(cells.constData(), cells.size(), style);
}

bool XlsStreamWriter::addRow(const QVariant *cells, qsizetype count, RowStyle style)
{
    if (!d->error.isEmpty() || d->done)
        return false;
    QString error;
    if (!makeRow(cells, count, d->cells, d->strings, error))
        return d->fail(error);
    if (d->strings.full())
        return d->fail(TooLarge);
    if (!d->started || d->sheet.rows() - (d->headings.empty() ? 0 : 1) == d->perSheet())
        d->startSheet();
    for (const Cell &c : d->cells)
        d->references += c.kind == Kind::Text ? 1 : 0;
    d->sheet.row(d->cells.data(), d->cells.size(), style == RowStyle::Heading);
    ++d->rows;
    if (d->out.pendingSize() >= Impl::Chunk)
        return d->handOver();
    return true;
}

qint64 XlsStreamWriter::rowCount() const
{
    return d->rows;
}

int XlsStreamWriter::sheetCount() const
{
    return std::max(1, int(d->sheetStarts.size()));
}

QString XlsStreamWriter::errorString() const
{
    return d->error;
}

bool XlsStreamWriter::commit()
{
    if (d->done)
        return d->fail(QStringLiteral("A folha de cálculo já foi gravada."));
    if (!d->error.isEmpty())
        return false;
    d->done = true;
    if (!d->started)
        d->startSheet(); // an empty workbook still has its sheet
    d->sheet.end();
    if (!d->handOver())
        return false;
    const qsizetype sheetsSize = d->out.base();

    Out globals(4096 + d->strings.bytes() + d->strings.bytes() / MaxRecordData * 5 +
                qsizetype(d->sheetStarts.size()) * 64);
    const std::vector<qsizetype> sheetOffsetAt =
        writeGlobals(globals, d->sheetName, int(d->sheetStarts.size()), d->strings, d->references);
    const qsizetype globalsSize = globals.pos();
    for (size_t s = 0; s < sheetOffsetAt.size(); ++s)
        globals.patch32(sheetOffsetAt[s], quint32(globalsSize + d->sheetStarts[s]));
    const QByteArray head = globals.finish();
    if (globalsSize + sheetsSize > MaxStreamSize)
        return d->fail(TooLarge);
    const Envelope env = compoundFile(globalsSize + sheetsSize);

    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly))
        return d->fail(QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                           .arg(QDir::toNativeSeparators(d->path), file.errorString()));
    const auto written = [&file](const QByteArray &bytes) {
        return file.write(bytes) == bytes.size();
    };
    bool ok = written(env.head) && written(head) && d->sheets.seek(0);
    QByteArray chunk(Impl::Chunk, Qt::Uninitialized);
    for (qsizetype left = sheetsSize; ok && left > 0;) {
        const qint64 n = d->sheets.read(chunk.data(), std::min<qsizetype>(left, chunk.size()));
        ok = n > 0 && file.write(chunk.constData(), n) == n;
        left -= n;
    }
    chunk.fill('\0', env.padding);
    ok = ok && written(chunk) && written(env.tail);
    if (!ok || !file.commit()) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : d->sheets.errorString();
        file.cancelWriting();
        return d->fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                           .arg(QDir::toNativeSeparators(d->path), reason));
    }
    d->sheets.close();
    return true;
}
} // namespace zunedi
