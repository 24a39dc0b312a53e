// The company name read from EMPRESA: what the main window's title and the
// connection check rely on.

#include "core/exports/empresa.h"
#include "core/platform/db.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace zunedi;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestEmpresa : public QObject
{
    Q_OBJECT

private slots:
    // A NULL name is a company without a name, not a missing company.
    void nome_data()
    {
        QTest::addColumn<QVariantList>("linhas");
        QTest::addColumn<std::optional<QString>>("esperado");
        QTest::newRow("one row") << QVariantList{u"Açores & Cª, Lda."_s}
                                 << std::optional<QString>(u"Açores & Cª, Lda."_s);
        QTest::newRow("NULL name") << QVariantList{QVariant()} << std::optional<QString>(QString());
        QTest::newRow("no row") << QVariantList{} << std::optional<QString>();
    }
    void nome()
    {
        QFETCH(QVariantList, linhas);
        QFETCH(std::optional<QString>, esperado);

        QTemporaryDir dir;
        Db db;
        db.openSqlite(dir.filePath(u"empresa.db"_s), true);
        db.exec(u"CREATE TABLE EMPRESA (NOME nvarchar(60))"_s);
        for (const QVariant &valor : linhas)
            db.exec(u"INSERT INTO EMPRESA (NOME) VALUES (?)"_s, {valor});

        const std::optional<QString> lido = exports::NomeEmpresa(db);
        QCOMPARE(lido.has_value(), esperado.has_value());
        if (esperado)
            QCOMPARE(*lido, *esperado);
    }

    // A database that is not a Sage company one is an error, not "no name".
    void semTabela()
    {
        QTemporaryDir dir;
        Db db;
        db.openSqlite(dir.filePath(u"outra.db"_s), true);
        QVERIFY_THROWS_EXCEPTION(DbError, exports::NomeEmpresa(db));
    }
};

QTEST_GUILESS_MAIN(TestEmpresa)
#include "tst_empresa.moc"
