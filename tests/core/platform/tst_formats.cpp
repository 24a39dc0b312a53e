/*
 * Checks the number, date and fixed-width text helpers the program formats its output with.
 * Currency is an amount held as a 64-bit count of ten-thousandths. Decimal carries values beyond
 * four places or beyond Currency's range exactly. Their parsing, rounding and arithmetic are
 * checked first; then formatNumber and formatNumberForDisplay, which turn them into text through a
 * pattern and a QLocale; then formatDate patterns and FixedRecord's column placement. Each *_data
 * function fills a QtTest table whose columns its twin slot fetches by name and compares, and the
 * cur helper turns table text into a Currency.
 */
#include "core/platform/currency.h"
#include "core/platform/decimal.h"
#include "core/platform/fixedrecord.h"
#include "core/platform/formats.h"

#include <QTest>

#include <limits>

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

// Parses with Currency::fromString and stops the whole run with qFatal if the text is not an
// amount. A typo in a table therefore cannot turn into a comparison against an empty value.
Currency cur(const QString &text)
{
    const auto c = Currency::fromString(text);
    if (!c)
        qFatal("bad amount in test table: %s", qPrintable(text));
    return *c;
}

// The C locale uses a point as the decimal mark and commas for groups. PT uses a comma as the mark
// and groups with a no-break space.
const QLocale C = QLocale::c();
const QLocale PT(QLocale::Portuguese, QLocale::Portugal);
const QString NBSP = QString(QChar(0x00A0)); // pt_PT groups with a no-break space

} // namespace

// Where a _data function exists, QtTest runs the plain slot once for each row of its table.
class tst_Formats : public QObject
{
    Q_OBJECT

private slots:
    void currencyFromString_data();
    void currencyFromString();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyFromVariant_data();
    void currencyFromVariant();
    void currencyRounding_data();
    void currencyRounding();
    void currencyArithmetic_data();
    void currencyArithmetic();
    void currencyCombinedDiscount();
    void currencyPlainText_data();
    void currencyPlainText();

    void decimalFromVariant_data();
    void decimalFromVariant();
    void decimalRounding_data();
    void decimalRounding();
    void decimalConversions();

    void formatNumber_data();
    void formatNumber();
    void formatNumberFromDouble_data();
    void formatNumberFromDouble();
    void formatNumberExact_data();
    void formatNumberExact();
    void formatNumberForDisplay_data();
    void formatNumberForDisplay();
    void plainNumber_data();
    void plainNumber();

    void formatDate_data();
    void formatDate();

    void fixedRecord_data();
    void fixedRecord();
    void fixedRecordOverlap();
};

// raw is in ten-thousandths, so "1234.5" gives 12345000. The parser accepts a point or a comma as
// the mark, an exponent, surrounding blanks and a leading plus. A fifth decimal is rounded half to
// even: the tie 0.00005 goes to 0 and 0.00015 to raw 2. The qint64 limits are the largest and
// smallest amounts. A number using both marks is refused.
void tst_Formats::currencyFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("point") << u"1234.5"_s << true << qint64(12345000);
    QTest::newRow("comma, negative") << u"-0,25"_s << true << qint64(-2500);
    QTest::newRow("exponent") << u"1e3"_s << true << qint64(10000000);
    QTest::newRow("negative exponent") << u"125E-2"_s << true << qint64(12500);
    QTest::newRow("blanks around, plus") << u"  +12 "_s << true << qint64(120000);
    QTest::newRow("no integer digit") << u".5"_s << true << qint64(5000);
    QTest::newRow("trailing point") << u"5."_s << true << qint64(50000);
    QTest::newRow("leading zeros") << u"0000000000000000000000012"_s << true << qint64(120000);
    QTest::newRow("fifth decimal below half") << u"1.23454"_s << true << qint64(12345);
    QTest::newRow("fifth decimal above half") << u"1.234551"_s << true << qint64(12346);
    QTest::newRow("tie to even, stays") << u"0.00005"_s << true << qint64(0);
    QTest::newRow("tie to even, goes up") << u"0.00015"_s << true << qint64(2);
    QTest::newRow("tie broken by a later digit") << u"0.0000500001"_s << true << qint64(1);
    QTest::newRow("far below the last decimal") << u"1e-9"_s << true << qint64(0);
    QTest::newRow("negative tie") << u"-0.00025"_s << true << qint64(-2);
    QTest::newRow("largest") << u"922337203685477.5807"_s << true
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << u"-922337203685477.5808"_s << true
                              << std::numeric_limits<qint64>::min();
    // One ten-thousandth past qint64's maximum is refused. A huge exponent is refused too, unless
    // the digits are zero.
    QTest::newRow("one past the largest") << u"922337203685477.5808"_s << false << qint64(0);
    QTest::newRow("huge exponent") << u"1e999999999"_s << false << qint64(0);
    QTest::newRow("zero with huge exponent") << u"0e999999999"_s << true << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("blank") << u"   "_s << false << qint64(0);
    QTest::newRow("point only") << u"."_s << false << qint64(0);
    QTest::newRow("two marks") << u"1,234.5"_s << false << qint64(0);
    QTest::newRow("letters") << u"12abc"_s << false << qint64(0);
    QTest::newRow("exponent without digits") << u"1e"_s << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
}

