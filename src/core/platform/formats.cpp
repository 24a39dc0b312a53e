/*
 * Turns numbers and dates into text following VB Format-style patterns. formatPattern does all the
 * number work. It counts the pattern's integer and fraction placeholders, rounds the Decimal once,
 * then lays the integer digits into placeholders from the point leftwards and the fraction digits
 * from the point rightwards. The Currency and double overloads convert to Decimal first, and the
 * display variants pass the result through paraEcra. formatDate splits its pattern into runs of
 * letters, turns an m near an h or s into minutes, then renders each token from the date and time.
 */
#include "core/platform/formats.h"

#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zunedi {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

QString formatPattern(const Decimal &value, const QString &pattern, const QLocale &locale)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView intPart = point < 0 ? QStringView(pattern) : QStringView(pattern).left(point);
    const QStringView fracPart = point < 0 ? QStringView() : QStringView(pattern).mid(point + 1);

    // Integer part: grouping flag, placeholder count, and how many of them
    // must show a digit (everything from the first '0' up to the point).
    const bool grouping = intPart.contains(u',');
    int intPlaceholders = 0;
    int intRequired = 0;
    for (QChar c : intPart) {
        if (!isPlaceholder(c))
            continue;
        ++intPlaceholders;
        // Once a '0' has been seen, every later placeholder up to the point must show a digit:
        // "#0#" gives 3 placeholders, 2 required.
        if (c == u'0' || intRequired > 0)
            ++intRequired;
    }
    // Fraction part: placeholder count and how many must show a digit
    // (everything up to the last '0').
    int fracPlaceholders = 0;
    int fracRequired = 0;
    for (QChar c : fracPart) {
        if (!isPlaceholder(c))
            continue;
        ++fracPlaceholders;
        if (c == u'0')
            fracRequired = fracPlaceholders;
    }

    // Rounded once, half away from zero, from the exact value.
    const Decimal rounded = value.rounded(fracPlaceholders, Decimal::Rounding::HalfAwayFromZero);
    QString plain = rounded.toPlainString();
    // The sign is taken off so the digits can be laid alone. It is put back at the end only if the
    // rounded value is negative, so a value that rounds to zero shows no "-".
    if (rounded.isNegative())
        plain.remove(0, 1);
    const qsizetype plainPoint = plain.indexOf(u'.');
    const QString whole = plainPoint < 0 ? plain : plain.left(plainPoint);
    // A zero integer part gives no digits, so only '0' placeholders write zeros: 5 with "00000000"
    // pads to "00000005".
    QString intDigits = whole == u"0" ? QString() : whole;
    if (intDigits.size() < intRequired)
        intDigits = intDigits.rightJustified(intRequired, u'0');

    QString fracDigits = plainPoint < 0 ? QString() : plain.mid(plainPoint + 1);
    // The fraction is padded to every placeholder, then trailing zeros past the last required one
    // are dropped: 1.5 with ".##" gives "5" and with ".#0" gives "50".
    fracDigits = fracDigits.leftJustified(fracPlaceholders, u'0');
    while (fracDigits.size() > fracRequired && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);

    const QString group = locale.groupSeparator();
    QString out;

    // Integer part, built right to left so that digits meet placeholders from
    // the point outwards; the leftmost placeholder takes every digit left over.
    // Without integer placeholders the digits stand just before the point.
    {
        QStringList pieces; // reversed
        qsizetype next = intDigits.size() - 1;
        int shown = 0;
        auto emitDigit = [&](QChar d) {
            // The list is reversed, so a separator goes before every fourth, seventh and so on
            // digit counted from the point.
            if (grouping && shown > 0 && shown % 3 == 0)
                pieces.append(group);
            pieces.append(QString(d));
            ++shown;
        };
        auto emitRest = [&] {
            while (next >= 0)
                emitDigit(intDigits[next--]);
        };
        int placeholdersLeft = intPlaceholders;
        // With no integer placeholders, the digits go in first. Since the list is reversed, they
        // come out after every literal, just before the point.
        if (intPlaceholders == 0)
            emitRest();
        for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
            const QChar c = intPart[i];
            if (c == u',')
                continue;
            // Literals are appended at the position they were scanned, so they keep their place
            // among the digits.
            if (!isPlaceholder(c)) {
                pieces.append(QString(c));
                continue;
            }
            // The leftmost placeholder takes every remaining digit: 12345 with "#0" gives '5' to
            // the '0', then "1234" to the '#', making "12345".
            if (--placeholdersLeft == 0)
                emitRest();
            else if (next >= 0)
                emitDigit(intDigits[next--]);
        }
        std::reverse(pieces.begin(), pieces.end());
        out = pieces.join(QString());
    }

    if (point >= 0) {
        out += locale.decimalPoint();
        qsizetype next = 0;
        // Fraction placeholders past the digits kept write nothing, while literals in the fraction
        // are still written.
        for (QChar c : fracPart) {
            if (!isPlaceholder(c))
                out += c;
            else if (next < fracDigits.size())
                out += fracDigits[next++];
        }
    }

    if (rounded.isNegative())
        out.prepend(u'-');
    return out;
}

} // namespace

QString formatNumber(const Decimal &value, const QString &pattern, const QLocale &locale)
{
    return formatPattern(value, pattern, locale);
}

QString formatNumber(Currency value, const QString &pattern, const QLocale &locale)
{
    return formatPattern(Decimal::fromCurrency(value), pattern, locale);
}

