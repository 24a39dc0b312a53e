// The CARF and GoExpress shipment files against a small hand-made Sage
// database: the listing filters, the record (reference files, byte for
// byte), the routing of each document to its warehouse's file, the marking,
// and runs that must leave neither a file nor a mark behind.

#include "core/carriers/cl_rscontreras.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/partnerfile.h"
#include "core/tipos/tiposexportacao.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace zunedi;
using namespace zunedi::testes;
using carriers::EscritorTransportadora;

namespace {

const QDate Dia(2026, 12, 12);
const QString Nome = QStringLiteral("CARF_20261212183005.txt");
const QString NomeGo = QStringLiteral("GOExpress_20261212183005.txt");

QDateTime em(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

void documento(Db &db, const char *tp, const char *serie, int num, const QDateTime &data,
               const char *expedir, const Valores &extra = {}, const Valores &terceiro = {})
{
    Valores v = extra;
    v.insert(QStringLiteral("EXPEDIR"), s(expedir));
    insereDocumento(db, s(tp), s(serie), num, 2026, data, v);
    insereTerceiro(db, s(tp), s(serie), num, 2026, terceiro);
}

void linha(Db &db, const char *tp, const char *serie, int num, int numLinha, const QVariant &artigo,
           int tpLinha = 1, double quant = 1)
{
    insereLinha(db, s(tp), s(serie), num, 2026, numLinha,
                {{QStringLiteral("ARTIGO"), artigo},
                 {QStringLiteral("TPLINHA"), tpLinha},
                 {QStringLiteral("QUANT"), quant}});
}

// Articles and their warehouses: P1 in A1, P2 in A2, P9 in another one, PP
// in A1 written with blanks, PN with a NULL warehouse, PX without a row.
void preencheArtigos(Db &db)
{
    const std::pair<const char *, QVariant> artigos[] = {
        {"P1", s("A1")}, {"P2", s("A2")}, {"P9", s("A9")}, {"PP", s(" A1 ")}, {"PN", QVariant()},
    };
    for (const auto &[codigo, armazem] : artigos)
        insere(db, QStringLiteral("U_ZUN_ARTIGOS"),
               {{QStringLiteral("CODIGO"), s(codigo)}, {QStringLiteral("ARMAZEM"), armazem}});
}

void preencheBase(Db &db)
{
    demo::createSchema(db);
    preencheArtigos(db);
    const std::pair<const char *, const char *> modos[] = {
        {"101", "Carf Lisboa"},      {"CF9", "transportes carf"},  {"S02", "CARF Sul"},
        {"T", "CARF Total"},         {"X1", "CARF diversos"},      {"134", "CARF Norte"},
        {"C02", "CTT Normal"},       {"GE105", "GoExpress Norte"}, {"GF13", "GoExpress Frio"},
        {"GX1", "GoExpress outros"},
    };
    for (const auto &[codigo, descr] : modos)
        insere(db, QStringLiteral("EXPEDIR"),
               {{QStringLiteral("CODIGO"), s(codigo)}, {QStringLiteral("DESCR"), s(descr)}});
    for (const auto &[cod, descr] :
         {std::pair{"1000-001", "LISBOA"}, std::pair{"4000-123", "PORTO"},
          std::pair{"1250-096", "LISBOA"}})
        insere(db, QStringLiteral("CODPOST"),
               {{QStringLiteral("COD"), s(cod)}, {QStringLiteral("DESCR"), s(descr)}});
    insere(db, QStringLiteral("CLCLIE"),
           {{QStringLiteral("CODIGO"), s("C1")}, {QStringLiteral("CL01"), s("ZONA-N")}});
    insere(db, QStringLiteral("CLCLIE"), {{QStringLiteral("CODIGO"), s("C2")}});

    // FAC/A/1: first-series invoice late in the day, its own delivery address.
    documento(db, "FAC", "A", 1, em(Dia, 23, 30), "101",
              {{QStringLiteral("TERCEIRO"), s("C1")},
               {QStringLiteral("NCONTRIB"), s("501234567")},
               {QStringLiteral("TOTDOCMB"), 123.45},
               {QStringLiteral("PESOTOT"), 12.5},
               {QStringLiteral("MORADADSG"), s("Rua da Entrega, 1")},
               {QStringLiteral("LOCALDSG"), s("Lisboa")},
               {QStringLiteral("CDPOSTDSG"), s("1000-001")}},
              {{QStringLiteral("NOME"), s("Oficina Conceição, Lda.")},
               {QStringLiteral("MORADA"), s("Rua Sede")},
               {QStringLiteral("LOCALIDA"), s("Porto")},
               {QStringLiteral("CODPOST"), s("4000-123")}});
    linha(db, "FAC", "A", 1, 1, s("P1"), 1, 2);
    linha(db, "FAC", "A", 1, 2, s("P2"), 1, 3);
    linha(db, "FAC", "A", 1, 3, QVariant(), 2, 99); // a comment line counts for nothing

    // FAC/B/2: second-series invoice at midnight, blank delivery address, a
    // customer address without locality; its first article line (4) is in A2
    // although line 7 (A1) was inserted before it.
    documento(db, "FAC", "B", 2, em(Dia, 0, 0), "CF9",
              {{QStringLiteral("TERCEIRO"), s("C1")},
               {QStringLiteral("TOTDOCMB"), 50},
               {QStringLiteral("PESOTOT"), 1.25},
               {QStringLiteral("MORADADSG"), s("   ")},
               {QStringLiteral("CDPOSTDSG"), s("9999-999")}},
              {{QStringLiteral("NOME"), s("Auto Peças Sul")},
               {QStringLiteral("MORADA"), s("Av. da Liberdade, 200")},
               {QStringLiteral("CODPOST"), s("1250-096")}});
    linha(db, "FAC", "B", 2, 7, s("P1"));
    linha(db, "FAC", "B", 2, 1, QVariant(), 2);
    linha(db, "FAC", "B", 2, 2, s(""));
    linha(db, "FAC", "B", 2, 4, s("P2"), 1, 4);

    // GT/1/3: a guide without lines and with every nullable column NULL.
    documento(db, "GT", "1", 3, em(Dia, 9, 0), "S02");

    // GR/1/4: already exported; another user field must survive a new mark.
    documento(db, "GR", "1", 4, em(Dia, 10, 0), "T",
              {{QStringLiteral("TERCEIRO"), s("C1")}, {QStringLiteral("PESOTOT"), 2}},
              {{QStringLiteral("NOME"), s("Cliente Um")}});
    linha(db, "GR", "1", 4, 1, s("PP"));
    insere(db, QStringLiteral("CLDOCGC"),
           {{QStringLiteral("TIPODOC"), s("GR")},
            {QStringLiteral("SERIE"), s("1")},
            {QStringLiteral("NDOC"), 4},
            {QStringLiteral("ANO"), 2026},
            {QStringLiteral("CL20"), s("01-12-2026")},
            {QStringLiteral("CL05"), 7}});

    // GR/1/5: a CARF mode without a service code, another warehouse.
    documento(db, "GR", "1", 5, em(Dia, 11, 0), "X1", {{QStringLiteral("TERCEIRO"), s("C2")}},
              {{QStringLiteral("NOME"), s("O'Neil & Filhos")}});
    linha(db, "GR", "1", 5, 1, s("P9"));

    // FAC/A/6: amounts stored with a decimal comma; customer without CL01.
    documento(db, "FAC", "A", 6, em(Dia, 12, 0), "134",
              {{QStringLiteral("TERCEIRO"), s("C2")},
               {QStringLiteral("TOTDOCMB"), s("1234,5")},
               {QStringLiteral("PESOTOT"), s("2,75")}},
              {{QStringLiteral("NOME"), s("Garagem Central")},
               {QStringLiteral("MORADA"), s("Rua Direita")},
               {QStringLiteral("LOCALIDA"), s("Braga")}});
    linha(db, "FAC", "A", 6, 1, s("PX"), 1, 2.5);

    // Never listed for CARF: next day, cancelled, series not configured, CTT mode.
    documento(db, "FAC", "A", 7, em(Dia.addDays(1), 0, 0), "101");
    documento(db, "FAC", "A", 8, em(Dia, 12, 0), "101", {{QStringLiteral("NVIAS"), -1}});
    documento(db, "FAC", "C", 9, em(Dia, 12, 0), "101");
    documento(db, "GT", "1", 10, em(Dia, 12, 0), "C02");

    // GoExpress: GE and GF modes, not GX.
    documento(db, "GT", "1", 11, em(Dia, 14, 0), "GE105",
              {{QStringLiteral("TERCEIRO"), s("C1")}, {QStringLiteral("PESOTOT"), 3}},
              {{QStringLiteral("NOME"), s("Cliente Um")},
               {QStringLiteral("MORADA"), s("Rua Sede")},
               {QStringLiteral("LOCALIDA"), s("Porto")},
               {QStringLiteral("CODPOST"), s("4000-123")}});
    linha(db, "GT", "1", 11, 1, s("P1"), 1, 6);
    documento(db, "FAC", "A", 12, em(Dia, 15, 0), "GF13",
              {{QStringLiteral("TERCEIRO"), s("C2")}, {QStringLiteral("TOTDOCMB"), 80.1}},
              {{QStringLiteral("NOME"), s("Garagem Central")}});
    linha(db, "FAC", "A", 12, 1, s("PN"));
    documento(db, "GT", "1", 13, em(Dia, 15, 0), "GX1");
}

config::ConfiguracaoRsContreras configuracao(const QString &base)
{
    config::ConfiguracaoRsContreras c;
    c.Fatura = s("FAC");
    c.SerieFatura1 = s("A");
    c.SerieFatura2 = s("B");
    c.GuiaRemessa = s("GR");
    c.SerieGuiaRemessa = s("1");
    c.GuiaTransporte = s("GT");
    c.SerieGuiaTransporte = s("1");
    c.Armazem1 = s("A1");
    c.Armazem2 = s("A2");
    c.Percurso1 = base + QStringLiteral("/arm1");
    c.Percurso2 = base + QStringLiteral("/arm2/"); // a trailing separator gets no second one
    return c;
}

QStringList chaves(const EscritorTransportadora &w, const RecordSet &rs)
{
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << w.chave(rs, r)->texto();
    return out;
}

} // namespace

class TestRsContreras : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<GravadorComunicados> m_msg;
    int m_n = 0;

