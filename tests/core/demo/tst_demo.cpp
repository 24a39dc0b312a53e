#include "core/config/configuracao.h"
#include "core/demo/demodatabase.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/platform/inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zunedi;

namespace {

// The date passed as o.date by most builds; dayRange and the midnight comparisons in the carrier
// test are derived from it.
const QDate DemoDay(2026, 3, 17);

// Sorted by name, so digest visits the tables in the same order whatever order they were created
// in.
QStringList tableNames(Db &db)
{
    QStringList names;
    RecordSet rs = db.query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        names << rs.value(0).toString();
    return names;
}

/// Primary-key columns of a table, in key order.
QStringList keyColumns(Db &db, const QString &table)
{
    // table_info returns pk 0 for a non-key column and the column's 1-based position in the
    // primary key otherwise.
    RecordSet rs = db.query(u"PRAGMA table_info("_s + table + u')');
    // Keyed by pk, so values() comes out in key order: pk 2 SERIE and pk 1 TPDOC give TPDOC,
    // SERIE. A table with no declared key gives an empty list.
    QMap<int, QString> keys;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (rs.value(u"pk"_s).toInt() > 0)
            keys.insert(rs.value(u"pk"_s).toInt(), rs.value(u"name"_s).toString());
    }
    return keys.values();
}

// Column names of a table, uppercased so that lookups such as CL05 match whatever case the schema
// used.
QStringList columnNames(Db &db, const QString &table)
{
    QStringList names;
    RecordSet rs = db.query(u"PRAGMA table_info("_s + table + u')');
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        names << rs.value(u"name"_s).toString().toUpper();
    return names;
}

/// A digest of every row of every table, read in key order; each value is
/// tagged with its storage type so that 1 and '1' differ.
QByteArray digest(Db &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each table's name goes into the hash first, so moving a row from one table to another
    // changes the digest.
    for (const QString &table : tableNames(db)) {
        hash.addData(table.toUtf8());
        // A table without a key (the program's journal) is read in row order.
        const QStringList key = keyColumns(db, table);
        // Rows are read in key order (or rowid order when there is no key), so equal contents give
        // equal digests whatever the insertion order.
        RecordSet rs = db.query(u"SELECT * FROM "_s + table + u" ORDER BY "_s +
                                (key.isEmpty() ? u"rowid"_s : key.join(u", "_s)));
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            for (int c = 0; c < rs.columnCount(); ++c) {
                const QVariant v = rs.value(c);
                // A NULL is tagged -1 instead of its type id, so NULL and an empty string, which
                // both turn into empty text, still hash differently.
                hash.addData(QByteArray::number(v.isNull() ? -1 : v.typeId()));
                hash.addData(v.toString().toUtf8());
                // A separator after each value and another after each row keep ("ab", "c") and
                // ("a", "bc") from hashing alike.
                hash.addData("\x1f");
            }
            hash.addData("\x1e");
        }
    }
    // Raw 32-byte SHA-256 result; fixedSeedGivesKnownRows compares its hex form.
    return hash.result();
}

/// Builds a database with createSchema() and generate() in `file`.
void build(const QString &file, const demo::Options &o)
{
    // The schema is made before generate fills it. The Db exists only inside this call, and
    // callers reopen the file with a fresh Db before querying.
    Db db;
    db.openSqlite(file, true);
    demo::createSchema(db);
    demo::generate(db, o);
}

QVariantList dayRange()
{
    // A half-open range, from midnight of DemoDay to midnight of the next day, bound to the two
    // '?' of each awkward-case query.
    return {QDateTime(DemoDay, QTime(0, 0)), QDateTime(DemoDay.addDays(1), QTime(0, 0))};
}

int count(Db &db, const QString &sql, const QVariantList &params = {})
{
    // First value of the query result as an int; a NULL result reads as 0.
    return db.scalar(sql, params).toInt();
}

// A document type with its series, as read from a carrier's configuration section.
struct TypeSeries {
    QString type, series;
};

// EAN-13 check digit: the first twelve digits are weighted 1, 3, 1, 3… from the left. For
// 400638133393 the weighted sum is 89, and (10 − 9) % 10 gives 1. The outer % 10 turns a sum
// ending in 0 into 0 rather than 10.
int ean13CheckDigit(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

} // namespace

// Test slots run in declaration order. Every slot after the determinism group reads the single
// demo that initTestCase builds.
class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void schemaHasEveryTableWithItsKey_data();
    void schemaHasEveryTableWithItsKey();
    void sameOptionsGiveTheSameRows();
    void fixedSeedGivesKnownRows_data();
    void fixedSeedGivesKnownRows();
    void documentCountAndNumbering_data();
    void documentCountAndNumbering();
    void demoDayDefaultsToTheClock();

    void configurationPointsAtTheDemo();
    void demoDayServesEveryCarrier_data();
    void demoDayServesEveryCarrier();
    void awkwardCasesExistOnTheDemoDay_data();
    void awkwardCasesExistOnTheDemoDay();
    void barCodesAndPostalCodesAreWellFormed();

    void createDemoReplacesAnEarlierDemo();
    void createDemoReportsAnUnusableFolder();

private:
    // Holds the shared demo for the whole run; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the configuration file createDemo writes next to demo.db.
    QString m_config;
    // Open on the shared demo.db from initTestCase onward.
    Db m_db;
};

