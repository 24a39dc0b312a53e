/*
 * Implements the fixed-point Currency: reading it from doubles, text and QVariant, rounding it to
 * fewer places, printing it as plain text, and multiplying and dividing it. Intermediate values
 * use a 128-bit integer, so the product of two raw counts cannot overflow before it is rounded.
 * divideRounded is the one rounding kernel, called by roundRaw, operator* and operator/ with the
 * tie rule each needs. Their results then pass through saturate, which pins out-of-range values to
 * the qint64 limits.
 */
#include "core/platform/currency.h"

#include "core/platform/decimal.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zunedi {

namespace {

using Wide = __int128;

constexpr Wide RawMax = std::numeric_limits<qint64>::max();
constexpr Wide RawMin = std::numeric_limits<qint64>::min();

// Results that do not fit are pinned to the nearest representable amount:
// no operator here has an error path, and a saturated value is still
// obviously wrong to anyone reading the output, unlike a wrapped one.
qint64 saturate(Wide v)
{
    if (v > RawMax)
        return std::numeric_limits<qint64>::max();
    if (v < RawMin)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

enum class Tie { Even, AwayFromZero };

// n / d rounded to the nearest integer, ties as asked; d > 0.
Wide divideRounded(Wide n, Wide d, Tie tie)
{
    Wide q = n / d; // truncates toward zero
    Wide r = n % d; // same sign as n
    const Wide twice = (r < 0 ? -r : r) * 2;
    // Twice the remainder is compared with d, so no fractional half is needed: for n = 25 and d =
    // 10, q = 2, r = 5 and twice = 10 equals d. Even leaves 2 because q is even, AwayFromZero
    // gives 3, and for n = -25 AwayFromZero gives -3.
    const bool up = twice > d || (twice == d && (tie == Tie::AwayFromZero || (q % 2) != 0));
    if (up)
        q += n < 0 ? -1 : 1;
    return q;
}

qint64 roundRaw(qint64 raw, int decimals, Tie tie)
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 unit = pow10(4 - decimals);
    // Raw 123456 (12.3456) rounded to 2 decimals uses unit 100: divideRounded gives 1235
    // (remainder 56 > 50), and times 100 that is 123500, i.e. 12.35.
    return saturate(divideRounded(raw, unit, tie) * unit);
}

} // namespace

std::optional<Currency> Currency::fromDouble(double value)
{
    // Scale in double and round the product half to even, as the OLE
    // conversion behind CCur does, so results match the Sage client's.
    const double scaled = std::nearbyint(value * double(Scale));
    // The bounds are ±2^63 as doubles. The upper one is exclusive because 2^63 itself does not fit
    // in qint64, and isfinite rejects NaN and infinity.
    if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 ||
        scaled >= 9223372036854775808.0)
        return std::nullopt;
    return fromRaw(qint64(scaled));
}

