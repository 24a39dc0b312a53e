// RecordSet cursor, declared columns of in-memory listings, the null-safe
// readers, and the small process services (clock, folders, messages).

#include "core/platform/clock.h"
#include "core/platform/comunicado.h"
#include "core/platform/conversions.h"
#include "core/platform/folders.h"
#include "core/platform/recordset.h"
#include "core/platform/recordsetmodel.h"
#include "support/variaveispasta.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;

class TestRecordSet : public QObject
{
    Q_OBJECT
private slots:
    // Column names are matched without regard to case. MoveNext past the last row stays at Eof,
    // reading at Eof throws, and MoveFirst rewinds to the first row.
    void cursorAndNames()
    {
        RecordSet rs({QStringLiteral("TPDOC"), QStringLiteral("NNumDoc")},
                     {{QStringLiteral("FT"), 1}, {QStringLiteral("GR"), 2}});
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.value(QStringLiteral("nnumdoc")).toInt(), 1);
        rs.MoveNext();
        QCOMPARE(rs.value(QStringLiteral("TpDoc")).toString(), QStringLiteral("GR"));
        rs.MoveNext();
        QVERIFY(rs.Eof());
        rs.MoveNext(); // stays at the end
        QVERIFY(rs.Eof());
        // At Eof there is no current row, so even column 0 throws.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rs.value(0));
        rs.MoveFirst();
        QVERIFY(!rs.Eof());
        // A misspelt column is a loud error, never a silent NULL.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rs.value(QStringLiteral("NNUMDOCS")));
        // A default RecordSet has no rows and so starts at Eof.
        QVERIFY(RecordSet().Eof());
    }

    // Against the columns ano, Código, ANO and Total: matching ignores case, accented letters
    // included, and among repeated names the first column wins. An unknown or empty name gives -1.
    void columnLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("as written") << QStringLiteral("Código") << 1;
        QTest::newRow("other case, accented") << QStringLiteral("CÓDIGO") << 1;
        QTest::newRow("repeated name, first spelling") << QStringLiteral("ano") << 0;
        // The first of the two wins even when the second's own spelling is asked.
        QTest::newRow("repeated name, second spelling") << QStringLiteral("ANO") << 0;
        QTest::newRow("repeated name, third spelling") << QStringLiteral("Ano") << 0;
        QTest::newRow("last column, other case") << QStringLiteral("total") << 3;
        QTest::newRow("unknown") << QStringLiteral("Códigos") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    // The same lookup must hold for a RecordSet built from rows and one built from declared
    // columns, and a read by name must equal a read by index.
    void columnLookup()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        const QStringList names{QStringLiteral("ano"), QStringLiteral("Código"),
                                QStringLiteral("ANO"), QStringLiteral("Total")};
        const RecordSet query(names, {{2026, QStringLiteral("C1"), 2025, 10}});
        QCOMPARE(query.columnIndex(name), index);
        QVector<ColumnDef> declared;
        for (const QString &n : names)
            declared.push_back({n, ColumnType::Variant, 0});
        QCOMPARE(RecordSet(declared).columnIndex(name), index);
        if (index >= 0)
            QCOMPARE(query.value(0, name), query.value(0, index));
    }

    void declaredColumnsCutAndConvert()
    {
        RecordSet rs({{QStringLiteral("Sel"), ColumnType::Boolean, 0},
                      {QStringLiteral("Nome"), ColumnType::Text, 5},
                      {QStringLiteral("Volumes"), ColumnType::Integer, 0},
                      {QStringLiteral("Valor"), ColumnType::Currency, 0}});
        // A new row holds false in a Boolean column and empty text in a Text column.
        QCOMPARE(rs.AddNew(), 0);
        QCOMPARE(rs.value(QStringLiteral("Sel")).toBool(), false);
        QCOMPARE(rs.value(QStringLiteral("Nome")).toString(), QString());
        rs.setValue(QStringLiteral("Sel"), true);
        rs.setValue(QStringLiteral("Nome"), QStringLiteral("Conceição"));
        rs.setValue(QStringLiteral("Volumes"), 2.5);
        rs.setValue(QStringLiteral("Valor"), QStringLiteral("12,345"));
        // Text width 5 cuts the value to its first five characters.
        QCOMPARE(rs.value(QStringLiteral("Nome")).toString(), QStringLiteral("Conce"));
        QCOMPARE(rs.value(QStringLiteral("Volumes")).toLongLong(), 2LL);
        // "12,345" reads with a comma as decimal point: 12.345 at four places is raw 123450.
        QCOMPARE(rs.value(QStringLiteral("Valor")).value<Currency>().raw(), qint64(123450));
        // A null written to a Text column reads back as empty text.
        rs.setValue(QStringLiteral("Nome"), QVariant());
        QCOMPARE(rs.value(QStringLiteral("Nome")).toString(), QString());
    }

    void modelTicksReachTheRecordSet()
    {
        RecordSet rs({{QStringLiteral("Sel"), ColumnType::Boolean, 0},
                      {QStringLiteral("Doc"), ColumnType::Text, 10}});
        rs.AddNew();
        rs.setValue(QStringLiteral("Doc"), QStringLiteral("FT 1/1"));
        RecordSetModel m;
        m.setRecordSet(rs);
        const QModelIndex sel = m.index(0, 0);
        // Only the Boolean column shows a check box.
        QVERIFY(m.flags(sel) & Qt::ItemIsUserCheckable);
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable));
        // Ticking through CheckStateRole writes into the model's RecordSet.
        QVERIFY(m.setData(sel, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m.recordSet().value(0, 0).toBool(), true);
        // The Text column refuses editing and keeps its value.
        QVERIFY(!m.setData(m.index(0, 1), QStringLiteral("x"), Qt::EditRole));
        QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("FT 1/1"));
    }

    void nullSafeReaders_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("currencyRaw");
        QTest::addColumn<qint64>("longo");
        QTest::addColumn<int>("inteiro");
        // Null and typed null both give empty text and zeros; non-numeric text gives zero in every
        // numeric reader.
        QTest::newRow("null") << QVariant() << QString() << 0LL << 0LL << 0;
        QTest::newRow("typed null")
            << QVariant(QMetaType(QMetaType::Int)) << QString() << 0LL << 0LL << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QStringLiteral("abc") << 0LL
                              << 0LL << 0;
        // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        QTest::newRow("half even .5")
            << QVariant(2.5) << QStringLiteral("2.5") << 25000LL << 2LL << 2;
        QTest::newRow("half even 3.5")
            << QVariant(3.5) << QStringLiteral("3.5") << 35000LL << 4LL << 4;
        QTest::newRow("negative half")
            << QVariant(-2.5) << QStringLiteral("-2.5") << -25000LL << -2LL << -2;
        QTest::newRow("numeric text")
            << QVariant(QStringLiteral("7")) << QStringLiteral("7") << 70000LL << 7LL << 7;
        // 40000 does not fit in 16 bits, so the integer reader gives 0; 5e9 does not fit in 32
        // bits, so the long reader gives 0 as well.
        QTest::newRow("beyond 16 bits")
            << QVariant(40000) << QStringLiteral("40000") << 400000000LL << 40000LL << 0;
        QTest::newRow("beyond 32 bits")
            << QVariant(5e9) << QStringLiteral("5000000000") << 50000000000000LL << 0LL << 0;
        // Money keeps four decimal places: 1.23456 rounds to raw 12346.
        QTest::newRow("money 4 places")
            << QVariant(1.23456) << QStringLiteral("1.23456") << 12346LL << 1LL << 1;
    }
    void nullSafeReaders()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(qint64, currencyRaw);
        QFETCH(qint64, longo);
        QFETCH(int, inteiro);
        QCOMPARE(sTrataNulos(value), text);
        QCOMPARE(ValorTextoVazio(value), text);
        QCOMPARE(cTrataNulos(value).raw(), currencyRaw);
        // ValorLongo gives a Currency holding a whole number, so its raw value is the whole number
        // times Scale.
        QCOMPARE(ValorLongo(value).raw(), longo * Currency::Scale);
        QCOMPARE(int(ValorInteiro(value)), inteiro);
    }
};

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void clockFollowsTheEnvironment()
    {
        qputenv("ZUNEDI_NOW", "2026-12-12T23:30:05");
        QCOMPARE(Clock::now(), QDateTime(QDate(2026, 12, 12), QTime(23, 30, 5)));
        // A fixed time wins over the environment variable, which is still set here.
        Clock::setFixed(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        QCOMPARE(Clock::today(), QDate(2027, 1, 1));
        Clock::setFixed({});
        qputenv("ZUNEDI_NOW", "não é data");
        // Text that is not a date falls back to the real time, checked to within 5 seconds.
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
        // Removed so later tests see the real clock.
        qunsetenv("ZUNEDI_NOW");
    }

    // Command line first, then the per-user folder, then the program folder.
    void configurationPathPrecedence()
    {
        QTemporaryDir home;
        // The data-folder variable is saved to be restored at the end and pointed inside the
        // temporary folder.
        const QByteArray oldData = qgetenv(testes::kVariavelPastaDados);
        qputenv(testes::kVariavelPastaDados, home.filePath(QStringLiteral("data")).toLocal8Bit());
        const QString prog = home.filePath(QStringLiteral("prog"));

        // A value from the command line comes back as given, quotes and blanks included.
        QCOMPARE(CaminhoConfiguracao(QStringLiteral(" \"C:\\x.zun\" "), prog),
                 QStringLiteral(" \"C:\\x.zun\" "));
        const QString perUser = CaminhoConfiguracao(QString(), prog);
        QCOMPARE(QDir::fromNativeSeparators(perUser),
                 QDir::fromNativeSeparators(PastaDados()) + QStringLiteral("/Talvor/zunEdi.zun"));
        // Looking up the per-user path creates the Talvor folder.
        QVERIFY(QDir(PastaDados() + QStringLiteral("/Talvor")).exists()); // created by the check

        // A per-user folder that cannot be made falls back to the program folder.
        QFile blocker(home.filePath(QStringLiteral("blocked")));
        // A plain file where the data folder should be means the folder cannot be made, forcing
        // the fallback to the program folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv(testes::kVariavelPastaDados,
                home.filePath(QStringLiteral("blocked")).toLocal8Bit());
        QCOMPARE(CaminhoConfiguracao(QString(), prog), prog + QStringLiteral("/zunEdi.zun"));
        qputenv(testes::kVariavelPastaDados, oldData);
    }

    void joiningFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        // A separator is added only when the folder does not already end in one, and a trailing
        // backslash is kept; an empty folder gives the bare name.
        QTest::newRow("plain") << QStringLiteral("/out") << QStringLiteral("/out/f.txt");
        QTest::newRow("slash") << QStringLiteral("/out/") << QStringLiteral("/out/f.txt");
        QTest::newRow("backslash")
            << QStringLiteral("C:\\out\\") << QStringLiteral("C:\\out\\f.txt");
        QTest::newRow("empty") << QString() << QStringLiteral("f.txt");
    }
    void joiningFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(juntaPasta(folder, QStringLiteral("f.txt")), joined);
    }

    void trappedErrorText()
    {
        // Number, the description in parentheses, then the function and class, one per line.
        QCOMPARE(TextoErro(91, QStringLiteral("Objecto não definido"), QStringLiteral("GerarTxt"),
                           QStringLiteral("cl_Ctt")),
                 QStringLiteral("Erro 91\n(Objecto não definido)\nNa função GerarTxt do cl_Ctt"));
    }
};

// Both test classes run in one process. Their statuses are ORed so that a failure in either gives
// a nonzero exit, and each object is destroyed before the next class runs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestRecordSet t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestServices t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_recordset.moc"