void TestDemo::initTestCase()
{
    // If the temporary folder could not be made, the whole test case stops here.
    QVERIFY(m_dir.isValid());
    demo::Options o;
    o.documents = 2000;
    o.seed = 1;
    o.date = DemoDay;
    demo::createDemo(m_dir.path(), o);
    m_config = m_dir.filePath(u"zunEdi.zun"_s);
    m_db.openSqlite(m_dir.filePath(u"demo.db"_s));
}

// --- schema and determinism ---------------------------------------------------------

void TestDemo::schemaHasEveryTableWithItsKey_data()
{
    // Expected key columns are uppercase and listed in key order; the test slot uppercases the
    // actual names before comparing.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("key");
    const QStringList doc{u"TPDOC"_s, u"SERIE"_s, u"NNUMDOC"_s, u"ANO"_s};
    QTest::newRow("DOCGCCAB") << u"DOCGCCAB"_s << doc;
    QTest::newRow("DOCGCLIN") << u"DOCGCLIN"_s
                              << QStringList{u"TPDOCUM"_s, u"SERIE"_s, u"NNUMDOC"_s, u"ANO"_s,
                                             u"NUMLINHA"_s};
    QTest::newRow("CLDOCGC") << u"CLDOCGC"_s
                             << QStringList{u"TIPODOC"_s, u"SERIE"_s, u"NDOC"_s, u"ANO"_s};
    QTest::newRow("TERCVDI") << u"TERCVDI"_s
                             << QStringList{u"TPDOC"_s, u"SERIE"_s, u"NUMDOC"_s, u"ANO"_s};
    QTest::newRow("VLMEDIDA") << u"VLMEDIDA"_s
                              << QStringList{u"TPDOC"_s, u"SERIE"_s, u"NUMDOC"_s, u"ANO"_s,
                                             u"LINHA"_s};
    QTest::newRow("NSERMOVS") << u"NSERMOVS"_s << QStringList{u"TIPDOC"_s, u"SERIE"_s, u"NUMDOC"_s,
                                                              u"ANO"_s,    u"LINHA"_s, u"NUMSER"_s};
    QTest::newRow("U_ZUN_DOCGCLIN_STQ")
        << u"U_ZUN_DOCGCLIN_STQ"_s
        << QStringList{u"TPDOCUM"_s, u"SERIE"_s, u"NNUMDOC"_s, u"ANO"_s, u"NUMLINHA"_s};
    QTest::newRow("MORADAS") << u"MORADAS"_s
                             << QStringList{u"TPTERC"_s, u"TERCEIRO"_s, u"CDMORADA"_s};
    // Each of these tables is keyed by CODIGO alone. SQLite matches table names without regard to
    // case, so the mixed-case TpDoc still finds its table.
    for (const char *t : {"CLIENTES", "CLCLIE", "ARTIGOS", "CLART", "CBARRAS", "RGIVA", "REGRVCT",
                          "TpDoc", "EXPEDIR", "EMPRESA", "ARMAZENS", "U_ZUN_ARTIGOS"})
        QTest::newRow(t) << QString::fromLatin1(t) << QStringList{u"CODIGO"_s};
    QTest::newRow("CODPOST") << u"CODPOST"_s << QStringList{u"COD"_s};
    QTest::newRow("PAISES") << u"PAISES"_s << QStringList{u"COD"_s};
}

void TestDemo::schemaHasEveryTableWithItsKey()
{
    QFETCH(QString, table);
    QFETCH(QStringList, key);
    QStringList actual = keyColumns(m_db, table);
    for (QString &c : actual)
        c = c.toUpper();
    QCOMPARE(actual, key);
    // Besides its key, each listed table must hold at least one row in the shared demo.
    QVERIFY2(count(m_db, u"SELECT COUNT(*) FROM "_s + table) > 0, "the demo fills every table");

    // CLDOCGC must carry all 99 user fields, CL01 to CL99, each zero-padded to two digits;
    // configurationPointsAtTheDemo picks its column from this range.
    if (table == u"CLDOCGC") {
        const QStringList columns = columnNames(m_db, table);
        for (int n = 1; n <= 99; ++n)
            QVERIFY(columns.contains(u"CL"_s + QString::number(n).rightJustified(2, u'0')));
    }
}

// Two builds with the same options must give identical digests, and a build differing only in its
// seed must give a different one.
void TestDemo::sameOptionsGiveTheSameRows()
{
    QTemporaryDir dir;
    demo::Options o;
    o.documents = 1500;
    o.seed = 42;
    o.date = DemoDay;
    build(dir.filePath(u"a.db"_s), o);
    build(dir.filePath(u"b.db"_s), o);
    // Only the seed changes for c.db; the document count and the date stay the same.
    o.seed = 43;
    build(dir.filePath(u"c.db"_s), o);

    Db a, b, c;
    a.openSqlite(dir.filePath(u"a.db"_s));
    b.openSqlite(dir.filePath(u"b.db"_s));
    c.openSqlite(dir.filePath(u"c.db"_s));
    const QByteArray da = digest(a);
    QCOMPARE(digest(b), da);
    QVERIFY(digest(c) != da);
    // The sales map's work table is made by its export, not by the demo;
    // the program's own tables come with it, as "zunedi-cli setup" makes them.
    const QStringList tables = tableNames(a);
    // Table names are matched case-insensitively, since SQLite does not preserve case significance
    // in names.
    QVERIFY(tables.contains(u"zun_Exportacao"_s, Qt::CaseInsensitive));
    QVERIFY(tables.contains(u"zun_TorresTirCodigo"_s, Qt::CaseInsensitive));
    QVERIFY(!tables.contains(u"MapaFranca"_s, Qt::CaseInsensitive));
}

