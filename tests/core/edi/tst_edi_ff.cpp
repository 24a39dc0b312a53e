// The EDI invoice file against a small hand-made Sage database: the C, D and R
// records (reference files, byte for byte), the document classification and
// file name, documents that must leave no file behind, and the statements of
// a run.
//
// The system locale is pinned to pt_PT (decimal comma) unless
// ZUNEDI_TESTE_LOCALE names another; CTest also runs the invoice under C.

#include "core/config/configuracao.h"
#include "core/edi/edi_ff.h"
#include "core/platform/partnerfile.h"
#include "core/tipos/tiposexportacao.h"
#include "support/basedadosteste.h"
#include "support/ficheirosreferencia.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using edi::EDI_FF;

namespace {

QString s(const char *text)
{
    // Reads UTF-8 literals, so accented names such as the customer's and the articles' reach the
    // database unchanged.
    return QString::fromUtf8(text);
}

// Takes the year, because the fixture also uses a 2027 due date.
QDateTime em(int ano, int mes, int dia, int h = 0, int m = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(h, m));
}

// Inserts the TpDoc row the writer looks up by CODIGO when it classifies a document. A type
// without a row, ZZ, is its own case in classification.
void tipoDoc(Db &db, const char *codigo, int areag, int tpoper, int entidade, int natconta,
             int sinalct)
{
    insere(db, s("TpDoc"),
           {{s("CODIGO"), s(codigo)},
            {s("AREAG"), areag},
            {s("TPOPER"), tpoper},
            {s("ENTIDADE"), entidade},
            {s("NATCONTA"), natconta},
            {s("SINALCT"), sinalct}});
}

// A measures row for one document line in series 1 of 2026. VAR2 is always 7, and nulling it still
// lets the document be written; nulling VAR4, the lot, fails it.
void medidas(Db &db, const QString &tp, int num, int linha, const QVariant &var1,
             const QVariant &var3, const QVariant &var4)
{
    insere(db, s("VLMEDIDA"),
           {{s("TPDOC"), tp},
            {s("SERIE"), s("1")},
            {s("NUMDOC"), num},
            {s("ANO"), 2026},
            {s("LINHA"), linha},
            {s("VAR1"), var1},
            {s("VAR2"), 7},
            {s("VAR3"), var3},
            {s("VAR4"), var4}});
}

// Values for a line with article, quantity, price, value and VAT rate. The unit defaults to "UN".
Valores linha(const char *artigo, double quant, double prunit, double valor, double iva,
              const char *unidade = "UN")
{
    return {{s("ARTIGO"), s(artigo)}, {s("QUANT"), quant}, {s("PRUNIT"), prunit},
            {s("VALOR"), valor},      {s("IVA"), iva},     {s("UNIDADE"), s(unidade)}};
}

// Takes v by copy and lets entries of `extra` replace keys it already has, returning the merged
// set.
Valores com(Valores v, const Valores &extra)
{
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    return v;
}

