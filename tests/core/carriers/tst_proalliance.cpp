// The Torres Tir expedition export against a small hand-made Sage database:
// the listing, the carrier numbers (per type, kept, whole, unique under two
// racing exports), the entry and shipment files (reference files, byte for
// byte), runs that keep nothing when they fail, and the FTP transfer to a
// real local server.

#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/transfer/remetente.h"
#include "fixtures/ftpserver.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"
#include "support/contaftp.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <QThread>

#include <memory>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;
using carriers::ProAlliance;

namespace {

// Runs the export writer against a fresh SQLite case for each test. novo() writes the carrier
// configuration, fills the base through preencheBase and builds a writer with sending turned off.
// The shared recorder m_msg is cleared before each test and collects the writer's warnings, errors
// and plain messages. Most tests list the day with ListaDocumentos and then drive an export in the
// screen's order, as exporta does: Ficheiros_Abrir, AnunciaDocumento for every chosen document if
// wanted, SincDoc and AdicionaFicheiro per document, and last Ficheiros_Fechar. Results are read
// back from the output folder, the writer's file lists and the number table.
const QDate Dia(2026, 12, 12);
// Fixed time for the whole run. The output names end in 20261212103000, so a test that exports
// twice moves the clock forward for its second run and then sets it back, keeping later tests on
// these names.
const QDateTime Momento(Dia, QTime(10, 30, 0));

// Returns the given hour, on the hour, of the listing day. Documents dated this way fall inside
// the day that ListaDocumentos is asked for.
QDateTime em(int h)
{
    return QDateTime(Dia, QTime(h, 0));
}

// Adds line n to document tp/1/num of 2026 with an article and an original quantity. Any extra
// columns, such as TPLINHA or MOVSTC, are merged into the same value set before the insert.
void linha(Db &db, const QString &tp, int num, int n, const QString &artigo, double qtd,
           const Valores &extra = {})
{
    Valores v{{u"ARTIGO"_s, artigo}, {u"QTDORIG"_s, qtd}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insereLinha(db, tp, u"1"_s, num, 2026, n, v);
}

// Attaches one serial number to a document line. Calling it twice for the same line gives that
// line two serial numbers.
void serie(Db &db, const QString &tp, int num, int linhaDoc, const QString &numSerie)
{
    insere(db, u"NSERMOVS"_s,
           {{u"TIPDOC"_s, tp},
            {u"SERIE"_s, u"1"_s},
            {u"NUMDOC"_s, num},
            {u"ANO"_s, 2026},
            {u"LINHA"_s, linhaDoc},
            {u"NUMSER"_s, numSerie}});
}

// Builds the base that the reference files were made from. Three documents are listed: GR 10, GR
// 11 and TA 5. GR 12, 13 and 14 are there only to be left out. Changing any value here changes the
// expected entry and shipment files.
void preencheBase(Db &db)
{
    demo::createSchema(db);
    // The phone number has spaces and an extension, and the tax number is plain digits. The
    // reference files therefore record how these columns come out.
    insere(db, u"CLIENTES"_s,
           {{u"CODIGO"_s, u"C1"_s},
            {u"PAIS"_s, u"PT"_s},
            {u"TELEF"_s, u"229 440 100 ext. 12"_s},
            {u"NCONTRIB"_s, u"501234567"_s}});
    insere(db, u"CLIENTES"_s,
           {{u"CODIGO"_s, u"C2"_s}, {u"PAIS"_s, u"ES"_s}, {u"NCONTRIB"_s, u"ESB12345678"_s}});
    // A delivery address in a third country, which GR 11 selects through ONDEENTR. Its postal code
    // carries a dash.
    insere(db, u"MORADAS"_s,
           {{u"TPTERC"_s, 2},
            {u"TERCEIRO"_s, u"C2"_s},
            {u"CDMORADA"_s, u"M1"_s},
            {u"DESCR"_s, u"Armazém do cliente"_s},
            {u"MORADA"_s, u"Rue de la Paix, 3"_s},
            {u"LOCAL"_s, u"Paris"_s},
            {u"CDPOSTAL"_s, u"75-002"_s},
            {u"PAÍS"_s, u"FR"_s}});
    insere(db, u"ARMAZENS"_s,
           {{u"CODIGO"_s, u"A1"_s},
            {u"NOME"_s, u"Armazém Maia"_s},
            {u"MORADA"_s, u"Zona Industrial, 7"_s},
            {u"CODPOST"_s, u"4470-122"_s},
            {u"LOCALIDA"_s, u"Maia"_s},
            {u"TELEFONE"_s, u"229000111"_s}});

    // GR 10: payment method in other letters than configured, a line with
    // two serial numbers, a text line, observations over 140 characters.
    QString obs = u"Entregar de manhã;\r\nligar antes"_s;
    // Each append adds 14 characters to the 31 it starts with, so the text stops at 157. That is
    // past the 140 the test is after, and it still holds the semicolon and CRLF.
    while (obs.size() < 150)
        obs += u" - portão azul"_s;
    insereDocumento(db, u"GR"_s, u"1"_s, 10, 2026, em(9),
                    {{u"TERCEIRO"_s, u"C1"_s},
                     {u"EXPEDIR"_s, u"TT"_s},
                     {u"MODOPGT"_s, u"CR"_s},
                     {u"DOCORI"_s, 1234.5},
                     {u"MBORI"_s, 1000},
                     {u"OBSERV"_s, obs}});
    insereTerceiro(db, u"GR"_s, u"1"_s, 10, 2026,
                   {{u"NOME"_s, u"Oficina Conceição & Filhos, Lda."_s},
                    {u"MORADA"_s, u"Rua Sede, 1"_s},
                    {u"LOCALIDA"_s, u"Porto"_s},
                    {u"CODPOST"_s, u"4000-123"_s}});
    linha(db, u"GR"_s, 10, 1, u"ART-1"_s, 3);
    linha(db, u"GR"_s, 10, 2, u"ART-SERIE"_s, 2);
    // SN-B is inserted before SN-A, so the reference file fixes the order in which the two serial
    // numbers come out.
    serie(db, u"GR"_s, 10, 2, u"SN-B"_s);
    serie(db, u"GR"_s, 10, 2, u"SN-A"_s);
    // A text line: TPLINHA 2, no article and zero quantity.
    linha(db, u"GR"_s, 10, 3, QString(), 0, {{u"TPLINHA"_s, 2}});

    // GR 11: a delivery-address code (another country), another payment method.
    insereDocumento(db, u"GR"_s, u"1"_s, 11, 2026, em(11),
                    {{u"TERCEIRO"_s, u"C2"_s},
                     {u"EXPEDIR"_s, u"TT"_s},
                     {u"MODOPGT"_s, u"TR"_s},
                     {u"DOCORI"_s, 99},
                     {u"ONDEENTR"_s, u"M1"_s}});
    insereTerceiro(db, u"GR"_s, u"1"_s, 11, 2026,
                   {{u"NOME"_s, u"Cliente Espanhol SL"_s},
                    {u"MORADA"_s, u"Calle Mayor, 5"_s},
                    {u"LOCALIDA"_s, u"Vigo"_s},
                    {u"CODPOST"_s, u"36201"_s}});
    linha(db, u"GR"_s, 11, 1, u"ART-2"_s, 1.5);

    // TA 5: a warehouse transfer with another shipping method; only stock lines go.
    insereDocumento(db, u"TA"_s, u"1"_s, 5, 2026, em(10),
                    {{u"TERCEIRO"_s, u"A1"_s}, {u"EXPEDIR"_s, u"OUT"_s}});
    // Only the MOVSTC 1 line of this transfer reaches the entry file. This is shown in
    // linhaDeComando, where TA 5 gives just the ART-3 line.
    linha(db, u"TA"_s, 5, 1, u"ART-3"_s, 4, {{u"MOVSTC"_s, 1}});
    linha(db, u"TA"_s, 5, 2, u"ART-4"_s, 9, {{u"MOVSTC"_s, 0}});

    // Never listed: another shipping method, another day, cancelled.
    insereDocumento(db, u"GR"_s, u"1"_s, 12, 2026, em(12),
                    {{u"TERCEIRO"_s, u"C1"_s}, {u"EXPEDIR"_s, u"XX"_s}});
    insereTerceiro(db, u"GR"_s, u"1"_s, 12, 2026, {});
    // Midnight of the next day, so just outside the listed day.
    insereDocumento(db, u"GR"_s, u"1"_s, 13, 2026, QDateTime(Dia.addDays(1), QTime(0, 0)),
                    {{u"TERCEIRO"_s, u"C1"_s}, {u"EXPEDIR"_s, u"TT"_s}});
    insereTerceiro(db, u"GR"_s, u"1"_s, 13, 2026, {});
    // NVIAS -1 marks this document as the cancelled one, which the listing leaves out.
    insereDocumento(db, u"GR"_s, u"1"_s, 14, 2026, em(13),
                    {{u"TERCEIRO"_s, u"C1"_s}, {u"EXPEDIR"_s, u"TT"_s}, {u"NVIAS"_s, -1}});
    insereTerceiro(db, u"GR"_s, u"1"_s, 14, 2026, {});
}

// The configuration every case writes. DelegacaoOrigem and CodigoPostalLocalExpedicao come back
// from ListaDocumentos as dog and cple, and they also appear in the output names, as in
// ediPRT4470….
config::ConfiguracaoProAlliance configuracao()
{
    config::ConfiguracaoProAlliance c;
    c.Remessa = u"GR"_s;
    c.SerieRemessa = u"1"_s;
    c.Expedicao = u"TT"_s;
    c.TransferenciaArmazem = u"TA"_s;
    c.SerieTransferenciaArmazem = u"1"_s;
    c.DelegacaoOrigem = u"PRT"_s;
    c.CodigoPostalLocalExpedicao = u"4470"_s;
    // Lower case, while GR 10 stores CR. The reference output is checked against this mismatch.
    c.ModoPagamento = u"cr"_s;
    c.ContribuinteTransportadora = u"509876543"_s;
    return c;
}

// Reads the carrier number of a document by type and number alone, ignoring series and year. Tests
// compare it with QString() for a document that has no row.
QString numeroDe(Db &db, const QString &tp, int num)
{
    return db
        .scalar(u"SELECT TorresTirNUM FROM zun_TorresTirCodigo WHERE TPDOC = ? AND NNUMDOC = ?"_s,
                {tp, num})
        .toString();
}

// Reads the PROCESSO column of a document's header. The export writes the carrier number there
// unless the operator has already set a value.
QString processoDe(Db &db, const QString &tp, int num)
{
    return db.scalar(u"SELECT PROCESSO FROM DOCGCCAB WHERE TPDOC = ? AND NNUMDOC = ?"_s, {tp, num})
        .toString();
}

using testes::contaFtp;

// Records the counter a transfer window would show, from the sender the
// delivery step hands to whoever follows it.
void gravaContadores(ProAlliance &w, QStringList *contadores)
{
    // The first argument is called with each sender that the delivery step creates. Every Ficheiro
    // signal is appended to the caller's list as "Ficheiro n de total", so that list must outlive
    // the writer's transfers.
    w.entrega().defineAcompanhamento(
        [contadores](transfer::Remetente &r) {
            QObject::connect(&r, &transfer::Remetente::Ficheiro,
                             [contadores](int numero, int total) {
                                 *contadores << u"Ficheiro %1 de %2"_s.arg(numero).arg(total);
                             });
        },
        {});
}

} // namespace

// Each test builds its own case through novo(), so nothing persists between tests except the
// recorder, the case counter and the fixed clock.
class TestProAlliance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared with every case through its listener, and cleared in init().
    std::shared_ptr<GravadorComunicados> m_msg;
    // Passed to novoCaso on each call, which keeps the cases of one run apart in m_dir.
    int m_n = 0;

