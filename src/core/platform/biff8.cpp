/*
 * Encodes an Excel BIFF8 workbook stream. makeCell and makeRow turn QVariant values into typed
 * cells, and put each text into Strings, a pool that keeps one copy of each text. writeGlobals
 * writes the workbook-wide records, including the shared string table split over CONTINUE records
 * and its EXTSST index, and answers where each sheet's stream offset must be patched. SheetEncoder
 * writes one worksheet at a time: begin reserves DIMENSIONS, row buffers rows 32 at a time, and
 * end flushes them and patches DIMENSIONS. The string table that writeGlobals writes holds only
 * the texts interned before it is called.
 */
#include "core/platform/biff8.h"

#include "core/platform/currency.h"
#include "core/platform/decimal.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace zunedi::xlsdetail {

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

// Cell formats: 15 is the default cell XF; 16 and 17 show dates; the bold
// copies of the three follow at +3.
constexpr quint16 XfGeneral = 15;
constexpr quint16 XfDate = 16;
constexpr quint16 XfDateTime = 17;
constexpr quint16 XfBoldOffset = 3;
constexpr quint16 FormatDate = 164; // first number format id free for the file's own
constexpr quint16 FormatDateTime = 165;
constexpr quint16 FontBold = 5; // font index 4 does not exist in BIFF

// A single character above U+00FF makes the whole string UTF-16. An empty string stays compressed.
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
    // Wide output takes two bytes per UTF-16 code unit, so a surrogate pair goes out as its two
    // units. Compressed output keeps only each character's low byte, which is why callers choose
    // `wide` with needsWide first.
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
    // The length counts characters (UTF-16 code units), not bytes, and the width flag follows it.
    o.u8(quint8(s.size()));
    o.u8(wide ? 1 : 0);
    putChars(o, s.constData(), s.size(), wide);
}

qsizetype shortStringSize(const QString &s)
{
    // Matches what putShortString writes: a length byte, a flag byte, then the characters. For
    // example, "Arial" takes 2 + 5 = 7 bytes.
    return 2 + s.size() * (needsWide(s.constData(), s.size()) ? 2 : 1);
}

// RK is the compact number form: a 30-bit integer or the top 30 bits of a
// double, optionally scaled by 1/100. Only values it gives back exactly.
std::optional<quint32> toRk(double v)
{
    // Integer values below 2^29 in size fit RK's 30-bit signed field. For example, 12 gives (12 <<
    // 2) | 2 = 50, where bit 1 marks an integer and bit 0 being clear means no /100.
    constexpr double Limit = 536870912.0; // 2^29
    if (v >= -Limit && v < Limit) {
        if (v == std::trunc(v))
            return (quint32(qint32(v)) << 2) | 2u;
        // A value with at most two exact decimals is stored as hundredths, with bit 0 set. For
        // example, 12.34 gives 1234, and 1234 / 100 == 12.34 holds, so the result is (1234 << 2) |
        // 3. The back-division test rejects values that would not read back identically.
        const double scaled = std::round(v * 100);
        if (scaled >= -Limit && scaled < Limit && scaled / 100 == v)
            return (quint32(qint32(scaled)) << 2) | 3u;
    }
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // A double whose low 34 bits are all zero keeps its top 30 bits, and its two flag bits come
    // out clear (plain double, unscaled). For example, 0.5 gives 0x3FE00000. Anything else has no
    // RK form and is written as NUMBER.
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

// Excel's 1900 date system counts a 29 February 1900 that never was, so
// serials from 1 March 1900 on are one day ahead of a plain count.
std::optional<double> dateSerial(const QDate &d)
{
    // Counts days from 30 Dec 1899. Worked out, 1 Jan 1900 is 2 days after that, minus 1, giving
    // serial 1. 1 Mar 1900 is 61 days after it and keeps 61, because Excel gives serial 60 to the
    // missing 29 February. Dates outside 1900–9999, and invalid dates, answer nullopt.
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

QString numberedSheetName(const QString &base, int sheet)
{
    // Sheet 0 keeps the base name unchanged. Sheet n gets " (n+1)", with the base cut so the
    // result stays within 31 characters. For example, sheet 1 of a 31-character base keeps 27
    // characters plus " (2)".
    if (sheet == 0)
        return base;
    const QString suffix = QStringLiteral(" (%1)").arg(sheet + 1);
    QString cut = base.left(31 - suffix.size());
    // Drops the blanks left at the cut, so the result never reads "Name  (2)".
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + suffix;
}

// `kind` is the BIFF substream type: 0x0005 for the workbook globals and 0x0010 for a worksheet.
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

} // namespace

QString cleanSheetName(const QString &name)
{
    // The cut to 31 characters comes before the replacements, so the result is never longer than
    // 31. For example, "Vendas 1/2" becomes "Vendas 1_2".
    QString s = name.left(31);
    for (QChar &c : s)
        if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' ||
            c == u']')
            c = u'_';
    // Excel refuses a sheet name that begins or ends with an apostrophe, so each such end is
    // replaced.
    if (s.startsWith(u'\''))
        s[0] = u'_';
    if (s.endsWith(u'\''))
        s[s.size() - 1] = u'_';
    // An empty or all-blank name falls back to "Folha1".
    if (s.trimmed().isEmpty())
        s = QStringLiteral("Folha1");
    return s;
}