// For rows meant to fail, only the empty result is checked and raw is ignored.
void tst_Formats::currencyFromString()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, raw);

    const auto c = Currency::fromString(text);
    QCOMPARE(c.has_value(), valid);
    if (valid)
        QCOMPARE(c->raw(), raw);
}

// 0.1 + 0.2 and 2.675 are not exact in binary (2.675 is stored just below), yet they give 3000 and
// 26750. 0.00125 ties at the fifth place and goes to the even 12. 1e15 lies above the largest
// amount, about 9.22e14.
void tst_Formats::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("raw");

    // Binary fractions must land on the decimal a user typed.
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << true << qint64(3000);
    QTest::newRow("2.675") << 2.675 << true << qint64(26750);
    QTest::newRow("-12.3456") << -12.3456 << true << qint64(-123456);
    QTest::newRow("tie to even") << 0.00125 << true << qint64(12);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0);
    QTest::newRow("out of range") << 1e15 << false << qint64(0);
}

void tst_Formats::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(qint64, raw);

    const auto c = Currency::fromDouble(value);
    QCOMPARE(c.has_value(), valid);
    if (valid)
        QCOMPARE(c->raw(), raw);
}

// Null variants are refused whatever their type, including typed nulls such as a driver gives for
// a NULL column. An int is scaled by 10000 (7 gives 70000), while qint64's maximum overflows that
// scaling and is refused. true reads as -1 and false as 0, numeric text with a comma is accepted,
// and a date is refused.
void tst_Formats::currencyFromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("null") << QVariant() << false << qint64(0);
    QTest::newRow("NULL text column")
        << QVariant(QMetaType::fromType<QString>()) << false << qint64(0);
    QTest::newRow("NULL number column")
        << QVariant(QMetaType::fromType<double>()) << false << qint64(0);
    QTest::newRow("int") << QVariant(7) << true << qint64(70000);
    QTest::newRow("int64") << QVariant(qint64(-900000000000)) << true << qint64(-9000000000000000);
    QTest::newRow("int64 beyond range")
        << QVariant(std::numeric_limits<qint64>::max()) << false << qint64(0);
    QTest::newRow("double") << QVariant(0.1) << true << qint64(1000);
    QTest::newRow("numeric text, comma") << QVariant(u"12,5"_s) << true << qint64(125000);
    QTest::newRow("other text") << QVariant(u"abc"_s) << false << qint64(0);
    QTest::newRow("true") << QVariant(true) << true << qint64(-10000);
    QTest::newRow("false") << QVariant(false) << true << qint64(0);
    QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(123)) << true << qint64(123);
    QTest::newRow("date") << QVariant(QDate(2026, 12, 5)) << false << qint64(0);
}

void tst_Formats::currencyFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    QFETCH(qint64, raw);

    const auto c = Currency::fromVariant(value);
    QCOMPARE(c.has_value(), valid);
    if (valid)
        QCOMPARE(c->raw(), raw);
}

void tst_Formats::currencyRounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("halfEven");
    QTest::addColumn<QString>("halfAway");

    QTest::newRow("tie, even below") << u"0.125"_s << 2 << u"0.12"_s << u"0.13"_s;
    QTest::newRow("tie, even above") << u"0.135"_s << 2 << u"0.14"_s << u"0.14"_s;
    QTest::newRow("negative tie") << u"-0.125"_s << 2 << u"-0.12"_s << u"-0.13"_s;
    QTest::newRow("not a tie") << u"0.1251"_s << 2 << u"0.13"_s << u"0.13"_s;
    QTest::newRow("units, 2.5") << u"2.5"_s << 0 << u"2"_s << u"3"_s;
    QTest::newRow("units, 3.5") << u"3.5"_s << 0 << u"4"_s << u"4"_s;
    QTest::newRow("units, -2.5") << u"-2.5"_s << 0 << u"-2"_s << u"-3"_s;
    QTest::newRow("three decimals") << u"0.0005"_s << 3 << u"0"_s << u"0.001"_s;
    QTest::newRow("four decimals is exact") << u"1.2345"_s << 4 << u"1.2345"_s << u"1.2345"_s;
}

void tst_Formats::currencyRounding()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, halfEven);
    QFETCH(QString, halfAway);

    QCOMPARE(cur(value).roundedHalfEven(decimals), cur(halfEven));
    QCOMPARE(cur(value).roundedHalfAway(decimals), cur(halfAway));
    // For whole-number rows, toIntegerHalfEven must equal the half-even text read as an integer;
    // for example, -2.5 gives -2.
    if (decimals == 0)
        QCOMPARE(cur(value).toIntegerHalfEven(), qint64(halfEven.toLongLong()));
}

