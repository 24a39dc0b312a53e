// The compact table against the values it was given: every kind of value
// comes back as it went in, and rows read in any order (most of them from
// the temporary file, some while rows are still being added) are the rows
// that went in.

#include "core/platform/currency.h"
#include "core/platform/decimal.h"
#include "core/platform/tabelacompacta.h"

#include <QDateTime>
#include <QtTest>

#include <limits>

using namespace zunedi;

namespace {

// Type and value, Currency and Decimal by their own equality.
QString mostra(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("(nada)");
    QString valor;
    if (v.metaType() == QMetaType::fromType<Currency>())
        valor = QString::number(v.value<Currency>().raw());
    else if (v.metaType() == QMetaType::fromType<Decimal>())
        valor = v.value<Decimal>().toPlainString();
    else if (v.metaType() == QMetaType::fromType<double>())
        valor = QString::number(v.toDouble(), 'g', 17);
    else if (v.metaType() == QMetaType::fromType<QDateTime>())
        valor =
            v.toDateTime().toString(Qt::ISODateWithMs) + QString::number(v.toDateTime().timeSpec());
    else
        valor = v.toString();
    return QString::fromLatin1(v.metaType().name()) + u' ' + valor;
}

QVariantList linhaGerada(int r)
{
    const quint32 x = quint32(r) * 2654435761u;
    return {QStringLiteral("Artigo %1 ç").arg(x % 997),
            r,
            qlonglong(x) << 3,
            r * 0.25 - 7,
            r % 5 == 0 ? QVariant()
                       : QVariant::fromValue(Currency::fromRaw(qint64(x % 100000) - 50000)),
            QString(int(x % 40), QChar(0x20AC))};
}

} // namespace

class TstTabelaCompacta : public QObject
{
    Q_OBJECT

private slots:
    void valores_data();
    void valores();
    void muitasLinhasEmQualquerOrdem();
};

void TstTabelaCompacta::valores_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QVariant>("esperado");
    const auto igual = [](const char *nome, const QVariant &v) { QTest::newRow(nome) << v << v; };
    igual("int", QVariant(-5));
    igual("int máximo", QVariant(std::numeric_limits<int>::max()));
    igual("longlong mínimo", QVariant(std::numeric_limits<qlonglong>::min()));
    igual("longlong", QVariant(qlonglong(1) << 40));
    igual("double", QVariant(0.1));
    igual("double negativo pequeno", QVariant(-2.5e-300));
    igual("verdadeiro", QVariant(true));
    igual("falso", QVariant(false));
    igual("texto", QVariant(QStringLiteral("Conceição")));
    igual("texto UTF-16", QVariant(QStringLiteral("€ 😀 ação")));
    igual("texto longo", QVariant(QString(100000, QChar(u'x'))));
    igual("Currency", QVariant::fromValue(Currency::fromRaw(-12345678)));
    igual("Decimal", QVariant::fromValue(*Decimal::fromString(u"123456789012.123456")));
    igual("Decimal pequeno", QVariant::fromValue(*Decimal::fromString(u"0.001963")));
    igual("data", QVariant(QDate(2026, 12, 12)));
    igual("data inválida", QVariant(QDate()));
    igual("data e hora", QVariant(QDateTime(QDate(2026, 3, 8), QTime(10, 11, 12, 250))));
    igual("data e hora UTC", QVariant(QDateTime(QDate(2026, 3, 8), QTime(23, 59), Qt::UTC)));
    igual("data e hora com desvio",
          QVariant(QDateTime(QDate(2026, 3, 8), QTime(10, 0), Qt::OffsetFromUTC, 3600)));
    igual("hora", QVariant(QTime(9, 30)));
    igual("bytes", QVariant(QByteArray("\x00\x01\xff", 3)));
    QTest::newRow("nulo") << QVariant(QMetaType::fromType<double>()) << QVariant();
    QTest::newRow("inválido") << QVariant() << QVariant();
}

// The value between two neighbours in the first row, and alone in the last,
// read by value() and by row().
void TstTabelaCompacta::valores()
{
    QFETCH(QVariant, valor);
    QFETCH(QVariant, esperado);
    TabelaCompacta t({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    t.acrescenta({QStringLiteral("antes"), valor, 7});
    t.acrescenta({QVariant(), valor}); // the missing column is NULL
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(mostra(t.value(0, 1)), mostra(esperado));
    QCOMPARE(mostra(t.row(0).at(1)), mostra(esperado));
    QCOMPARE(t.row(0).at(2), QVariant(7));
    QCOMPARE(mostra(t.value(1, 1)), mostra(esperado));
    QCOMPARE(t.value(1, 2), QVariant());
    QCOMPARE(t.value(0, 0), QVariant(QStringLiteral("antes")));
    QCOMPARE(t.value(2, 0), QVariant());
    QCOMPARE(t.value(0, 3), QVariant());
    QVERIFY(t.row(2).isEmpty());
}

// 30,000 rows, most of them in the temporary file: read while rows are
// still added, then in order, backwards and at random, by value() and by
// row().
void TstTabelaCompacta::muitasLinhasEmQualquerOrdem()
{
    constexpr int Linhas = 30000;
    TabelaCompacta t({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                      QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
    QStringList erros;
    const auto confere = [&](int r, bool inteira) {
        const QVariantList esperado = linhaGerada(r);
        for (int c = 0; c < esperado.size(); ++c) {
            const QVariant lido = inteira ? t.row(r).value(c) : t.value(r, c);
            if (mostra(lido) != mostra(esperado.at(c)))
                erros << QStringLiteral("(%1,%2): %3 em vez de %4")
                             .arg(r)
                             .arg(c)
                             .arg(mostra(lido), mostra(esperado.at(c)));
        }
    };
    for (int r = 0; r < Linhas; ++r) {
        t.acrescenta(linhaGerada(r));
        if (r % 4999 == 0)
            for (const int antes : {0, r / 2, r})
                confere(antes, r % 2 == 0);
    }
    QCOMPARE(t.rowCount(), Linhas);
    for (int r = 0; r < Linhas; r += 7)
        confere(r, true);
    for (int r = Linhas - 1; r >= 0; r -= 13)
        confere(r, false);
    quint32 x = 1;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1664525u + 1013904223u;
        confere(int(x % Linhas), i % 2 == 0);
    }
    QCOMPARE(erros.mid(0, 5), QStringList());
}

QTEST_GUILESS_MAIN(TstTabelaCompacta)
#include "tst_tabelacompacta.moc"
