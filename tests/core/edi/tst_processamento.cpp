// The queries of the document processing screen and its run, on a small
// hand-made Sage database: the proposed bounds, the accepted document types,
// which documents a selection takes, and a run that meets failing documents.

#include "core/config/configuracao.h"
#include "core/edi/escritordocumento.h"
#include "core/edi/processamento.h"
#include "core/platform/sqldialect.h"
#include "core/tipos/tiposexportacao.h"
#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

// Builds a local date-time with seconds always zero, so em(2026, 3, 11) is midnight of that day,
// and em(2026, 3, 10, 18, 45) is the latest clock time of the FAC/1/2026 set.
QDateTime em(int ano, int mes, int dia, int h = 0, int m = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(h, m));
}

// Writes one TpDoc row with TPOPER and ENTIDADE fixed at 2. Only AREAG, NATCONTA and SINALCT vary,
// and tipoDocumentoValido expects area 4 with a nonzero NATCONTA to be accepted.
void tipoDoc(Db &db, const QString &codigo, int areag, int natconta, int sinalct)
{
    insere(db, u"TpDoc"_s,
           {{u"CODIGO"_s, codigo},
            {u"DESCR"_s, QString(u"Tipo "_s + codigo)},
            {u"AREAG"_s, areag},
            {u"TPOPER"_s, 2},
            {u"ENTIDADE"_s, 2},
            {u"NATCONTA"_s, natconta},
            {u"SINALCT"_s, sinalct}});
}

// A document both kinds of writer can write: every header value they convert
// is set, and it has one priced line. `extra` overrides header values.
void documento(Db &db, const QString &tp, const QString &serie, int numero, int ano,
               const QDateTime &data, const QString &cliente, const Valores &extra = {})
{
    // Defaults agree with each other: TOTDOC 12.3 is BASE1 10 plus TOTIVA1 2.3, which is the
    // single line of 10 at 23% VAT.
    Valores v{
        {u"TERCEIRO"_s, cliente}, {u"VNUMDOC"_s, QString(u"DOC "_s + QString::number(numero))},
        {u"MOEDA"_s, u"EUR"_s},   {u"DTVENC"_s, data},
        {u"DTCARGA"_s, data},     {u"HORA"_s, data},
        {u"TOTMERC"_s, 10},       {u"TOTDOC"_s, 12.3},
        {u"TOTADIAM"_s, 0},       {u"DESCABVL"_s, 0},
        {u"DESCLIN"_s, 0},        {u"DESCCAB"_s, 0},
        {u"BASE1"_s, 10},         {u"BASE2"_s, 0},
        {u"BASE3"_s, 0},          {u"BASE4"_s, 0},
        {u"TOTIVA1"_s, 2.3},      {u"TOTIVA2"_s, 0},
        {u"TOTIVA3"_s, 0},        {u"TOTIVA4"_s, 0}};
    // Extra values go in after the defaults, so a key such as NVIAS or TOTMERC replaces the
    // default or adds a column that has no default.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insereDocumento(db, tp, serie, numero, ano, data, v);
    // The line is priced: QUANT 1 times PRUNIT 10 gives VALOR 10, the same as the header's default
    // TOTMERC.
    insereLinha(db, tp, serie, numero, ano, 1,
                {{u"ARTIGO"_s, u"A1"_s},
                 {u"QUANT"_s, 1},
                 {u"PRUNIT"_s, 10},
                 {u"VALOR"_s, 10},
                 {u"IVA"_s, 23},
                 {u"UNIDADE"_s, u"UN"_s}});
}

// FAC series 1 of 2026 has documents 1 to 4; two cancelled ones carry the
// extreme number, date and customer, so counting them would show everywhere.
void preencheBase(Db &db)
{
    // The schema must exist before any insert below.
    demo::createSchema(db);
    tipoDoc(db, u"FAC"_s, 4, 1, 1); // invoice
    tipoDoc(db, u"NC"_s, 4, 1, 2);  // credit note
    tipoDoc(db, u"GR"_s, 4, 2, 1);  // despatch
    tipoDoc(db, u"ORC"_s, 4, 0, 1); // quotation: listed, not accepted
    tipoDoc(db, u"VCO"_s, 3, 1, 1); // another area
    // C0 and C9 are customers only of cancelled documents, so a bound or selection that counted
    // cancelled documents would reach them.
    for (const QString &c : {u"C0"_s, u"C1"_s, u"C2"_s, u"C3"_s, u"C9"_s})
        insere(db, u"CLIENTES"_s, {{u"CODIGO"_s, c}, {u"NOME"_s, QString(u"Cliente "_s + c)}});
    insere(db, u"ARTIGOS"_s, {{u"CODIGO"_s, u"A1"_s}, {u"NOME"_s, u"Artigo"_s}});

    const QString fac = u"FAC"_s, s1 = u"1"_s;
    documento(db, fac, s1, 1, 2026, em(2026, 3, 2, 9), u"C1"_s);
    documento(db, fac, s1, 2, 2026, em(2026, 3, 5, 10), u"C2"_s);
    documento(db, fac, s1, 3, 2026, em(2026, 3, 10, 18, 45), u"C3"_s);
    documento(db, fac, s1, 4, 2026, em(2026, 3, 11), u"C2"_s);
    // NVIAS -1 and -2 mark cancelled documents. Their number (0, 9), date (31 Dec, 1 Jan) and
    // customer (C9, C0) lie outside 1..4, 2..11 March and C1..C3, so every bound shows at once
    // whether they were counted.
    documento(db, fac, s1, 0, 2026, em(2026, 12, 31), u"C9"_s, {{u"NVIAS"_s, -1}});
    documento(db, fac, s1, 9, 2026, em(2026, 1, 1), u"C0"_s, {{u"NVIAS"_s, -2}});
    // Same type, other series, year or type: never part of FAC/1/2026.
    documento(db, fac, u"2"_s, 5, 2026, em(2026, 3, 5), u"C1"_s);
    // Same type and series as the main set but year 2025.
    documento(db, fac, s1, 6, 2025, em(2025, 3, 5), u"C1"_s);
    documento(db, u"NC"_s, s1, 7, 2026, em(2026, 3, 5), u"C1"_s);
}

