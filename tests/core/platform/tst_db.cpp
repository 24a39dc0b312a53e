// The database layer against real engines: SQLite through Qt's own driver and
// SQLite through unixODBC (the same code path SQL Server takes via FreeTDS).

#include "core/platform/currency.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;

namespace {

// Driver name placed after DRIVER= in the ODBC connect string. It has to match a driver registered
// with the ODBC manager, or open() throws, as unreachableDatabases shows for an unknown name.
const QString OdbcDriver = QStringLiteral("SQLite3");

// Opens the same SQLite file in one of two ways: through QODBC, with a connect string built from
// OdbcDriver and the file path, or directly with openSqlite. Any value of how other than "odbc"
// takes the direct route. The true flag is the one makeFixture passes for a file that does not
// exist yet.
void openEngine(Db &db, const QString &how, const QString &file)
{
    if (how == QStringLiteral("odbc")) {
        ConnectionSettings s;
        s.driver = QStringLiteral("QODBC");
        s.connectString =
            QStringLiteral("DRIVER=") + OdbcDriver + QStringLiteral(";Database=") + file;
        s.displayServer = QStringLiteral("odbc");
        db.open(s);
    } else {
        db.openSqlite(file, true);
    }
}

// Writes the four-row DOCS table every test starts from: documents 1 to 3 of type FT and document
// 4 of type GR. Their dates straddle 12 December 2026: document 1 at 23:59:59 the day before, 2 at
// midnight, 3 at 23:30 and 4 at midnight the day after, so range tests can check both ends of a
// day. Document 3 has a NULL name and total. The local Db closes when the function returns, before
// a test opens the file again. Every count of 4 elsewhere relies on these rows.
void makeFixture(const QString &file)
{
    Db db;
    db.openSqlite(file, true);
    db.exec(QStringLiteral("CREATE TABLE DOCS (TPDOC nvarchar(3), NNUMDOC int, NOME nvarchar(50), "
                           "DATA datetime, TOTAL money)"));
    db.exec(QStringLiteral("INSERT INTO DOCS VALUES ('FT', 1, 'Ana', '2026-12-11 23:59:59', 1.5)"));
    db.exec(
        QStringLiteral("INSERT INTO DOCS VALUES ('FT', 2, 'Rui', '2026-12-12 00:00:00', 2.25)"));
    db.exec(QStringLiteral("INSERT INTO DOCS VALUES ('FT', 3, NULL, '2026-12-12 23:30:00', NULL)"));
    db.exec(QStringLiteral("INSERT INTO DOCS VALUES ('GR', 4, 'Zé', '2026-12-13 00:00:00', 0)"));
}

} // namespace

// Each test builds its own fixture file inside one temporary directory that lives as long as the
// object, so no test sees another's writes. Slots with a _data twin run once per row, which is
// usually once per engine.
class TestDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Names files f-1.db, f-2.db and so on from m_n, which is incremented before use, so every
    // call creates and fills a new file.
    QString fixture()
    {
        const QString f = m_dir.filePath(QStringLiteral("f-%1.db").arg(++m_n));
        makeFixture(f);
        return f;
    }
    int m_n = 0;

    // Shared body of the _data functions: one string column, "how", with a qsqlite row and,
    // outside Windows, an odbc row. openEngine understands both values.
    void engines()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("qsqlite") << QStringLiteral("qsqlite");
        // Debian's SQLite ODBC driver stands in for SQL Server's; Windows has none.
#ifndef Q_OS_WIN
        QTest::newRow("odbc") << QStringLiteral("odbc");
#endif
    }