    struct Caso : CasoTransportadora<EscritorTransportadora> {
        QString pasta1, pasta2; ///< the two warehouse folders
        config::ConfiguracaoRsContreras cfg;

        void grava() const { config::GravaConfiguracaoRsContreras(config, cfg); }
        RecordSet lista(bool incluirEnviados = false) const
        {
            RecordSet rs;
            if (!w->ListaDocumentos(Dia, incluirEnviados, rs))
                qFatal("listing failed: %s", qPrintable(w->errorString()));
            return rs;
        }
        bool exporta(RecordSet &rs) const
        {
            rs.MoveFirst();
            return w->Ficheiros_Abrir() && w->ExportaFicheiro(rs) && w->Ficheiros_Fechar();
        }
        QString marca(const char *tp, const char *serie, int num) const
        {
            return db
                ->scalar(QStringLiteral("SELECT CL20 FROM CLDOCGC WHERE TIPODOC = ? AND SERIE = ? "
                                        "AND NDOC = ? AND ANO = 2026"),
                         {s(tp), s(serie), num})
                .toString();
        }
    };

    // A fresh database (the base fixture unless `preenche` says otherwise),
    // two warehouse folders and a configuration; the writer comes from the
    // factory, as the screens and the command line get it.
    Caso novo(int tipo = config::CARF, void (*preenche)(Db &) = preencheBase)
    {
        Caso k;
        static_cast<CasoTransportadora<EscritorTransportadora> &>(k) =
            novoCaso<EscritorTransportadora>(
                m_dir, m_n, {.armazens = {QStringLiteral("arm1"), QStringLiteral("arm2")}});
        k.pasta1 = k.armazens.at(0);
        k.pasta2 = k.armazens.at(1);
        k.cfg = configuracao(k.raiz);
        k.grava();
        preenche(*k.db);
        k.w = exports::criaEscritorTransportadora(tipo);
        if (!k.w)
            qFatal("no writer for export type %d", tipo);
        k.liga(m_msg->ouvinte());
        return k;
    }
    static QStringList ficheiros(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    }
    static QStringList linhas(const QString &path)
    {
        QString t = PartnerFile::decodeCp1252(leBytes(path));
        t.chop(2);
        return t.isEmpty() ? QStringList() : t.split(QStringLiteral("\r\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_msg = std::make_shared<GravadorComunicados>();
        Clock::setFixed(QDateTime(Dia, QTime(18, 30, 5)));
    }
    void init() { m_msg->limpa(); }

    void listing_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("incluirEnviados");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QStringList>("servicos");
        // Description containing CARF in any case; the whole day, midnight
        // included and the next midnight not; document key order.
        QTest::newRow("CARF") << int(config::CARF) << false
                              << QStringList{s("FAC/A/1/2026"), s("FAC/A/6/2026"),
                                             s("FAC/B/2/2026"), s("GR/1/5/2026"), s("GT/1/3/2026")}
                              << QStringList{s("10"), s("13"), s("12"), s(""), s("S")};
        QTest::newRow("CARF with exported documents")
            << int(config::CARF) << true
            << QStringList{s("FAC/A/1/2026"), s("FAC/A/6/2026"), s("FAC/B/2/2026"),
                           s("GR/1/4/2026"),  s("GR/1/5/2026"),  s("GT/1/3/2026")}
            << QStringList{s("10"), s("13"), s("12"), s("T"), s(""), s("S")};
        // Modes whose code starts with GE or GF; the service is the code's last two characters.
        QTest::newRow("GoExpress")
            << int(config::GoExpress) << false << QStringList{s("FAC/A/12/2026"), s("GT/1/11/2026")}
            << QStringList{s("13"), s("05")};
    }
    void listing()
    {
        QFETCH(int, tipo);
        QFETCH(bool, incluirEnviados);
        QFETCH(QStringList, esperadas);
        QFETCH(QStringList, servicos);
        Caso k = novo(tipo);
        QCOMPARE(k.w->TipoDeExportacao, qint16(tipo));
        const RecordSet rs = k.lista(incluirEnviados);
        QCOMPARE(rs.columnNames(), carriers::cl_rsContreras::colunas());
        QCOMPARE(k.w->colunasEscondidas(), rs.columnNames().mid(17));
        QCOMPARE(chaves(*k.w, rs), esperadas);
        QStringList l;
        for (int r = 0; r < rs.RecordCount(); ++r)
            l << sTrataNulos(rs.value(r, QStringLiteral("L")));
        QCOMPARE(l, servicos);
    }

    // Both warehouse files of a CARF run, and a GoExpress run whose
    // documents all leave from warehouse 1 (its second file is dropped).
    void referenceFiles_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("referencia1");
        QTest::addColumn<QString>("referencia2");
        QTest::newRow("CARF") << int(config::CARF) << Nome << s("carf/armazem1.txt")
                              << s("carf/armazem2.txt");
        QTest::newRow("GoExpress")
            << int(config::GoExpress) << NomeGo << s("carf/goexpress.txt") << QString();
    }
    void referenceFiles()
    {
        QFETCH(int, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, referencia1);
        QFETCH(QString, referencia2);
        Caso k = novo(tipo);
        RecordSet rs = k.lista();
        QList<std::pair<int, int>> progresso;
        k.w->defineProgresso([&](int atual, int total) { progresso.append({atual, total}); });
        QVERIFY2(k.exporta(rs), qPrintable(m_msg->erros.join(u'\n')));
        QCOMPARE(progresso.count(), rs.RecordCount());

        const QString f1 = k.pasta1 + u'/' + nome, f2 = k.pasta2 + u'/' + nome;
        QStringList esperados{f1};
        if (!referencia2.isEmpty())
            esperados << f2;
        QCOMPARE(k.w->ficheiros(), esperados);
        QCOMPARE(ficheiros(k.pasta1), QStringList{nome});
        QCOMPARE(ficheiros(k.pasta2), referencia2.isEmpty() ? QStringList() : QStringList{nome});
        QCOMPARE(m_msg->avisos,
                 QStringList{s("Foram criados os ficheiros: \r\n") + esperados.join(s("\r\n"))});
        ZUNEDI_COMPARE_REFERENCE(leBytes(f1), referencia1);
        if (!referencia2.isEmpty())
            ZUNEDI_COMPARE_REFERENCE(leBytes(f2), referencia2);
    }