// Products and quotients are rounded half to even at the fourth place. 0.0001 × 0.5 is 0.00005, a
// tie that goes to 0, and 0.0003 × 0.5 is 0.00015, which goes to 0.0002. Division by zero gives 0.
void tst_Formats::currencyArithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<char>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result");

    QTest::newRow("product") << u"12.5"_s << '*' << u"3"_s << u"37.5"_s;
    QTest::newRow("product, tie to even down") << u"0.0001"_s << '*' << u"0.5"_s << u"0"_s;
    QTest::newRow("product, tie to even up") << u"0.0003"_s << '*' << u"0.5"_s << u"0.0002"_s;
    QTest::newRow("product, negative") << u"-1.5"_s << '*' << u"2.25"_s << u"-3.375"_s;
    // The raw product is far beyond 64 bits although the result is not.
    QTest::newRow("product, wide intermediate")
        << u"900000000000"_s << '*' << u"10"_s << u"9000000000000"_s;
    // 900000000000000 × 100 is 9e16, far above the largest amount of about 9.22e14, so the result
    // is held at that maximum.
    QTest::newRow("product saturates")
        << u"900000000000000"_s << '*' << u"100"_s << u"922337203685477.5807"_s;
    QTest::newRow("quotient, thirds") << u"1"_s << '/' << u"3"_s << u"0.3333"_s;
    QTest::newRow("quotient, rounds up") << u"2"_s << '/' << u"3"_s << u"0.6667"_s;
    QTest::newRow("quotient, negative divisor") << u"1"_s << '/' << u"-8"_s << u"-0.125"_s;
    QTest::newRow("quotient, tie to even") << u"0.0005"_s << '/' << u"10"_s << u"0"_s;
    QTest::newRow("quotient, wide intermediate")
        << u"900000000000"_s << '/' << u"0.5"_s << u"1800000000000"_s;
    QTest::newRow("division by zero") << u"5"_s << '/' << u"0"_s << u"0"_s;
}

void tst_Formats::currencyArithmetic()
{
    QFETCH(QString, a);
    QFETCH(char, op);
    QFETCH(QString, b);
    QFETCH(QString, result);

    // op picks multiplication or division. Both operands and the result come through cur, so the
    // comparison is between exact Currency values.
    QCOMPARE(op == '*' ? cur(a) * cur(b) : cur(a) / cur(b), cur(result));
}

void tst_Formats::currencyCombinedDiscount()
{
    // Two discounts applied one after the other: 10 % then 5 % is 14.5 %.
    const Currency hundred = Currency::fromInt(100);
    const Currency p = Currency::fromInt(10);
    const Currency h = Currency::fromInt(5);
    // With 10 and 5: (100 − 10) × 5 / 100 = 4.5, then b = 90 − 4.5 = 85.5, and f = (100 − 85.5) /
    // 100 = 0.145.
    const Currency a = (hundred - p) * h / hundred;
    const Currency b = (hundred - p) - a;
    const Currency f = (hundred - b) / hundred;
    QCOMPARE(f, cur(u"0.145"_s));
    // 19.99 × 0.145 = 2.89855, which the product rounds half to even at four places to 2.8986.
    // roundedHalfEven(2) then gives 2.90, which equals 2.9.
    QCOMPARE((cur(u"19.99"_s) * f).roundedHalfEven(2), cur(u"2.9"_s));
}

// toPlainString drops trailing zeros, and drops the point too when nothing remains after it. It
// always writes a point, and writes the minimum in full.
void tst_Formats::currencyPlainText_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << qint64(125000) << u"12.5"_s;
    QTest::newRow("negative whole") << qint64(-30000) << u"-3"_s;
    QTest::newRow("smallest step") << qint64(1) << u"0.0001"_s;
    QTest::newRow("negative below one") << qint64(-2500) << u"-0.25"_s;
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("minimum") << std::numeric_limits<qint64>::min() << u"-922337203685477.5808"_s;
}

void tst_Formats::currencyPlainText()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);

    QCOMPARE(Currency::fromRaw(raw).toPlainString(), text);
    // The text must also parse back to the same amount, so both directions are checked on every
    // row.
    QCOMPARE(Currency::fromString(text), Currency::fromRaw(raw));
}

