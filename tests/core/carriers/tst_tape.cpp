// The Tape and CTM shipment files against a small hand-made Sage database:
// which documents are listed, the ";" record (reference files, byte for
// byte), the marking, and failed runs that must leave no file and no mark.
// The system locale is pinned to pt_PT so that the decimal comma is seen.

#include "core/carriers/cl_ctm.h"
#include "core/carriers/cl_tape.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/partnerfile.h"
#include "core/tipos/tiposexportacao.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;
using carriers::EscritorTransportadora;

namespace {

const QDate Dia(2026, 12, 12);
const QDateTime Agora(Dia, QTime(18, 30, 5));

QDateTime em(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}

// A document with its customer data; `cab` and `terc` add to or replace the defaults.
void documento(Db &db, const QString &tp, const QString &serie, int num, const QDateTime &quando,
               const Valores &cab, const Valores &terc = {})
{
    Valores c{{u"TERCEIRO"_s, u"C9"_s}, {u"EXPEDIR"_s, u"T01"_s}};
    for (auto it = cab.cbegin(); it != cab.cend(); ++it)
        c.insert(it.key(), it.value());
    insereDocumento(db, tp, serie, num, 2026, quando, c);
    insereTerceiro(db, tp, serie, num, 2026,
                   terc.isEmpty() ? Valores{{u"NOME"_s, u"Outro"_s}} : terc);
}

void marcaAntiga(Db &db, const QString &tp, const QString &serie, int num, const QVariant &cl20)
{
    insere(db, u"CLDOCGC"_s,
           {{u"TIPODOC"_s, tp},
            {u"SERIE"_s, serie},
            {u"NDOC"_s, num},
            {u"ANO"_s, 2026},
            {u"CL20"_s, cl20},
            {u"CL05"_s, 7}});
}

void preencheBase(Db &db)
{
    demo::createSchema(db);
    Db::Transaction tx(db); // one disk sync for the whole fixture
    insere(db, u"EXPEDIR"_s, {{u"CODIGO"_s, u"T90"_s}, {u"DESCR"_s, u"Tape à cobrança"_s}});
    insere(db, u"EXPEDIR"_s, {{u"CODIGO"_s, u"T01"_s}, {u"DESCR"_s, u"Tape normal"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"1000-001"_s}, {u"DESCR"_s, u"LISBOA"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"1250-096"_s}, {u"DESCR"_s, u"LISBOA 2"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"4000-123"_s}, {u"DESCR"_s, u"PORTO"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"9999-999"_s}, {u"DESCR"_s, u"NUNCA"_s}});
    const Valores oficina{{u"NOME"_s, u"Oficina Conceição & Filhos, Lda."_s},
                          {u"MORADA"_s, u"Rua Sede"_s},
                          {u"LOCALIDA"_s, u"Porto"_s},
                          {u"CODPOST"_s, u"4000-123"_s}};
    const Valores entrega{{u"TERCEIRO"_s, u"C1"_s},
                          {u"NCONTRIB"_s, u"501234567"_s},
                          {u"MORADADSG"_s, u"Rua da Entrega, 1"_s},
                          {u"LOCALDSG"_s, u"Lisboa"_s},
                          {u"CDPOSTDSG"_s, u"1000-001"_s}};

    // Invoice of the second series at 23:30: amount, remark, a fractional quantity.
    Valores v = entrega;
    v.insert(u"EXPEDIR"_s, u"T90"_s);
    v.insert(u"TOTDOCMB"_s, 123.45);
    v.insert(u"PESOTOT"_s, 12.5);
    documento(db, u"FAC"_s, u"2"_s, 1, em(Dia, 23, 30), v, oficina);
    insereLinha(db, u"FAC"_s, u"2"_s, 1, 2026, 1, {{u"QUANT"_s, 2}});
    insereLinha(db, u"FAC"_s, u"2"_s, 1, 2026, 2, {{u"QUANT"_s, 0.5}});
    insereLinha(db, u"FAC"_s, u"2"_s, 1, 2026, 3, {{u"QUANT"_s, 99}, {u"TPLINHA"_s, 2}});

    // Invoice of the first series at midnight: no tax number, no delivery
    // address at all (NULL), no weight; its amount is not collected.
    documento(db, u"FAC"_s, u"1"_s, 2, em(Dia, 0, 0),
              {{u"TERCEIRO"_s, u"C2"_s}, {u"EXPEDIR"_s, u"T90"_s}, {u"TOTDOCMB"_s, 50}},
              {{u"NOME"_s, u"Maria Gonçalves"_s},
               {u"MORADA"_s, u"Av. da Liberdade, 200"_s},
               {u"LOCALIDA"_s, u"Lisboa"_s},
               {u"CODPOST"_s, u"1250-096"_s}});
    insereLinha(db, u"FAC"_s, u"1"_s, 2, 2026, 1, {{u"QUANT"_s, 3}});

    // Delivery note: blank delivery address (its postal code is ignored),
    // customer without locality, no lines, a name with blanks around it.
    documento(db, u"GR"_s, u"1"_s, 3, em(Dia, 10, 0),
              {{u"TERCEIRO"_s, u"C3"_s},
               {u"NCONTRIB"_s, u"123456789"_s},
               {u"EXPEDIR"_s, u"T30"_s},
               {u"TOTDOCMB"_s, 10},
               {u"PESOTOT"_s, 2},
               {u"MORADADSG"_s, u"   "_s},
               {u"LOCALDSG"_s, u""_s},
               {u"CDPOSTDSG"_s, u"9999-999"_s}},
              {{u"NOME"_s, u" Cliente Três  "_s}, {u"MORADA"_s, u"Rua Só"_s}});

    // Transport guide: delivery address whose locality is NULL; its CLDOCGC
    // row exists with an empty CL20 and another user field.
    v = entrega;
    v.insert(u"EXPEDIR"_s, u"T02"_s);
    v.insert(u"MORADADSG"_s, u"Rua Nova, 5"_s);
    v.insert(u"LOCALDSG"_s, QVariant());
    v.insert(u"CDPOSTDSG"_s, u"4000-123"_s);
    v.insert(u"TOTDOCMB"_s, 77);
    v.insert(u"PESOTOT"_s, 0.125);
    documento(db, u"GT"_s, u"1"_s, 4, em(Dia, 11, 0), v, oficina);
    insereLinha(db, u"GT"_s, u"1"_s, 4, 2026, 1, {{u"QUANT"_s, 1}});
    marcaAntiga(db, u"GT"_s, u"1"_s, 4, u""_s);

    // Already exported: listed only when asked.
    v = entrega;
    v.insert(u"EXPEDIR"_s, u"T54"_s);
    v.insert(u"PESOTOT"_s, 1);
    documento(db, u"GR"_s, u"1"_s, 13, em(Dia, 12, 0), v, oficina);
    marcaAntiga(db, u"GR"_s, u"1"_s, 13, u"01-12-2026"_s);

    // Never listed: the next day at midnight, the day before, cancelled, a
    // series not configured, a type paired with another type's series, a
    // shipping mode of another carrier, no shipping mode.
    documento(db, u"FAC"_s, u"1"_s, 5, em(Dia.addDays(1), 0, 0), {});
    documento(db, u"FAC"_s, u"1"_s, 12, em(Dia.addDays(-1), 23, 59), {});
    documento(db, u"FAC"_s, u"1"_s, 6, em(Dia, 12, 0), {{u"NVIAS"_s, -1}});
    documento(db, u"FAC"_s, u"3"_s, 7, em(Dia, 12, 0), {});
    documento(db, u"GT"_s, u"2"_s, 8, em(Dia, 12, 0), {});
    documento(db, u"GR"_s, u"2"_s, 9, em(Dia, 12, 0), {});
    documento(db, u"FAC"_s, u"1"_s, 10, em(Dia, 12, 0), {{u"EXPEDIR"_s, u"C02"_s}});
    documento(db, u"FAC"_s, u"1"_s, 11, em(Dia, 12, 0), {{u"EXPEDIR"_s, QVariant()}});
    tx.commit();
}

config::ConfiguracaoRsContreras configuracao()
{
    config::ConfiguracaoRsContreras c;
    c.Fatura = u"FAC"_s;
    c.SerieFatura1 = u"1"_s;
    c.SerieFatura2 = u"2"_s;
    c.GuiaTransporte = u"GT"_s;
    c.SerieGuiaTransporte = u"1"_s;
    c.GuiaRemessa = u"GR"_s;
    c.SerieGuiaRemessa = u"1"_s;
    return c;
}

} // namespace