    // Adds the outputs of ListaDocumentos to the base case: the origin delegation, postal code,
    // document types and listed rows. exporta reads these back.
    struct Caso : CasoTransportadora<ProAlliance> {
        QString dog, cple, grDoc, taDoc;
        RecordSet rs;
    };

    // The order matters. The configuration is written before the writer exists, and the base is
    // filled before it is used. enviar is turned off so that exports stop at the local files
    // unless a test turns it on.
    Caso novo()
    {
        Caso k;
        // Assigns only the base part, so the listing fields of Caso keep their defaults until
        // lista fills them.
        static_cast<CasoTransportadora<ProAlliance> &>(k) = novoCaso<ProAlliance>(m_dir, m_n);
        config::GravaConfiguracaoProAlliance(k.config, configuracao());
        preencheBase(*k.db);
        k.w = std::make_unique<ProAlliance>();
        k.liga(m_msg->ouvinte());
        k.w->enviar = false;
        return k;
    }

    // Fills dog, cple, grDoc, taDoc and rs for the fixed day. exporta needs this to have run
    // first, because it takes the document keys from rs.
    static void lista(Caso &k)
    {
        QVERIFY(k.w->ListaDocumentos(Dia, k.dog, k.cple, k.grDoc, k.taDoc, k.rs));
    }

