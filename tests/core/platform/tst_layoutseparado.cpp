// Separated records: the line built from values and the values read back,
// in both forms (separator between fields, separator closing every field),
// with the empty fields that make the two forms differ.

#include "core/platform/layoutseparado.h"

#include <QtTest>

using namespace zunedi;
using namespace Qt::StringLiterals;

namespace {

const LayoutSeparado Fechado(u"Fechado"_s, u'+', LayoutSeparado::Fecho::CadaCampo,
                             {u"A", u"B", u"C"});
const LayoutSeparado Juntado(u"Juntado"_s, u';', LayoutSeparado::Fecho::EntreCampos,
                             {u"A", u"B", u"C"});

} // namespace

class tst_LayoutSeparado : public QObject
{
    Q_OBJECT

private slots:
    void juntaEDivide_data()
    {
        QTest::addColumn<bool>("fechado");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QString>("linha");

        QTest::newRow("fechado") << true << QStringList{u"a"_s, u"b c"_s, u"d"_s} << u"a+b c+d+"_s;
        QTest::newRow("fechado, último vazio")
            << true << QStringList{u"a"_s, u"b"_s, QString()} << u"a+b++"_s;
        QTest::newRow("fechado, todos vazios")
            << true << QStringList{QString(), QString(), QString()} << u"+++"_s;
        QTest::newRow("fechado, brancos")
            << true << QStringList{u" a "_s, u"  "_s, u"ã"_s} << u" a +  +ã+"_s;
        QTest::newRow("entre campos") << false << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"a;b;c"_s;
        QTest::newRow("entre campos, último vazio")
            << false << QStringList{u"a"_s, u"b"_s, QString()} << u"a;b;"_s;
        QTest::newRow("entre campos, todos vazios")
            << false << QStringList{QString(), QString(), QString()} << u";;"_s;
        QTest::newRow("entre campos, outro separador no valor")
            << false << QStringList{u"a+b"_s, u"1,5"_s, u"c"_s} << u"a+b;1,5;c"_s;
    }

    void juntaEDivide()
    {
        QFETCH(bool, fechado);
        QFETCH(QStringList, valores);
        QFETCH(QString, linha);
        const LayoutSeparado &l = fechado ? Fechado : Juntado;
        QCOMPARE(l.junta(valores), linha);
        QCOMPARE(l.divide(linha), valores);
    }

    // A separator inside a value never adds a field: a blank in "+"
    // records, a "," in ";" records; the other separator stays.
    void separadorDentroDoValor()
    {
        QCOMPARE(Fechado.junta({u"A+B"_s, u"+"_s, u"x;y"_s}), u"A B+ +x;y+"_s);
        QCOMPARE(Juntado.junta({u"Rua 1; 2º"_s, u";;"_s, u"a+b"_s}), u"Rua 1, 2º;,,;a+b"_s);
    }

    // Lines that no writer makes still split into what they hold: a closed
    // line missing its last separator keeps its last field, and extra or
    // missing fields are neither dropped nor invented.
    void divideLinhasIrregulares_data()
    {
        QTest::addColumn<bool>("fechado");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QStringList>("valores");

        QTest::newRow("fechado sem o último +")
            << true << u"a+b+c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("fechado, campo a mais")
            << true << u"a+b+c+d+"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("fechado, linha vazia") << true << QString() << QStringList{};
        QTest::newRow("entre campos, campo a menos")
            << false << u"a;b"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("entre campos, linha vazia") << false << QString() << QStringList{QString()};
    }

    void divideLinhasIrregulares()
    {
        QFETCH(bool, fechado);
        QFETCH(QString, linha);
        QFETCH(QStringList, valores);
        QCOMPARE((fechado ? Fechado : Juntado).divide(linha), valores);
    }
};

QTEST_GUILESS_MAIN(tst_LayoutSeparado)
#include "tst_layoutseparado.moc"