// The rows a seed gives are part of the demo: the same seed must give the
// same database from one version of the generator to the next. A change meant
// to alter the demo data puts its new digests here.
void TestDemo::fixedSeedGivesKnownRows_data()
{
    // Each row pins the hex SHA-256 digest for one document count and seed on DemoDay.
    QTest::addColumn<int>("documents");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("300 documents, seed 7")
        << 300 << 7
        << QByteArray("2b6a5f1f3112a58029eb8c8b3107fc5f9aeb7633364b8202bdb3ae26cea72f46");
    // A count of 40 is below the number of fixed cases, so the digest also pins how the fixed
    // cases are cut short.
    QTest::newRow("fixed cases cut short, seed 2")
        << 40 << 2
        << QByteArray("fe98fa3af750db049127bcacbc3592da860e326665fec27858eee3976f8fdd33");
}

// Builds with the row's options and compares the hex digest of the database with the pinned value.
void TestDemo::fixedSeedGivesKnownRows()
{
    QFETCH(int, documents);
    QFETCH(int, seed);
    QFETCH(QByteArray, sha256);
    QTemporaryDir dir;
    demo::Options o;
    o.documents = documents;
    // The data column is int, so the seed is widened to the Options field's quint64.
    o.seed = quint64(seed);
    o.date = DemoDay;
    build(dir.filePath(u"k.db"_s), o);
    Db db;
    db.openSqlite(dir.filePath(u"k.db"_s));
    QCOMPARE(digest(db).toHex(), sha256);
}

void TestDemo::documentCountAndNumbering_data()
{
    QTest::addColumn<int>("documents");
    // Counts below the number of fixed cases, zero and a large count. No seed is set, so each
    // build uses the default seed.
    QTest::newRow("fewer than the fixed cases") << 10;
    QTest::newRow("none") << 0;
    QTest::newRow("many") << 3000;
}

void TestDemo::documentCountAndNumbering()
{
    QFETCH(int, documents);
    QTemporaryDir dir;
    demo::Options o;
    o.documents = documents;
    o.date = DemoDay;
    build(dir.filePath(u"n.db"_s), o);
    Db db;
    db.openSqlite(dir.filePath(u"n.db"_s));
    // The header count must equal the requested count exactly, including 0 and counts below the
    // number of fixed cases.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM DOCGCCAB"_s), documents);
    // Every sales document has the customer data printed on it.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM DOCGCCAB c WHERE c.TPDOC <> 'TA' AND NOT EXISTS "
                       "(SELECT 1 FROM TERCVDI t WHERE t.TPDOC = c.TPDOC AND t.SERIE = c.SERIE "
                       "AND t.NUMDOC = c.NNUMDOC AND t.ANO = c.ANO)"_s),
             0);
    // Numbers run from 1 without gaps per type, series and year, in date order.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM (SELECT TPDOC, SERIE, ANO FROM DOCGCCAB "
                       "GROUP BY TPDOC, SERIE, ANO HAVING MAX(NNUMDOC) <> COUNT(*))"_s),
             0);
    // Joins each document to the next number in its run and counts any that are dated earlier than
    // the one before them.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM DOCGCCAB a JOIN DOCGCCAB b ON b.TPDOC = a.TPDOC "
                       "AND b.SERIE = a.SERIE AND b.ANO = a.ANO AND b.NNUMDOC = a.NNUMDOC + 1 "
                       "WHERE b.DATA < a.DATA"_s),
             0);
}

// With no o.date set, the demo day comes from Clock, here fixed at 10:00 on a known date.
void TestDemo::demoDayDefaultsToTheClock()
{
    const QDate fixed(2027, 1, 4);
    Clock::setFixed(QDateTime(fixed, QTime(10, 0)));
    QTemporaryDir dir;
    demo::Options o;
    o.documents = 300;
    build(dir.filePath(u"clock.db"_s), o);
    // The clock is released right after the build, before any check, because a failing QVERIFY
    // returns from the slot and would otherwise leave the clock fixed for later slots.
    Clock::setFixed({});
    Db db;
    db.openSqlite(dir.filePath(u"clock.db"_s));
    // At least 100 of the 300 documents must fall within the clock's day, from its midnight to the
    // next.
    QVERIFY(count(db, u"SELECT COUNT(*) FROM DOCGCCAB WHERE DATA >= ? AND DATA < ?"_s,
                  {QDateTime(fixed, QTime(0, 0)), QDateTime(fixed.addDays(1), QTime(0, 0))}) >=
            100);
}

// --- the demo configuration against the demo data -----------------------------------

