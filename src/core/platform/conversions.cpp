/*
 * Turns database values held in QVariant into text, amounts and small integers, and never fails:
 * NULL, text that cannot be converted and out-of-range input give an empty string or zero. Numbers
 * pass through Currency and Decimal, so doubles add no binary noise to the text and no rounding
 * drift to the integers.
 */
#include "core/platform/conversions.h"

#include "core/platform/decimal.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace zunedi {

QString sTrataNulos(const QVariant &v)
{
    // A typed NULL gives "" here, before any type branch sees it.
    if (v.isNull() || !v.isValid())
        return {};
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toPlainString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ||
        v.userType() == qMetaTypeId<Decimal>()) {
        // The decimal the database holds, as it would show it: never an
        // exponent, never binary noise.
        if (const auto d = Decimal::fromVariant(v))
            return d->toPlainString();
    }
    // A Decimal::fromVariant failure above falls through to here and then to the plain toString.
    if (!v.canConvert<QString>())
        return {};
    return v.toString();
}

QString ValorTextoVazio(const QVariant &v)
{
    return sTrataNulos(v);
}

Currency cTrataNulos(const QVariant &v)
{
    return Currency::fromVariant(v).value_or(Currency());
}

namespace {
// Rounds an amount half to even to an integer within [lo, hi]; nullopt outside.
std::optional<qint64> roundedInRange(const QVariant &v, qint64 lo, qint64 hi)
{
    const auto c = Currency::fromVariant(v);
    if (!c)
        return std::nullopt;
    // Rounding comes before the range check, so for the 16-bit case 32767.5 rounds to 32768 and
    // gives nullopt, while 32766.5 rounds to 32766.
    const qint64 n = c->toIntegerHalfEven();
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}
} // namespace

Currency ValorLongo(const QVariant &v)
{
    const auto n =
        roundedInRange(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return Currency::fromInt(n.value_or(0));
}

qint16 ValorInteiro(const QVariant &v)
{
    const auto n =
        roundedInRange(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    return qint16(n.value_or(0));
}

} // namespace zunedi