// --- The shared string table ---------------------------------------------------------

quint32 Strings::intern(QStringView s)
{
    // Builds the string's SST form in m_scratch: a 16-bit length, the width flag, then the
    // characters. That byte form is both the hash key and what the pool stores, so equal texts
    // always share one index.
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
    // Only 32 bits of the hash are kept. The same value sits in each Slot and drives rehash.
    const auto hash = quint32(qHash(QByteArrayView(m_scratch)));

    // Keeps the table at most half full, and probing relies on that to reach an empty slot. Slots
    // are a power of two (64, then doubling), so `mask` replaces a modulo.
    if ((m_offsets.size() + 1) * 2 > m_slots.size())
        rehash();
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    // Linear probing. A slot's `index` is the string number plus one, so 0 marks an empty slot.
    while (m_slots[i].index != 0) {
        const Slot &slot = m_slots[i];
        if (slot.hash == hash) {
            const char *e = m_pool.constData() + m_offsets[slot.index - 1];
            // Equal hashes alone are not trusted: the stored bytes must match in size and content.
            if (entrySize(e) == size && std::memcmp(e, m_scratch.constData(), size_t(size)) == 0)
                return slot.index - 1;
        }
        i = (i + 1) & mask;
    }
    // When the pool would pass MaxStreamSize, nothing is added and the call answers 0. Since 0 is
    // also the first string's index, only m_full tells the two cases apart.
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

void Strings::rehash()
{
    // ("slots" is a Qt keyword.)
    std::vector<Slot> grown(std::max<size_t>(64, m_slots.size() * 2));
    // Each occupied slot is reinserted by its stored hash, with the same linear probing. String
    // numbers and pool offsets do not change, so indices already handed out stay valid.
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

// --- Cells ---------------------------------------------------------------------------

bool makeCell(const QVariant &value, Cell &cell, Strings &strings)
{
    // A null value makes no cell (false), and makeRow then leaves that column empty. An empty
    // string does the same, through `text`.
    if (value.isNull())
        return false;
    const auto text = [&](const QString &s) {
        if (s.isEmpty())
            return false;
        cell.kind = Kind::Text;
        // Text longer than MaxTextLength is cut to that length. When the cut would fall between a
        // surrogate pair, it keeps one character fewer.
        if (s.size() <= MaxTextLength) {
            cell.setString(strings.intern(s));
        } else {
            qsizetype n = MaxTextLength;
            if (s.at(n - 1).isHighSurrogate()) // never leave half a character
                --n;
            cell.setString(strings.intern(QStringView(s).left(n)));
        }
        return true;
    };
    const auto number = [&](double v) {
        // NaN and infinities cannot be stored as numbers, so they become an error cell, written as
        // #NUM! by writeCells.
        if (std::isfinite(v)) {
            cell.kind = Kind::Number;
            cell.setNumber(v);
        } else {
            cell.kind = Kind::Error;
        }
        return true;
    };
    // The time becomes a fraction of a day added to the serial. For example, 1 Mar 1900 12:00
    // gives 61 + 43200000 / 86400000 = 61.5.
    const auto date = [&](const QDate &d, qint64 msecsOfDay) {
        const std::optional<double> serial = dateSerial(d);
        if (!serial) // Excel has no date before 1900: keep it readable as text
            return text(msecsOfDay ? QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : d.toString(QStringLiteral("yyyy-MM-dd")));
        // Date and DateTime differ only in which XF, and so which format, writeCells gives them.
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
        // Booleans keep 1 or 0 as their number, which BOOLERR later writes as its value byte.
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
    // Currency and Decimal are known only by their runtime meta type, so they are checked after
    // the switch.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return number(static_cast<const Currency *>(data)->toDouble());
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return number(static_cast<const Decimal *>(data)->toDouble());
    // Any other type is stored as its string form. When that form is empty, no cell is made.
    return text(value.toString());
}

bool makeRow(const QVariant *values, qsizetype count, std::vector<Cell> &cells, Strings &strings,
             QString &error)
{
    // Each cell's column is its index in `values`, so columns always ascend even where skipped
    // values leave gaps. SheetEncoder relies on that order for a row's first and last column and
    // for MULRK runs.
    cells.clear();
    for (qsizetype c = 0; c < count; ++c) {
        Cell cell;
        if (!makeCell(values[c], cell, strings))
            continue;
        // The column limit applies only to cells actually made, so null or empty values past
        // MaxColumns are accepted. An error leaves `cells` holding the columns made up to that
        // point.
        if (c >= MaxColumns) {
            error = QStringLiteral("A folha tem mais de %1 colunas.").arg(MaxColumns);
            return false;
        }
        cell.column = quint16(c);
        cells.push_back(cell);
    }
    return true;
}

// Each text becomes a QString value, so an empty text gives an empty column.
QVariantList asValues(const QStringList &texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString &t : texts)
        values << t;
    return values;
}

QString tooLarge()
{
    return QStringLiteral("A folha de cálculo excede o tamanho máximo de um ficheiro .xls.");
}

// --- Workbook globals ----------------------------------------------------------------

std::vector<qsizetype> writeGlobals(Out &o, const QString &sheetName, int sheets,
                                    const Strings &strings, quint32 references)
{
    // Record order matters here: BOF, codepage, window, date mode, fonts, formats, XFs, style,
    // sheet entries, SST, EXTSST, then EOF.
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
    // Five FONT records become fonts 0, 1, 2, 3 and 5, because index 4 is skipped. That makes the
    // fifth record the bold one reached as FontBold.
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

    // FORMAT data is the id, the character count and a compressed-width flag, followed by one byte
    // per character. The codes used are plain ASCII, so flag 0 holds.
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
    // XF numbers come from the order of these calls. The plain formats must stay at 15–17 and
    // their bold copies at 18–20, exactly XfBoldOffset higher, or xfOf in writeCells picks the
    // wrong format.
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

    // Each entry is the stream position of a sheet's 32-bit BOF offset. The caller patches it once
    // that sheet's place is known.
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
    // At least 8 strings per EXTSST bucket, and no more than about 128 buckets. For example, 1000
    // strings give buckets of 8, and 5000 give buckets of 40 (125 buckets).
    const quint32 bucketSize = std::max<quint32>(8, (uniqueCount + 127) / 128);
    std::vector<std::pair<quint32, quint16>> buckets;
    buckets.reserve((uniqueCount + bucketSize - 1) / bucketSize);
    qsizetype recordStart = o.pos();
    // The record is started with length 0. nextRecord, or the patch after the loop, fills in the
    // real length. The two counts take 8 bytes of the record, hence `MaxRecordData - 8`.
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
        // A string's 3-byte header and at least one character must fit. Otherwise a CONTINUE
        // record starts first, so a header is never split.
        if (room < 3 + charSize)
            nextRecord();
        // A bucket records the string's absolute stream position and its offset inside the current
        // record, taken before its header.
        if (i % bucketSize == 0)
            buckets.emplace_back(quint32(o.pos()), quint16(o.pos() - recordStart));
        o.u16(quint16(s.length));
        o.u8(s.wide ? 1 : 0);
        room -= 3;
        const char *chars = s.chars;
        qsizetype left = s.length;
        for (;;) {
            // Copies as many whole characters as fit, so a two-byte character is never split. Each
            // continuation costs one byte for the repeated width flag before the rest of the
            // characters.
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
    // Sets the length of the last SST or CONTINUE record, which no nextRecord call has closed.
    o.patch16(recordStart + 2, quint16(MaxRecordData - room));

    // EXTSST holds the bucket size, then 8 bytes per bucket: stream position, offset in record,
    // and a reserved zero.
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

// --- Worksheets ----------------------------------------------------------------------

void SheetEncoder::begin(bool first, const std::map<int, int> &widths,
                         const std::vector<Cell> &headings)
{
    // The row and column bounds start at values no cell can have, so end() can tell an empty sheet
    // apart.
    m_first = first;
    m_nextRow = 0;
    m_rowMin = m_rowMax = -1;
    m_colMin = MaxColumns;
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
    // DIMENSIONS comes before the cells but depends on all of them, so its 14 bytes are reserved
    // here and filled by end() through m_patch.
    m_dimensionsAt = m_o.pos();
    m_o.zeros(14); // filled in by end()
    // Headings, when given, become row 0 in bold.
    if (!headings.empty())
        row(headings.data(), headings.size(), true);
}

void SheetEncoder::row(const Cell *cells, size_t count, bool bold)
{
    // The column bounds use the first and last cells, which holds because makeRow hands cells in
    // ascending column order. An empty row still takes a row number but adds no bounds.
    if (count > 0) {
        if (m_rowMin < 0)
            m_rowMin = m_nextRow;
        m_rowMax = m_nextRow;
        m_colMin = std::min<int>(m_colMin, cells[0].column);
        m_colMax = std::max<int>(m_colMax, cells[count - 1].column);
    }
    m_block.push_back({m_cells.size(), count, bold});
    // The cells are copied, so the caller may reuse its vector for the next row.
    m_cells.insert(m_cells.end(), cells, cells + count);
    ++m_nextRow;
    // Rows go out in blocks of 32: all their ROW records first, then their cells.
    if (m_block.size() == 32)
        writeBlock();
}

void SheetEncoder::end()
{
    // Flushes the rows left over when the count is not a multiple of 32.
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
    // Row and column ends are stored one past the last. For example, rows 0–9 and columns 0–3 give
    // 0, 10, 0, 4. An empty sheet gets all zeros.
    const bool empty = m_rowMin < 0;
    qToLittleEndian(empty ? 0u : quint32(m_rowMin), d);
    qToLittleEndian(empty ? 0u : quint32(m_rowMax + 1), d + 4);
    qToLittleEndian(empty ? quint16(0) : quint16(m_colMin), d + 8);
    qToLittleEndian(empty ? quint16(0) : quint16(m_colMax + 1), d + 10);
    qToLittleEndian(quint16(0), d + 12);
    m_patch(m_dimensionsAt, d, 14);
}

// The ROW records of the rows waiting, then their cells.
void SheetEncoder::writeBlock()
{
    // m_nextRow already counts every buffered row. For example, after the 32nd row it is 32, so
    // the block starts at row 0.
    const qsizetype top = m_nextRow - qsizetype(m_block.size());
    for (size_t k = 0; k < m_block.size(); ++k) {
        const BlockRow &b = m_block[k];
        // Rows without cells get no ROW record, so they stay at the default height and show empty.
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
        writeCells(quint16(top + qsizetype(k)), m_cells.data() + m_block[k].first, m_block[k].count,
                   m_block[k].bold);
    m_block.clear();
    m_cells.clear();
}

void SheetEncoder::writeCells(quint16 r, const Cell *cells, size_t count, bool bold)
{
    Out &o = m_o;
    // Bold rows use the copy of each XF three places higher. For example, a date in the headings
    // gets XF 19.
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
    // Every cell's RK form is worked out first, so runs of RK numbers can be found ahead of
    // writing.
    for (size_t i = 0; i < count; ++i)
        m_rk[i] = isNumeric(cells[i]) ? toRk(cells[i].number()) : std::nullopt;

    for (size_t i = 0; i < count;) {
        const Cell &c = cells[i];
        if (m_rk[i]) {
            // Neighbouring RK numbers share one MULRK record.
            size_t j = i + 1;
            // A run stops at the first cell without an RK form or at a gap in the columns.
            while (j < count && m_rk[j] && cells[j].column == cells[j - 1].column + 1)
                ++j;
            // A run of two or more becomes one MULRK record: row, first column, an XF and RK pair
            // per cell, then the last column. A lone RK cell gets a plain RK record.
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
        // Numbers, dates and times reach this case only when toRk found no exact form, for example
        // 0.123. They keep their full double in NUMBER.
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
            // The second byte tells Excel whether the first is an error code (1) or a boolean
            // value (0).
            o.u8(c.kind == Kind::Error ? 1 : 0);
            break;
        }
        ++i;
    }
}

} // namespace zunedi::xlsdetail
