/*
 * Keeps an exact decimal as a sign, its significant ASCII digits and a power of ten, and converts
 * it to and from text, doubles, integers, Currency and QVariant. normalise() keeps the form
 * canonical: no leading or trailing '0', and zero is empty digits with exponent 0 and no sign, so
 * the defaulted operator== compares values. Rounding is done on the digit string itself, carry
 * included. At static initialisation, converters are registered so that QVariant can turn a
 * Decimal into text, a double or an integer.
 */
#include "core/platform/decimal.h"

#include <QLocale>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace zunedi {

namespace {

using Wide = __int128;

// Beyond this power of ten a text is not taken as a number: no value the
// program reads comes near it, and digits are spelt out in full.
constexpr int MaxMagnitude = 400;

// Digits significant enough to read back any double; more are binary noise.
constexpr int DoubleDigits = 15;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole magnitude `digits` × 10^exponent (exponent >= 0) if it stays within
// the signed 64-bit range once the sign is applied.
std::optional<qint64> wholeValue(const QByteArray &digits, int exponent, bool negative)
{
    // A qint64 has at most 19 digits, so anything longer is rejected before building; a 19-digit
    // magnitude fits easily in __int128. The sign is applied before the range test, so the
    // minimum, whose magnitude is one past the maximum, is still accepted.
    if (digits.size() + exponent > 19)
        return std::nullopt;
    Wide magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * 10 + (c - '0');
    for (int k = 0; k < exponent; ++k)
        magnitude *= 10;
    const Wide value = negative ? -magnitude : magnitude;
    if (value > Wide(std::numeric_limits<qint64>::max()) ||
        value < Wide(std::numeric_limits<qint64>::min()))
        return std::nullopt;
    return qint64(value);
}

// QVariant's own toString(), toDouble() and toLongLong() read a Decimal as
// the number it is, so code that only shows or sorts values needs no case
// of its own for it.
const bool g_conversoes = [] {
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toPlainString);
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    // Rounded half away from zero; a value beyond the 64-bit range converts to 0, and the int
    // converter below also gives 0 outside the int range.
    QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal &d) {
        return qlonglong(d.rounded(0, Decimal::Rounding::HalfAwayFromZero).toInteger().value_or(0));
    });
    QMetaType::registerConverter<Decimal, int>([](const Decimal &d) {
        const qint64 v = d.rounded(0, Decimal::Rounding::HalfAwayFromZero).toInteger().value_or(0);
        return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? 0
                                                                                          : int(v);
    });
    return true;
}();

} // namespace

// Leading zeros do not change the value; trailing ones move into the exponent, so "1200" with
// exponent 0 becomes "12" with exponent 2.
void Decimal::normalise()
{
    qsizetype first = 0;
    while (first < m_digits.size() && m_digits.at(first) == '0')
        ++first;
    m_digits.remove(0, first);
    qsizetype last = m_digits.size();
    while (last > 0 && m_digits.at(last - 1) == '0')
        --last;
    m_exponent += int(m_digits.size() - last);
    m_digits.truncate(last);
    if (m_digits.isEmpty()) {
        m_negative = false;
        m_exponent = 0;
    }
}

Decimal Decimal::fromInteger(qint64 value)
{
    // The magnitude is taken in unsigned arithmetic so that the minimum qint64 does not overflow
    // when negated.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    Decimal d;
    d.m_negative = value < 0;
    d.m_digits = QByteArray::number(magnitude);
    d.normalise();
    return d;
}