// What a value read from the database stands for, as exact text.
void tst_Formats::decimalFromVariant_data()
{
    // Doubles come out as the short decimal they stand for: engine noise such as 0.1 + 0.2 gives
    // 0.3, and 1.23445 keeps all five places instead of being cut to four. Large and small values
    // are written without an exponent, negative zero as 0, and a float at its own precision (0.1f
    // gives 0.1). Driver text may lack the leading zero or use a comma. true reads as -1.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected"); // null: not a number

    QTest::newRow("REAL volume") << QVariant(0.001963) << u"0.001963"_s;
    QTest::newRow("REAL price") << QVariant(45.123456) << u"45.123456"_s;
    QTest::newRow("REAL tie at the 4th place") << QVariant(1.23445) << u"1.23445"_s;
    QTest::newRow("engine's sum noise") << QVariant(0.1 + 0.2) << u"0.3"_s;
    QTest::newRow("engine's product noise") << QVariant(0.001963 * 3 * 1000) << u"5.889"_s;
    QTest::newRow("small REAL, no exponent") << QVariant(1e-5) << u"0.00001"_s;
    QTest::newRow("large REAL, no exponent") << QVariant(1e20) << u"100000000000000000000"_s;
    QTest::newRow("negative zero") << QVariant(-0.0) << u"0"_s;
    QTest::newRow("float") << QVariant(0.1f) << u"0.1"_s;
    QTest::newRow("driver text, no leading zero") << QVariant(u".5000"_s) << u"0.5"_s;
    QTest::newRow("driver text, many places")
        << QVariant(u"123456789012.123456"_s) << u"123456789012.123456"_s;
    QTest::newRow("decimal comma") << QVariant(u" -1,25 "_s) << u"-1.25"_s;
    QTest::newRow("exponent text") << QVariant(u"1.5e3"_s) << u"1500"_s;
    QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(-12345)) << u"-1.2345"_s;
    QTest::newRow("integer") << QVariant(qint64(-9007199254740993)) << u"-9007199254740993"_s;
    QTest::newRow("unsigned") << QVariant(std::numeric_limits<quint64>::max())
                              << u"18446744073709551615"_s;
    QTest::newRow("true is -1") << QVariant(true) << u"-1"_s;
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << QString();
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QString();
    QTest::newRow("text") << QVariant(u"12abc"_s) << QString();
    QTest::newRow("beyond any value") << QVariant(u"1e999"_s) << QString();
}

// A value is expected only when the expected text is not null, and only then is the text compared.
void tst_Formats::decimalFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    const auto d = Decimal::fromVariant(value);
    QCOMPARE(d.has_value(), !expected.isNull());
    if (d)
        QCOMPARE(d->toPlainString(), expected);
}

// Rounding modes travel through the table as ints, and the slot casts them back to the enum.
// 999.9995 rounded away from zero at three places carries to 1000. 2.5 asked for three places
// stays 2.5, with no zeros added. Floor goes toward minus infinity, so -0.001 becomes -1.
void tst_Formats::decimalRounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("expected");

    const int away = int(Decimal::Rounding::HalfAwayFromZero);
    const int even = int(Decimal::Rounding::HalfEven);
    const int floor = int(Decimal::Rounding::Floor);
    // Once, from the exact value: 1.23449 is not first made 1.2345.
    QTest::newRow("away, below half") << u"1.23449"_s << 3 << away << u"1.234"_s;
    QTest::newRow("away, tie") << u"1.2345"_s << 3 << away << u"1.235"_s;
    QTest::newRow("away, negative tie") << u"-0.005"_s << 2 << away << u"-0.01"_s;
    QTest::newRow("away, carries through nines") << u"999.9995"_s << 3 << away << u"1000"_s;
    QTest::newRow("away, far below") << u"0.0004"_s << 2 << away << u"0"_s;
    QTest::newRow("away, first dropped digit is 5") << u"0.005"_s << 2 << away << u"0.01"_s;
    QTest::newRow("away, already short") << u"2.5"_s << 3 << away << u"2.5"_s;
    QTest::newRow("even, tie stays") << u"0.00005"_s << 4 << even << u"0"_s;
    QTest::newRow("even, tie goes up") << u"0.00015"_s << 4 << even << u"0.0002"_s;
    QTest::newRow("even, tie broken later") << u"2.50001"_s << 0 << even << u"3"_s;
    QTest::newRow("even, whole tie") << u"-2.5"_s << 0 << even << u"-2"_s;
    QTest::newRow("floor, positive") << u"1.963"_s << 0 << floor << u"1"_s;
    QTest::newRow("floor, negative") << u"-1.5"_s << 0 << floor << u"-2"_s;
    QTest::newRow("floor, below one") << u"0.999"_s << 0 << floor << u"0"_s;
    QTest::newRow("floor, negative below one") << u"-0.001"_s << 0 << floor << u"-1"_s;
    QTest::newRow("floor, whole") << u"-3"_s << 0 << floor << u"-3"_s;
}

void tst_Formats::decimalRounding()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(int, rounding);
    QFETCH(QString, expected);

    const auto d = Decimal::fromString(value);
    QVERIFY(d);
    QCOMPARE(d->rounded(decimals, Decimal::Rounding(rounding)).toPlainString(), expected);
}