    // The fields that depend on the document: the amount and the customer
    // field only for invoices of the first series, decimal points, the
    // delivery address or the customer's own.
    void recordFields_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("campo"); // 1-based
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("sistema"); // the system's locale; empty: as the test runs (C)
        QTest::newRow("first series: amount")
            << s("FAC/A/1/2026") << 10 << s("123.45") << QString();
        QTest::newRow("first series: H and O")
            << s("FAC/A/1/2026") << 15 << s("FAC/A/1/2026 ZONA-N") << QString();
        QTest::newRow("first series, comma amount")
            << s("FAC/A/6/2026") << 10 << s("1234.5") << QString();
        QTest::newRow("first series, no O")
            << s("FAC/A/6/2026") << 15 << s("FAC/A/6/2026 ") << QString();
        QTest::newRow("comma weight") << s("FAC/A/6/2026") << 13 << s("2.75") << QString();
        QTest::newRow("second series: no amount") << s("FAC/B/2/2026") << 10 << s("0") << QString();
        QTest::newRow("second series: H alone")
            << s("FAC/B/2/2026") << 15 << s("FAC/B/2/2026") << QString();
        QTest::newRow("guide: no amount") << s("GR/1/5/2026") << 10 << s("0") << QString();
        QTest::newRow("guide: H alone") << s("GT/1/3/2026") << 15 << s("GT/1/3/2026") << QString();
        QTest::newRow("delivery address")
            << s("FAC/A/1/2026") << 4 << s("Rua da Entrega, 1 Lisboa") << QString();
        QTest::newRow("delivery postal name") << s("FAC/A/1/2026") << 6 << s("LISBOA") << QString();
        QTest::newRow("blank delivery: customer address")
            << s("FAC/B/2/2026") << 4 << s("Av. da Liberdade, 200 ") << QString();
        QTest::newRow("blank delivery: customer postal code")
            << s("FAC/B/2/2026") << 5 << s("1250-096") << QString();
        QTest::newRow("article quantities only") << s("FAC/A/1/2026") << 14 << s("5") << QString();
        // The quantity is written as the system writes numbers; the amounts always with a point.
        QTest::newRow("quantity, Portuguese system")
            << s("FAC/A/6/2026") << 14 << s("2,5") << s("pt_PT");
        QTest::newRow("weight, Portuguese system")
            << s("FAC/A/6/2026") << 13 << s("2.75") << s("pt_PT");
        QTest::newRow("amount, Portuguese system")
            << s("FAC/A/6/2026") << 10 << s("1234.5") << s("pt_PT");
    }
    void recordFields()
    {
        QFETCH(QString, documento);
        QFETCH(int, campo);
        QFETCH(QString, valor);
        QFETCH(QString, sistema);
        const QLocale antes;
        const auto repoe = qScopeGuard([&] { QLocale::setDefault(antes); });
        if (!sistema.isEmpty())
            QLocale::setDefault(QLocale(sistema));
        Caso k = novo();
        RecordSet rs = k.lista();
        QVERIFY(k.exporta(rs));
        const QStringList todas = linhas(k.pasta1 + u'/' + Nome) + linhas(k.pasta2 + u'/' + Nome);
        QStringList encontradas;
        for (const QString &l : todas)
            if (l.split(u';').value(7) == documento)
                encontradas << l;
        QCOMPARE(encontradas.size(), 1);
        const QStringList campos = encontradas.first().split(u';');
        QCOMPARE(campos.size(), 17);
        QCOMPARE(campos.at(campo - 1), valor);
    }

    // One document per case; its first article line by line number decides.
    void warehouseRouting_data()
    {
        QTest::addColumn<QStringList>("linhasDoc"); // "NUMLINHA:TPLINHA:ARTIGO", in insertion order
        QTest::addColumn<int>("ficheiro");
        QTest::newRow("article without a warehouse row") << QStringList{s("1:1:PX")} << 1;
        QTest::newRow("NULL warehouse") << QStringList{s("1:1:PN")} << 1;
        QTest::newRow("warehouse 1") << QStringList{s("1:1:P1")} << 1;
        QTest::newRow("warehouse 1 with blanks") << QStringList{s("1:1:PP")} << 1;
        QTest::newRow("warehouse 2") << QStringList{s("1:1:P2")} << 2;
        QTest::newRow("another warehouse") << QStringList{s("1:1:P9")} << 2;
        QTest::newRow("no lines") << QStringList{} << 2;
        QTest::newRow("only a comment and a blank article")
            << QStringList{s("1:2:P1"), s("2:1:")} << 2;
        QTest::newRow("lowest line number, not first inserted")
            << QStringList{s("9:1:P1"), s("3:1:P2")} << 2;
        QTest::newRow("lowest line number wins for warehouse 1")
            << QStringList{s("9:1:P2"), s("3:1:P1"), s("1:2:P2")} << 1;
    }
    void warehouseRouting()
    {
        QFETCH(QStringList, linhasDoc);
        QFETCH(int, ficheiro);
        Caso k = novo(config::CARF, [](Db &db) {
            demo::createSchema(db);
            preencheArtigos(db);
            insere(db, QStringLiteral("EXPEDIR"),
                   {{QStringLiteral("CODIGO"), s("101")}, {QStringLiteral("DESCR"), s("CARF")}});
            documento(db, "GT", "1", 1, em(Dia, 9, 0), "101");
        });
        for (const QString &l : linhasDoc) {
            const QStringList p = l.split(u':');
            linha(*k.db, "GT", "1", 1, p.at(0).toInt(), p.at(2), p.at(1).toInt());
        }
        RecordSet rs = k.lista();
        QCOMPARE(rs.RecordCount(), 1);
        QVERIFY(k.exporta(rs));
        const QStringList l1 = linhas(k.pasta1 + u'/' + Nome);
        const QStringList l2 = QFileInfo::exists(k.pasta2 + u'/' + Nome)
                                   ? linhas(k.pasta2 + u'/' + Nome)
                                   : QStringList();
        QCOMPARE(l1.size(), ficheiro == 1 ? 1 : 0);
        QCOMPARE(l2.size(), ficheiro == 2 ? 1 : 0);
    }

    // The first file stays even when empty; the second only when it got a
    // line, and the closing notice names only the files that exist.
    void filesKept_data()
    {
        QTest::addColumn<QStringList>("documentos");
        QTest::addColumn<int>("linhas1");
        QTest::addColumn<int>("linhas2"); // -1: no second file
        QTest::newRow("warehouse 1 only")
            << QStringList{s("FAC/A/1/2026"), s("FAC/A/6/2026")} << 2 << -1;
        QTest::newRow("warehouse 2 only") << QStringList{s("GT/1/3/2026")} << 0 << 1;
        QTest::newRow("nothing") << QStringList{} << 0 << -1;
    }
    void filesKept()
    {
        QFETCH(QStringList, documentos);
        QFETCH(int, linhas1);
        QFETCH(int, linhas2);
        Caso k = novo();
        RecordSet rs = k.lista();
        for (int r = rs.RecordCount() - 1; r >= 0; --r)
            if (!documentos.contains(k.w->chave(rs, r)->texto()))
                rs.removeRow(r);
        QVERIFY(k.exporta(rs));
        const QString f1 = k.pasta1 + u'/' + Nome, f2 = k.pasta2 + u'/' + Nome;
        QCOMPARE(linhas(f1).size(), linhas1);
        QCOMPARE(QFileInfo::exists(f2), linhas2 >= 0);
        QCOMPARE(ficheiros(k.pasta2).size(), linhas2 >= 0 ? 1 : 0); // no temporary left either
        if (linhas2 >= 0)
            QCOMPARE(linhas(f2).size(), linhas2);
        const QStringList esperados = linhas2 >= 0 ? QStringList{f1, f2} : QStringList{f1};
        QCOMPARE(k.w->ficheiros(), esperados);
        QCOMPARE(m_msg->avisos,
                 QStringList{s("Foram criados os ficheiros: \r\n") + esperados.join(s("\r\n"))});
    }

    // Marks: CL20 = the export day, a missing row created with its key only,
    // other user fields untouched; marked documents leave the listing and
    // come back, to be marked again, when asked for.
    void markingAndExclusion()
    {
        Caso k = novo();
        RecordSet rs = k.lista();
        QVERIFY(k.exporta(rs));
        for (const auto &[tp, serie, num] :
             {std::tuple{"FAC", "A", 1}, std::tuple{"FAC", "B", 2}, std::tuple{"GT", "1", 3},
              std::tuple{"GR", "1", 5}, std::tuple{"FAC", "A", 6}})
            QCOMPARE(k.marca(tp, serie, num), s("12-12-2026"));
        QCOMPARE(k.marca("GR", "1", 4), s("01-12-2026"));
        QCOMPARE(k.db->scalar(QStringLiteral("SELECT COUNT(*) FROM CLDOCGC WHERE TIPODOC = 'FAC' "
                                             "AND NDOC = 1 AND CL01 IS NULL AND CL05 IS NULL"))
                     .toInt(),
                 1);
        QCOMPARE(k.lista().RecordCount(), 0);

        Clock::setFixed(QDateTime(Dia.addDays(1), QTime(8, 0)));
        rs = k.lista(true);
        QCOMPARE(rs.RecordCount(), 6);
        const bool ok = k.exporta(rs);
        Clock::setFixed(QDateTime(Dia, QTime(18, 30, 5)));
        QVERIFY(ok);
        QCOMPARE(k.marca("GR", "1", 4), s("13-12-2026"));
        QCOMPARE(k.db->scalar(QStringLiteral(
                                  "SELECT CL05 FROM CLDOCGC WHERE TIPODOC = 'GR' AND NDOC = 4"))
                     .toInt(),
                 7);
    }

    // Runs refused or failed: one error naming this writer, no file (nor a
    // temporary one) in either folder, no mark.
    void failedRunsKeepNothing_data()
    {
        QTest::addColumn<QString>("avaria");
        QTest::addColumn<QString>("texto");
        QTest::newRow("missing folder 1") << s("pasta1") << s("A pasta de destino não existe");
        QTest::newRow("missing folder 2") << s("pasta2") << s("A pasta de destino não existe");
        QTest::newRow("folder 2 not configured")
            << s("semPasta2") << s("Armazem 2 não está configurado");
        QTest::newRow("same folder, spelt differently") << s("mesma") << s("são a mesma pasta");
        QTest::newRow("database refuses a mark mid-run") << s("marca") << s("recusado");
    }
    void failedRunsKeepNothing()
    {
        QFETCH(QString, avaria);
        QFETCH(QString, texto);
        Caso k = novo();
        RecordSet rs = k.lista();
        if (avaria == s("pasta1"))
            k.cfg.Percurso1 = k.raiz + QStringLiteral("/nao-existe");
        else if (avaria == s("pasta2"))
            k.cfg.Percurso2 = k.raiz + QStringLiteral("/nao-existe");
        else if (avaria == s("semPasta2"))
            k.cfg.Percurso2 = s("  ");
        else if (avaria == s("mesma"))
            k.cfg.Percurso2 = k.raiz + QStringLiteral("/arm2/../arm1/");
        else // the third document's mark (a new CLDOCGC row) is refused
            k.db->exec(
                QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON CLDOCGC WHEN NEW.NDOC = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        k.grava();
        QVERIFY(!k.exporta(rs));
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().contains(texto), qPrintable(m_msg->erros.first()));
        QVERIFY(m_msg->erros.first().contains(s("do cl_rsContreras")));
        QCOMPARE(m_msg->avisos, QStringList());
        QCOMPARE(ficheiros(k.pasta1), QStringList());
        QCOMPARE(ficheiros(k.pasta2), QStringList());
        QCOMPARE(
            k.db->scalar(QStringLiteral("SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = '12-12-2026'"))
                .toInt(),
            0);
        QCOMPARE(k.w->ficheiros(), QStringList());
    }

    // The warehouse comes with the listing: a run costs its marks, two
    // statements per batch of documents, and nothing per document, however
    // many documents and lines; the documents still reach their files.
    void statementsPerRun_data()
    {
        QTest::addColumn<int>("extra"); // documents added to the day, P1 and P2 in turn
        QTest::newRow("a few documents") << 0;
        QTest::newRow("more than one batch") << 450;
    }
    void statementsPerRun()
    {
        QFETCH(int, extra);
        Caso k = novo();
        {
            Db::Transaction tx(*k.db);
            for (int i = 0; i < extra; ++i) {
                documento(*k.db, "GT", "1", 100 + i, em(Dia, 13, 0), "101");
                linha(*k.db, "GT", "1", 100 + i, 1, s(i % 2 ? "P2" : "P1"), 1, 2);
            }
            tx.commit();
        }
        RecordSet rs = k.lista();
        QCOMPARE(rs.RecordCount(), 5 + extra);
        k.db->resetStatementCount();
        QVERIFY(k.exporta(rs));
        // BEGIN, the type's lock and COMMIT; the journal's entry (table
        // check, entry, its number, files, completion); per 400 documents the
        // UPDATE and the INSERT of the marks, per 250 the journal's list of
        // documents.
        const int n = rs.RecordCount();
        QVERIFY2(k.db->statementCount() <= 3 + 5 + 2 * ((n + 399) / 400) + (n + 249) / 250,
                 qPrintable(QString::number(k.db->statementCount())));
        QCOMPARE(linhas(k.pasta1 + u'/' + Nome).size(), 2 + extra / 2);
        QCOMPARE(linhas(k.pasta2 + u'/' + Nome).size(), 3 + extra / 2);
    }
};

QTEST_GUILESS_MAIN(TestRsContreras)
#include "tst_rscontreras.moc"