Decimal Decimal::fromCurrency(Currency value)
{
    Decimal d = fromInteger(value.raw());
    // Raw is in ten-thousandths: raw 12345 is "12345" × 10^-4 = 1.2345. Zero is skipped so its
    // exponent stays 0.
    if (!d.isZero())
        d.m_exponent -= 4;
    return d;
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    Decimal d;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        d.m_negative = s[i] == u'-';
        ++i;
    }
    qint64 exponent = 0;
    int mantissaDigits = 0;
    for (; i < n && isAsciiDigit(s[i]); ++i, ++mantissaDigits)
        d.m_digits += char(s[i].unicode());
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        for (++i; i < n && isAsciiDigit(s[i]); ++i, ++mantissaDigits) {
            d.m_digits += char(s[i].unicode());
            --exponent;
        }
    }
    // A sign alone, ".", or "e5" has no mantissa digit and is refused; ".5" is accepted.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == u'-' || s[i] == u'+')) {
            negativeExponent = s[i] == u'-';
            ++i;
        }
        qint64 e = 0;
        int exponentDigits = 0;
        for (; i < n && isAsciiDigit(s[i]); ++i, ++exponentDigits)
            e = std::min<qint64>(e * 10 + s[i].digitValue(), 1'000'000);
        if (exponentDigits == 0)
            return std::nullopt;
        exponent += negativeExponent ? -e : e;
    }
    if (i != n)
        return std::nullopt;

    // Trailing zeros move into the exponent before the range is judged.
    qsizetype last = d.m_digits.size();
    while (last > 0 && d.m_digits.at(last - 1) == '0')
        --last;
    exponent += d.m_digits.size() - last;
    d.m_digits.truncate(last);
    qsizetype first = 0;
    while (first < d.m_digits.size() && d.m_digits.at(first) == '0')
        ++first;
    d.m_digits.remove(0, first);
    // All-zero text such as "-0.00" gives the canonical zero, without a sign.
    if (d.m_digits.isEmpty())
        return Decimal();
    // Example: "1e-3" leaves digits "1" and exponent -3, which is well inside ±400.
    if (exponent > MaxMagnitude || exponent + d.m_digits.size() < -MaxMagnitude)
        return std::nullopt;
    d.m_exponent = int(exponent);
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::optional<Decimal> d =
        fromString(QString::number(value, 'g', QLocale::FloatingPointShortest));
    // Example: 0.1+0.2 has the shortest text 0.30000000000000004, with 17 digits, so it is taken
    // again at 15 and gives 0.3.
    if (d && d->m_digits.size() > DoubleDigits)
        d = fromString(QString::number(value, 'g', DoubleDigits));
    return d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // True converts to -1, as everywhere in the Sage client.
        return fromInteger(value.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return fromInteger(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned values go through text because values above the qint64 maximum would not
        // survive toLongLong().
        return fromString(QString::number(value.toULongLong()));
    case QMetaType::Double:
        return fromDouble(value.toDouble());
    case QMetaType::Float: {
        // The shortest text that reads back as the same float.
        const float f = value.toFloat();
        if (!std::isfinite(f))
            return std::nullopt;
        // Tries 6, 7 and then 8 significant digits; 9 always reads back as the same float.
        for (int digits = 6; digits < 9; ++digits) {
            const QString t = QString::number(double(f), 'g', digits);
            if (t.toFloat() == f)
                return fromString(t);
        }
        return fromString(QString::number(double(f), 'g', 9));
    }
    case QMetaType::QString:
        return fromString(value.toString());
    case QMetaType::QByteArray:
        return fromString(QString::fromLatin1(value.toByteArray()));
    default:
        break;
    }
    // Currency and Decimal are registered types with no fixed id, so the switch cannot name them.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return fromCurrency(value.value<Currency>());
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return std::nullopt;
}

Decimal Decimal::scaled(int power) const
{
    Decimal d = *this;
    // Zero keeps exponent 0 to stay canonical.
    if (!d.isZero())
        d.m_exponent += power;
    return d;
}

