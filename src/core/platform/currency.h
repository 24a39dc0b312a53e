#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace zunedi {

/// Fixed-point amount with four decimals: a 64-bit count of ten-thousandths.
/// Money never travels as a double; conversions from double round half to
/// even at the fourth decimal, as the Sage client does.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromInt(qint64 units) { return fromRaw(units * Scale); }
    /// Rounds half to even at the fourth decimal. Out of range gives nullopt.
    static std::optional<Currency> fromDouble(double value);
    /// Parses "1234.5", "-0,25", "1e3" (point or comma as decimal mark,
    /// surrounding blanks allowed). Exact for up to four decimals, further
    /// decimals rounded half to even. Anything else gives nullopt.
    static std::optional<Currency> fromString(const QString &text);
    /// Numbers, numeric text and booleans (True is -1, as in VB); NULL and
    /// anything else gives nullopt.
    static std::optional<Currency> fromVariant(const QVariant &value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }

    /// Rounds to `decimals` (0..4) places, half to even (VB's Round).
    Currency roundedHalfEven(int decimals) const;
    /// Rounds to `decimals` (0..4) places, half away from zero (VB's Format).
    Currency roundedHalfAway(int decimals) const;
    /// Whole units, rounded half to even.
    qint64 toIntegerHalfEven() const { return roundedHalfEven(0).m_raw / Scale; }

    /// Plain text with a point and no trailing zeros: "12.5", "-3", "0.0001".
    QString toPlainString() const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    /// Product of two amounts, rounded half to even at the fourth decimal.
    Currency operator*(Currency o) const;
    /// Quotient, rounded half to even at the fourth decimal; division by zero gives 0.
    Currency operator/(Currency o) const;
    constexpr auto operator<=>(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};

} // namespace zunedi

Q_DECLARE_METATYPE(zunedi::Currency)