// A writer's statement for `documentos` documents, with NULL for every value
// (reached through a derived class, where it is visible).
struct Consulta : edi::EscritorDocumento {
    // Reaches the protected textoConsulta through a member pointer named via this derived class,
    // then applies it to any writer object. Each '?' in the text gets a null value, so the
    // statement can go through EXPLAIN QUERY PLAN without real keys.
    static std::pair<QString, QVariantList> de(const edi::EscritorDocumento &w, int documentos)
    {
        const QString texto = (w.*(&Consulta::textoConsulta))(documentos);
        return {texto, QVariantList(texto.count(u'?'), QVariant())};
    }
};

// The base selection for the tests: FAC series 1 of 2026, with a customer range C0..C9 that covers
// every seeded customer. Callers narrow it field by field.
edi::SeleccaoDocumentos facturas()
{
    edi::SeleccaoDocumentos s;
    s.tipo = u"FAC"_s;
    s.serie = u"1"_s;
    s.ano = 2026;
    s.clienteDe = u"C0"_s;
    s.clienteAte = u"C9"_s;
    return s;
}

// Reads NNUMDOC by column name in row order, so comparing two lists also checks the order of the
// rows.
QList<qint64> numeros(const RecordSet &rs)
{
    QList<qint64> n;
    for (int r = 0; r < rs.RecordCount(); ++r)
        n << rs.value(r, u"NNUMDOC"_s).toLongLong();
    return n;
}

} // namespace