void tst_Formats::decimalConversions()
{
    const auto d = [](const char *t) { return *Decimal::fromString(QString::fromLatin1(t)); };
    // To money: half to even at the fourth place, within the range only.
    QCOMPARE(d("45.123456").toCurrency()->raw(), qint64(451235));
    QCOMPARE(d("0.00005").toCurrency()->raw(), qint64(0));
    QCOMPARE(d("922337203685477.5807").toCurrency()->raw(), std::numeric_limits<qint64>::max());
    QVERIFY(!d("922337203685477.58075").toCurrency());
    // scaled(3) moves 1.963 to 1963, a whole number that toInteger accepts. 1.5 has a fraction and
    // 1e19 is past qint64, so both give none.
    QCOMPARE(d("1.963").scaled(3).toInteger(), std::optional<qint64>(1963));
    QVERIFY(!d("1.5").toInteger());
    QVERIFY(!d("1e19").toInteger());
    QCOMPARE(d("0.001963").toDouble(), 0.001963);
    // A Decimal in a QVariant reads like any number.
    const QVariant v = QVariant::fromValue(d("-12.5"));
    QCOMPARE(v.toString(), u"-12.5"_s);
    QCOMPARE(v.toDouble(), -12.5);
    // toLongLong of -12.5 gives -13, taking the tie away from zero. Currency::fromVariant reads
    // the Decimal as -12.5.
    QCOMPARE(v.toLongLong(), qlonglong(-13));
    QCOMPARE(Currency::fromVariant(v)->raw(), qint64(-125000));
}