void TestDemo::configurationPointsAtTheDemo()
{
    using namespace zunedi::config;
    // The configured export type must be the enum value the demo is set up for.
    QCOMPARE(LeTipoExportacao(m_config), qint16(TipoExportacao::CTT));
    QVERIFY(QDir(LeDirectoria(m_config)).exists());
    // Both paths must be distinct existing folders, and both configured warehouses must exist in
    // ARMAZENS; IN with two different codes gives a count of 2.
    const ConfiguracaoRsContreras rs = LeConfiguracaoRsContreras(m_config);
    QVERIFY(QDir(rs.Percurso1).exists());
    QVERIFY(QDir(rs.Percurso2).exists());
    QVERIFY(rs.Percurso1 != rs.Percurso2);
    QCOMPARE(count(m_db, u"SELECT COUNT(*) FROM ARMAZENS WHERE CODIGO IN (?, ?)"_s,
                   {rs.Armazem1, rs.Armazem2}),
             2);

    // canonicalFilePath resolves links and relative parts, so the configured database and the
    // shared demo.db compare as the same file.
    const ConfiguracaoSQL sql = LeConfiguracaoSQL(m_config);
    QCOMPARE(sql.motor, ConfiguracaoSQL::Motor::SQLite);
    QCOMPARE(QFileInfo(sql.BaseDados).canonicalFilePath(),
             QFileInfo(m_dir.filePath(u"demo.db"_s)).canonicalFilePath());

    // Mail and transfers point at this machine only, with no password.
    QCOMPARE(LeConfiguracaoSMTP(m_config).Servidor, u"127.0.0.1"_s);
    QVERIFY(LeConfiguracaoSMTP(m_config).Password.isEmpty());
    QCOMPARE(LeConfiguracaoFTP(m_config).Servidor, u"127.0.0.1"_s);
    QCOMPARE(LeConfiguracaoSFTP(m_config).Servidor, u"127.0.0.1"_s);

    // The collection codes of CTT are shipping modes of the data.
    const ConfiguracaoCTT ctt = LeConfiguracaoCTT(m_config);
    // Each of the three configured collection codes must match exactly one EXPEDIR row.
    for (const QString &code :
         {ctt.CobrancaPostalObjectos, ctt.CobrancaContraReembolso, ctt.CobrancaChequeNominativo})
        QCOMPARE(count(m_db, u"SELECT COUNT(*) FROM EXPEDIR WHERE CODIGO = ?"_s, {code}), 1);

    // The Urbanos/TAS stamp field is a real user field that no document fills.
    const int field = LeConfiguracaoUrbanos(m_config).CampoLivre.toInt();
    QVERIFY(field >= 1 && field <= 99);
    const QString column = u"CL"_s + QString::number(field).rightJustified(2, u'0');
    QVERIFY(columnNames(m_db, u"CLDOCGC"_s).contains(column));
    // NULL <> '' is NULL in SQL, so rows with a NULL in this column are not counted; only
    // non-empty text fails the check.
    QCOMPARE(count(m_db, u"SELECT COUNT(*) FROM CLDOCGC WHERE "_s + column + u" <> ''"_s), 0);
}

void TestDemo::demoDayServesEveryCarrier_data()
{
    using namespace zunedi::config;
    QTest::addColumn<QString>("modeCondition"); // on EXPEDIR.CODIGO / EXPEDIR.DESCR; empty: none
    QTest::addColumn<QList<TypeSeries>>("pairs");
    QTest::addColumn<QString>("markColumn"); // empty: the listing ignores marks

    const ConfiguracaoCTT ctt = LeConfiguracaoCTT(m_config);
    const ConfiguracaoRsContreras rs = LeConfiguracaoRsContreras(m_config);
    const ConfiguracaoTorresTir tt = LeConfiguracaoTorresTir(m_config);
    const ConfiguracaoUrbanos urb = LeConfiguracaoUrbanos(m_config);
    const ConfiguracaoProAlliance pro = LeConfiguracaoProAlliance(m_config);
    // Pads the configured text itself, so "5" becomes CL05, the same column
    // configurationPointsAtTheDemo builds from the number.
    const QString urbanosMark = u"CL"_s + urb.CampoLivre.rightJustified(2, u'0');

    // The same Fatura, GuiaTransporte and GuiaRemessa pairs serve three rows, which differ only in
    // their shipping-mode condition.
    const QList<TypeSeries> rsPairs{{rs.Fatura, rs.SerieFatura1},
                                    {rs.Fatura, rs.SerieFatura2},
                                    {rs.GuiaTransporte, rs.SerieGuiaTransporte},
                                    {rs.GuiaRemessa, rs.SerieGuiaRemessa}};
    const QList<TypeSeries> urbPairs{{urb.Fatura, urb.SerieFatura},
                                     {urb.VendaDinheiro, urb.SerieVendaDinheiro},
                                     {urb.GuiaRemessa, urb.SerieGuiaRemessa},
                                     {urb.GuiaTransporte, urb.SerieGuiaTransporte}};

    // The configured conditions are SQL on the document's shipping mode; here
    // they are applied to the shipping-mode table itself.
    QString cttModes = ctt.Seleccao;
    // The configured selection names the header's EXPEDIR column; renaming it to EXPEDIR.CODIGO
    // lets the same text filter the shipping-mode table in the test.
    cttModes.replace(u"DOCGCCAB.EXPEDIR"_s, u"EXPEDIR.CODIGO"_s);
    QString torrestirModes = u"1 = 1 "_s + tt.Expedicao;
    // Rewrites the header alias in the configured expedition text so it runs against
    // EXPEDIR.CODIGO.
    torrestirModes.replace(u"Cab.EXPEDIR"_s, u"EXPEDIR.CODIGO"_s);

    QTest::newRow("CTT") << cttModes
                         << QList<TypeSeries>{{ctt.Fatura, ctt.SerieFatura1},
                                              {ctt.Fatura2, ctt.SerieFatura2},
                                              {ctt.GuiaTransporte, ctt.SerieGuiaTransporte},
                                              {ctt.GuiaTransporte2, ctt.SerieGuiaTransporte2},
                                              {ctt.GuiaRemessa, ctt.SerieGuiaRemessa}}
                         << u"CL20"_s;
    // A fixed list of twenty shipping-mode codes, each of which must then have a document on the
    // demo day.
    QTest::newRow("Tape and CTM")
        << u"EXPEDIR.CODIGO IN ('T00', 'T01', 'T02', 'T03', 'T04', 'T30', 'T31', 'T32', 'T33', "
           "'T34', 'T50', 'T51', 'T52', 'T53', 'T54', 'T90', 'T91', 'T92', 'T93', 'T94')"_s
        << rsPairs << u"CL20"_s;
    QTest::newRow("CARF") << u"UPPER(EXPEDIR.DESCR) LIKE '%CARF%'"_s << rsPairs << u"CL20"_s;
    QTest::newRow("GoExpress") << u"SUBSTRING(EXPEDIR.CODIGO, 1, 2) IN ('GE', 'GF')"_s << rsPairs
                               << u"CL20"_s;
    QTest::newRow("Torrestir") << torrestirModes
                               << QList<TypeSeries>{{tt.Fatura, tt.SerieFatura1},
                                                    {tt.Fatura2, tt.SerieFatura2},
                                                    {tt.GuiaRemessa, tt.SerieGuiaRemessa},
                                                    {tt.GuiaTransporte, tt.SerieGuiaTransporte},
                                                    {tt.GuiaTransporte2, tt.SerieGuiaTransporte2}}
                               << u"CL20"_s;
    // The configured code is placed inside single quotes to form an equality on EXPEDIR.CODIGO.
    QTest::newRow("Urbanos and TAS")
        << u"EXPEDIR.CODIGO = '"_s + urb.Expedicao + u'\'' << urbPairs << urbanosMark;
    QTest::newRow("TAS shipping mode") << u"EXPEDIR.CODIGO = 'TAS'"_s << urbPairs << urbanosMark;
    // An empty markColumn leaves out the export-mark filter, so documents are counted whether or
    // not they are marked.
    QTest::newRow("Torres Tir delivery notes")
        << u"EXPEDIR.CODIGO = '"_s + pro.Expedicao + u'\''
        << QList<TypeSeries>{{pro.Remessa, pro.SerieRemessa}} << QString();
    // An empty condition means only the type and series pair is checked; the per-mode loop below
    // is skipped.
    QTest::newRow("Torres Tir transfers")
        << QString() << QList<TypeSeries>{{pro.TransferenciaArmazem, pro.SerieTransferenciaArmazem}}
        << QString();
}