std::optional<Currency> Currency::fromString(const QString &text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }

    // Significant digits and the power of ten they are scaled by.
    QString digits;
    qint64 exponent = 0;
    int mantissaDigits = 0;
    // Only ASCII digits count, so other Unicode digits that isDigit accepts end the number, and
    // the later i != n check then fails.
    for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++mantissaDigits)
        digits += s[i];
    // Point and comma are both decimal marks and there is no thousands separator: "1,234.5" stops
    // at the '.' and gives nullopt.
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        for (++i; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++mantissaDigits) {
            digits += s[i];
            --exponent;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'-' || s[i] == u'+')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        qint64 e = 0;
        int expDigits = 0;
        for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++expDigits)
            e = std::min<qint64>(e * 10 + s[i].digitValue(), 1'000'000);
        if (expDigits == 0)
            return std::nullopt;
        exponent += expNegative ? -e : e;
    }
    if (i != n)
        return std::nullopt;

    // Leading zeros carry nothing and would only count against the 19 digits
    // an int64 can hold.
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits[firstSignificant] == u'0')
        ++firstSignificant;
    digits.remove(0, firstSignificant);
    if (digits.isEmpty())
        return fromRaw(0);

    // raw = digits × 10^(exponent + 4)
    const qint64 shift = exponent + 4;
    Wide magnitude = 0;
    if (shift >= 0) {
        // Digits plus shift is the length of the scaled integer, and 19 digits still fit in
        // qint64; the exact limit is checked after the sign is applied.
        if (digits.size() + shift > 19)
            return std::nullopt;
        for (QChar c : std::as_const(digits))
            magnitude = magnitude * 10 + c.digitValue();
        for (qint64 k = 0; k < shift; ++k)
            magnitude *= 10;
    } else {
        const qint64 drop = -shift;
        // Below a tenth of the last kept decimal: rounds to zero.
        if (drop > digits.size())
            return fromRaw(0);
        const qsizetype keep = digits.size() - drop;
        if (keep > 19)
            return std::nullopt;
        for (qsizetype k = 0; k < keep; ++k)
            magnitude = magnitude * 10 + digits[k].digitValue();
        const QStringView rest = QStringView(digits).mid(keep);
        const int first = rest[0].digitValue();
        bool tail = false;
        for (qsizetype k = 1; k < rest.size(); ++k)
            tail = tail || rest[k] != u'0';
        // This is half to even on the dropped digits. "0.00015" keeps raw 1 with rest "5" and
        // becomes 2 because 1 is odd, while "0.00025" keeps 2 and stays 2. A nonzero digit after
        // the 5 always rounds up.
        if (first > 5 || (first == 5 && (tail || magnitude % 2 != 0)))
            ++magnitude;
    }
    const Wide signedRaw = negative ? -magnitude : magnitude;
    // The check comes after the sign because the negative limit is one larger in magnitude:
    // "-922337203685477.5808" is accepted, and the same text without the minus is not.
    if (signedRaw > RawMax || signedRaw < RawMin)
        return std::nullopt;
    return fromRaw(qint64(signedRaw));
}

std::optional<Currency> Currency::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // True converts to -1, as everywhere in the Sage client.
        return fromInt(value.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::LongLong:
    case QMetaType::Long: {
        const qint64 v = value.toLongLong();
        // Whole numbers must still fit once multiplied by Scale: RawMax / Scale is
        // 922337203685477, and anything beyond it gives nullopt instead of overflowing in fromInt.
        if (v > RawMax / Scale || v < RawMin / Scale)
            return std::nullopt;
        return fromInt(v);
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 v = value.toULongLong();
        if (v > quint64(RawMax / Scale))
            return std::nullopt;
        return fromInt(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QString:
        return fromString(value.toString());
    case QMetaType::QByteArray:
        return fromString(QString::fromLatin1(value.toByteArray()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toCurrency();
    return std::nullopt;
}

Currency Currency::roundedHalfEven(int decimals) const
{
    return fromRaw(roundRaw(m_raw, decimals, Tie::Even));
}

Currency Currency::roundedHalfAway(int decimals) const
{
    return fromRaw(roundRaw(m_raw, decimals, Tie::AwayFromZero));
}

QString Currency::toPlainString() const
{
    const Wide magnitude = m_raw < 0 ? -Wide(m_raw) : Wide(m_raw);
    const quint64 whole = quint64(magnitude / Scale);
    quint64 fraction = quint64(magnitude % Scale);
    QString text = m_raw < 0 ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    if (fraction != 0) {
        // Padding before trimming keeps the leading zeros of the fraction: raw 10500 gives whole 1
        // and fraction 500, padded "0500", trimmed "05", so the text is "1.05".
        QString decimals = QString::number(fraction).rightJustified(4, u'0');
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u'.' + decimals;
    }
    return text;
}

Currency Currency::operator*(Currency o) const
{
    // The raw product carries eight decimals, and one division by Scale brings it back to four:
    // 1.5 × 2.25 is 15000 × 22500 = 337500000, / 10000 = 33750, i.e. 3.375.
    return fromRaw(saturate(divideRounded(Wide(m_raw) * Wide(o.m_raw), Scale, Tie::Even)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        return Currency();
    // The numerator is scaled first, so the quotient keeps four decimals: 1 ÷ 3 is 10000 × 10000 /
    // 30000 = 3333.33…, rounded to raw 3333, i.e. 0.3333.
    Wide n = Wide(m_raw) * Scale;
    Wide d = o.m_raw;
    // divideRounded requires d > 0, so the sign moves to the numerator and the quotient keeps it.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromRaw(saturate(divideRounded(n, d, Tie::Even)));
}

} // namespace zunedi