// In patterns, '#' is a digit shown only when needed and '0' a digit always shown; ',' groups by
// threes and '.' marks the decimals, and both are written with the locale's symbols. Values are
// rounded half away from zero to the pattern's decimals. A pattern of only '#' and ',' gives empty
// text for a value that rounds to zero. A negative value that rounds to zero loses its sign.
// Digits beyond the pattern's places are still shown.
void tst_Formats::formatNumber_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const QString &pattern, const QLocale &locale,
                  const QString &value, const QString &expected) {
        QTest::newRow(name) << pattern << locale << value << expected;
    };

    // Quantities: no decimals, nothing at all for zero.
    row("##### 12", u"#####"_s, C, u"12"_s, u"12"_s);
    row("##### 0", u"#####"_s, C, u"0"_s, QString());
    row("##### rounds to zero", u"#####"_s, C, u"0.4"_s, QString());
    row("##### negative rounds to zero", u"#####"_s, C, u"-0.4"_s, QString());
    row("##### half away", u"#####"_s, C, u"12.5"_s, u"13"_s);
    row("##### negative half away", u"#####"_s, C, u"-12.5"_s, u"-13"_s);
    row("##### more digits than places", u"#####"_s, C, u"1234567"_s, u"1234567"_s);
    row("# 0", u"#"_s, C, u"0"_s, QString());
    row("# 7", u"#"_s, C, u"7"_s, u"7"_s);

    // Amounts with fixed decimals.
    row("##0.00 zero", u"##0.00"_s, C, u"0"_s, u"0.00"_s);
    row("##0.00 below one", u"##0.00"_s, C, u"0.5"_s, u"0.50"_s);
    row("##0.00 no grouping", u"##0.00"_s, C, u"1234.5"_s, u"1234.50"_s);
    row("##0.00 half away 0.005", u"##0.00"_s, C, u"0.005"_s, u"0.01"_s);
    row("##0.00 half away 0.025", u"##0.00"_s, C, u"0.025"_s, u"0.03"_s);
    row("##0.00 negative half away", u"##0.00"_s, C, u"-0.005"_s, u"-0.01"_s);
    row("##0.00 negative rounds to zero", u"##0.00"_s, C, u"-0.004"_s, u"0.00"_s);
    row("##0.00 pt_PT", u"##0.00"_s, PT, u"12.5"_s, u"12,50"_s);
    row("######0.00", u"######0.00"_s, C, u"12.5"_s, u"12.50"_s);
    row("######0.00 zero", u"######0.00"_s, C, u"0"_s, u"0.00"_s);
    row("######0.00 pt_PT", u"######0.00"_s, PT, u"1234.5"_s, u"1234,50"_s);
    row("###.00 below one", u"###.00"_s, C, u"0.5"_s, u".50"_s);
    row("#.00 zero", u"#.00"_s, C, u"0"_s, u".00"_s);
    row("###############.00 negative", u"###############.00"_s, C, u"-2"_s, u"-2.00"_s);
    row("###############.00 below one", u"###############.00"_s, C, u"0.25"_s, u".25"_s);

    // Grouped amounts.
    row("###,##0.00", u"###,##0.00"_s, C, u"1234567.891"_s, u"1,234,567.89"_s);
    row("###,##0.00 pt_PT", u"###,##0.00"_s, PT, u"1234567.891"_s,
        u"1"_s + NBSP + u"234"_s + NBSP + u"567,89"_s);
    // 999.995 rounds to 1000.00, and the carry adds both a digit and a group separator.
    row("###,##0.00 carry into a group", u"###,##0.00"_s, C, u"999.995"_s, u"1,000.00"_s);
    row("###,##0.00 below one", u"###,##0.00"_s, C, u"0.5"_s, u"0.50"_s);
    row("###,##0.00 negative", u"###,##0.00"_s, C, u"-1234.5"_s, u"-1,234.50"_s);
    row("###,### 999", u"###,###"_s, C, u"999"_s, u"999"_s);
    row("###,### 1000", u"###,###"_s, C, u"1000"_s, u"1,000"_s);
    row("###,### 0", u"###,###"_s, C, u"0"_s, QString());
    row("###,### pt_PT", u"###,###"_s, PT, u"1234"_s, u"1"_s + NBSP + u"234"_s);
    row("###,###,###,### past the places", u"###,###,###,###"_s, C, u"12345678901234"_s,
        u"12,345,678,901,234"_s);

    // Optional decimals: the point stays even with no decimal after it.
    row("###,###.## whole", u"###,###.##"_s, C, u"1234"_s, u"1,234."_s);
    row("###,###.## one decimal", u"###,###.##"_s, C, u"1234.5"_s, u"1,234.5"_s);
    row("###,###.## rounded", u"###,###.##"_s, C, u"1234.567"_s, u"1,234.57"_s);
    row("###,###.## rounds to whole", u"###,###.##"_s, C, u"1234.996"_s, u"1,235."_s);
    row("###,###.## zero", u"###,###.##"_s, C, u"0"_s, u"."_s);
    row("###,###.## pt_PT", u"###,###.##"_s, PT, u"1234.5"_s, u"1"_s + NBSP + u"234,5"_s);
    row("######.## one decimal", u"######.##"_s, C, u"12.5"_s, u"12.5"_s);
    row("######.## whole", u"######.##"_s, C, u"12"_s, u"12."_s);
    row("######.## below one", u"######.##"_s, C, u"0.25"_s, u".25"_s);

    // A '#' between the point and a '0' shows a digit like the '0'.
    row("#####0.#0 whole", u"#####0.#0"_s, C, u"12"_s, u"12.00"_s);
    row("#####0.#0 one decimal", u"#####0.#0"_s, C, u"12.3"_s, u"12.30"_s);
    row("#####0.#0 zero", u"#####0.#0"_s, C, u"0"_s, u"0.00"_s);
    row("#####0.#0 half away", u"#####0.#0"_s, C, u"1.005"_s, u"1.01"_s);
    row("#0# integer places", u"#0#"_s, C, u"5"_s, u"05"_s);

    // Zero-filled counters.
    row("0000", u"0000"_s, C, u"12"_s, u"0012"_s);
    row("0000 zero", u"0000"_s, C, u"0"_s, u"0000"_s);
    row("0000 more digits than places", u"0000"_s, C, u"12345"_s, u"12345"_s);
    row("0000 negative", u"0000"_s, C, u"-12"_s, u"-0012"_s);
    row("000 zero", u"000"_s, C, u"0"_s, u"000"_s);
    row("00000000", u"00000000"_s, C, u"1234"_s, u"00001234"_s);

    // Beyond the four stored decimals, and at the ends of the range.
    row("six decimals", u"0.000000"_s, C, u"1.5"_s, u"1.500000"_s);
    row("largest amount", u"#,##0.0000"_s, C, u"922337203685477.5807"_s,
        u"922,337,203,685,477.5807"_s);
    // At no places, .5808 rounds half away, taking the magnitude up to ...478. The sign stays
    // because the result is not zero.
    row("smallest amount", u"0"_s, C, u"-922337203685477.5808"_s, u"-922337203685478"_s);

    // Literals keep their places; the sign goes in front of everything.
    row("literals", u"(000)"_s, C, u"5"_s, u"(005)"_s);
    row("literal prefix, negative", u"EUR 0.00"_s, C, u"-1.5"_s, u"-EUR 1.50"_s);
}

// Uses the Currency overload. The value text goes through cur, so it is exact to four places.
void tst_Formats::formatNumber()
{
    QFETCH(QString, pattern);
    QFETCH(QLocale, locale);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(zunedi::formatNumber(cur(value), pattern, locale), expected);
}