// Shares one SQLite database, built once in initTestCase, across all tests. Tests that break a
// document or a table restore it straight after the run, and series L and D1..D4 stay added, apart
// from series 1.
class TestProcessamento : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the temporary folder that holds sage.db goes
    // away.
    Db m_db;
    // Path of the configuration file every run reads; init changes only its output folder.
    QString m_config;
    // The current test's output folder, rebuilt by init for every test function and data row.
    QString m_saida;
    // Kept for the whole test object, so both plan tests and every one of their rows reuse one
    // demo company.
    std::unique_ptr<QTemporaryDir> m_demo; // a demo company, made once when a test needs it

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The base is filled once; later tests rely on its rows and on what earlier tests added.
        m_db.openSqlite(m_dir.filePath(u"sage.db"_s), true);
        preencheBase(m_db);
        m_config = m_dir.filePath(u"zunEdi.zun"_s);
        // The EAN is written once here; each test only repoints the folder.
        QVERIFY(config::GravaEAN(m_config, u"5607310999991"_s));
    }

    void init()
    {
        // A fresh, empty output folder for every test.
        m_saida = m_dir.filePath(u"saida-"_s + QString::fromLatin1(QTest::currentTestFunction()) +
                                 u'-' + QString::fromLatin1(QTest::currentDataTag()));
        // mkpath also creates missing parents. The folder name includes the data tag, so rows of
        // one test never share files.
        QVERIFY(QDir().mkpath(m_saida));
        // Runs and entryList checks then see only this test's files.
        QVERIFY(config::GravaDirectoria(m_config, m_saida));
    }

    void tipoDocumentoValido_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("aceite");
        QTest::newRow("factura") << u"FAC"_s << true;
        QTest::newRow("nota de crédito") << u"NC"_s << true;
        QTest::newRow("guia") << u"GR"_s << true;
        // Surrounding spaces must not stop a valid code from being accepted.
        QTest::newRow("com espaços") << u" GR "_s << true;
        QTest::newRow("orçamento (NATCONTA 0)") << u"ORC"_s << false;
        QTest::newRow("outra área") << u"VCO"_s << false;
        QTest::newRow("desconhecido") << u"XYZ"_s << false;
        QTest::newRow("vazio") << QString() << false;
        // A code with quotes must be refused like any unknown code.
        QTest::newRow("aspas") << u"FAC' OR '1'='1"_s << false;
    }
    void tipoDocumentoValido()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, aceite);
        QCOMPARE(edi::TipoDocumentoValido(m_db, codigo), aceite);
    }

    void limitesNumaSoConsulta()
    {
        // The counter is reset so only CarregaLimites' statements are counted.
        m_db.resetStatementCount();
        const edi::Limites l = edi::CarregaLimites(m_db, u"FAC"_s, u"1"_s, 2026);
        // All six bounds must come from a single statement.
        QCOMPARE(m_db.statementCount(), 1);
        // Numbers come back as text. The cancelled 0 and 9 and the other series, year and type are
        // all left out, giving 1..4.
        QCOMPARE(l.numeroInicial, u"1"_s);
        QCOMPARE(l.numeroFinal, u"4"_s);
        QCOMPARE(l.dataInicial, QDate(2026, 3, 2));
        // Bounds are days: the last is 11 March, taken from document 4 at midnight.
        QCOMPARE(l.dataFinal, QDate(2026, 3, 11));
        QCOMPARE(l.primeiroCliente, u"C1"_s);
        // C1..C3, not C0..C9, because the cancelled documents' customers are excluded.
        QCOMPARE(l.ultimoCliente, u"C3"_s);
    }

    void limitesSemDocumentos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<int>("ano");
        QTest::newRow("série sem documentos") << u"FAC"_s << u"7"_s << 2026;
        QTest::newRow("ano sem documentos") << u"FAC"_s << u"1"_s << 2024;
        QTest::newRow("tipo sem documentos") << u"GR"_s << u"1"_s << 2026;
    }
    void limitesSemDocumentos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, serie);
        QFETCH(int, ano);
        m_db.resetStatementCount();
        const edi::Limites l = edi::CarregaLimites(m_db, tipo, serie, ano);
        QCOMPARE(m_db.statementCount(), 1);
        // With no document, the fallback is "0" numbers, 1 Jan 2000 for both dates and "0"
        // customers, still from a single statement.
        QCOMPARE(l, (edi::Limites{u"0"_s, u"0"_s, QDate(2000, 1, 1), QDate(2000, 1, 1), u"0"_s,
                                  u"0"_s}));
    }

    void listas()
    {
        // Only area-4 types are listed, in code order, so VCO (area 3) is absent while ORC is
        // present.
        const RecordSet tipos = edi::ListaTiposDocumento(m_db);
        QCOMPARE(tipos.columnNames(), (QStringList{u"Código"_s, u"Descrição"_s}));
        QStringList codigos;
        for (int r = 0; r < tipos.RecordCount(); ++r)
            codigos << tipos.value(r, 0).toString();
        // The list offers quotations, which the field then refuses.
        QCOMPARE(codigos, (QStringList{u"FAC"_s, u"GR"_s, u"NC"_s, u"ORC"_s}));

        const RecordSet docs = edi::ListaNumerosDocumento(m_db, u"FAC"_s, u"1"_s, 2026);
        QCOMPARE(docs.columnNames(), (QStringList{u"Número"_s, u"Data"_s, u"Cliente"_s}));
        // Six rows: the number list includes the cancelled 0 and 9, unlike the bounds.
        QCOMPARE(docs.RecordCount(), 6);
        // Row 1 holds number 1 because the cancelled number 0 sorts first in row 0.
        QCOMPARE(docs.value(1, 0).toLongLong(), 1);
        QCOMPARE(docs.value(1, 1).toDate(), QDate(2026, 3, 2));
        // The third column shows the customer's name from CLIENTES, not its code.
        QCOMPARE(docs.value(1, 2).toString(), u"Cliente C1"_s);

        const RecordSet clientes = edi::ListaClientes(m_db, u"FAC"_s, u"1"_s, 2026);
        // Five rows, C0, C1, C2, C3 and C9, because cancelled documents' customers are listed too;
        // so C2 lands at row 2.
        QCOMPARE(clientes.RecordCount(), 5); // C2 has two documents, listed once
        QCOMPARE(clientes.value(2, 0).toString(), u"C2"_s);
    }

    void seleccao_data()
    {
        QTest::addColumn<QString>("clienteDe");
        QTest::addColumn<QString>("clienteAte");
        QTest::addColumn<bool>("porNumero");
        QTest::addColumn<bool>("porData");
        QTest::addColumn<QDate>("dataDe");
        QTest::addColumn<QDate>("dataAte");
        QTest::addColumn<QList<qint64>>("esperados");
        const QDate d5(2026, 3, 5), d10(2026, 3, 10), d11(2026, 3, 11);
        // Every row also sets the number range 2..3; it applies only when asked.
        QTest::newRow("sem filtros")
            << u"C0"_s << u"C9"_s << false << false << d5 << d10 << QList<qint64>{1, 2, 3, 4};
        // Documents 2 and 4 are the only ones of C2.
        QTest::newRow("clientes") << u"C2"_s << u"C2"_s << false << false << d5 << d10
                                  << QList<qint64>{2, 4};
        // Only the number range 2..3 applies.
        QTest::newRow("números") << u"C0"_s << u"C9"_s << true << false << d5 << d10
                                 << QList<qint64>{2, 3};
        // 5..10 March takes document 3 at 18:45 on the 10th, so the end day counts whole. Document
        // 4 at midnight on the 11th and document 1 on the 2nd stay out.
        QTest::newRow("último dia inteiro")
            << u"C0"_s << u"C9"_s << false << true << d5 << d10 << QList<qint64>{2, 3};
        // A one-day range takes document 4, stored at midnight of that day.
        QTest::newRow("um só dia")
            << u"C0"_s << u"C9"_s << false << true << d11 << d11 << QList<qint64>{4};
        // Customer codes compare as the column does, date index or not.
        QTest::newRow("clientes noutra caixa, por datas")
            << u"c2"_s << u"c3"_s << false << true << d5 << d11 << QList<qint64>{2, 3, 4};
        // C3..C9 leaves documents 3 and 4 in the date range, but document 4 is C2, so only 3
        // remains after numbers 2..3.
        QTest::newRow("tudo junto")
            << u"C3"_s << u"C9"_s << true << true << d5 << d11 << QList<qint64>{3};
        // Both ends sort after C9, so no customer falls in D..E.
        QTest::newRow("nada") << u"D"_s << u"E"_s << false << false << d5 << d10 << QList<qint64>{};
    }
    void seleccao()
    {
        QFETCH(QString, clienteDe);
        QFETCH(QString, clienteAte);
        QFETCH(bool, porNumero);
        QFETCH(bool, porData);
        QFETCH(QDate, dataDe);
        QFETCH(QDate, dataAte);
        QFETCH(QList<qint64>, esperados);
        edi::SeleccaoDocumentos s = facturas();
        s.clienteDe = clienteDe;
        s.clienteAte = clienteAte;
        s.porNumero = porNumero;
        s.numeroDe = 2;
        s.numeroAte = 3;
        s.porData = porData;
        s.dataDe = dataDe;
        s.dataAte = dataAte;
        // Every row starts from facturas(), so type, series and year stay FAC/1/2026.
        const RecordSet rs = edi::SeleccionaDocumentos(m_db, s);
        QCOMPARE(numeros(rs), esperados);
        // The key joins type, series, number and year; for the "clientes" row it is FAC/1/2/2026.
        if (!rs.isEmpty())
            QCOMPARE(edi::chaveDocumento(rs, 0), u"FAC/1/%1/2026"_s.arg(esperados.first()));
    }

    // A small demo company with the statistics of one of 100,000 documents
    // (where SQLite plans as it does for a real company); its database file.
    QString demoGrande()
    {
        // Built on the first call only; later calls return the same file.
        if (!m_demo) {
            m_demo = std::make_unique<QTemporaryDir>();
            demo::Options o;
            o.documents = 300;
            o.date = QDate(2026, 12, 12);
            // Creates demo.db in the temporary folder with 300 documents dated around 12 Dec 2026.
            demo::createDemo(m_demo->path(), o);
            // A separate connection writes the statistics and closes at the end of this block;
            // each test then opens its own.
            Db db;
            db.openSqlite(m_demo->filePath(u"demo.db"_s));
            for (const auto &[indice, estatistica] :
                 {std::pair{u"IX_DOCGCCAB_TERCEIRO"_s, u"100000 25"_s},
                  std::pair{u"IX_DOCGCCAB_DATA"_s, u"100000 43"_s},
                  std::pair{u"sqlite_autoindex_DOCGCCAB_1"_s, u"100000 14286 10000 1 1"_s},
                  std::pair{u"sqlite_autoindex_DOCGCLIN_1"_s, u"370316 52903 37032 4 4 1"_s},
                  std::pair{u"IX_DOCGCLIN_ARTIGO"_s, u"370316 93"_s}})
                db.exec(u"UPDATE sqlite_stat1 SET stat = ? WHERE idx = ?"_s, {estatistica, indice});
        }
        return m_demo->filePath(u"demo.db"_s); // a connection reads the statistics as it opens
    }

    // Selecting by days goes through the date index whatever the customer
    // range: SQLite cannot tell a range that takes every customer from one
    // that takes a few, and the whole range through the customer index
    // walks every header of the company; the demo's statistics make it
    // prefer the customer index when left alone.
    void seleccaoPorDiasNoIndiceDasDatas_data()
    {
        QTest::addColumn<QString>("clienteDe");
        QTest::addColumn<QString>("clienteAte");
        QTest::newRow("todos os clientes") << u"0"_s << u"ZZZZ"_s;
        QTest::newRow("um cliente") << u"1001"_s << u"1001"_s;
    }
    void seleccaoPorDiasNoIndiceDasDatas()
    {
        QFETCH(QString, clienteDe);
        QFETCH(QString, clienteAte);
        // A connection of its own, opened after demoGrande, so it loads the altered statistics.
        Db db;
        db.openSqlite(demoGrande());
        edi::SeleccaoDocumentos s = facturas();
        s.clienteDe = clienteDe;
        s.clienteAte = clienteAte;
        s.porData = true;
        // The demo's own date, so documents exist that day and the count check below means
        // something.
        s.dataDe = s.dataAte = QDate(2026, 12, 12);
        QList<Db::Instrucao> enviadas;
        // Statements are recorded so the exact text sent can be replayed under EXPLAIN QUERY PLAN.
        // Recording stops before the plan and check queries.
        db.registaInstrucoes(&enviadas);
        const RecordSet escolhidos = edi::SeleccionaDocumentos(db, s);
        db.registaInstrucoes(nullptr);
        // The selection must be a single statement.
        QCOMPARE(enviadas.size(), 1);
        QVERIFY(escolhidos.RecordCount() > 0);
        // Parameters bound as the plain reading below binds them: the date range ends before the
        // day after dataAte.
        const RecordSet plano = db.query(
            u"EXPLAIN QUERY PLAN "_s + enviadas.constFirst().texto,
            {s.tipo, s.serie, s.ano, s.clienteDe, s.clienteAte, s.dataDe, s.dataAte.addDays(1)});
        QStringList passos;
        for (int r = 0; r < plano.RecordCount(); ++r)
            passos << plano.value(r, u"detail"_s).toString();
        // The plan must use the date index; on failure the whole plan is printed.
        QVERIFY2(passos.join(u'\n').contains(u"USING INDEX IX_DOCGCCAB_DATA"_s),
                 qPrintable(passos.join(u'\n')));
        // The same documents as a plain reading of the conditions.
        const RecordSet esperados = db.query(
            u"SELECT TPDOC, NNUMDOC, SERIE, ANO, DATA FROM DOCGCCAB NOT INDEXED WHERE TPDOC = ? "
            u"AND SERIE = ?"
            " AND ANO = ? AND TERCEIRO >= ? AND TERCEIRO <= ? AND NVIAS > -1 AND DATA >= ? AND "
            "DATA < ?"
            " ORDER BY TPDOC, SERIE, ANO, NNUMDOC"_s,
            {s.tipo, s.serie, s.ano, s.clienteDe, s.clienteAte, s.dataDe, s.dataAte.addDays(1)});
        // The plain reading bypasses every index, excludes cancelled documents with NVIAS > -1,
        // and takes all of 12 December through DATA < 13 December.
        QCOMPARE(numeros(escolhidos), numeros(esperados));
    }

    // A full batch's statement finds each document and its lines by key: left
    // to itself, SQLite reads every header and line of the company into a
    // Bloom filter first, for every batch.
    void loteProcuraCadaDocumento_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("EDI") << int(config::ZirazezizidErUvizeduv);
        QTest::newRow("Dodadovez") << int(config::Dodadovez);
        QTest::newRow("Dodadovez loja") << int(config::DodadovezLoja);
    }
    void loteProcuraCadaDocumento()
    {
        QFETCH(int, tipo);
        Db db;
        db.openSqlite(demoGrande());
        // Each row asks the factory for a different kind of writer, so every writer's batch
        // statement is checked.
        const std::unique_ptr<edi::EscritorDocumento> w = exports::criaEscritorDocumento(tipo);
        // The writer is bound to this connection before its statement is asked for.
        w->LigacaoDados = &db;
        // The statement for a full batch, with null values for every placeholder.
        const auto [texto, valores] = Consulta::de(*w, SqlDialect::LoteDocumentos);
        const RecordSet plano = db.query(u"EXPLAIN QUERY PLAN "_s + texto, valores);
        QStringList passos;
        for (int r = 0; r < plano.RecordCount(); ++r)
            passos << plano.value(r, u"detail"_s).toString();
        const QString p = passos.join(u'\n');
        // No Bloom filter may be built over the DOCGC tables, since that reads them whole for
        // every batch.
        QVERIFY2(!p.contains(u"BLOOM FILTER ON DOCGC"_s),
                 qPrintable(p)); // the small lookup tables may have one
        // The statement's k must be scanned, with each header and its lines then searched by their
        // unique autoindexes.
        QVERIFY2(p.contains(u"SCAN k"_s), qPrintable(p));
        QVERIFY2(p.contains(u"SEARCH DOCGCCAB USING INDEX sqlite_autoindex_DOCGCCAB_1"_s),
                 qPrintable(p));
        QVERIFY2(p.contains(u"SEARCH DOCGCLIN USING INDEX sqlite_autoindex_DOCGCLIN_1"_s),
                 qPrintable(p));
    }

    // More documents than one statement reads: the run reads them a batch
    // at a time (two statements for 403 documents) and writes the same files,
    // byte for byte, as the writer given them one by one without notice.
    void lotesComoUmAUm_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("EDI") << int(config::ZirazezizidErUvizeduv);
        QTest::newRow("Dodadovez") << int(config::Dodadovez);
        QTest::newRow("Dodadovez loja") << int(config::DodadovezLoja);
    }
    void lotesComoUmAUm()
    {
        QFETCH(int, tipo);
        const QString serie = u"L"_s;
        constexpr int Documentos = 403;
        // Series L is seeded only once, by the first data row, because m_db is shared by all three
        // rows and later tests.
        if (m_db.scalar(u"SELECT COUNT(*) FROM DOCGCCAB WHERE SERIE = ?"_s, {serie}).toInt() == 0) {
            // One transaction for the 404 inserts and their updates.
            Db::Transaction t(m_db);
            // Number 404 is cancelled (NVIAS -1). For n = 403: day 1 + 403 % 28 = 12, hour 403 %
            // 24 = 19, customer C1 since n is odd, TOTMERC 403.
            for (int n = 1; n <= Documentos + 1; ++n) {
                // The last one is cancelled; every 7th has only a text line
                // besides its first, zero-priced; some have returns.
                documento(m_db, u"FAC"_s, serie, n, 2026, em(2026, 3, 1 + n % 28, n % 24),
                          n % 2 ? u"C1"_s : u"C2"_s,
                          {{u"NVIAS"_s, n > Documentos ? -1 : 1}, {u"TOTMERC"_s, n}});
                // Every 7th document gets a zero-priced first line.
                if (n % 7 == 0)
                    m_db.exec(u"UPDATE DOCGCLIN SET PRUNIT = 0 WHERE SERIE = ? AND NNUMDOC = ?"_s,
                              {serie, n});
                for (int l = 2; l <= 1 + n % 4; ++l)
                    insereLinha(m_db, u"FAC"_s, serie, n, 2026, l,
                                {{u"ARTIGO"_s, u"A1"_s},
                                 {u"QUANT"_s, l},
                                 {u"PRUNIT"_s, n % 10 + l},
                                 {u"VALOR"_s, l * (n % 10 + l)},
                                 {u"IVA"_s, 23},
                                 {u"UNIDADE"_s, u"UN"_s},
                                 {u"TPLINHA"_s, n % 7 == 0 ? 2 : (l == 3 && n % 5 == 0 ? 3 : 1)}});
            }
            t.commit();
        }
        edi::SeleccaoDocumentos s = facturas();
        s.serie = serie;

        QList<Db::Instrucao> enviadas;
        m_db.registaInstrucoes(&enviadas);
        // The run receives the writer factory and builds its own writers from it.
        edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
        const edi::ResultadoProcessamento r = run.Processa(tipo, s);
        m_db.registaInstrucoes(nullptr);
        QVERIFY2(r.ok(), qPrintable(r.erro + r.resumoFalhas()));
        // 403, because the cancelled 404th is not selected.
        QCOMPARE(r.documentos, Documentos);
        // Batch reads are recognised by their leading "WITH k ", so other statements are not
        // counted.
        const auto leituras =
            std::count_if(enviadas.cbegin(), enviadas.cend(),
                          [](const Db::Instrucao &i) { return i.texto.startsWith(u"WITH k "_s); });
        QCOMPARE(leituras, 2);

        // A sibling of m_saida, so the reference files never mix with the run's.
        const QString umAUm = m_saida + u"-um-a-um"_s;
        QVERIFY(QDir().mkpath(umAUm));
        const RecordSet docs = edi::SeleccionaDocumentos(m_db, s);
        const std::unique_ptr<edi::EscritorDocumento> w = exports::criaEscritorDocumento(tipo);
        w->LigacaoDados = &m_db;
        w->ficheiroConfiguracao = m_config;
        w->Ficheiros_Destino = umAUm;
        // Drives the writer as a run would: clear once, one Gera_Ficheiro per document, then
        // Conclui once.
        QVERIFY(w->LimpaFicheiro());
        for (int i = 0; i < docs.RecordCount(); ++i) {
            // Selection columns 0..3 are type, number, series and year.
            w->Tipodoc = docs.value(i, 0).toString();
            w->NumeroDocumento = docs.value(i, 1).toString();
            w->Serie = docs.value(i, 2).toString();
            w->Ano = docs.value(i, 3).toString();
            QVERIFY2(w->Gera_Ficheiro(), qPrintable(w->errorString()));
        }
        QVERIFY(w->Conclui());

        const QStringList nomes = QDir(umAUm).entryList(QDir::Files, QDir::Name);
        // Both sides must have written the same file names.
        QCOMPARE(QDir(m_saida).entryList(QDir::Files, QDir::Name), nomes);
        qint64 bytes = 0;
        for (const QString &f : nomes) {
            const QByteArray esperado = leBytes(QDir(umAUm).filePath(f));
            QVERIFY2(leBytes(QDir(m_saida).filePath(f)) == esperado, qPrintable(f));
            bytes += esperado.size();
        }
        // Over 100,000 bytes in total, so the comparison cannot pass with both sides empty.
        QVERIFY(bytes > 100000); // every document written
    }

    // A document's dates in any text form SQLite keeps: the range of days
    // takes it on its own day, and both kinds of writer read every date.
    void datasEmQualquerForma_data()
    {
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QDate>("dia");
        QTest::newRow("só a data") << u"D1"_s << u"2026-03-08"_s << QDate(2026, 3, 8);
        QTest::newRow("T e milésimos")
            << u"D2"_s << u"2026-03-05T10:11:12.000"_s << QDate(2026, 3, 5);
        QTest::newRow("sem segundos") << u"D3"_s << u"2026-03-06 10:11"_s << QDate(2026, 3, 6);
        QTest::newRow("meia-noite em T")
            << u"D4"_s << u"2026-03-07T00:00:00"_s << QDate(2026, 3, 7);
    }
    void datasEmQualquerForma()
    {
        QFETCH(QString, serie);
        QFETCH(QString, guardada);
        QFETCH(QDate, dia);
        // The text form goes into DATA and into every date column the writers read, through extra.
        documento(m_db, u"FAC"_s, serie, 1, 2026, QDateTime(), u"C1"_s,
                  {{u"DATA"_s, guardada},
                   {u"DTVENC"_s, guardada},
                   {u"DTCARGA"_s, guardada},
                   {u"HORA"_s, guardada}});
        edi::SeleccaoDocumentos s = facturas();
        s.serie = serie;
        s.porData = true;
        // The lambda writes into s by reference, so each call changes the selection used
        // afterwards.
        const auto seleccionado = [&](const QDate &de, const QDate &ate) {
            s.dataDe = de;
            s.dataAte = ate;
            return edi::SeleccionaDocumentos(m_db, s).RecordCount() == 1;
        };
        // Both range ends are inclusive: the day alone, or a range ending or starting on it, takes
        // the document.
        QVERIFY(seleccionado(dia, dia));
        QVERIFY(seleccionado(dia.addDays(-2), dia));
        QVERIFY(seleccionado(dia, dia.addDays(2)));
        // Ranges that stop one day short or start one day late leave it out.
        QVERIFY(!seleccionado(dia.addDays(-3), dia.addDays(-1)));
        QVERIFY(!seleccionado(dia.addDays(1), dia.addDays(3)));

        // Both runs below use the single day.
        s.dataDe = s.dataAte = dia;
        // One run per writer kind, each writing into this row's m_saida.
        for (const int tipo : {int(config::ZirazezizidErUvizeduv), int(config::Dodadovez)}) {
            edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
            const edi::ResultadoProcessamento r = run.Processa(tipo, s);
            QVERIFY2(r.ok(), qPrintable(r.erro + r.resumoFalhas()));
            QCOMPARE(r.processados, 1);
        }
        const QString ddmmyyyy = dia.toString(u"ddMMyyyy"_s);
        // The row's own folder, so INV00000001.txt is this row's document.
        QFile f(QDir(m_saida).filePath(u"INV00000001.txt"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // mid(16, 8) takes characters 17..24; for D1 these must read 08032026.
        QCOMPARE(f.readLine().mid(16, 8), ddmmyyyy.toLatin1()); // C record, date at 17
    }

    // EDI invoice files: one per document; a document the writer refuses is
    // reported and the others are still written.
    void documentoFalhadoNaoParaExecucao()
    {
        // A NULL TOTMERC makes the writer refuse document 2.
        m_db.exec(
            u"UPDATE DOCGCCAB SET TOTMERC = NULL WHERE TPDOC = 'FAC' AND SERIE = '1' AND NNUMDOC = 2"_s);
        edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
        QList<QPair<int, int>> progresso;
        // Records every progress signal, failed documents included.
        connect(&run, &edi::ProcessamentoDocumentos::Progresso, this, [&](int atual, int total) {
            progresso.append({atual, total});
        });
        const edi::ResultadoProcessamento r =
            run.Processa(config::ZirazezizidErUvizeduv, facturas());
        // Restored before any check, because a failing QCOMPARE returns early and later tests need
        // the value.
        m_db.exec(
            u"UPDATE DOCGCCAB SET TOTMERC = 10 WHERE TPDOC = 'FAC' AND SERIE = '1' AND NNUMDOC = 2"_s);

        QVERIFY2(r.erro.isEmpty(), qPrintable(r.erro));
        // Four selected, since cancelled 0 and 9 are excluded; three written.
        QCOMPARE(r.documentos, 4);
        QCOMPARE(r.processados, 3);
        QCOMPARE(r.falhas.size(), 1);
        QCOMPARE(r.falhas.first().documento, u"FAC/1/2/2026"_s);
        QVERIFY2(r.falhas.first().motivo.contains(u"TotMerc"_s, Qt::CaseInsensitive),
                 qPrintable(r.falhas.first().motivo));
        QVERIFY(r.resumoFalhas().contains(u"FAC/1/2/2026"_s));
        // Any failure makes ok() false, even with no run error.
        QVERIFY(!r.ok());
        // Progress counts every document, the failed one included, against a total of 4.
        QCOMPARE(progresso, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

        // One file per good document, and the folder holds exactly these.
        QCOMPARE(r.ficheiros.size(), 3);
        QStringList escritos = QDir(m_saida).entryList(QDir::Files);
        QCOMPARE(escritos.size(), 3);
        for (const QString &f : r.ficheiros)
            QVERIFY2(escritos.contains(QFileInfo(f).fileName()), qPrintable(f));
    }

    // The parts file: one file for the run, every good document in it.
    void pecasNumFicheiroPorExecucao()
    {
        // Document 3 is broken this time and restored right after the run.
        m_db.exec(
            u"UPDATE DOCGCCAB SET TOTMERC = NULL WHERE TPDOC = 'FAC' AND SERIE = '1' AND NNUMDOC = 3"_s);
        edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
        const edi::ResultadoProcessamento r = run.Processa(config::Dodadovez, facturas());
        m_db.exec(
            u"UPDATE DOCGCCAB SET TOTMERC = 10 WHERE TPDOC = 'FAC' AND SERIE = '1' AND NNUMDOC = 3"_s);

        QVERIFY2(r.erro.isEmpty(), qPrintable(r.erro));
        QCOMPARE(r.processados, 3);
        QCOMPARE(r.falhas.size(), 1);
        QCOMPARE(r.falhas.first().documento, u"FAC/1/3/2026"_s);
        // This writer kind writes one file for the whole run, under this fixed name.
        const QString ficheiro = QDir(m_saida).filePath(u"RUVOREVIPECAS.TXT"_s);
        QCOMPARE(r.ficheiros, QStringList{ficheiro});
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        // Lines starting with " 21" are counted as headers: one per good document, so 3.
        const auto cabecalhos =
            std::count_if(linhas.cbegin(), linhas.cend(),
                          [](const QByteArray &l) { return l.startsWith(" 21"); });
        QCOMPARE(cabecalhos, 3);
    }

    void semDocumentosNaoTocaNoFicheiro()
    {
        const QString ficheiro = QDir(m_saida).filePath(u"RUVOREVIPECAS.TXT"_s);
        {
            // A file with earlier content, written before the run.
            QFile f(ficheiro);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anterior\r\n");
        }
        edi::SeleccaoDocumentos s = facturas();
        // No customer C5 exists, so nothing is selected.
        s.clienteDe = s.clienteAte = u"C5"_s;
        edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
        const edi::ResultadoProcessamento r = run.Processa(config::Dodadovez, s);
        // An empty selection is flagged and is not ok.
        QVERIFY(r.semDocumentos);
        QVERIFY(!r.ok());
        QCOMPARE(r.documentos, 0);
        QVERIFY(r.ficheiros.isEmpty());
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier content must survive byte for byte, so the run does not open the file when
        // nothing is selected.
        QCOMPARE(f.readAll(), QByteArray("anterior\r\n"));
    }

    // Failures of the run itself end it with a reason, never an exception.
    void falhasDaExecucao()
    {
        // The parts file cannot be opened: nothing is processed.
        const QString emFalta = m_dir.filePath(u"nao-existe/pasta"_s);
        // Points at a folder two levels under a missing parent.
        QVERIFY(config::GravaDirectoria(m_config, emFalta));
        edi::ProcessamentoDocumentos run(m_db, m_config, &exports::criaEscritorDocumento);
        edi::ResultadoProcessamento r = run.Processa(config::Dodadovez, facturas());
        QVERIFY(!r.erro.isEmpty());
        QCOMPARE(r.processados, 0);
        QVERIFY(r.falhas.isEmpty());
        // The run must not create the missing folder.
        QVERIFY(!QFileInfo::exists(emFalta));

        // The lines table is gone: every document fails, each with its reason.
        QVERIFY(config::GravaDirectoria(m_config, m_saida));
        // Renaming the lines table makes each document's reading fail; it is renamed back right
        // after the run.
        m_db.exec(u"ALTER TABLE DOCGCLIN RENAME TO DOCGCLIN_FORA"_s);
        r = run.Processa(config::ZirazezizidErUvizeduv, facturas());
        m_db.exec(u"ALTER TABLE DOCGCLIN_FORA RENAME TO DOCGCLIN"_s);
        QCOMPARE(r.processados, 0);
        // Each of the four selected documents fails separately, with a reason.
        QCOMPARE(r.falhas.size(), 4);
        for (const edi::FalhaDocumento &f : r.falhas)
            QVERIFY2(!f.motivo.isEmpty(), qPrintable(f.documento));
        // With every document failing, no file is written.
        QVERIFY(QDir(m_saida).entryList(QDir::Files).isEmpty());

        // The selection itself fails.
        m_db.exec(u"ALTER TABLE DOCGCCAB RENAME TO DOCGCCAB_FORA"_s);
        // Without the header table the selection itself fails, before any document is counted.
        r = run.Processa(config::ZirazezizidErUvizeduv, facturas());
        m_db.exec(u"ALTER TABLE DOCGCCAB_FORA RENAME TO DOCGCCAB"_s);
        // The error must name the missing table.
        QVERIFY(r.erro.contains(u"DOCGCCAB"_s));
        QCOMPARE(r.documentos, 0);
    }

    // Hundreds of failures make a short summary: one line a cause with its
    // count and first documents, the most frequent first; the details keep
    // every document.
    void resumoAgrupadoPorCausa()
    {
        // Built by hand, with no run; only the failure list matters.
        edi::ResultadoProcessamento r;
        const auto doc = [](int n) { return u"FAC/1/%1/2026"_s.arg(n); };
        for (int n = 1; n <= 300; ++n)
            r.falhas.push_back({doc(n), u"O documento %1 não tem linhas."_s.arg(doc(n))});
        r.falhas.push_back({doc(301), u"TotMerc é NULL"_s});
        r.falhas.push_back({doc(302), u"Cliente sem NIF"_s});
        r.falhas.push_back({doc(303), u"Cliente sem NIF"_s});
        // Nine rare causes with one document each, giving 312 failures in 12 distinct causes.
        for (int n = 0; n < 9; ++n)
            r.falhas.push_back({doc(400 + n), u"motivo raro %1"_s.arg(n)});

        const QStringList linhas = r.resumoFalhas().split(u'\n');
        QCOMPARE(linhas.first(), u"Não foi possível processar 312 documentos:"_s);
        // Only the first five documents of a cause are named; the rest are counted as 295.
        QCOMPARE(linhas.at(1),
                 u"• O documento não tem linhas. (300 documentos: FAC/1/1/2026, FAC/1/2/2026, "
                 "FAC/1/3/2026, FAC/1/4/2026, FAC/1/5/2026 e mais 295)"_s);
        // Cause with two documents comes second, ordered by count.
        QCOMPARE(linhas.at(2),
                 u"• Cliente sem NIF (2 documentos: FAC/1/302/2026, FAC/1/303/2026)"_s);
        QCOMPARE(linhas.at(3), u"• TotMerc é NULL (1 documento: FAC/1/301/2026)"_s);
        QCOMPARE(linhas.at(9), u"• e mais 4 outros motivos"_s);
        QCOMPARE(linhas.last(), u"A lista completa está nos detalhes."_s);
        // Header, eight causes, the fold line and the closing line make 11.
        QCOMPARE(linhas.size(), 11);

        const QStringList detalhes = r.detalhesFalhas().split(u'\n');
        // Details keep one line per failure, in list order.
        QCOMPARE(detalhes.size(), 312);
        // A message that already contains its key is kept as it is; others are prefixed with "key:
        // ".
        QCOMPARE(detalhes.first(), u"O documento FAC/1/1/2026 não tem linhas."_s);
        QCOMPARE(detalhes.at(300), u"FAC/1/301/2026: TotMerc é NULL"_s);

        // A single failure is told as it is.
        edi::ResultadoProcessamento um;
        um.falhas.push_back({doc(7), u"TotMerc é NULL"_s});
        // With one failure there is no grouping: the singular header is followed by "key:
        // message".
        QCOMPARE(um.resumoFalhas(),
                 u"Não foi possível processar 1 documento:\nFAC/1/7/2026: TotMerc é NULL"_s);
    }
};

// The tests need no GUI, so a GUI-less application runs them; the moc include is needed because
// the test class is declared in this file.
QTEST_GUILESS_MAIN(TestProcessamento)
#include "tst_processamento.moc"
