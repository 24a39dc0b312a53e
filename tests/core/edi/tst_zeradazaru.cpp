// The sales map on small hand-made databases: every column of a line, the
// fiscal period by month, the customer code, the material and its market
// code, quantities and amounts with their sign, which documents and days
// are in, the work table left behind, and the command-line export read back
// with libfreexl.

#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"
#include "support/livroxls.h"
#include "support/xlsmemoria.h"

#include "core/config/configuracao.h"
#include "core/edi/zeradazaru.h"
#include "core/platform/currency.h"
#include "core/platform/tabelacompacta.h"
#include "core/platform/xlswriter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;
using edi::Zeradazaru;

namespace {

const QStringList kColunas = {
    u"CALDAY"_s,        u"COMP_CODE"_s,     u"DISTR_CHAN"_s,    u"COUNTRY"_s,
    u"FISCPER"_s,       u"FISCVARNT"_s,     u"FISCYEAR"_s,      u"/BIC/C_MLVTF09"_s,
    u"/BIC/C_NIVEL1"_s, u"/BIC/C_NIVEL2"_s, u"/BIC/C_NIVEL3"_s, u"/BIC/C_NIVEL4"_s,
    u"LPR"_s,           u"0MATERIAL"_s,     u"0CUSTOMER"_s,     u"G_QVVNET"_s,
    u"G_UVVNET"_s,      u"G_QVVPNT"_s,      u"G_UVVPNT"_s,      u"CURRENCY"_s,
    u"G_AVVPXB"_s,      u"G_AVVTRA"_s,      u"G_AVVRPA"_s,      u"G_AMRABA"_s,
    u"G_AVVPRO"_s,      u"G_AVVRIS"_s,      u"G_ABONUS"_s,      u"G_AVVCPV"_s,
    u"G_AVVCCO"_s,      u"G_AVVPB3"_s,      u"G_AVVPB1"_s,      u"G_AVVCPF"_s,
    u"G_AVVSTK"_s,      u"TPDOCUM"_s,       u"SERIE"_s,         u"NNUMDOC"_s,
    u"ANO"_s,           u"Taxa Iva"_s};

// A fixed mid-month moment at 14:30, so single-day extractions show that the time of day does not
// push a document out of its day, and CALDAY comes out as 20260310.
const QDateTime kMeioDeMarco(QDate(2026, 3, 10), QTime(14, 30));

// Only a variant whose type is QString counts as text, so a number stored as text is told apart
// from a real number.
bool eTexto(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

/// Text equals text, a number equals a number (to the fourth decimal), NULL
/// equals NULL: "0" is not 0.
bool mesmoValor(const QVariant &obtido, const QVariant &esperado)
{
    if (esperado.isNull())
        return obtido.isNull();
    if (eTexto(esperado))
        return eTexto(obtido) && obtido.toString() == esperado.toString();
    if (obtido.isNull() || eTexto(obtido))
        return false;
    return Currency::fromVariant(obtido) == Currency::fromVariant(esperado);
}

// Formats a value for failure messages: NULL bare, numbers in plain form, text in quotes, so the
// text "0" and the number 0 print differently.
QString mostra(const QVariant &v)
{
    if (v.isNull())
        return u"NULL"_s;
    if (const auto c = Currency::fromVariant(v); c && !eTexto(v))
        return c->toPlainString();
    return u'"' + v.toString() + u'"';
}

// Fails the test with both values run through mostra when mesmoValor rejects them.
#define COMPARA_VALOR(obtido, esperado)                                                            \
    QVERIFY2(mesmoValor(obtido, esperado),                                                         \
             qPrintable(u"obtido %1, esperado %2"_s.arg(mostra(obtido), mostra(esperado))))

} // namespace

// Each test builds its own SQLite database in init, fills it through the documento, linha, mercado
// and artigo helpers, and extracts the map for a day range through extrai, a fresh Zeradazaru each
// time.
class tst_Zeradazaru : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colunasEValoresDeUmaLinha();
    void periodoFiscal_data();
    void periodoFiscal();
    void cliente_data();
    void cliente();
    void material_data();
    void material();
    void mercadoDaPropriaLinha();
    void quantidadesEValores_data();
    void quantidadesEValores();
    void documentosEDiasDoMapa();
    void tabelaDeTrabalhoRefeitaEmCadaExtraccao();
    void falhaAoEncherMantemTabelaAnterior();
    void mapaLidoLinhaALinha();
    void cliExportaFolha();
    void cliRecusa_data();
    void cliRecusa();

private:
    /// A sales invoice of customer 1234 (merged with `extra`).
    void documento(int numero, const QDateTime &data, const Valores &extra = {},
                   const QString &tipo = u"FAC"_s, const QString &serie = u"1"_s);
    /// Line `n` of invoice `numero` (FAC/1/2026 unless `extra` says otherwise).
    void linha(int numero, int n, const QString &artigo, const Valores &extra = {});
    // Adds a market row for line `n` of an invoice of type FAC; series and year pick which
    // document it is keyed to.
    void mercado(int numero, int n, const QVariant &codigo, const QString &serie = u"1"_s,
                 int ano = 2026);
    // Adds an article to CLART with CL07 and CL08 set to "1" unless `extra` overrides them.
    void artigo(const QString &codigo, const Valores &extra = {});
    // Runs GetRs on a new Zeradazaru over the current database.
    RecordSet extrai(const QDate &de, const QDate &ate);
    // Turns each row into "type/series/number" in result order, so tests can check which documents
    // are in and their order.
    QStringList chaves(const RecordSet &rs) const;
    // Counts the rows left in the work table MapaFranca by the last extraction.
    int linhasMapaFranca();
    /// A configuration for zunedi-cli: this database, output folder "saida".
    QString configuraCli();