void preencheBase(Db &db)
{
    demo::createSchema(db);
    tipoDoc(db, "FAC", 4, 2, 2, 1, 1); // invoice
    tipoDoc(db, "NC", 4, 2, 2, 1, 2);  // credit note
    tipoDoc(db, "GR", 4, 2, 2, 2, 1);  // despatch
    tipoDoc(db, "ORC", 4, 2, 2, 0, 1); // quotation: invoiced like an invoice
    tipoDoc(db, "VFA", 4, 1, 1, 1, 2); // a purchase
    tipoDoc(db, "XGC", 4, 2, 2, 2, 2); // despatch with a credit sign

    // The CON regime's four bracket rates. TX3 is needed because FAC 1234 has BASE3 12.5; TX2 is
    // not, since BASE2 is 0, so only the first fails the document when nulled.
    insere(db, s("RGIVA"),
           {{s("CODIGO"), s("CON")}, {s("TX1"), 23}, {s("TX2"), 13}, {s("TX3"), 6}, {s("TX4"), 0}});
    // Term 030 gives 30 days. The credit note's term 999 has no row here.
    insere(db, s("REGRVCT"), {{s("CODIGO"), s("030")}, {s("DESCCRD"), 30}});
    // C1 has an EDI code and CLCLIE user fields. C2 has neither.
    insere(db, s("CLIENTES"),
           {{s("CODIGO"), s("C1")},
            {s("NOME"), s("Drogaria Conceição & Irmãos, Limitada - Filial")},
            {s("CODEDI"), s("5601234567890")}});
    insere(db, s("CLCLIE"),
           {{s("CODIGO"), s("C1")}, {s("CL01"), s("5609876543210")}, {s("CL03"), s("LOJA7")}});
    // C2: no user fields, no EDI code, an unknown payment term and VAT regime.
    insere(db, s("CLIENTES"), {{s("CODIGO"), s("C2")}, {s("NOME"), s("Ferragens do Sul")}});
    insere(db, s("ARTIGOS"),
           {{s("CODIGO"), s("A1")}, {s("NOME"), s("Parafuso inox A2 cabeça sextavada 4x40 mm")}});
    insere(db, s("ARTIGOS"), {{s("CODIGO"), s("A2")}, {s("NOME"), s("Anilha")}});
    // A1 has two barcodes of type 3; A2 has none.
    insere(db, s("CBARRAS"),
           {{s("CODIGO"), s("8412345678905")}, {s("ARTIGO"), s("A1")}, {s("TIPO"), 3}});
    insere(db, s("CBARRAS"),
           {{s("CODIGO"), s("5601111111118")}, {s("ARTIGO"), s("A1")}, {s("TIPO"), 3}});

    // FAC/1/1234: an invoice made from despatch GR 77, brackets with a
    // positive, a zero and a negative base, filtered and zero-valued lines.
    insereDocumento(db, s("FAC"), s("1"), 1234, 2026, em(2026, 12, 7),
                    {{s("TERCEIRO"), s("C1")},
                     {s("VNUMDOC"), s("FAC 1/1234")},
                     {s("RGIVA"), s("CON")},
                     {s("PRAZOPGT"), s("030")},
                     {s("DTVENC"), em(2027, 1, 6)},
                     {s("DTCARGA"), em(2026, 12, 8, 8, 30)},
                     {s("TOTMERC"), 107.5},
                     {s("TOTDOC"), 131.25},
                     {s("BASE1"), 100},
                     {s("BASE2"), 0},
                     {s("BASE3"), 12.5},
                     {s("BASE4"), -5},
                     {s("TOTIVA1"), 23},
                     {s("TOTIVA2"), 0},
                     {s("TOTIVA3"), 0.75},
                     {s("TOTIVA4"), 0}});
    // A user field of FAC/1/1234 kept in CLDOCGC, keyed by type, series, number and year.
    insere(db, s("CLDOCGC"),
           {{s("TIPODOC"), s("FAC")},
            {s("SERIE"), s("1")},
            {s("NDOC"), 1234},
            {s("ANO"), 2026},
            {s("CL01"), s("ENC-77")}});
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 1,
                com(linha("A1", 10, 10, 100, 23), {{s("ORDOC"), s("GR")}, {s("ORNUM"), 77}}));
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 2,
                com(linha("A1", 9, 5, 45, 23), {{s("TPLINHA"), 2}}));
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 3, linha("A2", 2.5, 5, 12.5, 6));
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 4, linha("A2", 4, 0, 0, 6));
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 5, linha("A9", 3, 1.99, 0, 23, "CX"));
    insereLinha(db, s("FAC"), s("1"), 1234, 2026, 6, linha("A1", 1, 0.125, 0.125, 20));
    medidas(db, s("FAC"), 1234, 1, 250, 3, 1122026);    // 7-digit lot date
    medidas(db, s("FAC"), 1234, 3, 100.5, 1, 24122026); // 8 digits
    medidas(db, s("FAC"), 1234, 5, 0, 2, 123);          // 3 digits

    // NC/1/5: a credit note against an invoice, for a customer whose
    // lookups find nothing.
    insereDocumento(db, s("NC"), s("1"), 5, 2026, em(2026, 12, 9),
                    {{s("TERCEIRO"), s("C2")},
                     {s("VNUMDOC"), s("NC 1/5")},
                     {s("RGIVA"), s("XXX")},
                     {s("PRAZOPGT"), s("999")},
                     {s("DTVENC"), em(2026, 12, 9)},
                     {s("DTCARGA"), em(2026, 12, 9)},
                     {s("TOTMERC"), 50},
                     {s("TOTDOC"), 61.5},
                     {s("BASE1"), 50},
                     {s("BASE2"), 0},
                     {s("BASE3"), 0},
                     {s("BASE4"), 0},
                     {s("TOTIVA1"), 11.5},
                     {s("TOTIVA2"), 0},
                     {s("TOTIVA3"), 0},
                     {s("TOTIVA4"), 0}});
    // A negative quantity against a positive value, with its origin in FAC 1234.
    insereLinha(db, s("NC"), s("1"), 5, 2026, 1,
                com(linha("A2", -20, 2.5, 50, 23), {{s("ORDOC"), s("FAC")}, {s("ORNUM"), 1234}}));

    // GR/1/123456789: a despatch note with a number longer than 8 digits and
    // no positive base at all.
    insereDocumento(db, s("GR"), s("1"), 123456789, 2026, em(2026, 12, 10),
                    {{s("TERCEIRO"), s("C1")},
                     {s("VNUMDOC"), s("GR 1/123456789")},
                     {s("RGIVA"), s("CON")},
                     {s("PRAZOPGT"), s("030")},
                     {s("DTVENC"), em(2026, 12, 10)},
                     {s("DTCARGA"), em(2026, 12, 11)},
                     {s("TOTMERC"), 0},
                     {s("TOTDOC"), 0},
                     {s("BASE1"), 0},
                     {s("BASE2"), 0},
                     {s("BASE3"), 0},
                     {s("BASE4"), 0},
                     {s("TOTIVA1"), 0},
                     {s("TOTIVA2"), 0},
                     {s("TOTIVA3"), 0},
                     {s("TOTIVA4"), 0}});
    // ORDOC is blank, only two spaces, so the line has no origin document.
    insereLinha(db, s("GR"), s("1"), 123456789, 2026, 1,
                com(linha("A1", 12, 1, 12, 23), {{s("ORDOC"), s("  ")}}));
}