class TestTape : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<GravadorComunicados> m_msg;
    int m_n = 0;

    using Caso = CasoTransportadora<EscritorTransportadora>;
    Caso novo(int tipo = config::Tape)
    {
        Caso k = novoCaso<EscritorTransportadora>(m_dir, m_n);
        config::GravaConfiguracaoRsContreras(k.config, configuracao());
        preencheBase(*k.db);
        k.w = exports::criaEscritorTransportadora(tipo);
        if (k.w)
            k.liga(m_msg->ouvinte());
        return k;
    }
    static QStringList chaves(const EscritorTransportadora &w, const RecordSet &rs)
    {
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << w.chave(rs, r)->texto();
        return out;
    }
    static QStringList ficheiros(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    }
    static QVariant campo(Db &db, const QString &coluna, const QString &tp, int num)
    {
        return db.scalar(u"SELECT "_s + coluna +
                             u" FROM CLDOCGC WHERE TIPODOC = ? AND NDOC = ? AND ANO = 2026"_s,
                         {tp, num});
    }
    static int marcados(Db &db, const QString &dia)
    {
        return db.scalar(u"SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = ?"_s, {dia}).toInt();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale::system().decimalPoint(), u","_s); // pinned by main()
        QVERIFY(m_dir.isValid());
        m_msg = std::make_shared<GravadorComunicados>();
        Clock::setFixed(Agora);
    }
    void init()
    {
        m_msg->limpa();
        Clock::setFixed(Agora);
    }

    // The day's invoices of both series, guides and delivery notes of the
    // configured pairs on the carrier's modes; the day is [00:00, 24:00).
    void listing_data()
    {
        QTest::addColumn<bool>("incluirEnviados");
        QTest::addColumn<QStringList>("esperado");
        const QStringList porEnviar{u"FAC/1/2/2026"_s, u"FAC/2/1/2026"_s, u"GR/1/3/2026"_s,
                                    u"GT/1/4/2026"_s};
        QTest::newRow("not yet exported") << false << porEnviar;
        QTest::newRow("exported ones too")
            << true << (QStringList(porEnviar.mid(0, 3)) << u"GR/1/13/2026"_s << u"GT/1/4/2026"_s);
    }
    void listing()
    {
        QFETCH(bool, incluirEnviados);
        QFETCH(QStringList, esperado);
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, incluirEnviados, rs));
        QCOMPARE(chaves(*k.w, rs), esperado);
        QCOMPARE(rs.columnNames(), carriers::cl_TAPE::colunas());
        QCOMPARE(rs.columnName(10), u"Observações"_s);
        QCOMPARE(k.w->colunasEscondidas(),
                 (QStringList{u"TPDOC"_s, u"SERIE"_s, u"NNUMDOC"_s, u"Ano"_s}));
    }

    // Each rule of the record on the document that shows it.
    void recordFields_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("linha");
        QTest::newRow(
            "second-series invoice: amount, remark, quantity in the system's form, Peso 12.5")
            << u"FAC/2/1/2026"_s
            << u"C1;501234567;Oficina Conceição & Filhos, Lda.;Rua da Entrega, 1 Lisboa;1000-001;LISBOA;002;2,5;12.50;123.45;Tape à cobrança;FAC/2/1/2026;;;;"_s;
        QTest::newRow(
            "first-series invoice: no tax number, NULL delivery address, NULL weight, no amount")
            << u"FAC/1/2/2026"_s
            << u"C2;;Maria Gonçalves;Av. da Liberdade, 200 Lisboa;1250-096;LISBOA 2;002;3;0.00;0.00;;FAC/1/2/2026;;;;"_s;
        QTest::newRow("delivery note: blank delivery address, customer without locality, no lines")
            << u"GR/1/3/2026"_s
            << u"C3;123456789; Cliente Três  ;Rua Só ;;;002;;2.00;0.00;;GR/1/3/2026;;;;"_s;
        QTest::newRow("transport guide: delivery address with a NULL locality, weight rounded")
            << u"GT/1/4/2026"_s
            << u"C1;501234567;Oficina Conceição & Filhos, Lda.;Rua Nova, 5 ;4000-123;PORTO;002;1;0.13;0.00;;GT/1/4/2026;;;;"_s;
    }
    void recordFields()
    {
        QFETCH(QString, documento);
        QFETCH(QString, linha);
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->ExportaFicheiro(rs));
        QVERIFY(k.w->Ficheiros_Fechar());
        const QString texto = PartnerFile::decodeCp1252(leBytes(k.w->ficheiros().constFirst()));
        const QStringList linhas = texto.split(u"\r\n"_s);
        const auto it = std::find_if(linhas.cbegin(), linhas.cend(), [&](const QString &l) {
            return l.section(u';', 11, 11) == documento;
        });
        QVERIFY2(it != linhas.cend(), qPrintable(texto));
        QCOMPARE(*it, linha);
    }

    // The whole file, byte for byte (Windows-1252, CR LF, order), its name,
    // the progress and the closing notice, for both writers.
    void referenceFiles_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("incluirEnviados");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("referencia");
        QTest::newRow("Tape") << int(config::Tape) << false << u"TAPE_20261212183005.txt"_s
                              << u"tape/tape.txt"_s;
        QTest::newRow("CTM, exported ones too")
            << int(config::CTM) << true << u"CTM_20261212183005.txt"_s
            << u"tape/ctm-enviados.txt"_s;
    }
    void referenceFiles()
    {
        QFETCH(int, tipo);
        QFETCH(bool, incluirEnviados);
        QFETCH(QString, nome);
        QFETCH(QString, referencia);
        Caso k = novo(tipo);
        QVERIFY(k.w);
        QCOMPARE(int(k.w->TipoDeExportacao), tipo);
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, incluirEnviados, rs));
        QList<std::pair<int, int>> progresso;
        k.w->defineProgresso([&](int atual, int total) { progresso.append({atual, total}); });
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->ExportaFicheiro(rs));
        QVERIFY2(k.w->Ficheiros_Fechar(), qPrintable(m_msg->erros.join(u'\n')));

        const QString caminho = k.pasta + u'/' + nome;
        QCOMPARE(k.w->ficheiros(), QStringList{caminho});
        QCOMPARE(ficheiros(k.pasta), QStringList{nome});
        QCOMPARE(progresso.count(), rs.RecordCount());
        QCOMPARE(progresso.last(), std::make_pair(rs.RecordCount(), rs.RecordCount()));
        QCOMPARE(m_msg->simples,
                 QStringList{u"Foi criado o ficheiro "_s + QDir::toNativeSeparators(caminho)});
        QVERIFY(m_msg->erros.isEmpty());
        ZUNEDI_COMPARE_REFERENCE(leBytes(caminho), referencia);
    }

    // A new CLDOCGC row holds only the key and CL20; an existing row keeps
    // its other fields; marked documents leave the listing until asked for,
    // and exporting them again writes the new date.
    void marking()
    {
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->ExportaFicheiro(rs));
        QVERIFY(k.w->Ficheiros_Fechar());

        QCOMPARE(marcados(*k.db, u"12-12-2026"_s), 4);
        QCOMPARE(
            k.db->scalar(
                    u"SELECT COUNT(*) FROM CLDOCGC WHERE TIPODOC = 'FAC' AND SERIE = '2' AND NDOC "
                    u"= 1"
                    " AND ANO = 2026 AND CL20 = '12-12-2026' AND CL01 IS NULL AND CL05 IS NULL"_s)
                .toInt(),
            1);
        QCOMPARE(campo(*k.db, u"CL05"_s, u"GT"_s, 4).toInt(), 7);
        QCOMPARE(campo(*k.db, u"CL20"_s, u"GR"_s, 13).toString(), u"01-12-2026"_s);

        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(rs.RecordCount(), 0);

        Clock::setFixed(QDateTime(Dia.addDays(1), QTime(8, 0)));
        QVERIFY(k.w->ListaDocumentos(Dia, true, rs));
        QCOMPARE(rs.RecordCount(), 5);
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->ExportaFicheiro(rs));
        QVERIFY(k.w->Ficheiros_Fechar());
        QCOMPARE(marcados(*k.db, u"13-12-2026"_s), 5);
        QCOMPARE(campo(*k.db, u"CL05"_s, u"GR"_s, 13).toInt(), 7);
        QCOMPARE(ficheiros(k.pasta),
                 (QStringList{u"TAPE_20261212183005.txt"_s, u"TAPE_20261213080000.txt"_s}));
    }

    // Driven as the screen drives it (all three steps, results unchecked):
    // the failing step answers false, the later ones too, the error names the
    // writer, and neither a file nor a mark is left.
    void failedRunsKeepNothing_data()
    {
        QTest::addColumn<QString>("avaria");
        QTest::addColumn<QString>("funcao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("missing folder")
            << u"pasta"_s << u"Ficheiros_Abrir"_s << u"A pasta de destino não existe"_s;
        QTest::newRow("folder not configured")
            << u"semPasta"_s << u"Ficheiros_Abrir"_s << u"não está configurada"_s;
        // Marks go to the database a batch at a time, the last when the run closes.
        QTest::newRow("third mark refused") << u"marca"_s << u"Ficheiros_Fechar"_s << u"recusado"_s;
        QTest::newRow("user-field table gone")
            << u"tabela"_s << u"Ficheiros_Fechar"_s << u"CLDOCGC"_s;
    }
    void failedRunsKeepNothing()
    {
        QFETCH(QString, avaria);
        QFETCH(QString, funcao);
        QFETCH(QString, texto);
        Caso k = novo();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        if (avaria == u"pasta"_s)
            config::GravaDirectoria(k.config, k.pasta + u"/nao-existe"_s);
        else if (avaria == u"semPasta"_s)
            config::GravaDirectoria(k.config, u"  "_s);
        else if (avaria == u"marca"_s) // GR/1/3, after two documents were written and marked
            k.db->exec(u"CREATE TRIGGER recusa BEFORE INSERT ON CLDOCGC WHEN NEW.NDOC = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'recusado'); END"_s);
        else
            k.db->exec(u"DROP TABLE CLDOCGC"_s);

        const bool aberto = k.w->Ficheiros_Abrir();
        const bool escrito = k.w->ExportaFicheiro(rs);
        const bool fechado = k.w->Ficheiros_Fechar();
        QCOMPARE(aberto, funcao != u"Ficheiros_Abrir"_s);
        QCOMPARE(escrito, funcao == u"Ficheiros_Fechar"_s);
        QVERIFY(!fechado);
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().contains(texto), qPrintable(m_msg->erros.first()));
        QVERIFY2(m_msg->erros.first().contains(u"Na função "_s + funcao + u" do cl_TAPE"_s),
                 qPrintable(m_msg->erros.first()));
        QVERIFY(m_msg->simples.isEmpty());
        QVERIFY(k.w->ficheiros().isEmpty());
        QCOMPARE(ficheiros(k.pasta), QStringList());
        if (avaria != u"tabela"_s)
            QCOMPARE(marcados(*k.db, u"12-12-2026"_s), 0);
    }

    // Listing and marking cost a bounded number of statements per document,
    // however many lines the documents have.
    void statementsPerDocument()
    {
        Caso k = novo();
        k.db->resetStatementCount();
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, true, rs));
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->ExportaFicheiro(rs));
        QVERIFY(k.w->Ficheiros_Fechar());
        // 1 listing + BEGIN/COMMIT + at most 2 per document (update, then insert when new).
        // + 6: the run's journal entry (table check, entry, its number, documents, files,
        // completion).
        QVERIFY2(k.db->statementCount() <= 3 + 6 + 2 * rs.RecordCount(),
                 qPrintable(QString::number(k.db->statementCount())));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Read by Qt when the system locale is first asked for; set after the
    // application so the C library's own locale stays as it was.
    qputenv("LC_ALL", "pt_PT.UTF-8");
    TestTape t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tape.moc"
