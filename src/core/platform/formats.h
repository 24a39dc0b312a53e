#pragma once

#include "core/platform/currency.h"
#include "core/platform/decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zunedi {

/// Formats a number with a VB `Format` pattern such as "##0.00", "###,###.##",
/// "######0.00", "#####0.#0" or "00000000".
///
/// - '0' shows a digit or a zero, '#' a digit or nothing. Integer digits beyond
///   the placeholders are all shown; placeholders are filled from the point
///   outwards, so a '#' that stands between the point and a '0' (or between a
///   '0' and the point) shows a digit just like a '0': "#####0.#0" always has
///   two decimals, "#0#" at least two integer digits.
/// - ',' anywhere among the integer placeholders turns on grouping with the
///   locale's group separator (VB's thousands scaling, a ',' just left of the
///   point, is not supported). '.' is the locale's decimal separator and is
///   always written when the pattern has one, even with no digit after it:
///   "###,###.##" gives "1,234." for 1234 and "." for 0, as VB does.
/// - The shown decimals are rounded once, from the exact value, half away
///   from zero (VB's Format, not its Round). A zero integer part writes
///   nothing unless a '0' asks for it ("#.00" of 0.5 gives ".50"), so
///   "#####" of 0 is empty text.
/// - Negative values get a leading "-" before everything else, but only when
///   something non-zero is shown: -0.001 with "0.00" gives "0.00".
/// - Any other character is a literal and keeps its place among the digits.
///   Sections (";"), percent and exponent forms are not supported.
/// Digits are always ASCII.
QString formatNumber(const Decimal &value, const QString &pattern,
                     const QLocale &locale = QLocale::c());
QString formatNumber(Currency value, const QString &pattern, const QLocale &locale = QLocale::c());
/// As above for the decimal the double stands for (Decimal::fromDouble).
/// NaN and infinities fall back to Qt's own fixed notation.
QString formatNumber(double value, const QString &pattern, const QLocale &locale = QLocale::c());

/// formatNumber for a screen rather than a file: the same text, except that
/// a decimal separator with no digit after it is dropped and a value that
/// shows no digit at all is "0" ("###,###.##" gives "1 376" and "0", not
/// "1 376," and ","). Files keep formatNumber's exact text.
QString formatNumberForDisplay(const Decimal &value, const QString &pattern, const QLocale &locale);
QString formatNumberForDisplay(Currency value, const QString &pattern, const QLocale &locale);
QString formatNumberForDisplay(double value, const QString &pattern, const QLocale &locale);

/// The value in the default text form: the locale's decimal separator, no
/// grouping, no trailing zeros, never an exponent ("12,5" in pt_PT, "12.5"
/// in C, "-3", "0", "0.001963").
QString plainNumber(const Decimal &value, const QLocale &locale);
QString plainNumber(Currency value, const QLocale &locale);

/// Formats a date and time with a VB `Format` pattern such as "yyyymmddhhMMss",
/// "dd-mm-yyyy" or "yyyy/mm/dd". Letters are matched without regard to case:
/// yyyy, yy (y alone is the day of the year), m/mm the month, d/dd, h/hh
/// (24-hour), n/nn minutes, s/ss. An m/mm that follows an h/hh or comes
/// before an s/ss is the minutes instead of the month; separators (anything
/// but letters) may stand between them, as in "hh:mm" or "mm:ss". Everything
/// else is written
/// as it is; "/" and ":" are written literally rather than as the locale's
/// date and time separators, because the partner layouts depend on them.
/// Month and day names ("mmm", "ddd") and AM/PM are not supported.
QString formatDate(const QDateTime &dateTime, const QString &pattern);

} // namespace zunedi