    // Owns the temporary folder that holds sage.db, the CLI configuration and the output folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Released before m_dir in cleanup, so the database lets go of its file before the folder is
    // removed.
    std::unique_ptr<Db> m_db;
};

// Runs before every test, so each test starts from an empty schema in a new file.
void tst_Zeradazaru::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<Db>();
    m_db->openSqlite(m_dir->filePath(u"sage.db"_s), true);
    demo::createSchema(*m_db);
}

void tst_Zeradazaru::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void tst_Zeradazaru::documento(int numero, const QDateTime &data, const Valores &extra,
                               const QString &tipo, const QString &serie)
{
    // Header defaults: customer 1234, country PT, currency EUR; keys in `extra` overwrite these,
    // which is how tests change the customer, sign or filters.
    Valores v{{u"TPTERC"_s, 2},
              {u"TERCEIRO"_s, u"1234"_s},
              {u"PAISDSG"_s, u"PT"_s},
              {u"MOEDA"_s, u"EUR"_s}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    // Every document is written for year 2026.
    insereDocumento(*m_db, tipo, serie, numero, 2026, data, v);
}

void tst_Zeradazaru::linha(int numero, int n, const QString &artigo, const Valores &extra)
{
    Valores v{{u"ARTIGO"_s, artigo}, {u"QUANT"_s, 1}, {u"VALOR"_s, 10}, {u"IVA"_s, 23}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    // TPDOCUM and SERIE are taken out of the values because they select the document rather than
    // fill a column; missing or empty ones fall back to FAC and 1.
    const QString tipo = v.take(u"TPDOCUM"_s).toString();
    const QString serie = v.take(u"SERIE"_s).toString();
    insereLinha(*m_db, tipo.isEmpty() ? u"FAC"_s : tipo, serie.isEmpty() ? u"1"_s : serie, numero,
                2026, n, v);
}

void tst_Zeradazaru::mercado(int numero, int n, const QVariant &codigo, const QString &serie,
                             int ano)
{
    // The market row is matched by type, series, number, year and line number;
    // mercadoDaPropriaLinha checks that all of these must match.
    insere(*m_db, u"U_ZUN_DOCGCLIN_STQ"_s,
           {{u"TPDOCUM"_s, u"FAC"_s},
            {u"SERIE"_s, serie},
            {u"NNUMDOC"_s, numero},
            {u"ANO"_s, ano},
            {u"NUMLINHA"_s, n},
            {u"MERCADO"_s, codigo}});
}

void tst_Zeradazaru::artigo(const QString &codigo, const Valores &extra)
{
    // CL07 and CL08 at "1" make cost and quantity equal to QUANT unless a test sets other factors.
    Valores v{{u"CODIGO"_s, codigo}, {u"CL07"_s, u"1"_s}, {u"CL08"_s, u"1"_s}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insere(*m_db, u"CLART"_s, v);
}

RecordSet tst_Zeradazaru::extrai(const QDate &de, const QDate &ate)
{
    // A new object per call, so only what is in the database, such as MapaFranca, carries over
    // between extractions.
    Zeradazaru z(m_db.get());
    return z.GetRs(de, ate);
}

QStringList tst_Zeradazaru::chaves(const RecordSet &rs) const
{
    QStringList c;
    for (int r = 0; r < rs.RecordCount(); ++r)
        c << rs.value(r, u"TPDOCUM"_s).toString() + u'/' + rs.value(r, u"SERIE"_s).toString() +
                 u'/' + rs.value(r, u"NNUMDOC"_s).toString();
    return c;
}

int tst_Zeradazaru::linhasMapaFranca()
{
    return m_db->scalar(u"SELECT COUNT(*) FROM MapaFranca"_s).toInt();
}

QString tst_Zeradazaru::configuraCli()
{
    // Writes a configuration pointing zunedi-cli at this test's sage.db and at the "saida" folder;
    // any failure returns an empty path, which the callers reject.
    const QString config = m_dir->filePath(u"zunEdi.zun"_s);
    config::ConfiguracaoSQL sql;
    sql.motor = config::ConfiguracaoSQL::Motor::SQLite;
    sql.BaseDados = m_dir->filePath(u"sage.db"_s);
    if (!QDir().mkpath(m_dir->filePath(u"saida"_s)) || !config::GravaConfiguracaoSQL(config, sql) ||
        !config::GravaDirectoria(config, m_dir->filePath(u"saida"_s)))
        return {};
    return config;
}

void tst_Zeradazaru::colunasEValoresDeUmaLinha()
{
    // Distinct markers in CL01 to CL06 make it visible which map column each one lands in:
    // /BIC/C_MLVTF09, the four NIVEL columns and LPR.
    artigo(u"ART1"_s, {{u"CL01"_s, u"H01"_s},
                       {u"CL02"_s, u"H02"_s},
                       {u"CL03"_s, u"H03"_s},
                       {u"CL04"_s, u"H04"_s},
                       {u"CL05"_s, u"H05"_s},
                       {u"CL06"_s, u"LPR2"_s},
                       {u"CL07"_s, u"2,25"_s},
                       {u"CL08"_s, u"1,5"_s}});
    // PAISDSG ES reaches COUNTRY, while 0CUSTOMER still ends in PT.
    documento(7, kMeioDeMarco, {{u"PAISDSG"_s, u"ES"_s}});
    linha(7, 1, u"ART1"_s, {{u"QUANT"_s, 2}, {u"VALOR"_s, 25.5}, {u"IVA"_s, 6}});

    const RecordSet rs = extrai(QDate(2026, 3, 1), QDate(2026, 3, 31));
    QCOMPARE(rs.columnNames(), kColunas);
    QCOMPARE(rs.RecordCount(), 1);
    // Traced values: QUANT 2 × CL08 1.5 = 3 for G_QVVNET and G_QVVPNT; QUANT 2 × CL07 2.25 = 4.5
    // for G_AVVPB1; VALOR 25.5 goes to G_AVVPXB unchanged; IVA 6 to Taxa Iva; March gives FISCPER
    // 202609.
    const QVariantList esperado = {u"20260310"_s,
                                   u"PT10"_s,
                                   u"01"_s,
                                   u"ES"_s,
                                   u"202609"_s,
                                   u"K6"_s,
                                   2026,
                                   u"H01"_s,
                                   u"H02"_s,
                                   u"H03"_s,
                                   u"H04"_s,
                                   u"H05"_s,
                                   u"LPR2"_s,
                                   u"ART1"_s,
                                   u"1234PT"_s,
                                   3,
                                   u"TO"_s,
                                   3,
                                   u"TO"_s,
                                   u"EUR"_s,
                                   25.5,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0, // G_AVVTRA … G_AVVPB3
                                   4.5,
                                   0,
                                   0, // G_AVVPB1, G_AVVCPF, G_AVVSTK
                                   u"FAC"_s,
                                   u"1"_s,
                                   7,
                                   2026,
                                   6};
    // Guards the loop below: a missing or extra expected value would otherwise shift every later
    // column.
    QCOMPARE(esperado.size(), kColunas.size());
    for (int c = 0; c < kColunas.size(); ++c) {
        const QVariant obtido = rs.value(0, c);
        QVERIFY2(mesmoValor(obtido, esperado.at(c)),
                 qPrintable(u"%1: obtido %2, esperado %3"_s.arg(kColunas.at(c), mostra(obtido),
                                                                mostra(esperado.at(c)))));
    }
}

void tst_Zeradazaru::periodoFiscal_data()
{
    QTest::addColumn<QDateTime>("data");
    QTest::addColumn<QString>("calday");
    QTest::addColumn<QString>("fiscper");
    QTest::addColumn<int>("fiscyear");
    // Documents default to 9:00; the July and December rows set midnight and the last second to
    // test the edges of the day.
    const auto dia = [](int m, int d, QTime t = QTime(9, 0)) {
        return QDateTime(QDate(2026, m, d), t);
    };
    // January to June add 6 to the month: January 1 + 6 = 7 gives "202607", March 3 + 6 = 9 gives
    // "202609", with the fiscal year still 2026.
    QTest::newRow("janeiro") << dia(1, 5) << u"20260105"_s << u"202607"_s << 2026;
    QTest::newRow("março") << dia(3, 31) << u"20260331"_s << u"202609"_s << 2026;
    // April to June: the month number has two digits after the "0".
    QTest::newRow("abril") << dia(4, 1) << u"20260401"_s << u"2026010"_s << 2026;
    QTest::newRow("junho") << dia(6, 30) << u"20260630"_s << u"2026012"_s << 2026;
    // July to December belong to the next fiscal year.
    QTest::newRow("julho") << dia(7, 1, QTime(0, 0)) << u"20260701"_s << u"202601"_s << 2027;
    QTest::newRow("dezembro") << dia(12, 31, QTime(23, 59, 59)) << u"20261231"_s << u"202606"_s
                              << 2027;
}

void tst_Zeradazaru::periodoFiscal()
{
    QFETCH(QDateTime, data);
    QFETCH(QString, calday);
    QFETCH(QString, fiscper);
    QFETCH(int, fiscyear);
    artigo(u"ART1"_s);
    documento(1, data);
    linha(1, 1, u"ART1"_s);

    // A range of that one day must include the document whatever its time.
    const RecordSet rs = extrai(data.date(), data.date());
    QCOMPARE(rs.RecordCount(), 1);
    COMPARA_VALOR(rs.value(0, u"CALDAY"_s), QVariant(calday));
    COMPARA_VALOR(rs.value(0, u"FISCPER"_s), QVariant(fiscper));
    COMPARA_VALOR(rs.value(0, u"FISCYEAR"_s), QVariant(fiscyear));
}

void tst_Zeradazaru::cliente_data()
{
    QTest::addColumn<QVariant>("terceiro");
    QTest::addColumn<QVariant>("esperado");
    // The code keeps the last four characters of TERCEIRO, pads them on the left with zeros and
    // adds PT: "12" becomes "0012PT".
    QTest::newRow("mais de 4: os últimos 4") << QVariant(u"123456"_s) << QVariant(u"3456PT"_s);
    QTest::newRow("4") << QVariant(u"0042"_s) << QVariant(u"0042PT"_s);
    QTest::newRow("menos de 4: zeros à esquerda") << QVariant(u"12"_s) << QVariant(u"0012PT"_s);
    // An empty code pads to "0000PT", while a NULL one gives NULL, not a padded code.
    QTest::newRow("vazio") << QVariant(u""_s) << QVariant(u"0000PT"_s);
    // A QVariant built from the QString meta type is a null string, which is not the same as the
    // empty string of the row above.
    QTest::newRow("nulo") << QVariant(QMetaType(QMetaType::QString)) << QVariant();
}

void tst_Zeradazaru::cliente()
{
    QFETCH(QVariant, terceiro);
    QFETCH(QVariant, esperado);
    artigo(u"ART1"_s);
    documento(1, kMeioDeMarco, {{u"TERCEIRO"_s, terceiro}});
    linha(1, 1, u"ART1"_s);

    const RecordSet rs = extrai(kMeioDeMarco.date(), kMeioDeMarco.date());
    QCOMPARE(rs.RecordCount(), 1);
    COMPARA_VALOR(rs.value(0, u"0CUSTOMER"_s), esperado);
}

void tst_Zeradazaru::material_data()
{
    QTest::addColumn<QString>("artigo");
    QTest::addColumn<QVariant>("mercado");  // invalid: the line has no market row
    QTest::addColumn<QVariant>("esperado"); // NULL: the line is not in the map
    const QVariant semLinha;
    // With no usable market code, the material is the article code as it stands.
    QTest::newRow("sem mercado") << u"LUBL20"_s << QVariant() << QVariant(u"LUBL20"_s);
    QTest::newRow("mercado nulo") << u"LUBL20"_s << QVariant(QMetaType(QMetaType::QString))
                                  << QVariant(u"LUBL20"_s);
    QTest::newRow("mercado vazio") << u"LUBL20"_s << QVariant(u""_s) << QVariant(u"LUBL20"_s);
    QTest::newRow("mercado em branco") << u"LUBL20"_s << QVariant(u" "_s) << QVariant(u"LUBL20"_s);
    // The market code takes the place of each "L" in the article code: LUBL20 with X gives XUBX20.
    QTest::newRow("mercado troca cada L")
        << u"LUBL20"_s << QVariant(u"X"_s) << QVariant(u"XUBX20"_s);
    QTest::newRow("artigo sem L") << u"ART1"_s << QVariant(u"X"_s) << QVariant(u"ART1"_s);
    // An article with no CLART record makes the line drop out of the map.
    QTest::newRow("artigo fora da CLART") << u"SEMFICHA"_s << QVariant() << semLinha;
    // LUBL20 with E gives EUBE20, which has no CLART record, so the line drops out even though its
    // own article exists.
    QTest::newRow("material trocado fora da CLART") << u"LUBL20"_s << QVariant(u"E"_s) << semLinha;
}

void tst_Zeradazaru::material()
{
    QFETCH(QString, artigo);
    QFETCH(QVariant, mercado);
    QFETCH(QVariant, esperado);
    // XUBX20 is registered so that the substituted material of the "X" case has a CLART record and
    // stays in the map.
    for (const QString &codigo : {u"LUBL20"_s, u"XUBX20"_s, u"ART1"_s})
        this->artigo(codigo);
    documento(1, kMeioDeMarco);
    linha(1, 1, artigo);
    // An invalid market value means no market row is written, which differs from writing one with
    // a NULL, empty or blank code.
    if (mercado.isValid())
        this->mercado(1, 1, mercado);

    const RecordSet rs = extrai(kMeioDeMarco.date(), kMeioDeMarco.date());
    // A NULL expectation stands for a line that must not appear in the map at all.
    if (esperado.isNull()) {
        QCOMPARE(rs.RecordCount(), 0);
        // The work table keeps every line: only the map leaves it out.
        QCOMPARE(linhasMapaFranca(), 1);
        return;
    }
    QCOMPARE(rs.RecordCount(), 1);
    COMPARA_VALOR(rs.value(0, u"0MATERIAL"_s), esperado);
}

void tst_Zeradazaru::mercadoDaPropriaLinha()
{
    // Market rows of the same number in another line, series or year must
    // not reach line 1.
    for (const QString &codigo : {u"LUBL20"_s, u"XUBX20"_s, u"EUBE20"_s, u"YUBY20"_s})
        artigo(codigo);
    documento(1, kMeioDeMarco);
    linha(1, 1, u"LUBL20"_s);
    linha(1, 2, u"LUBL20"_s);
    mercado(1, 2, u"X"_s);
    mercado(1, 1, u"E"_s, u"1"_s, 2025);
    // Same number and line but series 2; YUBY20 is in CLART for the same reason.
    mercado(1, 1, u"Y"_s, u"2"_s);

    const RecordSet rs = extrai(kMeioDeMarco.date(), kMeioDeMarco.date());
    QStringList materiais;
    for (int r = 0; r < rs.RecordCount(); ++r)
        materiais << rs.value(r, u"0MATERIAL"_s).toString();
    materiais.sort();
    // Sorted because this test checks which materials come out, not the order of the lines.
    QCOMPARE(materiais, (QStringList{u"LUBL20"_s, u"XUBX20"_s}));
}

void tst_Zeradazaru::quantidadesEValores_data()
{
    QTest::addColumn<int>("sinalct");
    QTest::addColumn<QVariant>("quant");
    QTest::addColumn<QVariant>("cl08");
    QTest::addColumn<QVariant>("cl07");
    QTest::addColumn<QVariant>("quantidade"); // G_QVVNET and G_QVVPNT
    QTest::addColumn<QVariant>("valor");      // G_AVVPXB of a line worth 10.5
    QTest::addColumn<QVariant>("custo");      // G_AVVPB1
    // A null string, used for CL07 and CL08 values that are NULL rather than empty.
    const QVariant nulo(QMetaType(QMetaType::QString));
    const auto t = [](const char *s) { return QVariant(QString::fromUtf8(s)); };

    // QUANT 2 × CL08 1,5 = 3 and QUANT 2 × CL07 2,25 = 4.5: a comma is read as the decimal
    // separator.
    QTest::newRow("fatura, factores com vírgula") << 1 << QVariant(2) << t("1,5") << t("2,25")
                                                  << QVariant(3) << QVariant(10.5) << QVariant(4.5);
    // SINALCT 2 negates quantity and value (−3, −10.5), but the cost stays 4.5.
    QTest::newRow("nota de crédito: quantidades e valor negativos, custo não")
        << 2 << QVariant(2) << t("1,5") << t("2,25") << QVariant(-3) << QVariant(-10.5)
        << QVariant(4.5);
    // A point also works as the decimal separator: 2.5 × 0.5 = 1.25 and 2.5 × 4 = 10.
    QTest::newRow("factores com ponto e quantidade decimal")
        << 1 << QVariant(2.5) << t("0.5") << t("4") << QVariant(1.25) << QVariant(10.5)
        << QVariant(10);
    // A NULL CL08 nulls both quantity columns, while value and cost (2 × 1 = 2) are still filled.
    QTest::newRow("CL08 nulo: quantidades nulas")
        << 1 << QVariant(2) << nulo << t("1") << QVariant() << QVariant(10.5) << QVariant(2);
    // A NULL, empty or blank CL07 yields a cost of 0, not NULL, on invoices and credit notes
    // alike.
    QTest::newRow("CL07 nulo: custo 0")
        << 1 << QVariant(2) << t("1") << nulo << QVariant(2) << QVariant(10.5) << QVariant(0);
    QTest::newRow("CL07 vazio: custo 0")
        << 1 << QVariant(2) << t("1") << t("") << QVariant(2) << QVariant(10.5) << QVariant(0);
    QTest::newRow("CL07 em branco: custo 0")
        << 2 << QVariant(2) << t("1") << t("  ") << QVariant(-2) << QVariant(-10.5) << QVariant(0);
}

void tst_Zeradazaru::quantidadesEValores()
{
    QFETCH(int, sinalct);
    QFETCH(QVariant, quant);
    QFETCH(QVariant, cl08);
    QFETCH(QVariant, cl07);
    QFETCH(QVariant, quantidade);
    QFETCH(QVariant, valor);
    QFETCH(QVariant, custo);
    // The factors are set per test row, overriding the artigo defaults.
    artigo(u"ART1"_s, {{u"CL07"_s, cl07}, {u"CL08"_s, cl08}});
    // The sign comes from the document header, not from the line.
    documento(1, kMeioDeMarco, {{u"SINALCT"_s, sinalct}});
    linha(1, 1, u"ART1"_s, {{u"QUANT"_s, quant}, {u"VALOR"_s, 10.5}});

    const RecordSet rs = extrai(kMeioDeMarco.date(), kMeioDeMarco.date());
    QCOMPARE(rs.RecordCount(), 1);
    COMPARA_VALOR(rs.value(0, u"G_QVVNET"_s), quantidade);
    COMPARA_VALOR(rs.value(0, u"G_QVVPNT"_s), quantidade);
    COMPARA_VALOR(rs.value(0, u"G_AVVPXB"_s), valor);
    COMPARA_VALOR(rs.value(0, u"G_AVVPB1"_s), custo);
}

void tst_Zeradazaru::documentosEDiasDoMapa()
{
    artigo(u"ART1"_s);
    const auto em = [](int m, int d, int h, int min, int s) {
        return QDateTime(QDate(2026, m, d), QTime(h, min, s));
    };
    struct Doc {
        QString tipo, serie;
        int numero;
        QDateTime data;
        Valores cabecalho;
        Valores linha;
    };
    const QDateTime dia15 = em(3, 15, 10, 0, 0);
    // Document numbers 5 to 13 share the same day inside the range, so only their header or line
    // values can keep them out.
    const QList<Doc> docs = {
        {u"FAC"_s, u"1"_s, 1, em(3, 1, 0, 0, 0), {}, {}},       // first moment: in
        {u"FAC"_s, u"1"_s, 2, em(2, 28, 23, 59, 59), {}, {}},   // the day before: out
        {u"FAC"_s, u"1"_s, 3, em(3, 31, 23, 59, 59), {}, {}},   // last second of the end day: in
        {u"FAC"_s, u"1"_s, 4, em(4, 1, 0, 0, 0), {}, {}},       // the day after: out
        {u"FAC"_s, u"1"_s, 5, dia15, {{u"NVIAS"_s, -1}}, {}},   // cancelled
        {u"FAC"_s, u"1"_s, 6, dia15, {{u"NATCONTA"_s, 2}}, {}}, // despatch
        {u"FAC"_s, u"1"_s, 8, dia15, {{u"TPTERC"_s, 1}}, {}},   // a supplier's
        {u"FAC"_s, u"1"_s, 9, dia15, {{u"TPOPER"_s, 1}}, {}},
        {u"FAC"_s, u"1"_s, 10, dia15, {{u"AREAG"_s, 3}}, {}},
        {u"FAC"_s, u"1"_s, 11, dia15, {}, {{u"TPLINHA"_s, 2}}}, // a text line
        {u"FAC"_s, u"1"_s, 12, dia15, {}, {{u"ARTIGO"_s, u""_s}}},
        {u"FAC"_s, u"1"_s, 13, dia15, {}, {{u"ARTIGO"_s, QVariant(QMetaType(QMetaType::QString))}}},
        // Inserted out of order: the map sorts by day, type, series, number.
        {u"FAC"_s, u"2"_s, 20, dia15, {}, {}},
        {u"FAC"_s, u"1"_s, 30, dia15, {}, {}},
        {u"AAA"_s, u"1"_s, 40, dia15, {}, {}},
        {u"FAC"_s, u"1"_s, 21, dia15, {}, {}},
        {u"FAC"_s, u"1"_s, 7, em(3, 14, 8, 0, 0), {}, {}},
    };
    // Each document gets one ART1 line, and the line is given the document's type and series so
    // linha attaches it to that document and not to FAC/1.
    for (const Doc &d : docs) {
        documento(d.numero, d.data, d.cabecalho, d.tipo, d.serie);
        Valores l = d.linha;
        l.insert(u"TPDOCUM"_s, d.tipo);
        l.insert(u"SERIE"_s, d.serie);
        linha(d.numero, 1, u"ART1"_s, l);
    }

    const RecordSet rs = extrai(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Expected order: March 1 (FAC/1/1), March 14 (FAC/1/7), then the March 15 documents by type,
    // series and number, with 21 before 30, so numbers sort as numbers; March 31 (FAC/1/3) comes
    // last.
    QCOMPARE(chaves(rs), (QStringList{u"FAC/1/1"_s, u"FAC/1/7"_s, u"AAA/1/40"_s, u"FAC/1/21"_s,
                                      u"FAC/1/30"_s, u"FAC/2/20"_s, u"FAC/1/3"_s}));
}

void tst_Zeradazaru::tabelaDeTrabalhoRefeitaEmCadaExtraccao()
{
    artigo(u"ART1"_s);
    documento(1, kMeioDeMarco);
    linha(1, 1, u"ART1"_s);
    // SEMFICHA has no CLART record: the work table gets both March lines but the map only one.
    linha(1, 2, u"SEMFICHA"_s);
    for (int n = 2; n <= 4; ++n) {
        documento(n, QDateTime(QDate(2026, 4, n), QTime(9, 0)));
        linha(n, 1, u"ART1"_s);
    }

    // Counting statements from here measures one extraction, used below as the baseline.
    m_db->resetStatementCount();
    QCOMPARE(extrai(QDate(2026, 3, 1), QDate(2026, 3, 31)).RecordCount(), 1);
    const qint64 porExtraccao = m_db->statementCount();
    QCOMPARE(linhasMapaFranca(), 2);

    // Another tool reads the table by its column names.
    const RecordSet tabela = m_db->query(u"SELECT * FROM MapaFranca"_s);
    // The work table has 31 columns, not the map's 38: it lacks /BIC/C_MLVTF09, the NIVEL columns,
    // LPR, G_QVVNET, G_QVVPNT and G_AVVPB1, and adds Fator and Quant.
    QCOMPARE(
        tabela.columnNames(),
        (QStringList{u"CALDAY"_s,    u"COMP_CODE"_s, u"DISTR_CHAN"_s, u"COUNTRY"_s,   u"FISCPER"_s,
                     u"FISCVARNT"_s, u"FISCYEAR"_s,  u"0MATERIAL"_s,  u"0CUSTOMER"_s, u"G_UVVNET"_s,
                     u"G_UVVPNT"_s,  u"CURRENCY"_s,  u"G_AVVPXB"_s,   u"G_AVVTRA"_s,  u"G_AVVRPA"_s,
                     u"G_AMRABA"_s,  u"G_AVVPRO"_s,  u"G_AVVRIS"_s,   u"G_ABONUS"_s,  u"G_AVVCPV"_s,
                     u"G_AVVCCO"_s,  u"G_AVVPB3"_s,  u"G_AVVCPF"_s,   u"G_AVVSTK"_s,  u"TPDOCUM"_s,
                     u"SERIE"_s,     u"NNUMDOC"_s,   u"ANO"_s,        u"Taxa Iva"_s,  u"Fator"_s,
                     u"Quant"_s}));

    // A second extraction replaces the table; the statements sent do not
    // grow with the rows.
    m_db->resetStatementCount();
    // March and April give 1 + 3 map rows and 2 + 3 work-table rows, yet the same number of
    // statements as the one-row extraction.
    QCOMPARE(extrai(QDate(2026, 3, 1), QDate(2026, 4, 30)).RecordCount(), 4);
    QCOMPARE(m_db->statementCount(), porExtraccao);
    QCOMPARE(linhasMapaFranca(), 5);
    // A period with no sales leaves the work table empty rather than holding the previous rows.
    QCOMPARE(extrai(QDate(2026, 5, 1), QDate(2026, 5, 31)).RecordCount(), 0);
    QCOMPARE(linhasMapaFranca(), 0);
}

void tst_Zeradazaru::falhaAoEncherMantemTabelaAnterior()
{
    artigo(u"ART1"_s);
    documento(1, kMeioDeMarco);
    linha(1, 1, u"ART1"_s);
    QCOMPARE(extrai(kMeioDeMarco.date(), kMeioDeMarco.date()).RecordCount(), 1);

    // Without the market table the fill of the work table fails partway.
    m_db->exec(u"DROP TABLE U_ZUN_DOCGCLIN_STQ"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, extrai(kMeioDeMarco.date(), kMeioDeMarco.date()));
    // The failed extraction throws DbError and leaves the one row from the previous extraction in
    // place.
    QCOMPARE(linhasMapaFranca(), 1);
}

// Read a row at a time, the map is the one GetRs() gives: the streamed
// workbook is byte for byte the one built from the RecordSet, and the
// compact table holds the same values of the same types.
void tst_Zeradazaru::mapaLidoLinhaALinha()
{
    // An accented CL01 checks that text reaches the workbooks intact; CL07 2,5 changes ART1's
    // cost.
    artigo(u"ART1"_s, {{u"CL01"_s, u"Família ç"_s}, {u"CL07"_s, u"2,5"_s}});
    artigo(u"ART2"_s, {{u"CL08"_s, QVariant(QMetaType(QMetaType::QString))}});
    for (int n = 1; n <= 40; ++n) {
        // Dates run from March 10 to 18 (n % 9 is at most 8), SINALCT alternates so odd numbers
        // are credit notes, and customers cycle through 1000 to 1006.
        documento(n, kMeioDeMarco.addDays(n % 9),
                  {{u"SINALCT"_s, 1 + n % 2}, {u"TERCEIRO"_s, QString::number(1000 + n % 7)}});
        for (int l = 1; l <= 3; ++l)
            linha(n, l, l == 2 ? u"ART2"_s : u"ART1"_s,
                  {{u"QUANT"_s, l + n % 4}, {u"VALOR"_s, n * 1.25 + l}});
    }
    const QDate de(2026, 3, 1), ate(2026, 3, 31);
    const RecordSet rs = extrai(de, ate);
    // 40 documents × 3 lines = 120 rows, all inside March.
    QCOMPARE(rs.RecordCount(), 120);

    const QString memoria = m_dir->filePath(u"memoria.xls"_s),
                  fluxo = m_dir->filePath(u"fluxo.xls"_s);
    XlsWriter emMemoria;
    // Builds the reference workbook in memory from the whole RecordSet.
    preencheFolha(emMemoria, rs);
    QVERIFY(emMemoria.save(memoria));
    XlsStreamWriter emFluxo(fluxo);
    // escreveFolha writes the same period row by row to a file and returns the number of rows
    // written.
    QCOMPARE(Zeradazaru::escreveFolha(*m_db, de, ate, emFluxo), qint64(120));
    QVERIFY2(emFluxo.commit(), qPrintable(emFluxo.errorString()));
    QCOMPARE(leBytes(fluxo), leBytes(memoria));

    // The instance form of extraiTabela; the static form taking the database is used for the empty
    // period below.
    const std::unique_ptr<TabelaCompacta> tabela = Zeradazaru(m_db.get()).extraiTabela(de, ate);
    QCOMPARE(tabela->columnNames(), kColunas);
    QCOMPARE(tabela->rowCount(), rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c) {
            const QVariant esperado = rs.value(r, c), obtido = tabela->value(r, c);
            // A NULL in the map must be an invalid QVariant in the compact table; anything else
            // must match both in meta type and in value.
            QVERIFY2(esperado.isNull()
                         ? !obtido.isValid()
                         : obtido.metaType() == esperado.metaType() && mesmoValor(obtido, esperado),
                     qPrintable(u"linha %1, %2: %3 na tabela, %4 no mapa"_s.arg(r).arg(
                         kColunas.at(c), mostra(obtido), mostra(esperado))));
        }

    // An empty period writes nothing.
    XlsStreamWriter vazio(m_dir->filePath(u"vazio.xls"_s));
    // Zero rows written for May, where no documents exist.
    QCOMPARE(Zeradazaru::escreveFolha(*m_db, QDate(2026, 5, 1), QDate(2026, 5, 31), vazio),
             qint64(0));
    QCOMPARE(Zeradazaru::extraiTabela(*m_db, QDate(2026, 5, 1), QDate(2026, 5, 31))->rowCount(), 0);
}

namespace {

// codigo starts at −1, so a process that does not finish fails the exit-code checks.
struct Execucao {
    int codigo = -1;
    QString saida, erro;
};

Execucao cli(const QStringList &args, const QString &agora)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool takes its current time from ZUNEDI_NOW; 2026-04-02 gives the default file name
    // exp_20260402.xls.
    env.insert(u"ZUNEDI_NOW"_s, agora);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZUNEDI_CLI_PATH), args);
    // Waits up to 120000 ms, two minutes, before giving up with a default Execucao.
    if (!p.waitForFinished(120000))
        return {};
    // Standard output is trimmed so it can be compared with the bare file path.
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

void tst_Zeradazaru::cliExportaFolha()
{
    artigo(u"ART1"_s, {{u"CL01"_s, u"Família ç"_s}, {u"CL07"_s, u"2,5"_s}});
    artigo(u"ART2"_s, {{u"CL08"_s, QVariant(QMetaType(QMetaType::QString))}});
    documento(1, kMeioDeMarco);
    linha(1, 1, u"ART1"_s, {{u"QUANT"_s, 3}, {u"VALOR"_s, 12.34}});
    // A credit note for ART2, whose NULL CL08 and default CL07 give the second row's NULL quantity
    // and cost 1.
    documento(2, QDateTime(QDate(2026, 3, 20), QTime(9, 0)), {{u"SINALCT"_s, 2}});
    linha(2, 1, u"ART2"_s, {{u"QUANT"_s, 1}, {u"VALOR"_s, 5}});

    const QString config = configuraCli();
    const QString pasta = m_dir->filePath(u"saida"_s);
    QVERIFY(!config.isEmpty());

    const QStringList pedido = {u"--config"_s,  config,          u"export"_s,     u"zeradazaru"_s,
                                u"--data-de"_s, u"2026-03-01"_s, u"--data-ate"_s, u"2026-03-31"_s};
    const Execucao r = cli(pedido, u"2026-04-02T10:00:00"_s);
    QVERIFY2(r.codigo == 0, qPrintable(r.erro));
    // Without --out, the file goes to the configured folder, named from the ZUNEDI_NOW date.
    const QString ficheiro = QDir(pasta).filePath(u"exp_20260402.xls"_s);
    QCOMPARE(r.saida, ficheiro);

    // The file holds the map as the query gives it, each cell of its kind.
    const RecordSet rs = extrai(QDate(2026, 3, 1), QDate(2026, 3, 31));
    QCOMPARE(rs.RecordCount(), 2);
    LivroXls livro(ficheiro);
    QVERIFY(livro.ok());
    QCOMPARE(livro.folhas(), 1);
    // One header row plus the two documents' lines.
    QCOMPARE(livro.linhas(), 3);
    QCOMPARE(livro.colunas(), kColunas.size());
    QVariantList cabecalho;
    for (const QString &c : kColunas)
        cabecalho << c;
    QCOMPARE(livro.linha(0), cabecalho);
    for (int r = 0; r < rs.RecordCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c) {
            const QVariant celula = livro.valor(r + 1, c);
            QVERIFY2(mesmoValor(celula, rs.value(r, c)),
                     qPrintable(u"linha %1, %2: %3 na folha, %4 no mapa"_s.arg(r + 1).arg(
                         kColunas.at(c), mostra(celula), mostra(rs.value(r, c)))));
        }
    // The kinds the reporting system relies on, spelt out.
    QCOMPARE(livro.valor(1, 0), QVariant(u"20260310"_s));
    QCOMPARE(livro.valor(1, 7), QVariant(u"Família ç"_s));
    QCOMPARE(livro.valor(1, 6).typeId(), QMetaType::Double); // FISCYEAR
    QCOMPARE(livro.valor(1, 20), QVariant(12.34));           // G_AVVPXB
    // 3 × CL07 2,5 = 7.5; the credit note's value is −5 while its cost, 1 × 1, stays positive.
    QCOMPARE(livro.valor(1, 30), QVariant(7.5));             // G_AVVPB1
    QCOMPARE(livro.valor(2, 20), QVariant(-5.0));
    QCOMPARE(livro.valor(2, 15), QVariant()); // G_QVVNET of a NULL CL08
    QCOMPARE(livro.valor(2, 30), QVariant(1.0));

    // --out names the file.
    const QString outro = m_dir->filePath(u"mapa.xls"_s);
    // The same request with --out, which puts the file at that path and prints that path.
    const Execucao r2 = cli(pedido + QStringList{u"--out"_s, outro}, u"2026-04-02T10:00:00"_s);
    QVERIFY2(r2.codigo == 0, qPrintable(r2.erro));
    QCOMPARE(r2.saida, outro);
    QVERIFY(LivroXls(outro).ok());
}

void tst_Zeradazaru::cliRecusa_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<int>("codigo");
    // An empty period ends with code 0 and a message on standard error, and writes no file.
    QTest::newRow("sem vendas no período")
        << QStringList{u"--data-de"_s, u"2026-05-01"_s, u"--data-ate"_s, u"2026-05-31"_s}
        << u"Não existem vendas"_s << 0; // nothing to export: a note, not a failure
    // Each malformed request here ends with code 2.
    QTest::newRow("datas trocadas")
        << QStringList{u"--data-de"_s, u"2026-03-31"_s, u"--data-ate"_s, u"2026-03-01"_s}
        << u"--data-de depois de --data-ate"_s << 2;
    QTest::newRow("falta a data final")
        << QStringList{u"--data-de"_s, u"2026-03-01"_s} << u"falta --data-ate"_s << 2;
    QTest::newRow("data inválida")
        << QStringList{u"--data-de"_s, u"01-03-2026"_s, u"--data-ate"_s, u"2026-03-31"_s}
        << u"data inválida em --data-de"_s << 2;
}

void tst_Zeradazaru::cliRecusa()
{
    QFETCH(QStringList, opcoes);
    QFETCH(QString, motivo);
    QFETCH(int, codigo);
    artigo(u"ART1"_s);
    documento(1, kMeioDeMarco);
    linha(1, 1, u"ART1"_s);
    const QString config = configuraCli();
    const QString pasta = m_dir->filePath(u"saida"_s);
    QVERIFY(!config.isEmpty());

    const Execucao r =
        cli(QStringList{u"--config"_s, config, u"export"_s, u"zeradazaru"_s} + opcoes,
            u"2026-04-02T10:00:00"_s);
    // A malformed command line is refused (2) before the database is asked.
    QCOMPARE(r.codigo, codigo);
    // The reason must appear in standard error, not in standard output.
    QVERIFY2(r.erro.contains(motivo), qPrintable(r.erro));
    QVERIFY(r.saida.isEmpty());
    // The output folder stays empty in every case, including the code 0 one.
    QVERIFY(QDir(pasta).isEmpty());
}

QTEST_GUILESS_MAIN(tst_Zeradazaru)
#include "tst_zeradazaru.moc"
