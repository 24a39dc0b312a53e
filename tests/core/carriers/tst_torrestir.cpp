// The Torrestir shipment and consignee files against a small hand-made Sage
// database: the field helpers, both layouts (reference files, byte for byte),
// the listing conditions, the marking and runs that must keep nothing.

#include "core/carriers/cl_torrestir.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/currency.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using carriers::cl_TorresTir;

namespace {

// The day every test lists; with the clock pinned at 18:30:05, it yields the shipment file name
// EDI20261212183005.txt and the mark "12-12-2026".
const QDate Dia(2026, 12, 12);
const QDateTime Agora(Dia, QTime(18, 30, 5));

// Takes seconds so the fixture can place a document at 23:59:59, one second before the listed day
// begins.
QDateTime em(const QDate &d, int h, int m, int s = 0)
{
    return QDateTime(d, QTime(h, m, s));
}
// Reads the literal as UTF-8, so accented text such as "Conceição" or "Já enviado" reaches the
// database intact.
QString t(const char *s)
{
    return QString::fromUtf8(s);
}

// Builds a CLDOCGC row keyed by type, series, number and year 2026; `extra` adds user fields, and
// a key given in `extra` would replace the default because it is inserted afterwards.
void cldocgc(Db &db, const char *tp, const char *serie, int num, const Valores &extra)
{
    Valores v{{t("TIPODOC"), t(tp)}, {t("SERIE"), t(serie)}, {t("NDOC"), num}, {t("ANO"), 2026}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insere(db, t("CLDOCGC"), v);
}

// The customer code is inserted after `extra`, so it always wins over a TERCEIRO given there; the
// party map is passed as given, even when empty.
void documento(Db &db, const char *tp, const char *serie, int num, const QDateTime &data,
               const char *cliente, const Valores &extra = {}, const Valores &terceiro = {})
{
    Valores v = extra;
    v.insert(t("TERCEIRO"), t(cliente));
    insereDocumento(db, t(tp), t(serie), num, 2026, data, v);
    insereTerceiro(db, t(tp), t(serie), num, 2026, terceiro);
}

// The fixture for every case: a company, two customers, and documents covering each listing
// condition and each shipment field the tests read.
void preencheBase(Db &db)
{
    demo::createSchema(db);
    insere(db, t("EMPRESA"),
           {{t("CODIGO"), 0},
            {t("NOME"), t("Distribuidora Zun, S.A.")},
            {t("MORADA"), t("Zona Industrial, Lote 7")},
            {t("CODPOSTA"), t("4470-123 Maia")},
            {t("LOCALIDA"), t("Maia")}});
    insere(db, t("EMPRESA"), {{t("CODIGO"), 1}, {t("NOME"), t("Outra empresa")}});

    // OBS2 of 120 characters: the consignee file takes 1-50 and 51-100.
    insere(db, t("CLIENTES"),
           {{t("CODIGO"), t("CLIENTE-000123")},
            {t("EMAIL"), t("compras@oficina.pt")},
            {t("NCONTRIB"), t("501234567")},
            {t("TELEF"), t("229876543")},
            {t("PAIS"), t("PT")},
            {t("OBS2"), QString(QString(50, u'A') + QString(50, u'B') + QString(20, u'C'))}});
    // Customer user fields: documents of this customer show "T" in field 15 and "03" in field 54,
    // while C2, with no CLCLIE row, shows "00" in field 54.
    insere(db, t("CLCLIE"),
           {{t("CODIGO"), t("CLIENTE-000123")}, {t("CL01"), t("-1")}, {t("CL02"), t("3")}});
    // A short OBS2 for the second customer, which has no tax number, phone or user fields.
    insere(db, t("CLIENTES"), {{t("CODIGO"), t("C2")}, {t("OBS2"), t("Portão verde")}});

    // FAC/1/1: cash on delivery beyond 16 bits, volumes, long remarks with
    // ";", late in the day.
    documento(db, "FAC", "1", 1, em(Dia, 23, 30), "CLIENTE-000123",
              {{t("TOTDOC"), 40000},
               {t("MODOPGT"), t("NUM")},
               {t("OBSERV"),
                t("Frágil; não virar. Entregar na recepção ao Sr. Joaquim Pereira da Silva")},
               {t("MORADADSG"), t("Rua da Entrega, 1")},
               {t("LOCALDSG"), t("Lisboa")},
               {t("CDPOSTDSG"), t("1000-001")},
               {t("PAISDSG"), t("PT")},
               {t("ATDOCCODEID"), t("ATCUD-XYZ")}},
              {{t("NOME"), t("Oficina Conceição & Filhos, Lda.")},
               {t("MORADA"), t("Rua Sede, 10")},
               {t("LOCALIDA"), t("Porto")},
               {t("CODPOST"), t("4000-123")}});
    // From the shipmentFields rows: CL02 -1 gives cash on delivery (total in field 10), CL03 0
    // makes the sender pay ("E"), and CL04/CL05 give volume count 00003 and weight 0000012.5.
    cldocgc(db, "FAC", "1", 1,
            {{t("CL02"), -1}, {t("CL03"), 0}, {t("CL04"), 3}, {t("CL05"), 12.5}});

    // FAC/1/2: pallets and no volumes, no cash on delivery, the consignee
    // pays, at midnight; another user field that must survive the mark.
    documento(db, "FAC", "1", 2, em(Dia, 0, 0), "C2",
              {{t("TOTDOC"), 123.45},
               {t("MODOPGT"), t("CHQ")},
               {t("MORADADSG"), t("Av. Central; 5")},
               {t("LOCALDSG"), t("Braga")},
               {t("CDPOSTDSG"), t("4700-001")}},
              {{t("NOME"), t("Cliente Dois")}, {t("LOCALIDA"), t("Braga")}});
    // CL03 -1 makes the consignee pay ("D"); CL06/CL07 are the pallet count and weight; CL08
    // "manter" is checked after marking to prove the row is updated rather than replaced.
    cldocgc(db, "FAC", "1", 2,
            {{t("CL03"), -1}, {t("CL06"), 2}, {t("CL07"), 350.75}, {t("CL08"), t("manter")}});

    // GR/1/5: no CLDOCGC row at all, every nullable column NULL.
    documento(db, "GR", "1", 5, em(Dia, 10, 0), "CLIENTE-000123");

    // GT/A/B/3: a series containing "/", cash on delivery with decimals.
    documento(db, "GT", "A/B", 3, em(Dia, 9, 0), "C2",
              {{t("TOTDOC"), 123456.78}, {t("MODOPGT"), t("CPD")}}, {{t("NOME"), t("Loja A/B")}});
    // With series "A/B" the key becomes GT/A/B/3/2026, so code reading the key must take type and
    // number from the ends and the series from the middle.
    cldocgc(db, "GT", "A/B", 3, {{t("CL02"), -1}});

    // GR/1/4: exported already.
    documento(db, "GR", "1", 4, em(Dia, 11, 0), "C2", {}, {{t("NOME"), t("Já enviado")}});
    // A CL20 date marks the document as exported, so it is listed only when exported ones are
    // asked for.
    cldocgc(db, "GR", "1", 4, {{t("CL20"), t("01-12-2026")}});

    // Never listed by day: the next midnight, the second before, cancelled.
    documento(db, "FAC", "1", 7, em(Dia.addDays(1), 0, 0), "C2");
    // One second before the day's start, excluded because the day runs from 00:00 up to, not
    // including, the next 00:00.
    documento(db, "FAC", "1", 9, em(Dia.addDays(-1), 23, 59, 59), "C2");
    // NVIAS -1 marks a cancelled document, never listed even though its date falls inside the day.
    documento(db, "FAC", "1", 6, em(Dia, 12, 0), "C2", {{t("NVIAS"), -1}});
    // A series that is not configured.
    documento(db, "FAC", "9", 8, em(Dia, 12, 0), "C2");
}

// The configuration most cases use: three type/series pairs count; FAC/9/8 is listed only in the
// "no type pairs" row, where no type condition applies at all.
config::ConfiguracaoTorresTir configuracaoBase()
{
    config::ConfiguracaoTorresTir c;
    c.Fatura = t("FAC");
    c.SerieFatura1 = t("1");
    c.Fatura2 = QString();
    c.SerieFatura2 = t("9"); // no type: the pair does not count
    c.GuiaRemessa = t("GR");
    c.SerieGuiaRemessa = t("1");
    c.GuiaTransporte = t("GT");
    c.SerieGuiaTransporte = t("A/B");
    // Blanks around the account code are trimmed in the file: shipment field 1 reads "12345".
    c.CodCliente = t("  12345 ");
    c.Modopagamento = t("X");
    return c;
}

// Collects the key text of each row in listing order, so the comparisons also check the order.
QStringList chaves(const cl_TorresTir &w, const RecordSet &rs)
{
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << w.chave(rs, r)->texto();
    return out;
}

// The day's documents not yet exported that belong to configured pairs; GT comes last because its
// key sorts after GR.
const QStringList Listados = {t("FAC/1/1/2026"), t("FAC/1/2/2026"), t("GR/1/5/2026"),
                              t("GT/A/B/3/2026")};

} // namespace

// Each test builds a fresh case through novo, so the database, configuration and folder start from
// the fixture; the message recorder and clock are reset in init.
class TestTorrestir : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<GravadorComunicados> m_msg;
    int m_n = 0;
    // The shipment file of the first shipmentFields row, kept on the object so later rows reuse
    // it; empty until that first export.
    QByteArray m_ediBase;