    // What the screen does on confirmation: every row whose key is in
    // `escolhidos` ("GR/10"), announced first unless `umAUm`, with its PDF.
    // Answers what Ficheiros_Fechar did.
    static bool exporta(Caso &k, const QStringList &escolhidos,
                        const QMap<QString, QString> &pdfs = {}, bool umAUm = false)
    {
        // A failed open ends the export before any document is touched.
        if (!k.w->Ficheiros_Abrir(k.dog, k.cple))
            return false;
        struct Documento {
            QString tipo, numero, serie, ano;
        };
        QList<Documento> docs;
        for (int r = 0; r < k.rs.RecordCount(); ++r) {
            const Documento d{
                k.rs.value(r, u"Tipo"_s).toString(), k.rs.value(r, u"Número"_s).toString(),
                k.rs.value(r, u"Serie"_s).toString(), k.rs.value(r, u"Ano"_s).toString()};
            // Rows are matched by "Tipo/Número" only. They keep the listing's order whatever the
            // order of escolhidos.
            if (escolhidos.contains(d.tipo + u'/' + d.numero))
                docs << d;
        }
        for (const Documento &d : std::as_const(docs))
            if (!umAUm)
                k.w->AnunciaDocumento(d.tipo, d.numero, d.serie, d.ano, d.tipo == k.taDoc);
        for (const Documento &d : std::as_const(docs)) {
            // Stops at the first refused document without calling Ficheiros_Fechar. The run is
            // then left open, as falhaNaoGuardaNada drives on purpose.
            if (!k.w->SincDoc(d.tipo, d.numero, d.serie, d.ano, d.tipo == k.taDoc))
                return false;
            // Documents without a PDF pass an empty path. AdicionaFicheiro returns false for it,
            // and that result is ignored here.
            k.w->AdicionaFicheiro(pdfs.value(d.tipo + u'/' + d.numero));
        }
        // With nothing chosen this passes false. segundaExportacaoComecaDoZero shows that this
        // call still returns true while reporting the empty selection as an error.
        return k.w->Ficheiros_Fechar(!docs.isEmpty());
    }

    static QStringList ficheiros(const QString &pasta)
    {
        // Hidden files are included, so checks for an empty folder would also catch hidden
        // leftovers of a run.
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_msg = std::make_shared<GravadorComunicados>();
        // Set once for all tests, because the expected file names are built from this time.
        Clock::setFixed(Momento);
    }
    // Runs before every test and every data row, so each one's message comparisons start from an
    // empty recorder.
    void init() { m_msg->limpa(); }

    void listaRemessasDoModoETransferencias()
    {
        Caso k = novo();
        lista(k);
        QCOMPARE(k.dog, u"PRT"_s);
        QCOMPARE(k.cple, u"4470"_s);
        QCOMPARE(k.grDoc, u"GR"_s);
        QCOMPARE(k.taDoc, u"TA"_s);
        QStringList linhas;
        for (int r = 0; r < k.rs.RecordCount(); ++r) {
            QStringList c;
            for (int i = 0; i < k.rs.columnCount(); ++i)
                c << sTrataNulos(k.rs.value(r, i));
            linhas << c.join(u'|');
        }
        // Rows are in listing order: GR 10, GR 11, TA 5. TA 5 is listed even though its shipping
        // method is OUT. GR 12, 13 and 14 are absent.
        const QStringList esperado{
            u"false|GR|10|C1|Oficina Conceição & Filhos, Lda.|||1000|1|2026"_s,
            u"false|GR|11|C2|Cliente Espanhol SL|||0|1|2026"_s,
            u"false|TA|5|A1|Armazém Maia|||0|1|2026"_s,
        };
        QCOMPARE(linhas, esperado);

        // An exported document stays listed, with its number.
        QVERIFY(exporta(k, {u"GR/11"_s}));
        lista(k);
        QCOMPARE(k.rs.RecordCount(), 3);
        // Row 1 is GR 11. As the first GR document numbered, it gets 1, which also lands in
        // PROCESSO.
        QCOMPARE(k.rs.value(1, u"Processo"_s).toString(), u"1"_s);
    }