void TestDemo::demoDayServesEveryCarrier()
{
    QFETCH(QString, modeCondition);
    QFETCH(QList<TypeSeries>, pairs);
    QFETCH(QString, markColumn);

    // Documents the carrier's listing takes on the demo day: dated at
    // midnight (some listings compare the date exactly), not cancelled, not
    // yet exported.
    const QString base =
        u"SELECT COUNT(*) FROM DOCGCCAB LEFT OUTER JOIN EXPEDIR ON DOCGCCAB.EXPEDIR = "
        u"EXPEDIR.CODIGO "
        "LEFT OUTER JOIN CLDOCGC ON DOCGCCAB.ANO = CLDOCGC.ANO AND DOCGCCAB.TPDOC = "
        "CLDOCGC.TIPODOC "
        "AND DOCGCCAB.SERIE = CLDOCGC.SERIE AND DOCGCCAB.NNUMDOC = CLDOCGC.NDOC "
        "WHERE DOCGCCAB.DATA = ? AND DOCGCCAB.NVIAS > -1 AND DOCGCCAB.TPDOC = ? "
        "AND DOCGCCAB.SERIE = ?"_s +
        (markColumn.isEmpty() ? QString()
                              : u" AND (CLDOCGC."_s + markColumn + u" IS NULL OR CLDOCGC."_s +
                                    markColumn + u" = '')"_s);
    // DATA is compared for equality with midnight, so documents dated later in the demo day do not
    // count here.
    const QDateTime midnight(DemoDay, QTime(0, 0));

    // Each configured pair needs at least one document on the demo day that passes the mode
    // condition; the failure message names the type and series.
    for (const TypeSeries &p : pairs) {
        QVERIFY2(!p.type.isEmpty() && !p.series.isEmpty(), "every pair is configured");
        const QString sql =
            modeCondition.isEmpty() ? base : base + u" AND ("_s + modeCondition + u')';
        QVERIFY2(count(m_db, sql, {midnight, p.type, p.series}) > 0,
                 qPrintable(p.type + u'/' + p.series));
    }
    // Without a mode condition there is no set of shipping modes to go through.
    if (modeCondition.isEmpty())
        return;

    // Every shipping mode the condition selects must appear on at least one of the row's pairs on
    // the demo day; the condition must select at least one mode.
    RecordSet modes = m_db.query(u"SELECT CODIGO FROM EXPEDIR WHERE "_s + modeCondition);
    QVERIFY(modes.RecordCount() > 0);
    for (modes.MoveFirst(); !modes.Eof(); modes.MoveNext()) {
        const QString mode = modes.value(0).toString();
        int found = 0;
        for (const TypeSeries &p : pairs)
            found += count(m_db, base + u" AND DOCGCCAB.EXPEDIR = ?"_s,
                           {midnight, p.type, p.series, mode});
        QVERIFY2(found > 0, qPrintable(u"shipping mode "_s + mode));
    }
}