    using Caso = CasoTransportadora<cl_TorresTir>;
    // The configuration is written before the database is filled, then a new writer is connected
    // to the shared message recorder, whose notices and errors the tests inspect.
    Caso novo(const config::ConfiguracaoTorresTir &c = configuracaoBase())
    {
        Caso k = novoCaso<cl_TorresTir>(m_dir, m_n);
        config::GravaConfiguracaoTorresTir(k.config, c);
        preencheBase(*k.db);
        k.w = std::make_unique<cl_TorresTir>();
        k.liga(m_msg->ouvinte());
        return k;
    }
    // Short-circuits: if opening fails, writing and closing are not attempted;
    // failedRunsKeepNothing calls Ficheiros_Fechar once more on its own.
    static bool exporta(cl_TorresTir &w, RecordSet &rs)
    {
        return w.Ficheiros_Abrir() && w.ExportaFicheiro(rs) && w.Ficheiros_Fechar();
    }
    static QStringList ficheiros(const QString &pasta)
    {
        // Sorted by name so the lists compare in a fixed order, with DEST.txt before the EDI
        // files.
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QString marca(Db &db, const QString &tp, const QString &serie, int num)
    {
        return db
            .scalar(t("SELECT CL20 FROM CLDOCGC WHERE TIPODOC = ? AND SERIE = ? AND NDOC = ? AND "
                      "ANO = 2026"),
                    {tp, serie, num})
            .toString();
    }
    static int marcados(Db &db, const QString &dia)
    {
        return db.scalar(t("SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = ?"), {dia}).toInt();
    }
    // Fields of the shipment line of one document (1-based, as the layout counts).
    static QStringList campos(const QByteArray &ficheiro, const QString &nrExterno)
    {
        // Splitting on '\n' and trimming removes the CR of each CR LF line; the size check skips
        // the empty piece after the last line break.
        for (const QByteArray &linha : ficheiro.split('\n')) {
            const QStringList f = PartnerFile::decodeCp1252(linha.trimmed()).split(u';');
            // The rows pass only the first ten characters of a key ("FAC/1/1/20", "GR/1/5/202"),
            // so the match is by prefix on the second field; the leading empty entry makes index 1
            // the first field.
            if (f.size() > 1 && f.at(1).startsWith(nrExterno))
                return QStringList{QString()} + f;
        }
        return {};
    }

private slots:
    void initTestCase() { m_msg = std::make_shared<GravadorComunicados>(); }
    // The clock is pinned again before each test because twoExports moves it to 19:00.
    void init()
    {
        m_msg->limpa();
        Clock::setFixed(Agora);
    }

    // The rows show zero padding to width n with ';' appended, a '.' decimal point whatever the
    // locale, and the rightmost digits kept when too wide: 123456 at width 5 gives "23456".
    void formataNumero_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("whole") << QVariant(12) << 5 << t("00012;") << false;
        QTest::newRow("decimals, point") << QVariant(12.5) << 5 << t("012.5;") << false;
        QTest::newRow("zero") << QVariant(0) << 5 << t("00000;") << false;
        QTest::newRow("null") << QVariant() << 3 << t("000;") << false;
        QTest::newRow("beyond 16 bits") << QVariant(40000) << 11 << t("00000040000;") << false;
        QTest::newRow("large with decimals")
            << QVariant(123456.78) << 11 << t("00123456.78;") << false;
        // Rounded once to two places: 2.344999 gives 2.34, not the 2.35 that rounding first to
        // three places would give.
        QTest::newRow("rounded once, from the stored value")
            << QVariant(2.344999) << 6 << t("002.34;") << false;
        // Raw 1234650 is written as 123.47, so this raw value carries four decimal places and the
        // half goes away from zero.
        QTest::newRow("currency rounds half away")
            << QVariant::fromValue(Currency::fromRaw(1234650)) << 11 << t("00000123.47;") << false;
        QTest::newRow("whole currency")
            << QVariant::fromValue(Currency::fromInt(70000)) << 6 << t("070000;") << false;
        QTest::newRow("numeric text") << QVariant(t("3")) << 2 << t("03;") << false;
        QTest::newRow("too wide keeps the right") << QVariant(123456) << 5 << t("23456;") << false;
        // Text that is not a number yields zeros and a warning that ends by naming the function
        // and the column passed in.
        QTest::newRow("not a number") << QVariant(t("E")) << 2 << t("00;") << true;
    }
    void formataNumero()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, n);
        QFETCH(QString, esperado);
        QFETCH(bool, aviso);
        QString texto;
        // 54 is only the column named in a warning; the width comes from n.
        QCOMPARE(cl_TorresTir::FormataNumero(valor, n, 54, &texto), esperado);
        if (aviso)
            QVERIFY(texto.endsWith(t("Na função FormataNumero do cl_TorresTir - Coluna 54")));
        else
            QVERIFY(texto.isEmpty());
    }

    // Text is padded with blanks or cut to n, and each ';' inside becomes a blank, so a value can
    // never add a field to the line.
    void formataTexto_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("padded") << QVariant(t("ab")) << 5 << t("ab   ;");
        QTest::newRow("cut") << QVariant(t("abcdef")) << 3 << t("abc;");
        QTest::newRow("separator becomes blank") << QVariant(t(";a;b")) << 5 << t(" a b ;");
        QTest::newRow("null") << QVariant() << 4 << t("    ;");
        QTest::newRow("number") << QVariant(2) << 1 << t("2;");
    }
    void formataTexto()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, n);
        QFETCH(QString, esperado);
        QCOMPARE(cl_TorresTir::FormataTexto(valor, n), esperado);
    }

    // Both files of one run, byte for byte, and the notice that names them.
    void referenceFiles()
    {
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(chaves(*k.w, rs), Listados);
        QVERIFY2(exporta(*k.w, rs), qPrintable(m_msg->erros.join(u'\n')));
        // The shipment file name carries the pinned time 18:30:05; DEST.txt has a fixed name and
        // is replaced by each run.
        const QString edi = k.pasta + t("/EDI20261212183005.txt");
        const QString dest = k.pasta + t("/DEST.txt");
        QCOMPARE(k.w->ficheiros(), (QStringList{edi, dest}));
        QCOMPARE(ficheiros(k.pasta), (QStringList{t("DEST.txt"), t("EDI20261212183005.txt")}));
        // One notice names both files, separated by CR LF, in the order the writer reports them.
        QCOMPARE(m_msg->simples,
                 QStringList{t("Forami criados o ficheiros \r\n") + edi + t("\r\n") + dest});
        QVERIFY(m_msg->erros.isEmpty());
        ZUNEDI_COMPARE_REFERENCE(leBytes(edi), t("torrestir/EDI20261212183005.txt"));
        ZUNEDI_COMPARE_REFERENCE(leBytes(dest), t("torrestir/DEST.txt"));
    }

    // The fields that depend on the document's shipment data.
    void shipmentFields_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("esperado");
        // Cash on delivery: the total and the payment-mode code.
        QTest::newRow("COD total beyond 16 bits") << t("FAC/1/1/20") << 10 << t("00000040000");
        QTest::newRow("COD payment mode NUM") << t("FAC/1/1/20") << 49 << t("2");
        QTest::newRow("COD total with decimals") << t("GT/A/B/3/2") << 10 << t("00123456.78");
        QTest::newRow("COD payment mode CPD") << t("GT/A/B/3/2") << 49 << t("1");
        QTest::newRow("no COD: zeros") << t("FAC/1/2/20") << 10 << t("00000000000");
        QTest::newRow("no COD: one blank") << t("FAC/1/2/20") << 49 << t(" ");
        // Volumes without pallets.
        QTest::newRow("volumes count") << t("FAC/1/1/20") << 7 << t("00003");
        QTest::newRow("volumes weight") << t("FAC/1/1/20") << 8 << t("0000012.5");
        QTest::newRow("volumes unit flag") << t("FAC/1/1/20") << 28 << t("0");
        // An empty expected value means the field is present but blank, because this document
        // ships volumes, not pallets.
        QTest::newRow("volumes: no pallet count") << t("FAC/1/1/20") << 20 << QString();
        QTest::newRow("volumes: no pallet flag") << t("FAC/1/1/20") << 29 << QString();
        // Pallets without volumes.
        QTest::newRow("pallets: no volume count") << t("FAC/1/2/20") << 7 << QString();
        QTest::newRow("pallets: no volume weight") << t("FAC/1/2/20") << 8 << QString();
        QTest::newRow("pallet count") << t("FAC/1/2/20") << 20 << t("000000002");
        QTest::newRow("pallet weight") << t("FAC/1/2/20") << 21 << t("000350.75");
        QTest::newRow("pallets: no volume flag") << t("FAC/1/2/20") << 28 << QString();
        QTest::newRow("pallet unit flag") << t("FAC/1/2/20") << 29 << t("1");
        // Neither, and no user fields at all.
        QTest::newRow("no CLDOCGC: no volumes") << t("GR/1/5/202") << 7 << QString();
        QTest::newRow("no CLDOCGC: no pallet flag") << t("GR/1/5/202") << 29 << QString();
        QTest::newRow("payer consignee") << t("FAC/1/2/20") << 14 << t("D");
        QTest::newRow("payer sender") << t("FAC/1/1/20") << 14 << t("E");
        QTest::newRow("large transport") << t("FAC/1/1/20") << 15 << t("T");
        QTest::newRow("service type") << t("FAC/1/1/20") << 54 << t("03");
        QTest::newRow("no customer fields: service zeros") << t("FAC/1/2/20") << 54 << t("00");
        QTest::newRow("date") << t("FAC/1/1/20") << 3 << t("2026.12.12");
        QTest::newRow("delivery date is tomorrow") << t("FAC/1/1/20") << 50 << t("2026.12.13");
        QTest::newRow("sender postal code") << t("FAC/1/1/20") << 40 << t("4470-123  ");
        // Field 1 holds the configured account code with its surrounding blanks removed.
        QTest::newRow("account code trimmed") << t("FAC/1/1/20") << 1 << t("12345");
    }
    void shipmentFields()
    {
        QFETCH(QString, documento);
        QFETCH(int, campo);
        QFETCH(QString, esperado);
        if (m_ediBase.isEmpty()) { // one export serves every row
            Caso k = novo();
            RecordSet rs;
            QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
            QVERIFY(exporta(*k.w, rs));
            m_ediBase = leBytes(k.w->ficheiros().constFirst());
        }
        const QStringList f = campos(m_ediBase, documento);
        QCOMPARE(f.size(), 1 + 55 + 1); // 55 fields, each closed by ";"
        QCOMPARE(f.at(campo), esperado);
    }

    // Which documents a day lists, by configuration.
    void listing_data()
    {
        QTest::addColumn<QString>("expedicao");
        QTest::addColumn<bool>("semTipos");
        QTest::addColumn<bool>("incluirEnviados");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("whole day, not exported, configured pairs")
            << QString() << false << false << Listados;
        QTest::newRow("exported ones too")
            << QString() << false << true
            << QStringList{t("FAC/1/1/2026"), t("FAC/1/2/2026"), t("GR/1/4/2026"), t("GR/1/5/2026"),
                           t("GT/A/B/3/2026")};
        // With every type blank, the series-9 invoice is listed too, while the cancelled and
        // out-of-day invoices are still left out.
        QTest::newRow("no type pairs: no type condition")
            << QString() << true << false
            << QStringList{t("FAC/1/1/2026"), t("FAC/1/2/2026"), t("FAC/9/8/2026"),
                           t("GR/1/5/2026"), t("GT/A/B/3/2026")};
        // The selection is added to the listing query as SQL, with Cab naming the document header;
        // NUM and CHQ pick the two invoices.
        QTest::newRow("administrator selection")
            << t("AND (Cab.MODOPGT = 'NUM' OR Cab.MODOPGT = 'CHQ')") << false << false
            << QStringList{t("FAC/1/1/2026"), t("FAC/1/2/2026")};
    }
    void listing()
    {
        QFETCH(QString, expedicao);
        QFETCH(bool, semTipos);
        QFETCH(bool, incluirEnviados);
        QFETCH(QStringList, esperado);
        config::ConfiguracaoTorresTir c = configuracaoBase();
        c.Expedicao = expedicao;
        if (semTipos)
            c.Fatura = c.GuiaRemessa = c.GuiaTransporte = QString(); // series stay set
        Caso k = novo(c);
        RecordSet rs;
        QVERIFY2(k.w->ListaDocumentos(Dia, incluirEnviados, rs),
                 qPrintable(m_msg->erros.join(u'\n')));
        QCOMPARE(chaves(*k.w, rs), esperado);
        // Four columns follow ColunaChave, and every hidden column lies at or after it, so the
        // visible columns come first.
        QCOMPARE(rs.columnCount(), cl_TorresTir::ColunaChave + 4);
        for (const QString &col : k.w->colunasEscondidas())
            QVERIFY(rs.columnIndex(col) >= cl_TorresTir::ColunaChave);
    }

    // An unknown column makes the listing query fail; the writer answers false and reports one
    // error naming ListaDocumentos.
    void brokenSelectionIsReported()
    {
        config::ConfiguracaoTorresTir c = configuracaoBase();
        c.Expedicao = t("AND NAO_EXISTE = 1");
        Caso k = novo(c);
        RecordSet rs;
        QVERIFY(!k.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY(m_msg->erros.first().contains(t("Na função ListaDocumentos do cl_TorresTir")));
    }

    // Marks from the key columns (a series with "/" included), a missing
    // CLDOCGC row created, other user fields kept, marked documents gone from
    // the next listing, and a bounded number of statements per document.
    void marking()
    {
        Caso k = novo();
        // Counted from here so the fixture's own inserts are left out.
        k.db->resetStatementCount();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(exporta(*k.w, rs));
        // + 6: the run's journal entry (table check, entry, its number, documents, files,
        // completion).
        QVERIFY2(k.db->statementCount() <= 3 + 6 + 2 * rs.RecordCount(),
                 qPrintable(QString::number(k.db->statementCount())));
        for (const QString &doc : Listados) {
            const QStringList p = doc.split(u'/');
            // "GT/A/B/3/2026" splits into five parts; mid(1, 2) joined gives series "A/B", and the
            // part before the year gives number 3.
            const QString serie = p.mid(1, p.size() - 3).join(u'/');
            QCOMPARE(marca(*k.db, p.first(), serie, p.at(p.size() - 2).toInt()), t("12-12-2026"));
        }
        QCOMPARE(k.db->scalar(t("SELECT CL08 FROM CLDOCGC WHERE TIPODOC = 'FAC' AND NDOC = 2"))
                     .toString(),
                 t("manter"));
        // GR/1/5 had no CLDOCGC row; the mark created one holding only the key and CL20, so CL02
        // stays NULL.
        QCOMPARE(k.db->scalar(t("SELECT COUNT(*) FROM CLDOCGC WHERE TIPODOC = 'GR' AND NDOC = 5 "
                                "AND CL02 IS NULL"))
                     .toInt(),
                 1);
        // The exported delivery note was not listed, so its older mark is untouched.
        QCOMPARE(marca(*k.db, t("GR"), t("1"), 4), t("01-12-2026"));
        QCOMPARE(marcados(*k.db, t("12-12-2026")), 4);

        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(rs.RecordCount(), 0);
    }

    // A second export the same day: a new shipment file, and DEST.txt
    // replaced by the consignees of that export alone.
    void twoExports()
    {
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(exporta(*k.w, rs));

        Clock::setFixed(em(Dia, 19, 0));
        QVERIFY(k.w->ListaDocumentos(Dia, true, rs));
        // Walks backwards so removing a row does not shift rows still to visit, leaving only
        // GR/1/4.
        for (int r = rs.RecordCount() - 1; r >= 0; --r)
            if (k.w->chave(rs, r)->texto() != t("GR/1/4/2026"))
                rs.removeRow(r);
        // The record set is rewound before it is exported again.
        rs.MoveFirst();
        QVERIFY(exporta(*k.w, rs));
        QCOMPARE(ficheiros(k.pasta), (QStringList{t("DEST.txt"), t("EDI20261212183005.txt"),
                                                  t("EDI20261212190000.txt")}));
        // The first file keeps its four lines, one per document of the first run.
        QCOMPARE(leBytes(k.pasta + t("/EDI20261212183005.txt")).count("\r\n"), 4);
        const QByteArray dest = leBytes(k.pasta + t("/DEST.txt"));
        QCOMPARE(dest.count("\r\n"), 1);
        // DEST.txt now holds only the second run's consignee, whose code is padded to ten
        // characters.
        QVERIFY(PartnerFile::decodeCp1252(dest).startsWith(t("C2        ;Já enviado")));
        // Exporting an exported document again writes the new date over the old mark.
        QCOMPARE(marca(*k.db, t("GR"), t("1"), 4), t("12-12-2026"));
    }

    // A failed run keeps no new file, leaves the previous DEST.txt alone and
    // marks nothing.
    void failedRunsKeepNothing_data()
    {
        QTest::addColumn<QString>("avaria");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("funcao");
        QTest::newRow("missing folder")
            << t("pasta") << t("A pasta de destino não existe") << t("Ficheiros_Abrir");
        QTest::newRow("folder not configured")
            << t("semPasta") << t("não está configurada") << t("Ficheiros_Abrir");
        // Marks go to the database a batch at a time, the last when the run closes.
        QTest::newRow("database refuses a mark")
            << t("marca") << t("recusado") << t("Ficheiros_Fechar");
    }
    void failedRunsKeepNothing()
    {
        QFETCH(QString, avaria);
        QFETCH(QString, texto);
        QFETCH(QString, funcao);
        Caso k = novo();
        {
            // A DEST.txt from an earlier run, whose bytes must survive the failed run.
            QFile antigo(k.pasta + t("/DEST.txt"));
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("anterior\r\n");
        }
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        if (avaria == t("pasta"))
            config::GravaDirectoria(k.config, k.pasta + t("/nao-existe"));
        else if (avaria == t("semPasta"))
            config::GravaDirectoria(k.config, QString());
        else // GR/1/5 has no CLDOCGC row: its mark is an insert, refused here
            k.db->exec(t("CREATE TRIGGER recusa BEFORE INSERT ON CLDOCGC WHEN NEW.NDOC = 5 "
                         "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        // Fails at the first step that answers false; later steps are not attempted.
        QVERIFY(!exporta(*k.w, rs));
        // Closing again after the failure still answers false and adds no second error.
        QVERIFY(!k.w->Ficheiros_Fechar());
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().contains(texto), qPrintable(m_msg->erros.first()));
        QVERIFY2(m_msg->erros.first().contains(t("Na função ") + funcao + t(" do cl_TorresTir")),
                 qPrintable(m_msg->erros.first()));
        QVERIFY(m_msg->simples.isEmpty());
        // Only the old DEST.txt remains: no shipment file was left behind.
        QCOMPARE(ficheiros(k.pasta), QStringList{t("DEST.txt")});
        QCOMPARE(leBytes(k.pasta + t("/DEST.txt")), QByteArray("anterior\r\n"));
        // None of the day's marks remain, even in the refused-mark case where earlier batches were
        // already sent to the database.
        QCOMPARE(marcados(*k.db, t("12-12-2026")), 0);
    }
};

// Runs the test object without a graphical application.
QTEST_GUILESS_MAIN(TestTorrestir)
#include "tst_torrestir.moc"