    // The reference files, the numbers per type and PROCESSO.
    void exportaFicheirosDeReferencia()
    {
        Caso k = novo();
        lista(k);
        // Only the export's statements are counted, not the listing's.
        k.db->resetStatementCount();
        QVERIFY(exporta(k, {u"GR/10"_s, u"GR/11"_s, u"TA/5"_s}));
        // For the run: PROCESSO, numbers, lines; the transaction and the
        // type's lock; the journal entry (table check, entry, its number,
        // documents, files, completion); the number table and its index,
        // asked once per connection.
        QVERIFY2(k.db->statementCount() <= 3 + 3 + 6 + 2,
                 qPrintable(QString::number(k.db->statementCount())));

        // Entry file and shipment file, both named after the origin, the postal code and Momento.
        const QString entradas = k.pasta + u"/ediPRT447020261212103000.txt"_s;
        const QString saidas = k.pasta + u"/recolha447020261212103000.txt"_s;
        QCOMPARE(ficheiros(k.pasta),
                 (QStringList{QFileInfo(entradas).fileName(), QFileInfo(saidas).fileName()}));
        // The writer reports full paths, the entry file first. Other tests rely on this order
        // through ficheiros().at(0) and at(1).
        QCOMPARE(k.w->ficheiros(), (QStringList{entradas, saidas}));
        ZUNEDI_COMPARE_REFERENCE(leBytes(entradas), u"proalliance/entradas.txt"_s);
        ZUNEDI_COMPARE_REFERENCE(leBytes(saidas), u"proalliance/saidas.txt"_s);

        // GR 10 comes before GR 11 in the listing, so it takes 1 and GR 11 takes 2.
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 10), u"1"_s);
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 11), u"2"_s);
        QCOMPARE(numeroDe(*k.db, u"TA"_s, 5), u"1"_s); // each type counts from 1
        QCOMPARE(processoDe(*k.db, u"GR"_s, 11), u"2"_s);
        QCOMPARE(m_msg->erros, QStringList());
        QCOMPARE(m_msg->simples, QStringList());
    }

    // A document keeps its number; numbers above 999 are written whole.
    // Announced or handed over one by one, the same.
    void numeracaoMantidaEInteira_data()
    {
        QTest::addColumn<bool>("umAUm");
        QTest::newRow("anunciados") << false;
        QTest::newRow("um a um") << true;
    }
    void numeracaoMantidaEInteira()
    {
        QFETCH(bool, umAUm);
        Caso k = novo();
        // Numbers kept for documents that are not in the base, in series 9 of 2020. The next GR
        // number still follows 1233, so numbering runs per type across series and years. TA's 5000
        // does not touch GR.
        insere(*k.db, u"zun_TorresTirCodigo"_s,
               {{u"TPDOC"_s, u"GR"_s},
                {u"NNUMDOC"_s, 1},
                {u"SERIE"_s, u"9"_s},
                {u"ANO"_s, 2020},
                {u"TorresTirNUM"_s, 1233}});
        insere(*k.db, u"zun_TorresTirCodigo"_s,
               {{u"TPDOC"_s, u"TA"_s},
                {u"NNUMDOC"_s, 1},
                {u"SERIE"_s, u"9"_s},
                {u"ANO"_s, 2020},
                {u"TorresTirNUM"_s, 5000}});
        lista(k);
        QVERIFY(exporta(k, {u"GR/11"_s}, {}, umAUm));
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 11), u"1234"_s);
        // The entry line starts with the full 1234, followed by the article, 0.00, and the
        // quantity 1.5 written as 1.50.
        QVERIFY(leBytes(k.w->ficheiros().at(0)).startsWith("1234;ART-2;0.00;1.50;;;50;0;;\r\n"));

        // Exported again: same number, PROCESSO left as the operator put it.
        k.db->exec(
            u"UPDATE DOCGCCAB SET PROCESSO = 'manual' WHERE TPDOC = 'GR' AND NNUMDOC = 11"_s);
        // Moved a minute on so the second run writes new file names instead of the first run's.
        Clock::setFixed(Momento.addSecs(60));
        QVERIFY(exporta(k, {u"GR/11"_s, u"GR/10"_s}, {}, umAUm));
        Clock::setFixed(Momento);
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 11), u"1234"_s);
        // GR 10 is numbered only now, taking 1235, the next after GR 11's 1234.
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 10), u"1235"_s);
        QCOMPARE(processoDe(*k.db, u"GR"_s, 11), u"manual"_s);
    }

    // A database without the number table: the export creates the table
    // (the numbers cannot live anywhere else), but not its index, which only
    // the set-up makes. The missing index is said once per connection.
    void semTabelaNemIndice()
    {
        Caso k = novo();
        // Dropping the table also drops its index. The export then has to create the table itself.
        k.db->exec(u"DROP TABLE zun_TorresTirCodigo"_s);
        const auto avisosDoIndice = [&] {
            return m_msg->avisos.filter(u"IX_zun_TorresTirCodigo_NUM"_s).size();
        };
        lista(k);
        QVERIFY(exporta(k, {u"GR/10"_s}));
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 10), u"1"_s);
        // The warning comes once even though the number table was touched during the run.
        QCOMPARE(avisosDoIndice(), 1);
        QVERIFY(m_msg->avisos.filter(u"IX_zun_TorresTirCodigo_NUM"_s)
                    .first()
                    .contains(u"zunedi-cli setup"_s));
        Clock::setFixed(Momento.addSecs(1));
        // Same connection and same writer, a second later. The index is still missing, but no
        // second warning may appear.
        QVERIFY(exporta(k, {u"GR/11"_s}));
        Clock::setFixed(Momento);
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 11), u"2"_s);
        QCOMPARE(processoDe(*k.db, u"GR"_s, 11), u"2"_s);
        QCOMPARE(avisosDoIndice(), 1);
        QCOMPARE(m_msg->erros, QStringList());
    }

    // Each export starts clean: the PDFs and the empty-file warnings of an
    // earlier export from the same writer do not carry over.
    void segundaExportacaoComecaDoZero()
    {
        Caso k = novo();
        // Written outside the export folder, so it is never counted among that folder's files.
        const QString pdf = k.pasta + u"/../GR10.pdf"_s;
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF");
        }
        lista(k);
        QVERIFY(exporta(k, {u"GR/10"_s}, {{u"GR/10"_s, pdf}}));
        QCOMPARE(k.w->ficheirosAnexos(), QStringList{pdf});
        // Blank and missing paths are refused before a second export, while the first run's PDF is
        // still held.
        QVERIFY(!k.w->AdicionaFicheiro(u"  "_s));
        QVERIFY(!k.w->AdicionaFicheiro(k.pasta + u"/nao-existe.pdf"_s));

        Clock::setFixed(Momento.addSecs(1));
        // An export with nothing chosen. The comparisons below show that the earlier PDF has been
        // dropped, and that the empty-file warnings belong to this run alone.
        QVERIFY(exporta(k, {}));
        Clock::setFixed(Momento);
        QCOMPARE(k.w->ficheirosAnexos(), QStringList());
        // Exact lists. The GR 10 export before this one added no plain message, because both of
        // its files had lines.
        QCOMPARE(m_msg->simples, (QStringList{u"O ficheiro de entradas esta vazio !"_s,
                                              u"O ficheiro de saidas esta vazio !"_s}));
        QCOMPARE(m_msg->erros, QStringList{u"Não foram selecionados documentos para exportar !"_s});
    }

    // A failure half-way keeps no file and no number: a statement that
    // fails, or announced documents, numbered with their batch, that are
    // not all handed over.
    void falhaNaoGuardaNada_data()
    {
        QTest::addColumn<bool>("anunciados");
        QTest::addColumn<QString>("funcao");
        QTest::newRow("consulta falha") << false << u"SincDoc"_s;
        QTest::newRow("anunciado sem exportar") << true << u"Ficheiros_Fechar"_s;
    }
    void falhaNaoGuardaNada()
    {
        QFETCH(bool, anunciados);
        QFETCH(QString, funcao);
        Caso k = novo();
        lista(k);
        // Drives the writer by hand, so the failure happens midway through an open run.
        QVERIFY(k.w->Ficheiros_Abrir(k.dog, k.cple));
        if (anunciados) {
            k.w->AnunciaDocumento(u"GR"_s, u"10"_s, u"1"_s, u"2026"_s, false);
            k.w->AnunciaDocumento(u"TA"_s, u"5"_s, u"1"_s, u"2026"_s, true);
        }
        // GR 10 is handed over successfully in both rows. Its number must still vanish when the
        // run fails.
        QVERIFY(k.w->SincDoc(u"GR"_s, u"10"_s, u"1"_s, u"2026"_s, false));
        if (!anunciados) {
            // Renaming ARMAZENS makes TA 5's read fail while GR 10's earlier read stands.
            k.db->exec(
                u"ALTER TABLE ARMAZENS RENAME TO ARMAZENS_X"_s); // the transfer's query now fails
            QVERIFY(!k.w->SincDoc(u"TA"_s, u"5"_s, u"1"_s, u"2026"_s, true));
        }
        // In the announced row, TA 5 was announced but never handed over, so closing fails and
        // names Ficheiros_Fechar. In the other row, closing fails after the SincDoc failure, which
        // is the one reported.
        QVERIFY(!k.w->Ficheiros_Fechar(true));
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().contains(u"Na função %1 do ProAlliance"_s.arg(funcao)),
                 qPrintable(m_msg->erros.first()));
        QCOMPARE(ficheiros(k.pasta), QStringList());
        // Announced documents are numbered at once. The count of zero shows that those numbers
        // were undone along with the rest.
        QCOMPARE(k.db->scalar(u"SELECT COUNT(*) FROM zun_TorresTirCodigo"_s).toInt(), 0);
        QCOMPARE(processoDe(*k.db, u"GR"_s, 10), QString());
    }

    // More documents than one batch, ticked out of the listing's order, some
    // already numbered (one with PROCESSO changed by hand), transfers among
    // the delivery notes: announced, the export numbers and reads them a
    // batch at a time (three statements a batch) and gives the same files,
    // numbers and PROCESSO as the documents handed over one by one.
    void lotesComoUmAUm()
    {
        // Fills both cases identically inside one transaction. There are 403 GR documents (1000 to
        // 1402) and 10 TA documents (20 to 29).
        const auto preenche = [](Db &db) {
            Db::Transaction t(db);
            for (int n = 1000; n < 1403; ++n) {
                // Odd numbers go to the Spanish client, and the odd multiples of 5, such as 1005
                // and 1015, also use the French address M1. Multiples of 3 pay TR and get a
                // two-serial line. Multiples of 4 get a text line.
                const bool espanhol = n % 2;
                insereDocumento(
                    db, u"GR"_s, u"1"_s, n, 2026, em(9),
                    {{u"TERCEIRO"_s, espanhol ? u"C2"_s : u"C1"_s},
                     {u"EXPEDIR"_s, u"TT"_s},
                     {u"MODOPGT"_s, n % 3 ? u"CR"_s : u"TR"_s},
                     {u"DOCORI"_s, n},
                     {u"ONDEENTR"_s, espanhol && n % 5 == 0 ? QVariant(u"M1"_s) : QVariant()}});
                insereTerceiro(db, u"GR"_s, u"1"_s, n, 2026, {{u"NOME"_s, u"Cliente %1"_s.arg(n)}});
                linha(db, u"GR"_s, n, 1, u"ART-1"_s, n % 5 + 1);
                if (n % 3 == 0) {
                    linha(db, u"GR"_s, n, 2, u"ART-SERIE"_s, 2);
                    serie(db, u"GR"_s, n, 2, u"SN-%1-B"_s.arg(n));
                    serie(db, u"GR"_s, n, 2, u"SN-%1-A"_s.arg(n));
                }
                if (n % 4 == 0)
                    linha(db, u"GR"_s, n, 3, QString(), 0, {{u"TPLINHA"_s, 2}});
            }
            for (int n = 20; n < 30; ++n) {
                insereDocumento(db, u"TA"_s, u"1"_s, n, 2026, em(10), {{u"TERCEIRO"_s, u"A1"_s}});
                linha(db, u"TA"_s, n, 1, u"ART-3"_s, n, {{u"MOVSTC"_s, 1}});
                linha(db, u"TA"_s, n, 2, u"ART-4"_s, 1, {{u"MOVSTC"_s, 0}});
            }
            // Numbers already held: GR 1100 has 50, GR 1 in series 9 has 70, and TA 25 has 3. The
            // highest GR number is 70, so the next GR number handed out is 71.
            for (const auto &[tp, num, serie, numero] :
                 {std::tuple{u"GR"_s, 1100, u"1"_s, 50}, std::tuple{u"GR"_s, 1, u"9"_s, 70},
                  std::tuple{u"TA"_s, 25, u"1"_s, 3}})
                insere(db, u"zun_TorresTirCodigo"_s,
                       {{u"TPDOC"_s, tp},
                        {u"NNUMDOC"_s, num},
                        {u"SERIE"_s, serie},
                        {u"ANO"_s, 2026},
                        {u"TorresTirNUM"_s, numero}});
            db.exec(
                u"UPDATE DOCGCCAB SET PROCESSO = 'manual' WHERE TPDOC = 'GR' AND NNUMDOC = 1100"_s);
            t.commit();
        };
        QList<std::pair<QString, int>> docs;
        for (int n = 1000; n < 1403; ++n)
            docs.append({u"GR"_s, n});
        for (int n = 20; n < 30; ++n)
            docs.append({u"TA"_s, n});
        // Picks index (i * 37) % 413. Since 37 does not divide 413 = 7 × 59, this visits each of
        // the 413 documents once. It starts at index 0 (GR 1000) and continues with 37 (GR 1037).
        QList<std::pair<QString, int>> ordem; // every document once, out of order
        for (int i = 0; i < docs.size(); ++i)
            ordem.append(docs.at((i * 37) % docs.size()));

        // Both modes use the same ticked order. The only difference is whether every document is
        // announced before the SincDoc calls.
        const auto exportacao = [&](Caso &k, bool anunciados) {
            QVERIFY(k.w->Ficheiros_Abrir(u"PRT"_s, u"4470"_s));
            for (const auto &[tp, n] : std::as_const(ordem))
                if (anunciados)
                    k.w->AnunciaDocumento(tp, QString::number(n), u"1"_s, u"2026"_s, tp == u"TA"_s);
            for (const auto &[tp, n] : std::as_const(ordem))
                QVERIFY(k.w->SincDoc(tp, QString::number(n), u"1"_s, u"2026"_s, tp == u"TA"_s));
            QVERIFY2(k.w->Ficheiros_Fechar(true), qPrintable(m_msg->erros.join(u'\n')));
        };
        // Dumps the number table and every header's PROCESSO in a fixed order. Equal dumps mean
        // the same numbers and PROCESSO in both cases.
        const auto estado = [](Db &db) {
            QStringList out;
            for (const QString &sql :
                 {u"SELECT TPDOC, NNUMDOC, SERIE, ANO, TorresTirNUM FROM zun_TorresTirCodigo"
                  " ORDER BY TPDOC, SERIE, ANO, NNUMDOC"_s,
                  u"SELECT TPDOC, NNUMDOC, PROCESSO FROM DOCGCCAB ORDER BY TPDOC, NNUMDOC"_s}) {
                const RecordSet rs = db.query(sql);
                for (int r = 0; r < rs.RecordCount(); ++r) {
                    QStringList c;
                    for (int i = 0; i < rs.columnCount(); ++i)
                        c << sTrataNulos(rs.value(r, i));
                    out << c.join(u'|');
                }
            }
            return out;
        };

        Caso lotes = novo();
        preenche(*lotes.db);
        QList<Db::Instrucao> enviadas;
        // Records every statement the batched run sends, and stops recording once it ends.
        lotes.db->registaInstrucoes(&enviadas);
        exportacao(lotes, true);
        lotes.db->registaInstrucoes(nullptr);
        // Batch statements are recognised by their "WITH k " start. 413 announced documents give
        // two batches of three.
        const auto emLote =
            std::count_if(enviadas.cbegin(), enviadas.cend(),
                          [](const Db::Instrucao &i) { return i.texto.startsWith(u"WITH k "_s); });
        QCOMPARE(emLote, 2 * 3);

        Caso umAUm = novo();
        preenche(*umAUm.db);
        exportacao(umAUm, false);

        QCOMPARE(lotes.w->ficheiros().size(), 2);
        // The files are compared byte for byte. Both cases run at Momento, so their contents must
        // match exactly.
        for (int f = 0; f < 2; ++f)
            QVERIFY(leBytes(lotes.w->ficheiros().at(f)) == leBytes(umAUm.w->ficheiros().at(f)));
        QCOMPARE(estado(*lotes.db), estado(*umAUm.db));
        // The first document ticked that had no number takes the type's next.
        QCOMPARE(ordem.constFirst(), (std::pair{u"GR"_s, 1000}));
        // GR 1000 is ticked first, so it takes 71. It gets that even though it is numbered in a
        // batch.
        QCOMPARE(numeroDe(*lotes.db, u"GR"_s, 1000), u"71"_s);
        QCOMPARE(processoDe(*lotes.db, u"GR"_s, 1100), u"manual"_s);
        QCOMPARE(numeroDe(*lotes.db, u"GR"_s, 1100), u"50"_s);
        QCOMPARE(m_msg->erros, QStringList());
    }

    // Two exports on two connections numbering documents of the same type
    // at the same time never hand out one number twice.
    void numeracaoConcorrente()
    {
        // Ten plain GR documents, 100 to 109. They need no listing because the exporters hand them
        // over by key.
        Caso k = novo();
        for (int n = 100; n < 110; ++n) {
            insereDocumento(*k.db, u"GR"_s, u"1"_s, n, 2026, em(9), {{u"TERCEIRO"_s, u"C1"_s}});
            linha(*k.db, u"GR"_s, n, 1, u"ART-1"_s, 1);
        }
        // The file name is read before closing, so each thread can open its own connection to the
        // same SQLite file.
        const QString ficheiroBd = k.db->connection().databaseName();
        k.db->close();

        // Each thread has its own connection, folder and configuration. Both run at the same fixed
        // time, so a shared folder would make their files collide.
        auto exportador = [&](int primeiro, QString pasta, bool *ok) {
            Db db;
            db.openSqlite(ficheiroBd);
            const QString cfg = pasta + u"/zunEdi.zun"_s;
            QDir().mkpath(pasta);
            config::GravaDirectoria(cfg, pasta);
            config::GravaConfiguracaoProAlliance(cfg, configuracao());
            ProAlliance w;
            // db is declared before w, so the writer is destroyed before the connection it points
            // to.
            w.bd = &db;
            w.ficheiroConfiguracao = cfg;
            w.enviar = false;
            *ok = w.Ficheiros_Abrir(u"PRT"_s, u"4470"_s);
            // One export announces its documents (numbered at once), the
            // other hands them over one by one.
            for (int n = primeiro; primeiro % 2 == 0 && n < primeiro + 10; n += 2)
                w.AnunciaDocumento(u"GR"_s, QString::number(n), u"1"_s, u"2026"_s, false);
            // Thread 100 takes the even documents and announces them first. Thread 101 takes the
            // odd ones, and since 101 is odd it announces none. A failure at any step skips the
            // rest and leaves ok false.
            for (int n = primeiro; *ok && n < primeiro + 10; n += 2)
                *ok = w.SincDoc(u"GR"_s, QString::number(n), u"1"_s, u"2026"_s, false);
            *ok = *ok && w.Ficheiros_Fechar(true);
        };
        bool ok1 = false, ok2 = false;
        // Qt's own threads: a thread Qt did not start is cleaned up after it
        // ends, which with Windows' threads of this toolchain crashes.
        std::unique_ptr<QThread> t1(
            QThread::create(exportador, 100, m_dir.filePath(u"corrida1"_s), &ok1));
        std::unique_ptr<QThread> t2(
            QThread::create(exportador, 101, m_dir.filePath(u"corrida2"_s), &ok2));
        t1->start();
        t2->start();
        // Both threads must have ended before the numbers are read.
        QVERIFY(t1->wait() && t2->wait());
        QVERIFY(ok1);
        QVERIFY(ok2);

        Db db;
        db.openSqlite(ficheiroBd);
        // Read through a new connection after both threads have finished.
        const RecordSet rs =
            db.query(u"SELECT TorresTirNUM FROM zun_TorresTirCodigo WHERE TPDOC = 'GR'"
                     " ORDER BY TorresTirNUM"_s);
        QStringList numeros;
        for (int r = 0; r < rs.RecordCount(); ++r)
            numeros << rs.value(r, 0).toString();
        // Ten documents and exactly the numbers 1 to 10: no number repeated and none skipped.
        QCOMPARE(numeros, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s,
                                       u"8"_s, u"9"_s, u"10"_s}));
    }

    // Two PDFs: four files, counted 1 to 4, all on the server; a server that
    // cannot be reached keeps the files and the numbers.
    void transfereFicheirosPorFtp()
    {
        // The FTP tests need the local server fixture and are skipped without it.
        if (!FtpServer::available())
            QSKIP("pyftpdlib is not installed for /usr/bin/python3");
        FtpServer servidor;
        QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));

        Caso k = novo();
        // Points the case's FTP settings at the local server.
        QVERIFY(config::GravaConfiguracaoFTP(k.config, contaFtp(servidor)));

        const QString pdf1 = m_dir.filePath(u"a.pdf"_s), pdf2 = m_dir.filePath(u"b.pdf"_s);
        for (const QString &p : {pdf1, pdf2}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 " + p.toUtf8());
        }
        QStringList contadores;
        // Sending is switched on here only. Every other case stops at the local files.
        k.w->enviar = true;
        gravaContadores(*k.w, &contadores);
        lista(k);
        QVERIFY(exporta(k, {u"GR/10"_s, u"GR/11"_s, u"TA/5"_s},
                        {{u"GR/10"_s, pdf1}, {u"TA/5"_s, pdf2}}));
        // Two export files plus two PDFs make four, counted in sending order.
        QCOMPARE(contadores, (QStringList{u"Ficheiro 1 de 4"_s, u"Ficheiro 2 de 4"_s,
                                          u"Ficheiro 3 de 4"_s, u"Ficheiro 4 de 4"_s}));
        QStringList recebidos = QDir(servidor.root()).entryList(QDir::Files);
        recebidos.sort();
        QCOMPARE(recebidos, (QStringList{u"a.pdf"_s, u"b.pdf"_s, u"ediPRT447020261212103000.txt"_s,
                                         u"recolha447020261212103000.txt"_s}));
        // The server's copy of the shipment file is identical to the local one.
        QCOMPARE(leBytes(servidor.root() + u"/recolha447020261212103000.txt"_s),
                 leBytes(k.w->ficheiros().at(1)));

        // Server gone: the export is kept and says the sending did not finish.
        servidor.stop();
        contadores.clear();
        m_msg->limpa();
        // Five seconds on, so this run writes its own file names.
        Clock::setFixed(Momento.addSecs(5));
        QVERIFY(!exporta(k, {u"GR/11"_s}));
        Clock::setFixed(Momento);
        // Nothing was counted, so no file began to transfer.
        QCOMPARE(contadores, QStringList());
        QVERIFY(k.w->errorString().contains(u"FTP"_s));
        // Why, in the library's words: the refused connection to that port.
        QVERIFY2(k.w->errorString().contains(QRegularExpression(
                     u"(?i)connect[^;]*"_s + QRegularExpression::escape(servidor.host()) +
                     u" port "_s + QString::number(servidor.port()))),
                 qPrintable(k.w->errorString()));
        // The run's two files were still written and kept locally.
        QCOMPARE(k.w->ficheiros().size(), 2);
        QVERIFY(QFile::exists(k.w->ficheiros().at(0)));
        // GR 11 keeps 2 from the first run, where GR 10 took 1.
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 11), u"2"_s);
    }

    // A resend whose entry file is swapped after the journal's check: that
    // file is refused, the shipment file and the PDF still go, and the
    // failure (returned, in the message and in the journal) names only it.
    void reenvioSegueAposFicheiroRecusado()
    {
        if (!FtpServer::available())
            QSKIP("pyftpdlib is not installed for /usr/bin/python3");
        FtpServer servidor;
        QVERIFY2(servidor.start(), qPrintable(servidor.errorString()));
        Caso k = novo();
        QVERIFY(config::GravaConfiguracaoFTP(k.config, contaFtp(servidor)));
        const QString pdf = m_dir.filePath(u"reenvio.pdf"_s);
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 reenvio");
        }
        lista(k);
        // A normal run with sending off, which leaves one journal entry to resend.
        QVERIFY(exporta(k, {u"GR/10"_s}, {{u"GR/10"_s, pdf}}));
        const QStringList escritos = k.w->ficheiros();
        QCOMPARE(escritos.size(), 2);
        const QList<exports::Execucao> runs =
            exports::Diario::lista(*k.db, {config::TorresTirProAlliance, {}, {}, {}, 1});
        QCOMPARE(runs.size(), 1);

        const QString troca = m_dir.filePath(u"troca.txt"_s);
        {
            QFile f(troca);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // GR 10 is numbered 1, so its entry lines start with "1;". Changing every 1 to 9 makes
            // the swapped bytes differ from what the journal checked.
            f.write(leBytes(escritos.first()).replace('1', '9'));
        }
        QStringList contadores;
        gravaContadores(*k.w, &contadores);
        // Unset right after the call, so no later test sees it.
        qputenv("ZUNEDI_TESTE_TROCA_REENVIO", QFile::encodeName(troca));
        // The case's writer still has enviar false, yet the resend transfers to the server.
        const bool enviado = k.w->reenviaExecucao(runs.first().id);
        qunsetenv("ZUNEDI_TESTE_TROCA_REENVIO");
        // False even though two of the three files arrived.
        QVERIFY(!enviado);

        QCOMPARE(contadores,
                 (QStringList{u"Ficheiro 1 de 3"_s, u"Ficheiro 2 de 3"_s, u"Ficheiro 3 de 3"_s}));
        // Sorted by name, "recolha…" comes before "reenvio.pdf" because c sorts before e.
        QStringList recebidos = QDir(servidor.root()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(recebidos, (QStringList{QFileInfo(escritos.at(1)).fileName(), u"reenvio.pdf"_s}));
        const QStringList motivos = k.w->entrega().motivos();
        // Only the swapped entry file failed, so exactly one reason is given.
        QCOMPARE(motivos.size(), 1);
        QVERIFY2(motivos.first().contains(u"alterado depois de verificado"_s),
                 qPrintable(motivos.first()));
        QCOMPARE(k.w->errorString(),
                 u"Nem todos os ficheiros da exportação %1 foram enviados por FTP: %2"_s
                     .arg(runs.first().id)
                     .arg(motivos.first()));
        QVERIFY2(k.w->avisoEntregaFalhada().startsWith(
                     u"Os ficheiros não foram todos enviados por FTP para %1/:\n%2\n\n"_s.arg(
                         servidor.endereco(), motivos.first())),
                 qPrintable(k.w->avisoEntregaFalhada()));
        // The journal entry now records one FTP sending to the server's address, marked as not
        // sent, with the same reason.
        const std::optional<exports::Execucao> e = exports::Diario::le(*k.db, runs.first().id);
        QCOMPARE(e->envios.size(), 1);
        QCOMPARE(e->envios.first().metodo, u"FTP"_s);
        QCOMPARE(e->envios.first().destino, servidor.endereco() + u'/');
        QVERIFY(!e->envios.first().enviado);
        QCOMPARE(e->envios.first().erro, motivos.first());
    }

    // The command line: --only, a repeated --pdf, --no-send; a PDF that
    // does not exist stops the export before anything is written.
    void linhaDeComando()
    {
        Caso k = novo();
        // Points the command line at the case's SQLite file through the configuration it reads.
        config::ConfiguracaoSQL sql;
        sql.motor = config::ConfiguracaoSQL::Motor::SQLite;
        sql.BaseDados = k.db->connection().databaseName();
        QVERIFY(config::GravaConfiguracaoSQL(k.config, sql));
        const QString pdf = m_dir.filePath(u"cli.pdf"_s);
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
        }

        // Runs the command-line tool for the listing day and returns its exit code. ZUNEDI_NOW
        // gives the process the same time as Momento, so its file names match.
        auto corre = [&](const QStringList &extra, QByteArray *saida) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"ZUNEDI_NOW"_s, u"2026-12-12T10:30:00"_s);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(ZUNEDI_CLI_PATH),
                    QStringList{u"--config"_s, k.config, u"export"_s, u"torres-tir"_s, u"--date"_s,
                                u"2026-12-12"_s} +
                        extra);
            p.waitForFinished(60000);
            *saida = p.readAllStandardOutput();
            return p.exitCode();
        };
        QByteArray saida;
        // The trailing "x" points --pdf at a file that does not exist. The tool exits with 2, and
        // the check below finds the folder still empty.
        QCOMPARE(corre({u"--only"_s, u"GR/1/11/2026"_s, u"--pdf"_s,
                        u"GR/1/11/2026="_s + pdf + u"x"_s, u"--no-send"_s},
                       &saida),
                 2);
        QCOMPARE(ficheiros(k.pasta), QStringList());

        // Each --pdf ties a PDF to one --only document. --no-send stops after the local files.
        QCOMPARE(
            corre({u"--only"_s, u"GR/1/11/2026"_s, u"TA/1/5/2026"_s, u"--pdf"_s,
                   u"GR/1/11/2026="_s + pdf, u"--pdf"_s, u"TA/1/5/2026="_s + pdf, u"--no-send"_s},
                  &saida),
            0);
        // The tool prints the two written paths, entry file first.
        QCOMPARE(QString::fromUtf8(saida).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{k.pasta + u"/ediPRT447020261212103000.txt"_s,
                              k.pasta + u"/recolha447020261212103000.txt"_s}));
        // GR 11 and TA 5 each take 1 because each type counts from 1. TA 5 contributes only its
        // stock line, ART-3. That GR 11 still gets 1 also shows the failed first run kept no
        // number.
        QCOMPARE(leBytes(k.pasta + u"/ediPRT447020261212103000.txt"_s),
                 QByteArray("1;ART-2;0.00;1.50;;;50;0;;\r\n1;ART-3;0.00;4.00;;;50;0;;\r\n"));
        // GR 10 was not named in --only, so it gets no number.
        QCOMPARE(numeroDe(*k.db, u"GR"_s, 10), QString());
    }

    void camposAuxiliares_data()
    {
        QTest::addColumn<QString>("obtido");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("quantidade") << ProAlliance::FormataNumero(12, 17) << u"12.00"_s;
        QTest::newRow("nulo") << ProAlliance::FormataNumero(QVariant(), 17) << u"0.00"_s;
        // 123456.789 becomes "123456.79", and only its rightmost 6 characters, "456.79", are kept.
        QTest::newRow("direita") << ProAlliance::FormataNumero(123456.789, 6) << u"456.79"_s;
        // 2.344999 is rounded straight to two places, giving 2.34. Going through 2.345 first would
        // have given 2.35.
        QTest::newRow("arredondado uma vez")
            << ProAlliance::FormataNumero(2.344999, 17) << u"2.34"_s;
        // An ISO date-time becomes year/month/day with slashes and no time. A blank string gives
        // an empty result.
        QTest::newRow("data") << ProAlliance::FormataData(u"2024-05-31 00:00:00"_s)
                              << u"2024/05/31"_s;
        QTest::newRow("data vazia") << ProAlliance::FormataData(u"  "_s) << QString();
        QTest::newRow("PT") << ProAlliance::CodigoPais(u"PT"_s) << u"10"_s;
        QTest::newRow("ES") << ProAlliance::CodigoPais(u"ES"_s) << u"11"_s;
        // Only upper-case codes are matched, so "pt" gives an empty result.
        QTest::newRow("pt") << ProAlliance::CodigoPais(u"pt"_s) << QString();
        QTest::newRow("postal") << ProAlliance::LimpaCodigoPostal(u"4470-122"_s) << u"4470122"_s;
        // The semicolon becomes a comma, and CR, LF and tab are removed: "a;b\r\n\tc" becomes
        // "a,bc".
        QTest::newRow("texto") << ProAlliance::LimpaTexto(u"a;b\r\n\tc"_s) << u"a,bc"_s;
    }
    void camposAuxiliares()
    {
        QFETCH(QString, obtido);
        QFETCH(QString, esperado);
        QCOMPARE(obtido, esperado);
    }
};

// A test main without a GUI. The export code under test needs only the Qt core event loop.
QTEST_GUILESS_MAIN(TestProAlliance)
#include "tst_proalliance.moc"