private slots:
    void boundValuesStayValues_data()
    {
        engines();
    }
    // engine() reports SQLite through either driver, since the file is SQLite in both cases. The
    // count of 5 (four fixture rows plus the insert) shows the DROP TABLE inside the bound text
    // never ran. The lookup by "nome" finds the NOME column despite the different case.
    void boundValuesStayValues()
    {
        QFETCH(QString, how);
        Db db;
        openEngine(db, how, fixture());
        QCOMPARE(db.engine(), Engine::SQLite);
        // Text that would break pasted SQL is stored and found as plain text.
        const QString evil = QStringLiteral("O'Neil'); DROP TABLE DOCS; --");
        db.exec(QStringLiteral("INSERT INTO DOCS (TPDOC, NNUMDOC, NOME) VALUES (?, ?, ?)"),
                {QStringLiteral("FT"), 9, evil});
        const RecordSet rs =
            db.query(QStringLiteral("SELECT NOME FROM DOCS WHERE NOME = ?"), {evil});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("nome")).toString(), evil);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 5);
    }

    // Expects 5: the query, the exec and three executions of the prepared statement. So prepare()
    // alone adds nothing, and each execution counts once. Each st.exec returns 1 because exactly
    // one row has that NNUMDOC.
    void statementsAreCounted()
    {
        Db db;
        openEngine(db, QStringLiteral("qsqlite"), fixture());
        db.resetStatementCount();
        db.query(QStringLiteral("SELECT * FROM DOCS"));
        db.exec(QStringLiteral("UPDATE DOCS SET NOME = ? WHERE NNUMDOC = ?"),
                {QStringLiteral("x"), 1});
        auto st = db.prepare(QStringLiteral("UPDATE DOCS SET TOTAL = ? WHERE NNUMDOC = ?"));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(st.exec({i, i}), 1);
        QCOMPARE(db.statementCount(), qint64(5));
    }

    // A half-open range of bound dates takes the whole of both ends' days
    // correctly on every engine, including a document at 23:30.
    void dateRanges_data()
    {
        engines();
    }
    // The bound days give the range [12 Dec, 13 Dec). Document 1 (23:59:59 on the 11th) falls
    // before it, and document 4 (midnight on the 13th) is cut by the strict upper bound, leaving
    // documents 2 and 3. The second query binds a QDateTime at midnight of the 12th, and only
    // document 1 is earlier.
    void dateRanges()
    {
        QFETCH(QString, how);
        Db db;
        openEngine(db, how, fixture());
        const RecordSet rs = db.query(
            QStringLiteral(
                "SELECT NNUMDOC, DATA FROM DOCS WHERE DATA >= ? AND DATA < ? ORDER BY NNUMDOC"),
            {QDate(2026, 12, 12), QDate(2026, 12, 13)});
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.value(0, 0).toInt(), 2);
        QCOMPARE(rs.value(1, 0).toInt(), 3);
        QCOMPARE(Db::readDateTime(rs.value(1, 1)), QDateTime(QDate(2026, 12, 12), QTime(23, 30)));

        const RecordSet t = db.query(QStringLiteral("SELECT COUNT(*) FROM DOCS WHERE DATA < ?"),
                                     {QDateTime(QDate(2026, 12, 12), QTime(0, 0))});
        QCOMPARE(t.value(0, 0).toInt(), 1);
    }

    // Each row pairs a stored value with what readDateTime must give, and anything it cannot read
    // yields an invalid QDateTime. A time alone lands on 1 January 2000, the day SQLite's date
    // functions assume for it. Impossible days, one-digit fields, an offset with no time, trailing
    // words and a numeric variant are all refused.
    void readDateTime_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime dt(QDate(2026, 1, 2), QTime(3, 4, 5));
        QTest::newRow("stored text") << QVariant(QStringLiteral("2026-01-02 03:04:05")) << dt;
        QTest::newRow("driver fractions")
            << QVariant(QStringLiteral("2026-01-02 03:04:05.0000000")) << dt;
        QTest::newRow("date only")
            << QVariant(QStringLiteral("2026-01-02")) << dt.date().startOfDay();
        // Every other form SQLite's date functions read.
        QTest::newRow("no seconds")
            << QVariant(QStringLiteral("2026-01-02 03:04")) << QDateTime(dt.date(), QTime(3, 4));
        QTest::newRow("T, milliseconds") << QVariant(QStringLiteral("2026-01-02T03:04:05.678"))
                                         << QDateTime(dt.date(), QTime(3, 4, 5, 678));
        QTest::newRow("T, no seconds")
            << QVariant(QStringLiteral("2026-01-02T03:04")) << QDateTime(dt.date(), QTime(3, 4));
        QTest::newRow("time alone") << QVariant(QStringLiteral("09:30:15"))
                                    << QDateTime(QDate(2000, 1, 1), QTime(9, 30, 15));
        QTest::newRow("time alone, no seconds")
            << QVariant(QStringLiteral("09:30")) << QDateTime(QDate(2000, 1, 1), QTime(9, 30));
        QTest::newRow("Z") << QVariant(QStringLiteral("2026-01-02 03:04:05Z"))
                           << QDateTime(dt.date(), dt.time(), Qt::UTC);
        QTest::newRow("offset") << QVariant(QStringLiteral("2026-01-02T23:30:00+01:00"))
                                << QDateTime(dt.date(), QTime(23, 30), Qt::OffsetFromUTC, 3600);
        QTest::newRow("QDateTime") << QVariant(dt) << dt;
        QTest::newRow("null") << QVariant() << QDateTime();
        QTest::newRow("garbage") << QVariant(QStringLiteral("ontem")) << QDateTime();
        QTest::newRow("date and garbage")
            << QVariant(QStringLiteral("2026-01-02 depois")) << QDateTime();
        QTest::newRow("no such day") << QVariant(QStringLiteral("2026-02-30")) << QDateTime();
        QTest::newRow("one-digit month") << QVariant(QStringLiteral("2026-1-02")) << QDateTime();
        QTest::newRow("offset without time")
            << QVariant(QStringLiteral("2026-01-02+01:00")) << QDateTime();
        QTest::newRow("a number") << QVariant(2461042.5) << QDateTime();
    }
    // QDateTime equality compares instants, so a UTC or offset value could equal a reading with a
    // different wall clock. The separate date and time checks pin the fields as written, and
    // readDate must give the same day as readDateTime.
    void readDateTime()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        const QDateTime lido = Db::readDateTime(value);
        QCOMPARE(lido, expected);
        // As written: the written day and time, whatever offset follows them.
        QCOMPARE(lido.date(), expected.date());
        QCOMPARE(lido.time(), expected.time());
        QCOMPARE(Db::readDate(value), expected.date());
    }

    // However SQLite keeps a document's date, it is read as that date, and a
    // day filter or a range of days (bounds bound as days, as every listing
    // binds them) takes it exactly on its own day, through either driver.
    void storedDateForms_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("expected");
        const QDate dia(2026, 3, 8);
        const struct {
            const char *nome;
            const char *texto;
            QDateTime lido;
        } formas[] = {
            {"date only", "2026-03-08", dia.startOfDay()},
            {"minutes", "2026-03-08 10:11", QDateTime(dia, QTime(10, 11))},
            {"seconds", "2026-03-08 10:11:12", QDateTime(dia, QTime(10, 11, 12))},
            {"milliseconds", "2026-03-08 23:59:59.999", QDateTime(dia, QTime(23, 59, 59, 999))},
            {"T", "2026-03-08T00:00", QDateTime(dia, QTime(0, 0))},
            {"T, milliseconds", "2026-03-08T10:11:12.000", QDateTime(dia, QTime(10, 11, 12))},
            {"Z", "2026-03-08 10:11:12Z", QDateTime(dia, QTime(10, 11, 12), Qt::UTC)},
            {"offset", "2026-03-08T23:30:00+01:00",
             QDateTime(dia, QTime(23, 30), Qt::OffsetFromUTC, 3600)},
            {"time alone", "09:00:00", QDateTime(QDate(2000, 1, 1), QTime(9, 0))},
        };
        QStringList motores{QStringLiteral("qsqlite")};