void TestDemo::awkwardCasesExistOnTheDemoDay_data()
{
    // Each query counts documents (or lines, customers) of the demo day; the
    // two '?' are the start of the day and the start of the next.
    QTest::addColumn<QString>("sql");
    // Half-open day range. dayRange supplies the two bound values in the same order.
    const QString day = u"c.DATA >= ? AND c.DATA < ?"_s;
    const QString lines =
        u"SELECT COUNT(*) FROM DOCGCLIN l JOIN DOCGCCAB c ON c.TPDOC = l.TPDOCUM "
        "AND c.SERIE = l.SERIE AND c.NNUMDOC = l.NNUMDOC AND c.ANO = l.ANO WHERE "_s +
        day;
    const QString docs = u"SELECT COUNT(*) FROM DOCGCCAB c WHERE "_s + day;
    const QString marks =
        u"SELECT COUNT(*) FROM DOCGCCAB c JOIN CLDOCGC m ON m.TIPODOC = c.TPDOC "
        "AND m.SERIE = c.SERIE AND m.NDOC = c.NNUMDOC AND m.ANO = c.ANO WHERE "_s +
        day;
    const QString printed =
        u"SELECT COUNT(*) FROM DOCGCCAB c JOIN TERCVDI t ON t.TPDOC = c.TPDOC "
        "AND t.SERIE = c.SERIE AND t.NUMDOC = c.NNUMDOC AND t.ANO = c.ANO WHERE "_s +
        day;
    const QString customers = u"SELECT COUNT(*) FROM CLIENTES k WHERE EXISTS (SELECT 1 FROM "
                              "DOCGCCAB c WHERE c.TERCEIRO = k.CODIGO AND "_s +
                              day + u')';
    // Warehouse of a document's first article line, by NUMLINHA. Only type 1 lines with a
    // non-empty article count. An article with no U_ZUN_ARTIGOS row gives '', and a document with
    // no article line gives NULL, which neither IN ('A1', '') nor = 'A2' matches.
    const QString firstWarehouse =
        u"(SELECT COALESCE(u.ARMAZEM, '') FROM DOCGCLIN l LEFT JOIN U_ZUN_ARTIGOS u ON "
        "u.CODIGO = l.ARTIGO WHERE l.TPDOCUM = c.TPDOC AND l.SERIE = c.SERIE AND "
        "l.NNUMDOC = c.NNUMDOC AND l.ANO = c.ANO AND l.TPLINHA = 1 AND l.ARTIGO > '' "
        "ORDER BY l.NUMLINHA LIMIT 1)"_s;
    // Restricts documents to the shipping modes whose description contains CARF, the same modes
    // the CARF carrier row selects.
    const QString carf = u" AND c.EXPEDIR IN (SELECT CODIGO FROM EXPEDIR WHERE UPPER(DESCR) "
                         "LIKE '%CARF%')"_s;

    QTest::newRow("cancelled (negative NVIAS)") << docs + u" AND c.NVIAS < 0"_s;
    // Each _ in LIKE matches one character, so this finds ten-character marks with dashes at
    // positions 3 and 6.
    QTest::newRow("already exported") << marks + u" AND m.CL20 LIKE '__-__-____'"_s;
    QTest::newRow("empty export mark") << marks + u" AND m.CL20 = ''"_s;
    // Characters 12 to 19 of DATA as stored, the time-of-day part when the date is stored as text.
    QTest::newRow("late in the day") << docs + u" AND SUBSTRING(c.DATA, 12, 8) = '23:30:00'"_s;
    QTest::newRow("zero-priced article line") << lines + u" AND l.TPLINHA = 1 AND l.PRUNIT = 0"_s;
    QTest::newRow("text line without article")
        << lines + u" AND l.TPLINHA = 2 AND COALESCE(l.ARTIGO, '') = ''"_s;
    QTest::newRow("returned article line") << lines + u" AND l.TPLINHA = 3 AND l.VALOR < 0"_s;
    QTest::newRow("name beyond 120 characters") << printed + u" AND LENGTH(t.NOME) > 120"_s;
    QTest::newRow("name outside Windows-1252") << printed + u" AND t.NOME LIKE '%ř%'"_s;
    // Inside the SQL literal, '' stands for one apostrophe, so this finds names containing one.
    QTest::newRow("apostrophe in the name") << printed + u" AND t.NOME LIKE '%''%'"_s;
    QTest::newRow("postal code without description")
        << printed + u" AND t.CODPOST NOT IN (SELECT COD FROM CODPOST)"_s;
    QTest::newRow("NULL remarks") << docs + u" AND c.OBSERV IS NULL"_s;
    // A real line-break character is placed inside the LIKE pattern, so only remarks holding a
    // line break match.
    QTest::newRow("long remarks with ';' and a line break")
        << docs + u" AND LENGTH(c.OBSERV) > 140 AND c.OBSERV LIKE '%;%' AND c.OBSERV LIKE '%"_s +
               QChar(u'\n') + u"%'"_s;
    QTest::newRow("NULL weight") << docs + u" AND c.PESOTOT IS NULL"_s;
    QTest::newRow("no volumes in the header") << docs + u" AND c.VOLTOT = 0"_s;
    QTest::newRow("blank delivery address")
        << docs + u" AND TRIM(c.MORADADSG) = '' AND TRIM(c.LOCALDSG) = ''"_s;
    QTest::newRow("NULL delivery address") << docs + u" AND c.MORADADSG IS NULL"_s;
    QTest::newRow("delivery address from MORADAS")
        << docs + u" AND EXISTS (SELECT 1 FROM MORADAS a WHERE a.TPTERC = 2 AND "
                  "a.TERCEIRO = c.TERCEIRO AND a.CDMORADA = c.ONDEENTR)"_s;
    QTest::newRow("delivery address code without address")
        << docs + u" AND c.ONDEENTR <> '' AND NOT EXISTS (SELECT 1 FROM MORADAS a WHERE "
                  "a.TERCEIRO = c.TERCEIRO AND a.CDMORADA = c.ONDEENTR)"_s;
    QTest::newRow("phone with blanks") << customers + u" AND k.TELEF LIKE '% %'"_s;
    QTest::newRow("phone with dots") << customers + u" AND k.TELEF LIKE '%.%'"_s;
    // Blanks are stripped before the prefix test, so a phone stored with blanks still matches on
    // its first digit.
    QTest::newRow("non-geographic phone (8...)")
        << customers + u" AND REPLACE(k.TELEF, ' ', '') LIKE '8%'"_s;
    QTest::newRow("mobile starting with 9, with blanks")
        << customers + u" AND k.TELEX LIKE '9% %'"_s;
    // Blanks and dots are removed before the length is counted.
    QTest::newRow("mobile of 8 digits")
        << customers + u" AND LENGTH(REPLACE(REPLACE(k.TELEX, ' ', ''), '.', '')) = 8"_s;
    QTest::newRow("NULL phone") << customers + u" AND k.TELEF IS NULL"_s;
    QTest::newRow("no tax number") << customers + u" AND k.NCONTRIB IS NULL"_s;
    QTest::newRow("no customer user fields")
        << customers + u" AND NOT EXISTS (SELECT 1 FROM CLCLIE u WHERE u.CODIGO = k.CODIGO)"_s;
    // CL01 set to -1 marks the flag; the CASE turns that into 1 for the comparison.
    QTest::newRow("large transport customer flag")
        << customers + u" AND EXISTS (SELECT 1 FROM CLCLIE u WHERE u.CODIGO = k.CODIGO "
                       "AND CASE u.CL01 WHEN -1 THEN 1 ELSE 0 END = 1)"_s;
    QTest::newRow("two serial numbers on a Torres Tir line")
        << lines + u" AND c.EXPEDIR = 'TTR' AND (SELECT COUNT(*) FROM NSERMOVS s WHERE "
                   "s.TIPDOC = l.TPDOCUM AND s.SERIE = l.SERIE AND s.NUMDOC = l.NNUMDOC AND "
                   "s.ANO = l.ANO AND s.LINHA = l.NUMLINHA) = 2"_s;
    QTest::newRow("warehouse transfer with serial numbers")
        << lines + u" AND c.TPDOC = 'TA' AND EXISTS (SELECT 1 FROM NSERMOVS s WHERE "
                   "s.TIPDOC = l.TPDOCUM AND s.NUMDOC = l.NNUMDOC AND s.LINHA = l.NUMLINHA)"_s;
    QTest::newRow("transfer line without stock movement")
        << lines + u" AND c.TPDOC = 'TA' AND l.MOVSTC = 0"_s;
    QTest::newRow("Torrestir cash on delivery") << marks + u" AND COALESCE(m.CL02, 0) = -1"_s;
    // 32767 is the largest signed 16-bit value; only cash-on-delivery documents (CL02 = -1)
    // contribute their total.
    QTest::newRow("cash on delivery beyond 16 bits")
        << marks + u" AND CASE COALESCE(m.CL02, 0) WHEN -1 THEN c.TOTDOC ELSE 0 END > 32767"_s;
    QTest::newRow("pallets without volumes")
        << marks + u" AND m.CL06 > 0 AND m.CL07 > 0 AND COALESCE(m.CL04, 0) = 0"_s;
    QTest::newRow("invoice made from a delivery note")
        << lines + u" AND c.TPDOC = 'FAC' AND c.EXPEDIR = 'URB' AND l.ORDOC = 'GR'"_s;
    QTest::newRow("document without article lines")
        << docs + u" AND c.EXPEDIR = 'URB' AND NOT EXISTS (SELECT 1 FROM DOCGCLIN l WHERE "
                  "l.TPDOCUM = c.TPDOC AND l.SERIE = c.SERIE AND l.NNUMDOC = c.NNUMDOC AND "
                  "l.ANO = c.ANO AND l.TPLINHA = 1)"_s;
    // Together with the next two rows, this needs CARF documents whose first article lies in A1 or
    // nowhere, in A2, and in A3.
    QTest::newRow("CARF, first article in warehouse 1 or none")
        << docs + carf + u" AND "_s + firstWarehouse + u" IN ('A1', '')"_s;
    QTest::newRow("CARF, first article in warehouse 2")
        << docs + carf + u" AND "_s + firstWarehouse + u" = 'A2'"_s;
    QTest::newRow("CARF, first article in another warehouse")
        << docs + carf + u" AND "_s + firstWarehouse + u" = 'A3'"_s;
    QTest::newRow("credit note") << docs + u" AND c.SINALCT = 2 AND c.NATCONTA = 1"_s;
    QTest::newRow("quotation (not exportable)") << docs + u" AND c.NATCONTA = 0 AND c.AREAG = 4"_s;
    QTest::newRow("invoice line with a 560 EAN")
        << lines + u" AND c.TPDOC = 'FAC' AND l.PRUNIT <> 0 AND EXISTS (SELECT 1 FROM CBARRAS b "
                   "WHERE b.ARTIGO = l.ARTIGO AND b.TIPO = 3 AND b.CODIGO LIKE '560%')"_s;
    QTest::newRow("invoice line without bar code")
        << lines + u" AND c.TPDOC = 'FAC' AND l.TPLINHA = 1 AND NOT EXISTS (SELECT 1 FROM "
                   "CBARRAS b WHERE b.ARTIGO = l.ARTIGO AND b.TIPO = 3)"_s;
    // Casting to INTEGER before taking LENGTH counts digits without a decimal part: 1234567.0
    // becomes 1234567, of length 7.
    QTest::newRow("line measures with a 7-digit VAR4")
        << lines + u" AND EXISTS (SELECT 1 FROM VLMEDIDA v WHERE v.TPDOC = l.TPDOCUM AND "
                   "v.SERIE = l.SERIE AND v.NUMDOC = l.NNUMDOC AND v.ANO = l.ANO AND "
                   "v.LINHA = l.NUMLINHA AND LENGTH(CAST(v.VAR4 AS INTEGER)) = 7)"_s;
    // Each 'L' in the line's article code is replaced by the line's market code, and the resulting
    // code must exist in CLART.
    QTest::newRow("sales-map line with a market code")
        << lines + u" AND c.TPDOC = 'FAC' AND EXISTS (SELECT 1 FROM U_ZUN_DOCGCLIN_STQ s JOIN "
                   "CLART a ON a.CODIGO = REPLACE(l.ARTIGO, 'L', s.MERCADO) WHERE "
                   "s.TPDOCUM = l.TPDOCUM AND s.SERIE = l.SERIE AND s.NNUMDOC = l.NNUMDOC AND "
                   "s.ANO = l.ANO AND s.NUMLINHA = l.NUMLINHA AND s.MERCADO <> '')"_s;
    QTest::newRow("sales-map line whose article has no user fields")
        << lines + u" AND c.TPDOC = 'FAC' AND l.TPLINHA = 1 AND NOT EXISTS (SELECT 1 FROM "
                   "CLART a WHERE a.CODIGO = l.ARTIGO)"_s;
}