// A one-line document of type `tp`, number 9, otherwise complete.
void documentoSimples(Db &db, const QString &tp)
{
    // Number 9 with all bases zero and no RGIVA or PRAZOPGT, so only the type changes between
    // classification rows.
    insereDocumento(db, tp, s("1"), 9, 2026, em(2026, 12, 1),
                    {{s("TERCEIRO"), s("C1")},
                     {s("VNUMDOC"), s("DOC 9")},
                     {s("DTVENC"), em(2026, 12, 1)},
                     {s("DTCARGA"), em(2026, 12, 1)},
                     {s("TOTMERC"), 1},
                     {s("TOTDOC"), 1},
                     {s("BASE1"), 0},
                     {s("BASE2"), 0},
                     {s("BASE3"), 0},
                     {s("BASE4"), 0},
                     {s("TOTIVA1"), 0},
                     {s("TOTIVA2"), 0},
                     {s("TOTIVA3"), 0},
                     {s("TOTIVA4"), 0}});
    insereLinha(db, tp, s("1"), 9, 2026, 1, linha("A2", 1, 1, 1, 0));
}

} // namespace

class TestEdiFF : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers each case's folder, so cases do not share files.
    int m_n = 0;

    struct Caso {
        QString pasta, config;
        std::unique_ptr<Db> db;
    };
    // Each case writes an EAN into its own configuration file with config::GravaEAN; aponta passes
    // that file to the writer.
    Caso novo()
    {
        Caso k;
        const QString base = m_dir.filePath(QString::number(++m_n));
        k.pasta = base + s("/out");
        QDir().mkpath(k.pasta);
        k.config = base + s("/zunEdi.zun");
        config::GravaEAN(k.config, s("5607310999991"));
        k.db = std::make_unique<Db>();
        k.db->openSqlite(base + s("/t.db"), true);
        preencheBase(*k.db);
        return k;
    }
    // Sets every key and path. Calling it again retargets the same writer to another document.
    static void aponta(EDI_FF &w, const Caso &k, const QString &tp, int numero)
    {
        w.LigacaoDados = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.Tipodoc = tp;
        w.Serie = s("1");
        w.NumeroDocumento = QString::number(numero);
        w.Ano = s("2026");
        w.Ficheiros_Destino = k.pasta;
    }
    // Sorted by name so that lists of several files compare the same way every time. Hidden files
    // are included so that leftovers are seen.
    static QStringList ficheiros(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void referenceFiles_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("ficheiro");
        // The prefix follows the type, and the number fills eight digits: 1234 gives INV00001234,
        // 5 gives NC00000005, and 123456789 keeps its last eight digits, DES23456789.
        QTest::newRow("fatura") << s("FAC") << 1234 << s("INV00001234.txt");
        QTest::newRow("nota de credito") << s("NC") << 5 << s("NC00000005.txt");
        QTest::newRow("guia") << s("GR") << 123456789 << s("DES23456789.txt");
    }
    void referenceFiles()
    {
        QFETCH(QString, tipo);
        QFETCH(int, numero);
        QFETCH(QString, ficheiro);
        // The system locale's decimal separator selects the reference: a comma uses the plain
        // file, a point the "-ponto" one.
        const QChar ponto = QLocale::system().decimalPoint().at(0);
        QVERIFY(ponto == u',' || ponto == u'.');
        Caso k = novo();
        EDI_FF w;
        aponta(w, k, tipo, numero);
        QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
        // ficheiros() gives the full path, and the folder must hold that file and nothing else.
        QCOMPARE(w.ficheiros(), QStringList{k.pasta + u'/' + ficheiro});
        QCOMPARE(ficheiros(k.pasta), QStringList{ficheiro});
        const QString referencia =
            s("edi_ff/") + ficheiro.chopped(4) + (ponto == u',' ? s("") : s("-ponto")) + s(".txt");
        ZUNEDI_COMPARE_REFERENCE(leBytes(w.ficheiros().constFirst()), referencia);
    }

    // The document type decides the file prefix and the document code; the
    // reference files cover invoice, credit note and despatch.
    void classification_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<QString>("posicoes25a45");
        // Positions 25 to 45 hold a 6-character document code followed by the 15-character
        // VNUMDOC. ORC, with NATCONTA 0, gets the invoice code 380 and the INV prefix.
        QTest::newRow("quotation nature")
            << s("ORC") << s("INV00000009.txt") << s("380   DOC 9          ");
        // A purchase and a despatch with a credit sign both get the Erro prefix and code 0. A type
        // with no TpDoc row leaves the code blank.
        QTest::newRow("not a sale")
            << s("VFA") << s("Erro00000009.txt") << s("0                    ");
        QTest::newRow("despatch with credit sign")
            << s("XGC") << s("Erro00000009.txt") << s("0                    ");
        QTest::newRow("no TpDoc row")
            << s("ZZ") << s("Erro00000009.txt") << s("                     ");
    }
    void classification()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, ficheiro);
        QFETCH(QString, posicoes25a45);
        Caso k = novo();
        documentoSimples(*k.db, tipo);
        EDI_FF w;
        aponta(w, k, tipo, 9);
        QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
        QCOMPARE(ficheiros(k.pasta), QStringList{ficheiro});
        const QString c =
            PartnerFile::decodeCp1252(leBytes(k.pasta + u'/' + ficheiro)).section(s("\r\n"), 0, 0);
        // The C record is always 420 characters long.
        QCOMPARE(c.size(), 420);
        // mid(24, 21) is 0-based, so it reads positions 25 to 45.
        QCOMPARE(c.mid(24, 21), posicoes25a45);
    }

    // A value the records need that is NULL fails that document alone, names
    // the column and leaves the older file of the same name as it was; a
    // NULL that nothing needs, or in a plain text, does not.
    void nullColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("erro");
        const QString cab = s("UPDATE DOCGCCAB SET %1 = NULL WHERE NNUMDOC = 1234");
        const QString lin =
            s("UPDATE DOCGCLIN SET %1 = NULL WHERE NNUMDOC = 1234 AND NUMLINHA = 3");
        // Every expected message begins with the document key and the words "a coluna".
        const QString doc = s("Documento FAC/1/1234/2026: a coluna ");
        QTest::newRow("due date") << cab.arg(s("DTVENC")) << doc + s("c_DtVenc está vazia");
        QTest::newRow("loading date") << cab.arg(s("DTCARGA")) << doc + s("c_DataCarga está vazia");
        QTest::newRow("document total") << cab.arg(s("TOTDOC")) << doc + s("c_TotDoc está vazia");
        // BASE2 is needed even though bracket 2 has no value, while its rate TX2 is not.
        QTest::newRow("unused bracket base")
            << cab.arg(s("BASE2")) << doc + s("c_base2 está vazia");
        QTest::newRow("line value")
            << lin.arg(s("VALOR")) << doc + s("l_Valor está vazia (linha 3)");
        QTest::newRow("line VAT rate")
            << lin.arg(s("IVA")) << doc + s("l_iva está vazia (linha 3)");
        QTest::newRow("line quantity")
            << lin.arg(s("QUANT")) << doc + s("l_Quantidade está vazia (linha 3)");
        QTest::newRow("lot of an existing measures row")
            << s("UPDATE VLMEDIDA SET VAR4 = NULL WHERE LINHA = 1")
            << doc + s("VLMEDIDA.VAR4 está vazia (linha 1)");
        QTest::newRow("rate of a bracket in use")
            << s("UPDATE RGIVA SET TX3 = NULL") << doc + s("RGIVA.TX3 está vazia");
        QTest::newRow("payment days of an existing term")
            << s("UPDATE REGRVCT SET DESCCRD = NULL") << doc + s("REGRVCT.DESCCRD está vazia");
        // replace turns the NULL into a text that is not a date, giving the "não tem uma data"
        // message instead.
        QTest::newRow("a date that is not one")
            << cab.arg(s("DTVENC")).replace(s("NULL"), s("'amanhã'"))
            << doc + s("c_DtVenc não tem uma data");
        // Written all the same:
        QTest::newRow("rate of a bracket not in use")
            << s("UPDATE RGIVA SET TX2 = NULL") << QString();
        QTest::newRow("measure the layout does not use")
            << s("UPDATE VLMEDIDA SET VAR2 = NULL") << QString();
        // A NULL customer name or article still lets the document be written.
        QTest::newRow("customer name") << s("UPDATE CLIENTES SET NOME = NULL") << QString();
        QTest::newRow("article") << lin.arg(s("ARTIGO")) << QString();
    }
    void nullColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QString, erro);
        Caso k = novo();
        // A file with the same name already exists, so a failing document must leave it unchanged.
        const QString caminho = k.pasta + s("/INV00001234.txt");
        {
            QFile velho(caminho);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            velho.write("velho\r\n");
        }
        k.db->exec(sql);
        EDI_FF w;
        aponta(w, k, s("FAC"), 1234);
        if (erro.isEmpty()) {
            QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
            // Success writes one C record of 420 characters, four D of 286 and two R of 40, each
            // followed by CRLF: 422 + 4 * 288 + 2 * 42 = 1658 bytes.
            QCOMPARE(leBytes(caminho).size(), 420 + 2 + 4 * (286 + 2) + 2 * (40 + 2));
            return;
        }
        // On failure the writer returns false and gives the exact message. It reports no file, and
        // only the old file remains, with its old bytes.
        QVERIFY(!w.Gera_Ficheiro());
        QCOMPARE(w.errorString(), erro);
        QCOMPARE(w.ficheiros(), QStringList());
        QCOMPARE(ficheiros(k.pasta), QStringList{s("INV00001234.txt")});
        QCOMPARE(leBytes(caminho), QByteArray("velho\r\n"));

        // The same writer goes on with the next document.
        aponta(w, k, s("NC"), 5);
        QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
        QCOMPARE(w.errorString(), QString());
    }

    // Documents with nothing to invoice give no file and are no failure.
    void nothingToWrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("cancelled") << s("UPDATE DOCGCCAB SET NVIAS = -1 WHERE NNUMDOC = 1234");
        QTest::newRow("only text lines and zero prices")
            << s("DELETE FROM DOCGCLIN WHERE NNUMDOC = 1234 AND NUMLINHA NOT IN (2, 4)");
        QTest::newRow("no such document") << s("DELETE FROM DOCGCCAB WHERE NNUMDOC = 1234");
    }
    void nothingToWrite()
    {
        QFETCH(QString, sql);
        Caso k = novo();
        k.db->exec(sql);
        EDI_FF w;
        aponta(w, k, s("FAC"), 1234);
        // Gera_Ficheiro returns true but writes no file.
        QVERIFY2(w.Gera_Ficheiro(), qPrintable(w.errorString()));
        QCOMPARE(ficheiros(k.pasta), QStringList());
    }

    void secondRunReplacesTheFile()
    {
        Caso k = novo();
        EDI_FF w;
        aponta(w, k, s("FAC"), 1234);
        // The same writer runs again for the same document after VNUMDOC changed. Only one file
        // remains, and bytes 31 to 45 hold the new number padded to 15.
        QVERIFY(w.Gera_Ficheiro());
        k.db->exec(s("UPDATE DOCGCCAB SET VNUMDOC = 'FAC 1/1234-B' WHERE NNUMDOC = 1234"));
        QVERIFY(w.Gera_Ficheiro());
        QCOMPARE(ficheiros(k.pasta), QStringList{s("INV00001234.txt")});
        QCOMPARE(leBytes(k.pasta + s("/INV00001234.txt")).mid(30, 15),
                 QByteArray("FAC 1/1234-B   "));
    }

    void unwritableFolder_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("missing folder") << s("nao-existe");
        QTest::newRow("a file, not a folder") << s("ficheiro");
    }
    void unwritableFolder()
    {
        QFETCH(QString, pasta);
        Caso k = novo();
        const QString destino = k.pasta + u'/' + pasta;
        // For the "ficheiro" row, an empty regular file stands at the destination path, where a
        // folder is expected.
        if (pasta == s("ficheiro")) {
            QFile f(destino);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        EDI_FF w;
        aponta(w, k, s("FAC"), 1234);
        w.Ficheiros_Destino = destino;
        QVERIFY(!w.Gera_Ficheiro());
        // The message names the document and the file it could not create. No file is reported.
        QVERIFY2(w.errorString().startsWith(
                     s("Documento FAC/1/1234/2026: Não foi possível criar o ficheiro")),
                 qPrintable(w.errorString()));
        QVERIFY(w.errorString().contains(s("INV00001234.txt")));
        QCOMPARE(w.ficheiros(), QStringList());
    }

    // Announced documents cost one statement for the run, whatever their
    // lines and lookups, and each gets its own rows: the reference files,
    // and nothing for a document without invoiced lines. The writer comes
    // from the export type's factory, as the processing run makes it.
    void oneStatementPerRun()
    {
        const QChar ponto = QLocale::system().decimalPoint().at(0);
        Caso k = novo();
        // Cancelling NC 5 leaves it with no rows to write, so it gets no file.
        k.db->exec(s("UPDATE DOCGCCAB SET NVIAS = -1 WHERE NNUMDOC = 5"));
        // Factory type 0 gives an EDI_FF. The nomeClasse check comes before the static_cast that
        // relies on it.
        const std::unique_ptr<edi::EscritorDocumento> w = exports::criaEscritorDocumento(0);
        QVERIFY(w);
        QCOMPARE(w->nomeClasse(), s("EDI_FF"));
        auto &ff = static_cast<EDI_FF &>(*w);
        const std::pair<const char *, int> docs[] = {{"GR", 123456789}, {"NC", 5}, {"FAC", 1234}};
        QList<exports::ChaveDocumento> anunciados;
        for (const auto &[tp, num] : docs)
            anunciados.append({2026, s(tp), s("1"), num});
        ff.AnunciaDocumentos(anunciados);
        // The counter is reset after the announcement, so the one statement counted serves all
        // three Gera_Ficheiro calls.
        k.db->resetStatementCount();
        for (const auto &[tp, num] : docs) {
            aponta(ff, k, s(tp), num);
            QVERIFY2(ff.Gera_Ficheiro(), qPrintable(ff.errorString()));
        }
        QCOMPARE(k.db->statementCount(), 1);
        // Only the despatch and the invoice have files, sorted by name; the cancelled credit note
        // has none.
        QCOMPARE(ficheiros(k.pasta), (QStringList{s("DES23456789.txt"), s("INV00001234.txt")}));
        for (const char *f : {"DES23456789", "INV00001234"})
            ZUNEDI_COMPARE_REFERENCE(leBytes(k.pasta + u'/' + s(f) + s(".txt")),
                                     s("edi_ff/") + s(f) + (ponto == u',' ? s("") : s("-ponto")) +
                                         s(".txt"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Read by Qt when the system locale is first asked for; set after the
    // application so the C library's own locale stays as it was.
    const QByteArray locale = qgetenv("ZUNEDI_TESTE_LOCALE");
    // Uses pt_PT.UTF-8 with its decimal comma unless ZUNEDI_TESTE_LOCALE is set. It must be set
    // before any test asks Qt for the system locale.
    qputenv("LC_ALL", locale.isEmpty() ? QByteArray("pt_PT.UTF-8") : locale);
    TestEdiFF t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_edi_ff.moc"