#ifndef Q_OS_WIN
        motores << QStringLiteral("odbc");
#endif
        for (const QString &how : motores)
            for (const auto &f : formas)
                QTest::addRow("%s, %s", qPrintable(how), f.nome)
                    << how << QString::fromLatin1(f.texto) << f.lido;
    }
    // Each row writes one stored form as document 1 between two neighbours, then reads it back
    // through the engine under test with seven day filters. For the "time alone" form the
    // document's own day is 1 January 2000, so no filter around March 2026 may return it.
    void storedDateForms()
    {
        QFETCH(QString, how);
        QFETCH(QString, stored);
        QFETCH(QDateTime, expected);
        const QString file = fixture();
        {
            // Written through qsqlite inside its own block, so this connection closes before the
            // engine under test opens the file.
            Db w;
            w.openSqlite(file);
            // The stored form, with neighbours in the program's own form on
            // either side of its day.
            w.exec(QStringLiteral("DELETE FROM DOCS"));
            w.exec(QStringLiteral("INSERT INTO DOCS (TPDOC, NNUMDOC, DATA) VALUES ('FT', 1, ?)"),
                   {stored});
            w.exec(QStringLiteral(
                "INSERT INTO DOCS (TPDOC, NNUMDOC, DATA) VALUES ('FT', 2, '2026-03-07 23:59:59')"));
            w.exec(QStringLiteral(
                "INSERT INTO DOCS (TPDOC, NNUMDOC, DATA) VALUES ('FT', 3, '2026-03-09 00:00:00')"));
            if (how == QStringLiteral("qsqlite")) // ODBC hands a date its driver has already read
                QCOMPARE(Db::readDateTime(
                             w.scalar(QStringLiteral("SELECT DATA FROM DOCS WHERE NNUMDOC = 1"))),
                         expected);
        }
        Db db;
        openEngine(db, how, file);
        const QDate dia(2026, 3, 8);
        const QDate seu = expected.date(); // the stored document's own day
        const struct {
            int de, ate; // days from `dia`, both included
        } filtros[] = {{0, 0}, {-1, -1}, {1, 1}, {-2, 0}, {0, 2}, {-3, -1}, {1, 3}};
        // The expected documents come from the same inclusive days the query uses. For example,
        // {-2, 0} covers 6 to 8 March: document 1 (its day is the 8th) and document 2 (the 7th)
        // are expected, and document 3 (midnight on the 9th) is not.
        for (const auto &f : filtros) {
            const QDate de = dia.addDays(f.de), ate = dia.addDays(f.ate);
            QList<int> esperados;
            // Index n holds the day of document n + 1, in NNUMDOC order, so esperados comes out
            // sorted like the query's ORDER BY.
            const QDate dias[] = {seu, QDate(2026, 3, 7), QDate(2026, 3, 9)};
            for (int n = 0; n < 3; ++n)
                if (dias[n] >= de && dias[n] <= ate)
                    esperados << n + 1;
            // The inclusive last day is bound as an exclusive bound on the next day, so any time
            // on the last day, up to 23:59:59.999, is taken.
            const RecordSet rs = db.query(
                QStringLiteral(
                    "SELECT NNUMDOC FROM DOCS WHERE DATA >= ? AND DATA < ? ORDER BY NNUMDOC"),
                {de, ate.addDays(1)});
            QList<int> obtidos;
            for (int r = 0; r < rs.RecordCount(); ++r)
                obtidos << rs.value(r, 0).toInt();
            // On failure the message names the day range that returned the wrong documents.
            QVERIFY2(obtidos == esperados,
                     qPrintable(de.toString(Qt::ISODate) + u".." + ate.toString(Qt::ISODate)));
        }
    }

    // SQL Server decimals arrive through ODBC as text; they become numbers.
    void decimalsGivenAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("money") << QStringLiteral("123.4500")
                               << QVariant::fromValue(Currency::fromRaw(1234500));
        QTest::newRow("whole") << QStringLiteral("40000")
                               << QVariant::fromValue(Currency::fromInt(40000));
        QTest::newRow("negative") << QStringLiteral("-0.5")
                                  << QVariant::fromValue(Currency::fromRaw(-5000));
        QTest::newRow("six places") << QStringLiteral("0.123456") << QVariant(0.123456);
        QTest::newRow("no leading zero")
            << QStringLiteral(".5000") << QVariant::fromValue(Currency::fromRaw(5000));
        QTest::newRow("more than a double holds")
            << QStringLiteral("123456789012.123456")
            << QVariant::fromValue(*Decimal::fromString(u"123456789012.123456"));
        QTest::newRow("beyond an amount")
            << QStringLiteral("12345678901234567890")
            << QVariant::fromValue(*Decimal::fromString(u"12345678901234567890"));
        QTest::newRow("not a number") << QStringLiteral("abc") << QVariant(QStringLiteral("abc"));
    }
    void decimalsGivenAsText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        // The rows fix which type each text becomes. Amounts of up to four places within range
        // become Currency: 123.4500 gives raw 1234500, counted in ten-thousandths. 0.123456
        // becomes a double, and longer or larger numbers become Decimal. Text that is not a number
        // comes back as the same string.
        const QVariant v = Db::numeroDeTexto(QVariant(text));
        // Types are compared first, so an equal value of another type, such as a double where a
        // Currency is expected, still fails.
        QCOMPARE(v.metaType(), expected.metaType());
        // Currency values are compared through raw(), their integer count of ten-thousandths.
        if (expected.userType() == qMetaTypeId<Currency>())
            QCOMPARE(v.value<Currency>().raw(), expected.value<Currency>().raw());
        else
            QCOMPARE(v, expected);
    }

    // percorre() hands over, one row at a time, exactly what query() gives:
    // the same names, values and types, decimals read from text included.
    // Stopping early closes the result and leaves the connection usable.
    void rowsOneAtATime_data()
    {
        engines();
    }
    void rowsOneAtATime()
    {
        QFETCH(QString, how);
        Db db;
        openEngine(db, how, fixture());
        // Documents 1 to 3 each get a NUMS row and document 4 gets none, so the LEFT JOIN gives
        // document 4 NULLs in every NUMS column. With NNUMDOC >= 1, all four documents come back.
        db.exec(QStringLiteral(
            "CREATE TABLE NUMS (N int, D decimal(19,6), M money, F float, T nvarchar(10))"));
        // A null QVariant of type double, bound as NULL into the numeric columns of the third NUMS
        // row.
        const QVariant nulo(QMetaType::fromType<double>());
        const QList<QVariantList> linhas = {{1, 0.123456, 12.5, 0.1, QStringLiteral("Zé")},
                                            {2, 2.5, -0.0001, 1e-7, QString()},
                                            {3, nulo, nulo, nulo, QStringLiteral("x")}};
        for (const QVariantList &l : linhas)
            db.exec(QStringLiteral("INSERT INTO NUMS VALUES (?, ?, ?, ?, ?)"), l);
        const QString sql =
            QStringLiteral("SELECT D.NNUMDOC, D.NOME, D.DATA, D.TOTAL, N.D, N.M, N.F, N.T"
                           " FROM DOCS D LEFT JOIN NUMS N ON N.N = D.NNUMDOC"
                           " WHERE D.NNUMDOC >= ? ORDER BY D.NNUMDOC");
        // Renders a value as its type name, a NULL marker when null, and the value, with Currency
        // and Decimal written through toPlainString. Values that differ only in type or in
        // null-ness therefore still show up as differences.
        const auto texto = [](const QVariant &v) -> QString {
            QString valor = v.toString();
            if (v.metaType() == QMetaType::fromType<Currency>())
                valor = v.value<Currency>().toPlainString();
            else if (v.metaType() == QMetaType::fromType<Decimal>())
                valor = v.value<Decimal>().toPlainString();
            return QString::fromLatin1(v.metaType().name()) +
                   (v.isNull() ? QStringLiteral(" NULL ") : QStringLiteral(" ")) + valor;
        };

        const RecordSet rs = db.query(sql, {1});
        QCOMPARE(rs.RecordCount(), 4);
        // Reset after the reference query(), so the count below shows that percorre() ran one
        // statement for all four rows.
        db.resetStatementCount();
        int r = 0;
        QStringList diferencas;
        // The callback receives each row while r tracks the matching row index in rs. Returning
        // true asks for the next row, and percorre returns how many rows it handed over.
        const qint64 lidas = db.percorre(sql, {1}, [&](const Db::Linha &l) {
            if (l.columnNames() != rs.columnNames() || l.columnCount() != rs.columnCount())
                diferencas << QStringLiteral("colunas");
            else
                for (int c = 0; c < l.columnCount(); ++c)
                    if (texto(l.value(c)) != texto(rs.value(r, c)))
                        diferencas << QStringLiteral("linha %1 coluna %2: %3 / %4")
                                          .arg(r)
                                          .arg(c)
                                          .arg(texto(l.value(c)), texto(rs.value(r, c)));
            ++r;
            return true;
        });
        QCOMPARE(diferencas, QStringList());
        QCOMPARE(lidas, qint64(4));
        QCOMPARE(r, 4);
        QCOMPARE(db.statementCount(), qint64(1));
        // A float column, spelt out as text by ODBC, arrives as a double.
        QCOMPARE(rs.value(0, 6).typeId(), QMetaType::Double);

        // Stopped after the first row.
        QCOMPARE(db.percorre(sql, {2}, [](const Db::Linha &l) { return l.value(0).toInt() != 2; }),
                 qint64(1));
        // Before this check, percorre ran with {2}: the first row is document 2, so the callback
        // returns false at once, and percorre reports that row as 1. The connection still answers
        // afterwards, and DOCS keeps its four rows since only NUMS was written.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 4);
        // Failures are reported as query() reports them.
        QVERIFY_THROWS_EXCEPTION(DbError, db.percorre(QStringLiteral("SELECT * FROM NAOEXISTE"), {},
                                                      [](const Db::Linha &) { return true; }));
        // No document has NNUMDOC >= 99, so the callback never runs and the count is 0.
        QCOMPARE(db.percorre(sql, {99}, [](const Db::Linha &) { return true; }), qint64(0));
    }

    void sqlServerFunctionsOnSqlite_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("concat skips null")
            << QStringLiteral("CONCAT('a', NULL, 'b', 1)") << QVariant(QStringLiteral("ab1"));
        QTest::newRow("space") << QStringLiteral("CONCAT('[', SPACE(3), ']')")
                               << QVariant(QStringLiteral("[   ]"));
        QTest::newRow("space null") << QStringLiteral("SPACE(NULL)") << QVariant();
        QTest::newRow("year") << QStringLiteral("YEAR('2026-12-12 23:30:00')") << QVariant(2026);
        QTest::newRow("month") << QStringLiteral("MONTH('2026-12-12 23:30:00')") << QVariant(12);
        QTest::newRow("day") << QStringLiteral("DAY('2026-12-12')") << QVariant(12);
    }
    // Results are compared as strings, so an integer or a text result from the functions both
    // pass. A null expectation only asks for a null result.
    void sqlServerFunctionsOnSqlite()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        Db db;
        openEngine(db, QStringLiteral("qsqlite"), fixture());
        const QVariant v = db.scalar(QStringLiteral("SELECT ") + expr);
        if (expected.isNull())
            QVERIFY(v.isNull());
        else
            QCOMPARE(v.toString(), expected.toString());
    }

    void transactions_data()
    {
        engines();
    }
    // A Transaction destroyed without commit() rolls back, as the first block shows by leaving
    // "Ana". In the nested case the inner Transaction is destroyed uncommitted. After that,
    // outer.commit() throws and the outer change is undone as well.
    void transactions()
    {
        QFETCH(QString, how);
        Db db;
        openEngine(db, how, fixture());
        const QString upd = QStringLiteral("UPDATE DOCS SET NOME = ? WHERE NNUMDOC = 1");
        const QString get = QStringLiteral("SELECT NOME FROM DOCS WHERE NNUMDOC = 1");
        {
            Db::Transaction t(db);
            db.exec(upd, {QStringLiteral("abandonado")});
        } // no commit: rolled back
        QCOMPARE(db.scalar(get).toString(), QStringLiteral("Ana"));
        {
            Db::Transaction t(db);
            db.exec(upd, {QStringLiteral("gravado")});
            t.commit();
        }
        QCOMPARE(db.scalar(get).toString(), QStringLiteral("gravado"));
        // An abandoned inner part poisons the whole run.
        {
            Db::Transaction outer(db);
            db.exec(upd, {QStringLiteral("parcial")});
            {
                Db::Transaction inner(db);
                db.exec(upd, {QStringLiteral("interior")});
            }
            QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        }
        // Neither "parcial" nor "interior" survived; the value is the one committed in the second
        // block.
        QCOMPARE(db.scalar(get).toString(), QStringLiteral("gravado"));
    }

    // Raw 123456789 is 12345.6789. Reading back the same raw shows that all four decimals survive
    // the money column on SQLite.
    void currencyTravelsExactly()
    {
        Db db;
        openEngine(db, QStringLiteral("qsqlite"), fixture());
        db.exec(QStringLiteral("UPDATE DOCS SET TOTAL = ? WHERE NNUMDOC = 4"),
                {QVariant::fromValue(Currency::fromRaw(123456789))});
        const QVariant v = db.scalar(QStringLiteral("SELECT TOTAL FROM DOCS WHERE NNUMDOC = 4"));
        QCOMPARE(Currency::fromVariant(v)->raw(), qint64(123456789));
    }

    // The message starts with the program's own prefix and carries the driver's "no such table"
    // text. Afterwards the same connection still counts the four rows.
    void errorsCarryTheDriversText()
    {
        Db db;
        openEngine(db, QStringLiteral("qsqlite"), fixture());
        try {
            db.query(QStringLiteral("SELECT * FROM NAOEXISTE"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("no such table")),
                     qPrintable(e.message()));
            QVERIFY(e.message().startsWith(QStringLiteral("Erro na base de dados")));
        }
        QVERIFY(db.isOpen()); // the connection survives a failed statement
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 4);
    }

    // Without the flag makeFixture passes, openSqlite refuses a missing file, throws and creates
    // nothing. An unknown ODBC driver name also throws, with the driver's own text in the error.
    // Neither Db is left open.
    void unreachableDatabases()
    {
        Db a;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 a.openSqlite(m_dir.filePath(QStringLiteral("absent.db"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("absent.db"))));
        QVERIFY(!a.isOpen());

        Db b;
        ConnectionSettings s;
        s.driver = QStringLiteral("QODBC");
        s.connectString = QStringLiteral("DRIVER={NoSuchDriver};Server=127.0.0.1");
        try {
            b.open(s);
            QFAIL("opened");
        } catch (const DbError &e) {
            QVERIFY(!e.driverText().isEmpty());
        }
        QVERIFY(!b.isOpen());
    }

    void statementLogHasTextsNotValues()
    {
        const QString log = m_dir.filePath(QStringLiteral("sql.log"));
        // The log path goes into ZUNEDI_SQL_LOG before the Db is made and is removed afterwards.
        // The Db is destroyed inside the block, before the file is read.
        qputenv("ZUNEDI_SQL_LOG", log.toLocal8Bit());
        {
            Db db;
            openEngine(db, QStringLiteral("qsqlite"), fixture());
            db.query(QStringLiteral("SELECT NOME FROM DOCS WHERE NOME = ?"),
                     {QStringLiteral("segredo-42")});
        }
        qunsetenv("ZUNEDI_SQL_LOG");
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text)); // CR LF on Windows
        const QByteArray text = f.readAll();
        // Each statement is logged as its text followed by a ";;" line, and the bound value
        // "segredo-42" must appear nowhere. Reading in text mode lets the "\n" in the needle match
        // on every platform.
        QVERIFY(text.contains("SELECT NOME FROM DOCS WHERE NOME = ?\n;;\n"));
        QVERIFY(!text.contains("segredo-42"));
    }
};

// Runs the slots under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