// On a screen a total never ends in a lone separator nor shows nothing.
void tst_Formats::formatNumberForDisplay_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &pattern, const QLocale &locale,
                        const QString &value, const QString &expected) {
        QTest::newRow(name) << pattern << locale << value << expected;
    };
    // A zero that would show only the mark, or nothing, becomes "0", and a whole number drops the
    // trailing mark (1,235 instead of 1,235.). Below one, .25 still has no leading zero, and a
    // pattern with fixed decimals is left as formatNumber writes it.
    row("zero", u"###,###.##"_s, PT, u"0"_s, u"0"_s);
    row("whole", u"###,###.##"_s, PT, u"1376"_s, u"1"_s + NBSP + u"376"_s);
    row("whole C", u"###,###.##"_s, C, u"1376"_s, u"1,376"_s);
    row("rounds to whole", u"###,###.##"_s, C, u"1234.996"_s, u"1,235"_s);
    row("decimals stay", u"###,###.##"_s, PT, u"1234.5"_s, u"1"_s + NBSP + u"234,5"_s);
    row("below one", u"###,###.##"_s, C, u"0.25"_s, u".25"_s);
    row("negative below a cent", u"###,###.##"_s, C, u"-0.001"_s, u"0"_s);
    row("counter zero", u"###,###"_s, C, u"0"_s, u"0"_s);
    row("fixed decimals untouched", u"###,##0.00"_s, C, u"0"_s, u"0.00"_s);
}

void tst_Formats::formatNumberForDisplay()
{
    QFETCH(QString, pattern);
    QFETCH(QLocale, locale);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(zunedi::formatNumberForDisplay(cur(value), pattern, locale), expected);
    QCOMPARE(zunedi::formatNumberForDisplay(value.toDouble(), pattern, locale), expected);
}

void tst_Formats::formatNumberFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // The double is first taken to four decimals, so 2.675 (stored just
    // below) and 0.125 are ties, and Format rounds them away from zero.
    QTest::newRow("2.675") << 2.675 << u"0.00"_s << u"2.68"_s;
    QTest::newRow("0.125") << 0.125 << u"##0.00"_s << u"0.13"_s;
    QTest::newRow("byte count") << 1234567.0 << u"###,###,###,###"_s << u"1,234,567"_s;
    // 1e20 lies past the largest amount, yet it is printed in full without an exponent.
    QTest::newRow("beyond the amounts") << 1e20 << u"#####"_s << u"100000000000000000000"_s;
}

void tst_Formats::formatNumberFromDouble()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    // No locale is passed here; the expected texts use a point and comma grouping.
    QCOMPARE(zunedi::formatNumber(value, pattern), expected);
}

// Exact values beyond the four places of an amount.
void tst_Formats::formatNumberExact_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // Uses the Decimal overload, for values past four places or past the amount range. 1.23449 at
    // three places gives 1.234 from the exact value, and 0.00005 rounds half away to 0.0001. The
    // .5 of the large value carries into its last digit.
    QTest::newRow("rounded once") << u"1.23449"_s << u"###.000"_s << C << u"1.234"_s;
    QTest::newRow("tie of the fifth place") << u"0.00005"_s << u"0.0000"_s << C << u"0.0001"_s;
    QTest::newRow("six places shown") << u"45.123456"_s << u"0.000000"_s << PT << u"45,123456"_s;
    QTest::newRow("beyond the amounts")
        << u"98765432109876543210.5"_s << u"#,##0"_s << C << u"98,765,432,109,876,543,211"_s;
    QTest::newRow("tiny negative shows no sign") << u"-0.000001"_s << u"0.00"_s << C << u"0.00"_s;
}

void tst_Formats::formatNumberExact()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    // Every value text in the table parses, so the optional is dereferenced without a check.
    QCOMPARE(zunedi::formatNumber(*Decimal::fromString(value), pattern, locale), expected);
}

// plainNumber writes the locale's decimal mark, with no grouping and no trailing zeros or mark.
void tst_Formats::plainNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pt_PT") << u"12.5"_s << PT << u"12,5"_s;
    QTest::newRow("C") << u"12.5"_s << C << u"12.5"_s;
    QTest::newRow("no grouping") << u"1234567.25"_s << PT << u"1234567,25"_s;
    QTest::newRow("negative whole") << u"-3"_s << PT << u"-3"_s;
    QTest::newRow("zero") << u"0"_s << PT << u"0"_s;
}