QString formatNumber(double value, const QString &pattern, const QLocale &locale)
{
    // fromDouble gives no value for NaN or an infinity. Only those reach the Qt fallback below.
    if (const auto d = Decimal::fromDouble(value))
        return formatPattern(*d, pattern, locale);
    // Not a number at all: show what Qt shows rather than nothing.
    const qsizetype point = pattern.indexOf(u'.');
    // The decimals count includes every character after the point, literals too.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', decimals);
}

namespace {

QString paraEcra(QString texto, const QLocale &locale)
{
    // Drops a trailing separator, then shows "0" for text with no digit: "." becomes "" and then
    // "0".
    if (texto.endsWith(locale.decimalPoint()))
        texto.chop(locale.decimalPoint().size());
    const bool temDigito =
        std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
    return temDigito ? texto : u"0"_s;
}

} // namespace

QString formatNumberForDisplay(const Decimal &value, const QString &pattern, const QLocale &locale)
{
    return paraEcra(formatNumber(value, pattern, locale), locale);
}

QString formatNumberForDisplay(Currency value, const QString &pattern, const QLocale &locale)
{
    return paraEcra(formatNumber(value, pattern, locale), locale);
}

QString formatNumberForDisplay(double value, const QString &pattern, const QLocale &locale)
{
    return paraEcra(formatNumber(value, pattern, locale), locale);
}

QString plainNumber(const Decimal &value, const QLocale &locale)
{
    QString text = value.toPlainString();
    const qsizetype point = text.indexOf(u'.');
    // Only the first '.' is replaced; no grouping is added.
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}

QString plainNumber(Currency value, const QLocale &locale)
{
    return plainNumber(Decimal::fromCurrency(value), locale);
}

QString formatDate(const QDateTime &dateTime, const QString &pattern)
{
    enum class Kind { Literal, Year4, Year2, DayOfYear, Month, Day, Hour, Minute, Second };
    struct Token {
        Kind kind;
        bool padded; // two digits
        QString literal;
    };

    QList<Token> tokens;
    auto addLiteral = [&tokens](QChar c) {
        if (tokens.isEmpty() || tokens.last().kind != Kind::Literal)
            tokens.append({Kind::Literal, false, QString()});
        tokens.last().literal += c;
    };

    // Each run gathers consecutive characters that compare equal in lower case, so "yyYY" is one
    // run of four.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == letter)
            ++run;
        i += run;
        // A run longer than any token splits into the longest tokens first.
        while (run > 0) {
            // A long run splits into the longest tokens first: "yyyyyy" gives a four-digit year
            // then a two-digit year, and "yyy" a two-digit year then the day of the year.
            if (letter == u'y') {
                if (run >= 4) {
                    tokens.append({Kind::Year4, false, {}});
                    run -= 4;
                } else if (run >= 2) {
                    tokens.append({Kind::Year2, true, {}});
                    run -= 2;
                } else {
                    tokens.append({Kind::DayOfYear, false, {}});
                    run -= 1;
                }
                continue;
            }
            Kind kind;
            switch (letter.unicode()) {
            case u'm':
                kind = Kind::Month;
                break;
            case u'd':
                kind = Kind::Day;
                break;
            case u'h':
                kind = Kind::Hour;
                break;
            case u'n':
                kind = Kind::Minute;
                break;
            case u's':
                kind = Kind::Second;
                break;
            default:
                for (; run > 0; --run)
                    addLiteral(pattern[i - run]);
                continue;
            }
            // "ddd" gives a padded day followed by an unpadded one.
            const bool padded = run >= 2;
            tokens.append({kind, padded, {}});
            run -= padded ? 2 : 1;
        }
    }

    // Letters break the link between minutes and their hour or seconds;
    // separators do not.
    auto linkedLiteral = [](const Token &t) {
        return t.kind == Kind::Literal && std::none_of(t.literal.cbegin(), t.literal.cend(),
                                                       [](QChar c) { return c.isLetter(); });
    };
    // Only non-letter literals are skipped. "hh:mm" and "mm:ss" become minutes, but "dd-mm" stays
    // a month, and "hhxmm" too, because the letter x breaks the link.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Month)
            continue;
        qsizetype before = i - 1;
        while (before >= 0 && linkedLiteral(tokens[before]))
            --before;
        const bool afterHour = before >= 0 && tokens[before].kind == Kind::Hour;
        qsizetype after = i + 1;
        while (after < tokens.size() && linkedLiteral(tokens[after]))
            ++after;
        const bool beforeSecond = after < tokens.size() && tokens[after].kind == Kind::Second;
        if (afterHour || beforeSecond)
            tokens[i].kind = Kind::Minute;
    }

    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    auto number = [](int v, bool padded) {
        return padded ? QString::number(v).rightJustified(2, u'0') : QString::number(v);
    };
    QString out;
    for (const Token &t : std::as_const(tokens)) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.literal;
            break;
        case Kind::Year4:
            // The four-digit year is padded with leading zeros: year 999 gives "0999".
            out += QString::number(date.year()).rightJustified(4, u'0');
            break;
        case Kind::Year2:
            // Year2 is always two digits: a year ending in 07 gives "07".
            out += number(date.year() % 100, true);
            break;
        case Kind::DayOfYear:
            out += QString::number(date.dayOfYear());
            break;
        case Kind::Month:
            out += number(date.month(), t.padded);
            break;
        case Kind::Day:
            out += number(date.day(), t.padded);
            break;
        case Kind::Hour:
            out += number(time.hour(), t.padded);
            break;
        case Kind::Minute:
            out += number(time.minute(), t.padded);
            break;
        case Kind::Second:
            out += number(time.second(), t.padded);
            break;
        }
    }
    return out;
}

} // namespace zunedi