Decimal Decimal::rounded(int decimals, Rounding rounding) const
{
    // The value already has at most `decimals` digits after the point, so nothing is dropped.
    if (isZero() || m_exponent >= -decimals)
        return *this;
    // Digits to drop from the right; the value has no trailing zero, so the
    // dropped part is never zero.
    const qsizetype drop = qsizetype(-decimals) - m_exponent;
    const qsizetype size = m_digits.size();
    Decimal r;
    r.m_negative = m_negative;
    r.m_exponent = -decimals;
    // drop == size keeps no digit and the first dropped digit is the leading one; drop > size
    // means the value lies below the kept place, so the first dropped digit is an implied '0' and
    // more digits follow.
    r.m_digits = drop < size ? m_digits.left(size - drop) : QByteArray();
    const char firstDropped = drop <= size ? m_digits.at(size - drop) : '0';
    const bool moreDropped = drop < size ? drop > 1 : drop > size || size > 1;

    // The dropped part is never zero, so Floor truncates a positive value and moves a negative one
    // away from zero. Example: 2.345 to 2 decimals keeps "234" and drops '5' alone; HalfEven keeps
    // 2.34 because 4 is even, while HalfAwayFromZero gives 2.35.
    bool up = false;
    switch (rounding) {
    case Rounding::Floor:
        up = m_negative;
        break;
    case Rounding::HalfAwayFromZero:
        up = firstDropped >= '5';
        break;
    case Rounding::HalfEven: {
        const bool lastOdd = !r.m_digits.isEmpty() && (r.m_digits.back() - '0') % 2 != 0;
        up = firstDropped > '5' || (firstDropped == '5' && (moreDropped || lastOdd));
        break;
    }
    }
    if (up) {
        // The carry runs left through nines: "199" becomes "200"; when every digit was 9, or none
        // was kept, a leading '1' is added (0.5 to 0 decimals gives 1).
        qsizetype k = r.m_digits.size() - 1;
        while (k >= 0 && r.m_digits.at(k) == '9')
            r.m_digits[k--] = '0';
        if (k < 0)
            r.m_digits.prepend('1');
        else
            ++r.m_digits[k];
    }
    // This strips the zeros left by a carry and turns an empty result into zero without a sign, so
    // -0.003 to one decimal, HalfEven, is 0 rather than -0.
    r.normalise();
    return r;
}

std::optional<Currency> Decimal::toCurrency() const
{
    const Decimal r = rounded(4, Rounding::HalfEven);
    if (r.isZero())
        return Currency();
    // After rounding, the exponent is at least -4, so exponent + 4 is never negative, as
    // wholeValue needs. Example: 1.23456 rounds to 1.2346, which is "12346" with exponent 0, raw
    // 12346.
    const std::optional<qint64> raw = wholeValue(r.m_digits, r.m_exponent + 4, r.m_negative);
    if (!raw)
        return std::nullopt;
    return Currency::fromRaw(*raw);
}

std::optional<qint64> Decimal::toInteger() const
{
    if (isZero())
        return 0;
    if (!isInteger())
        return std::nullopt;
    return wholeValue(m_digits, m_exponent, m_negative);
}

double Decimal::toDouble() const
{
    if (isZero())
        return 0.0;
    // Builds text such as "-125e-2" and lets the parser give the nearest double, here -1.25.
    const QByteArray text = (m_negative ? QByteArray("-") : QByteArray()) + m_digits + 'e' +
                            QByteArray::number(m_exponent);
    return text.toDouble();
}

QString Decimal::toPlainString() const
{
    if (isZero())
        return QStringLiteral("0");
    QString out = m_negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(m_digits);
    if (m_exponent >= 0)
        return out + digits + QString(m_exponent, u'0');
    // Examples: "125" with exponent -1 gives whole 2, which is "12.5"; "1963" with exponent -6
    // gives whole -2, which is "0." followed by two zeros and then "1963".
    const qsizetype whole = digits.size() + m_exponent; // digits before the point
    if (whole > 0)
        return out + digits.left(whole) + u'.' + digits.mid(whole);
    return out + QStringLiteral("0.") + QString(-whole, u'0') + digits;
}

} // namespace zunedi