void tst_Formats::plainNumber()
{
    QFETCH(QString, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    QCOMPARE(zunedi::plainNumber(cur(value), locale), expected);
}

// Pattern letters are read without regard to case, as "YYYY-MM-DD HH:NN:SS" shows. 'm' gives
// minutes right after an hour field (with or without a separator) and before seconds, but gives
// the month elsewhere, including when a day field sits between the hour and it. 'n' gives minutes.
// Doubled letters pad to two digits and single ones do not. 'yy' gives two digits of the year, and
// a lone 'y' gives the day of the year: 66 for 7 March 2026 (31 + 28 + 7). Other letters, such as
// T, are copied as they are.
void tst_Formats::formatDate_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Afternoon, with minutes (30) that differ from the month (12).
    const QDateTime pm(QDate(2026, 12, 5), QTime(14, 30, 5));
    // Morning, every field a single digit.
    const QDateTime am(QDate(2026, 3, 7), QTime(9, 4, 2));

    QTest::newRow("yyyymmddhhMMss") << pm << u"yyyymmddhhMMss"_s << u"20261205143005"_s;
    QTest::newRow("yyyymmdd_hhMMss") << pm << u"yyyymmdd_hhMMss"_s << u"20261205_143005"_s;
    QTest::newRow("yyyymmddhhMMss morning") << am << u"yyyymmddhhMMss"_s << u"20260307090402"_s;
    QTest::newRow("dd-mm-yyyy") << pm << u"dd-mm-yyyy"_s << u"05-12-2026"_s;
    QTest::newRow("ddMMyyyy") << pm << u"ddMMyyyy"_s << u"05122026"_s;
    QTest::newRow("hhmmss") << pm << u"hhmmss"_s << u"143005"_s;
    QTest::newRow("yyyy-mm-dd") << pm << u"yyyy-mm-dd"_s << u"2026-12-05"_s;
    QTest::newRow("yyyy.mm.dd") << pm << u"yyyy.mm.dd"_s << u"2026.12.05"_s;
    QTest::newRow("yyyy/mm/dd") << pm << u"yyyy/mm/dd"_s << u"2026/12/05"_s;
    QTest::newRow("yyyyMMdd") << pm << u"yyyyMMdd"_s << u"20261205"_s;
    QTest::newRow("yyyymmdd") << am << u"yyyymmdd"_s << u"20260307"_s;
    QTest::newRow("capitals") << pm << u"YYYY-MM-DD HH:NN:SS"_s << u"2026-12-05 14:30:05"_s;
    QTest::newRow("minutes after hour and separator") << pm << u"hh:mm"_s << u"14:30"_s;
    QTest::newRow("minutes before seconds") << pm << u"mm:ss"_s << u"30:05"_s;
    QTest::newRow("month: a letter field in between") << pm << u"hh dd-mm"_s << u"14 05-12"_s;
    QTest::newRow("single digits") << am << u"d/m/yy h:n:s"_s << u"7/3/26 9:4:2"_s;
    QTest::newRow("other letters are literal")
        << pm << u"yyyy-mm-ddThh:nn:ss"_s << u"2026-12-05T14:30:05"_s;
    QTest::newRow("day of year") << am << u"yyyy y"_s << u"2026 66"_s;
}

void tst_Formats::formatDate()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    QCOMPARE(zunedi::formatDate(dateTime, pattern), expected);
}

// pos is a 1-based column in a record 10 wide. put cuts the text to len and to the record's end,
// and a field starting before column 1 or past the width writes nothing. putRight fills on the
// left with the given character. When the text is too long it keeps the rightmost len characters:
// 1234567 in 5 columns gives 34567. "Ação" fills four columns, one per QChar.
void tst_Formats::fixedRecord_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("expected"); // a record of width 10

    QTest::newRow("cut to the field") << 1 << 3 << u"abcdef"_s << false << u"abc       "_s;
    QTest::newRow("shorter than the field") << 4 << 5 << u"xy"_s << false << u"   xy     "_s;
    QTest::newRow("cut at the width") << 8 << 5 << u"abcdef"_s << false << u"       abc"_s;
    QTest::newRow("last column") << 10 << 1 << u"Z"_s << false << u"         Z"_s;
    QTest::newRow("beyond the width") << 11 << 2 << u"zz"_s << false << u"          "_s;
    QTest::newRow("before column 1") << 0 << 3 << u"abc"_s << false << u"          "_s;
    QTest::newRow("accented text") << 2 << 4 << u"Ação Lda"_s << false << u" Ação     "_s;
    QTest::newRow("right, padded") << 1 << 5 << u"12"_s << true << u"00012     "_s;
    QTest::newRow("right, keeps the right end")
        << 3 << 5 << u"1234567"_s << true << u"  34567   "_s;
    QTest::newRow("right, exact") << 6 << 5 << u"12345"_s << true << u"     12345"_s;
}

void tst_Formats::fixedRecord()
{
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QString, text);
    QFETCH(bool, right);
    QFETCH(QString, expected);

    // A new record is all blanks, as the expected texts show, and its width must stay 10 whatever
    // was put into it.
    FixedRecord record(10);
    if (right)
        record.putRight(pos, len, text, u'0');
    else
        record.put(pos, len, text);
    QCOMPARE(record.text(), expected);
    QCOMPARE(record.text().size(), 10);
}

void tst_Formats::fixedRecordOverlap()
{
    // A later, shorter field replaces only its own characters; a right-aligned
    // field owns its whole width.
    FixedRecord record(12);
    record.put(1, 10, u"abcdefghij"_s);
    record.put(3, 4, u"XY"_s);
    QCOMPARE(record.text(), u"abXYefghij  "_s);
    // With no pad character given, putRight pads with blanks. "7" placed in columns 8 to 11 gives
    // "   7", overwriting h, i and j, while column 12 stays blank.
    record.putRight(8, 4, u"7"_s);
    QCOMPARE(record.text(), u"abXYefg   7 "_s);
    // A record of width zero gives an empty string.
    QCOMPARE(FixedRecord(0).text(), QString());
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Formats)
#include "tst_formats.moc"
