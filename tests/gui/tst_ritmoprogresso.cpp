// The pace of the export screens' progress: a row is shown only when both
// 50 ms and 1 % of the rows have passed since the last one shown, the last
// row always is, and a shown row reaches the bar.

#include "gui/widgets/ritmoprogresso.h"

#include <QProgressBar>
#include <QtTest>

using namespace zunedi::gui;

class tst_RitmoProgresso : public QObject
{
    Q_OBJECT

private slots:
    void regra_data();
    void regra();
    void novaExportacaoComecaDoZero();
    void barraSegueOsMostrados();
};

void tst_RitmoProgresso::regra_data()
{
    // Rows reported one after the other, each at a clock time (ms, the run
    // starting at 0); the rows that are shown.
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("linhas");
    QTest::addColumn<QList<qint64>>("ms");
    QTest::addColumn<QList<int>>("mostradas");

    // 1 % of 1000 is 10 rows.
    QTest::newRow("time without rows")
        << 1000 << QList<int>{1, 9, 11} << QList<qint64>{60, 500, 510} << QList<int>{11};
    QTest::newRow("rows without time")
        << 1000 << QList<int>{10, 20, 30} << QList<qint64>{10, 20, 49} << QList<int>{};
    QTest::newRow("each at its edge")
        << 1000 << QList<int>{10, 20, 29, 38, 39} << QList<qint64>{50, 99, 100, 200, 200}
        << QList<int>{10, 29, 39};
    QTest::newRow("last row at once")
        << 1000 << QList<int>{5, 1000} << QList<qint64>{1, 2} << QList<int>{1000};
    // Below 100 rows every row is more than 1 %: time alone decides.
    QTest::newRow("few rows") << 3 << QList<int>{1, 2, 3} << QList<qint64>{10, 70, 71}
                              << QList<int>{2, 3};
    QTest::newRow("nothing to do") << 0 << QList<int>{0} << QList<qint64>{0} << QList<int>{0};
}

void tst_RitmoProgresso::regra()
{
    QFETCH(int, total);
    QFETCH(QList<int>, linhas);
    QFETCH(QList<qint64>, ms);
    QFETCH(QList<int>, mostradas);
    qint64 agora = 0;
    RitmoProgresso ritmo([&agora] { return agora; });
    QList<int> vistas;
    for (int i = 0; i < linhas.size(); ++i) {
        agora = ms.at(i);
        if (ritmo.mostrar(linhas.at(i), total))
            vistas << linhas.at(i);
    }
    QCOMPARE(vistas, mostradas);
}

void tst_RitmoProgresso::novaExportacaoComecaDoZero()
{
    qint64 agora = 0;
    RitmoProgresso ritmo([&agora] { return agora; });
    agora = 100;
    QVERIFY(ritmo.mostrar(500, 1000));
    agora = 200;
    QVERIFY(ritmo.mostrar(1000, 1000));

    // Restarted: time counts from now, rows from none.
    agora = 1000;
    ritmo.reinicia();
    agora = 1040;
    QVERIFY(!ritmo.mostrar(20, 1000));
    agora = 1050;
    QVERIFY(ritmo.mostrar(20, 1000));

    // Counting again from the start without a restart is a new run too.
    agora = 2000;
    QVERIFY(ritmo.mostrar(10, 1000));
}

void tst_RitmoProgresso::barraSegueOsMostrados()
{
    qint64 agora = 0;
    RitmoProgresso ritmo([&agora] { return agora; });
    QProgressBar barra;
    barra.setRange(0, 200);
    barra.setValue(0);
    barra.hide();

    agora = 10;
    QVERIFY(!ritmo.avanca(&barra, 50, 200));
    QCOMPARE(barra.value(), 0);
    QVERIFY(barra.isHidden());

    agora = 60;
    QVERIFY(ritmo.avanca(&barra, 60, 200, 0, 201));
    QCOMPARE(barra.value(), 60);
    QCOMPARE(barra.maximum(), 201);
    QVERIFY(!barra.isHidden());

    agora = 61;
    QVERIFY(ritmo.avanca(&barra, 200, 200));
    QCOMPARE(barra.value(), 200);
    QCOMPARE(barra.maximum(), 200);
}

QTEST_MAIN(tst_RitmoProgresso)
#include "tst_ritmoprogresso.moc"