// Each row's query, bound to the demo day's range, must find at least one match.
void TestDemo::awkwardCasesExistOnTheDemoDay()
{
    QFETCH(QString, sql);
    QVERIFY(count(m_db, sql, dayRange()) > 0);
}

void TestDemo::barCodesAndPostalCodesAreWellFormed()
{
    // Type 3 bar codes must number over 100 and all be 13 characters with a valid EAN-13 check
    // digit.
    RecordSet ean = m_db.query(u"SELECT CODIGO FROM CBARRAS WHERE TIPO = 3"_s);
    QVERIFY(ean.RecordCount() > 100);
    int portuguese = 0;
    for (ean.MoveFirst(); !ean.Eof(); ean.MoveNext()) {
        const QString code = ean.value(0).toString();
        QVERIFY2(code.size() == 13, qPrintable(code));
        QVERIFY2(code.at(12).digitValue() == ean13CheckDigit(code.left(12)), qPrintable(code));
        // The bool from startsWith adds 1 or 0.
        portuguese += code.startsWith(u"560"_s);
    }
    // More than 80% must start with 560: with 200 codes, 161 pass (1610 > 1600) but 160 does not.
    QVERIFY(portuguese * 10 > ean.RecordCount() * 8);

    // Four digits, a dash, then three digits, anchored at both ends; for example 1000-001.
    const QRegularExpression postal(u"^\\d{4}-\\d{3}$"_s);
    RecordSet codes = m_db.query(u"SELECT COD, DESCR FROM CODPOST"_s);
    for (codes.MoveFirst(); !codes.Eof(); codes.MoveNext()) {
        QVERIFY2(postal.match(codes.value(0).toString()).hasMatch(),
                 qPrintable(codes.value(0).toString()));
        QVERIFY(!codes.value(1).toString().isEmpty());
    }
    // Every Portuguese customer address has a postal code of that form.
    QCOMPARE(count(m_db, u"SELECT COUNT(*) FROM CLIENTES WHERE PAIS = 'PT' AND "
                         "CODPOST NOT LIKE '____-___'"_s),
             0);
}

