#pragma once

#include "core/platform/currency.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace zunedi {

/// An exact decimal number: the value a database column holds, at the
/// column's own precision. Numbers that a layout writes as numbers (weights,
/// volumes, quantities, prices, rates) are formatted from it, so that they
/// are rounded once, from the stored value, and never first taken to the
/// four decimals of Currency.
///
/// Kept as its significant digits and a power of ten: there is no range to
/// overflow, and rounding is done on the digits themselves.
class Decimal
{
public:
    enum class Rounding {
        HalfAwayFromZero, ///< VB's Format
        HalfEven,         ///< VB's Round and CCur
        Floor,            ///< towards minus infinity (VB's Int)
    };

    Decimal() = default; ///< zero
    static Decimal fromInteger(qint64 value);
    static Decimal fromCurrency(Currency value);
    /// Parses "1234.5", "-0,25", ".5", "1e-3" (point or comma as decimal
    /// mark, surrounding blanks allowed). Anything else, or a magnitude
    /// beyond 10^±400, gives nullopt.
    static std::optional<Decimal> fromString(QStringView text);
    /// The decimal a double stands for: the shortest text that reads back as
    /// the same double, so a REAL that SQLite stored from 0.001963 is
    /// 0.001963. More than 15 significant digits are the noise of binary
    /// arithmetic (a sum or product the engine computed), not digits of any
    /// stored decimal: such a value is taken to 15 significant digits.
    /// NaN and infinities give nullopt.
    static std::optional<Decimal> fromDouble(double value);
    /// Numbers of every kind (Currency and Decimal included), numeric text
    /// and booleans (True is -1, as in VB); NULL and anything else gives
    /// nullopt.
    static std::optional<Decimal> fromVariant(const QVariant &value);

    bool isZero() const { return m_digits.isEmpty(); }
    bool isNegative() const { return m_negative; }
    /// No digit after the decimal point.
    bool isInteger() const { return m_exponent >= 0; }
    /// Digits after the decimal point (0 for an integer).
    int decimals() const { return m_exponent < 0 ? -m_exponent : 0; }

    /// The value times 10^power, exactly.
    Decimal scaled(int power) const;
    /// The value with at most `decimals` (>= 0) digits after the point.
    Decimal rounded(int decimals, Rounding rounding) const;
    /// Rounded half to even at the fourth decimal; nullopt beyond its range.
    std::optional<Currency> toCurrency() const;
    /// Whole value as a 64-bit integer when it is one and fits.
    std::optional<qint64> toInteger() const;
    double toDouble() const;

    /// Plain text, never with an exponent: a point, no trailing zeros,
    /// a leading "0" below one ("12.5", "-3", "0.001963").
    QString toPlainString() const;

    bool operator==(const Decimal &) const = default;

private:
    void normalise();

    bool m_negative = false;
    QByteArray m_digits; ///< significant digits, ASCII, no leading or trailing '0'; empty is zero
    int m_exponent = 0;  ///< value = digits × 10^exponent
};

} // namespace zunedi

Q_DECLARE_METATYPE(zunedi::Decimal)