// --- createDemo ----------------------------------------------------------------------

void TestDemo::createDemoReplacesAnEarlierDemo()
{
    // Starts from a folder holding a demo.db that is not a database and a configuration file with
    // an unrelated key, then runs createDemo over it.
    QTemporaryDir dir;
    {
        // The inner scope closes the file before createDemo opens the same path.
        QFile junk(dir.filePath(u"demo.db"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
    }
    QVERIFY(IniFile::write(dir.filePath(u"zunEdi.zun"_s), u"Velha"_s, u"Chave"_s, u"1"_s));

    demo::Options o;
    o.documents = 200;
    o.date = DemoDay;
    demo::createDemo(dir.path(), o);

    Db db;
    db.openSqlite(dir.filePath(u"demo.db"_s));
    // The generated contents must be there: 200 headers and the demo company row with code 0.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM DOCGCCAB"_s), 200);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM EMPRESA WHERE CODIGO = 0 AND NOME = ?"_s,
                   {u"Talvor Distribuição, Lda."_s}),
             1);
    // The old key must be gone, so the configuration file was rewritten rather than merged.
    QVERIFY(IniFile::read(dir.filePath(u"zunEdi.zun"_s), u"Velha"_s, u"Chave"_s).isEmpty());
    // Only the two demo files may remain; the sorted list would show any other file the run left
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"demo.db"_s, u"zunEdi.zun"_s}));
}

// A plain file stands where a folder is needed, so createDemo cannot create the folder beneath it.
void TestDemo::createDemoReportsAnUnusableFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ficheiro"_s);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    demo::Options o;
    o.documents = 10;
    try {
        // QFAIL is reached only if createDemo returns without throwing.
        demo::createDemo(file + u"/demo"_s, o);
        QFAIL("a folder under a file cannot be made");
    } catch (const std::runtime_error &e) {
        // The error text must begin with the folder-creation message; the raw text is printed on
        // failure.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(u"Não foi possível criar a pasta"_s),
                 e.what());
    }
}

// Runs the test without a GUI application object; the moc include is needed because TestDemo
// declares Q_OBJECT in this source file.
QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
