// The Urbanos delivery-note files and the TAS control file against a small
// hand-made Sage database: the listing (four kinds of document, delivery-note
// invoices left out, the configurable stamp field), the three files (reference
// files, byte for byte), the stamps, the statements per document, and the
// delivery with a real sshd and a real SMTP server, failures included.
// The system locale is pinned to pt_PT so that the decimal comma is seen.

#include "core/carriers/cl_tas.h"
#include "core/carriers/cl_urbanos.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/partnerfile.h"
#include "core/tipos/tiposexportacao.h"
#include "fixtures/smtpserver.h"
#include "fixtures/sshdserver.h"
#include "support/basedadosteste.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;
using carriers::cl_TAS;
using carriers::cl_urbanos;

namespace {

const QDate Dia(2026, 12, 12);
const QDateTime Agora(QDate(2026, 12, 13), QTime(9, 15, 30));
const QString Hoje = u"13-12-2026"_s;

void documento(Db &db, const QString &tp, const QString &serie, int num, const Valores &cab,
               const Valores &terc)
{
    Valores c{{u"TERCEIRO"_s, u"C1"_s}, {u"TPTERC"_s, 1}, {u"EXPEDIR"_s, u"URB"_s}};
    for (auto it = cab.cbegin(); it != cab.cend(); ++it)
        c.insert(it.key(), it.value());
    insereDocumento(db, tp, serie, num, 2026, QDateTime(Dia, QTime(0, 0)), c);
    insereTerceiro(db, tp, serie, num, 2026, terc);
}

void linha(Db &db, const QString &tp, int num, int n, const QString &artigo, const QVariant &qtd,
           const QVariant &valor, const Valores &extra = {})
{
    Valores v{{u"ARTIGO"_s, artigo},
              {u"DESCR"_s, QString(u"Artigo "_s + artigo)},
              {u"QTDORIG"_s, qtd},
              {u"VALORO"_s, valor}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insereLinha(db, tp, u"1"_s, num, 2026, n, v);
}

void preencheBase(Db &db)
{
    demo::createSchema(db);
    Db::Transaction tx(db);
    insere(db, u"PAISES"_s, {{u"COD"_s, u"PT"_s}, {u"CODINTRA"_s, u"PT"_s}});
    insere(db, u"PAISES"_s, {{u"COD"_s, u"ES"_s}, {u"CODINTRA"_s, u"ES"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"4000-123"_s}, {u"DESCR"_s, u"PORTO"_s}});
    insere(db, u"CODPOST"_s, {{u"COD"_s, u"28001"_s}, {u"DESCR"_s, u"MADRID"_s}});
    insere(db, u"CLIENTES"_s,
           {{u"CODIGO"_s, u"C1"_s},
            {u"PAIS"_s, u"PT"_s},
            {u"NCONTRIB"_s, u"501234567"_s},
            {u"TELEF"_s, u"220000001"_s},
            {u"FAX"_s, u"220000002"_s},
            {u"TELEX"_s, u"910000003"_s}});
    insere(db, u"CLIENTES"_s,
           {{u"CODIGO"_s, u"C2"_s}, {u"PAIS"_s, u"PT"_s}, {u"NCONTRIB"_s, u"123456789"_s}});
    // Delivery address with street (abroad) and one without street.
    insere(db, u"MORADAS"_s,
           {{u"TPTERC"_s, 1},
            {u"TERCEIRO"_s, u"C1"_s},
            {u"CDMORADA"_s, u"E1"_s},
            {u"DESCR"_s, u"  Armazém Madrid  "_s},
            {u"MORADA"_s, u"Calle Mayor; 1"_s},
            {u"CDPOSTAL"_s, u"28001"_s},
            {u"LOCAL"_s, u"Madrid"_s},
            {u"PAÍS"_s, u"ES"_s},
            {u"TELEF"_s, u"+34 1"_s},
            {u"FAX"_s, u"+34 2"_s},
            {u"TELEX"_s, u"+34 3"_s}});
    insere(db, u"MORADAS"_s,
           {{u"TPTERC"_s, 1},
            {u"TERCEIRO"_s, u"C1"_s},
            {u"CDMORADA"_s, u"E2"_s},
            {u"DESCR"_s, u"Sem rua"_s},
            {u"LOCAL"_s, u"Algures"_s}});
    insere(db, u"ARTIGOS"_s, {{u"CODIGO"_s, u"A1"_s}, {u"PESO"_s, 1.2345}, {u"VOLUME"_s, 0.0025}});
    insere(db, u"ARTIGOS"_s, {{u"CODIGO"_s, u"A2"_s}, {u"PESO"_s, 0.5}, {u"VOLUME"_s, 0.001}});
    insere(db, u"ARTIGOS"_s, {{u"CODIGO"_s, u"A3"_s}});
    insere(db, u"CBARRAS"_s,
           {{u"CODIGO"_s, u"5601234567890"_s}, {u"ARTIGO"_s, u"A1"_s}, {u"TIPO"_s, 3}});
    insere(db, u"CBARRAS"_s,
           {{u"CODIGO"_s, u"0000000000001"_s}, {u"ARTIGO"_s, u"A1"_s}, {u"TIPO"_s, 1}});

    const Valores porto{{u"NOME"_s, u"Oficina Conceição"_s},
                        {u"MORADA"_s, u"Rua da Sede, 10"_s},
                        {u"CODPOST"_s, u"4000-123"_s},
                        {u"LOCALIDA"_s, u"Porto"_s}};

    // Invoice to the Madrid delivery address: 2 qualifying lines and two that
    // do not count (a text line, a zero quantity); a remark with ";" and a tab.
    documento(db, u"FAC"_s, u"1"_s, 1,
              {{u"ONDEENTR"_s, u"E1"_s},
               {u"MBORI"_s, 123.45},
               {u"BASE1ORI"_s, 100},
               {u"OBSERV"_s, u"Entregar; de manhã\tportão 2"_s}},
              porto);
    linha(db, u"FAC"_s, 1, 1, u"A1"_s, 2, 20.0);
    linha(db, u"FAC"_s, 1, 2, u"A2"_s, 0.5, 3.335);
    linha(db, u"FAC"_s, 1, 3, u"A1"_s, 1, 1, {{u"TPLINHA"_s, 2}});
    linha(db, u"FAC"_s, 1, 4, u"A2"_s, 0, 1);

    // Delivery note: a name of 130 characters, a postal code without
    // description, no delivery address; 1 line of an article without weight.
    documento(db, u"GR"_s, u"1"_s, 2, {{u"TERCEIRO"_s, u"C2"_s}, {u"MBORI"_s, 50}},
              {{u"NOME"_s, QString(u"N"_s.repeated(40) + u"O"_s.repeated(40) + u"P"_s.repeated(40) +
                                   u"QQQQQQQQQQ"_s)},
               {u"MORADA"_s, u"Rua Longa"_s},
               {u"CODPOST"_s, u"9999-000"_s},
               {u"LOCALIDA"_s, u"Vila"_s}});
    linha(db, u"GR"_s, 2, 1, u"A3"_s, 1, 0);

    // Cash sale to an address without street: the customer's data are repeated; 4 lines.
    documento(db, u"VD"_s, u"1"_s, 3, {{u"ONDEENTR"_s, u"E2"_s}, {u"MBORI"_s, -7.5}}, porto);
    for (int n = 1; n <= 4; ++n)
        linha(db, u"VD"_s, 3, n, n % 2 ? u"A1"_s : u"A2"_s, n, n * 1.5);

    // Transport guide without qualifying lines: listed, never written nor stamped.
    documento(db, u"GT"_s, u"1"_s, 4, {}, porto);
    linha(db, u"GT"_s, 4, 1, u""_s, 1, 1);

    // Never listed: an invoice made from a delivery note, another carrier,
    // cancelled, a series not configured, the next day.
    documento(db, u"FAC"_s, u"1"_s, 5, {}, porto);
    linha(db, u"FAC"_s, 5, 1, u"A1"_s, 1, 1, {{u"ORDOC"_s, u"GR"_s}});
    documento(db, u"FAC"_s, u"1"_s, 6, {{u"EXPEDIR"_s, u"OUT"_s}}, porto);
    documento(db, u"FAC"_s, u"1"_s, 7, {{u"NVIAS"_s, -1}}, porto);
    insereDocumento(db, u"FAC"_s, u"2"_s, 8, 2026, QDateTime(Dia, QTime(10, 0)),
                    {{u"EXPEDIR"_s, u"URB"_s}});
    insereTerceiro(db, u"FAC"_s, u"2"_s, 8, 2026, porto);
    insereDocumento(db, u"FAC"_s, u"1"_s, 9, 2026, QDateTime(Dia.addDays(1), QTime(0, 0)),
                    {{u"EXPEDIR"_s, u"URB"_s}});
    insereTerceiro(db, u"FAC"_s, u"1"_s, 9, 2026, porto);

    // Stamped before: in CL20 (listed only when asked, or with field 5) and in CL05.
    documento(db, u"FAC"_s, u"1"_s, 10, {}, porto);
    linha(db, u"FAC"_s, 10, 1, u"A2"_s, 1, 1);
    insere(db, u"CLDOCGC"_s,
           {{u"TIPODOC"_s, u"FAC"_s},
            {u"SERIE"_s, u"1"_s},
            {u"NDOC"_s, 10},
            {u"ANO"_s, 2026},
            {u"CL20"_s, u"01-12-2026"_s},
            {u"CL01"_s, u"outro"_s}});
    documento(db, u"FAC"_s, u"1"_s, 11, {}, porto);
    insere(db, u"CLDOCGC"_s,
           {{u"TIPODOC"_s, u"FAC"_s},
            {u"SERIE"_s, u"1"_s},
            {u"NDOC"_s, 11},
            {u"ANO"_s, 2026},
            {u"CL05"_s, u"01-12-2026"_s}});
    tx.commit();
}

// Documents enough for several batches: invoices of the day, one in four
// without lines, lines inserted last first, some with a line that does not
// count, quantities whose totals are not exact in binary, every other one to
// the Madrid address.
void muitosDocumentos(Db &db, int n)
{
    Db::Transaction tx(db);
    Db::Statement cab =
        db.prepare(u"INSERT INTO DOCGCCAB (TPDOC, SERIE, NNUMDOC, ANO, DATA, AREAG, TPOPER, "
                   u"NATCONTA, SINALCT, NVIAS,"
                   " TERCEIRO, TPTERC, EXPEDIR, MBORI, OBSERV, ONDEENTR)"
                   " VALUES ('FAC', '1', ?, 2026, ?, 4, 2, 1, 1, 0, 'C1', 1, 'URB', ?, ?, ?)"_s);
    Db::Statement terc = db.prepare(
        u"INSERT INTO TERCVDI (TPDOC, SERIE, NUMDOC, ANO, NOME, MORADA, CODPOST, LOCALIDA)"
        " VALUES ('FAC', '1', ?, 2026, ?, 'Rua Nova', '4000-123', 'Porto')"_s);
    Db::Statement lin = db.prepare(u"INSERT INTO DOCGCLIN (TPDOCUM, SERIE, NNUMDOC, ANO, NUMLINHA, "
                                   u"TPLINHA, ARTIGO, DESCR, QTDORIG, VALORO)"
                                   " VALUES ('FAC', '1', ?, 2026, ?, 1, ?, 'Artigo', ?, ?)"_s);
    for (int d = 0; d < n; ++d) {
        const int num = 1000 + d;
        cab.exec({num, QDateTime(Dia, QTime(0, 0)), 0.1 * d,
                  QString(u"Doc "_s + QString::number(d)), d % 2 ? QVariant(u"E1"_s) : QVariant()});
        terc.exec({num, QString(u"Cliente "_s + QString::number(d))});
        for (int l = d % 4; l >= 1; --l)
            lin.exec({num, l, l % 2 ? u"A1"_s : u"A2"_s, 0.1 * l + 0.2 * (d % 3), 0.7 * l});
        if (d % 3 == 0) // first, a line without quantity
            lin.exec({num, 0, u"A1"_s, 0, 1});
    }
    tx.commit();
}

config::ConfiguracaoUrbanos configuracao(const QString &campo = u"20"_s)
{
    config::ConfiguracaoUrbanos c;
    c.Fatura = u"FAC"_s;
    c.SerieFatura = u"1"_s;
    c.VendaDinheiro = u"VD"_s;
    c.SerieVendaDinheiro = u"1"_s;
    c.GuiaRemessa = u"GR"_s;
    c.SerieGuiaRemessa = u"1"_s;
    c.GuiaTransporte = u"GT"_s;
    c.SerieGuiaTransporte = u"1"_s;
    c.Expedicao = u"URB"_s;
    c.UnidadePeso = u"KGM"_s;
    c.UnidadeVolume = u"DMQX"_s;
    c.CampoLivre = campo;
    c.NomeEmpresa = u"ZUNTESTE"_s;
    return c;
}

QString chave(const RecordSet &rs, int r)
{
    return rs.value(r, u"Tipo"_s).toString() + u'/' + rs.value(r, u"Número"_s).toString();
}

QStringList chaves(const RecordSet &rs)
{
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << chave(rs, r);
    return out;
}

} // namespace

class TestUrbanos : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<GravadorComunicados> m_msg;
    int m_n = 0;

    using Caso = CasoTransportadora<cl_urbanos>;
    Caso novo(bool tas = false, const QString &campo = u"20"_s)
    {
        Caso k = novoCaso<cl_urbanos>(m_dir, m_n);
        config::GravaConfiguracaoUrbanos(k.config, configuracao(campo));
        preencheBase(*k.db);
        k.w = tas ? std::make_unique<cl_TAS>() : std::make_unique<cl_urbanos>();
        k.liga(m_msg->ouvinte());
        return k;
    }
    // Lists the day and exports the rows named (all when empty), as the screen does.
    static bool exporta(Caso &k, const QStringList &quais = {})
    {
        RecordSet rs;
        if (!k.w->ListaDocumentos(Dia, false, rs) || !k.w->Ficheiros_Abrir())
            return false;
        bool exportou = false;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            if (!quais.isEmpty() && !quais.contains(chave(rs, r)))
                continue;
            if (!k.w->SincDoc(rs.value(r, u"Tipo"_s).toString(),
                              rs.value(r, u"Número"_s).toString(),
                              rs.value(r, u"Serie"_s).toString(), rs.value(r, u"Ano"_s).toString()))
                return false;
            exportou = true;
        }
        return k.w->Ficheiros_Fechar(exportou);
    }
    static QVariant campo(Db &db, const QString &coluna, const QString &tp, int num)
    {
        return db.scalar(u"SELECT "_s + coluna +
                             u" FROM CLDOCGC WHERE TIPODOC = ? AND NDOC = ? AND ANO = 2026"_s,
                         {tp, num});
    }
    static QStringList ficheiros(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    }
    static QStringList carimbos(Db &db)
    {
        const RecordSet rs = db.query(u"SELECT TIPODOC, SERIE, NDOC, ANO, CL20 FROM CLDOCGC"
                                      " ORDER BY TIPODOC, SERIE, NDOC, ANO"_s);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList campos;
            for (int c = 0; c < rs.columnCount(); ++c)
                campos << rs.value(r, c).toString();
            out << campos.join(u'/');
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale::system().decimalPoint(), u","_s); // pinned by main()
        QVERIFY(m_dir.isValid());
        m_msg = std::make_shared<GravadorComunicados>();
        Clock::setFixed(Agora);
    }
    void init() { m_msg->limpa(); }

    void formataCampo_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("N zero") << QVariant(0) << u"N"_s << 6 << 0 << u"000000"_s;
        QTest::newRow("N null") << QVariant() << u"N"_s << 3 << 2 << u"000000"_s;
        QTest::newRow("N text") << QVariant(u"abc"_s) << u"n"_s << 4 << 0 << u"0000"_s;
        QTest::newRow("N half") << QVariant(0.5) << u"N"_s << 3 << 2 << u"000.50"_s;
        QTest::newRow("N 12.5") << QVariant(12.5) << u"N"_s << 3 << 2 << u"012.50"_s;
        QTest::newRow("N rounds") << QVariant(1.2349) << u"N"_s << 16 << 3
                                  << u"0000000000000001.235"_s;
        QTest::newRow("N rounds once") << QVariant(1.23449) << u"N"_s << 3 << 3 << u"001.234"_s;
        QTest::newRow("N six places")
            << QVariant(u"0.0000005"_s) << u"N"_s << 1 << 6 << u"0.000001"_s;
        QTest::newRow("N cut left") << QVariant(123456) << u"N"_s << 4 << 0 << u"3456"_s;
        QTest::newRow("N negative") << QVariant(-12) << u"N"_s << 6 << 0 << u"000-12"_s;
        QTest::newRow("N1000 down") << QVariant(1.2345) << u"N1000"_s << 7 << 0 << u"0001234"_s;
        QTest::newRow("N1000 exact") << QVariant(0.3) << u"N1000"_s << 6 << 0 << u"000300"_s;
        QTest::newRow("N1000 volume") << QVariant(0.001963) << u"N1000"_s << 6 << 0 << u"000001"_s;
        QTest::newRow("N1000 not rounded up first")
            << QVariant(u"0.99999"_s) << u"N1000"_s << 4 << 0 << u"0999"_s;
        QTest::newRow("N100 negative floor")
            << QVariant(-0.015) << u"N100"_s << 5 << 0 << u"000-2"_s;
        QTest::newRow("N1000 null") << QVariant() << u"N1000"_s << 6 << 0 << u"000000"_s;
        QTest::newRow("A pad") << QVariant(u"ab"_s) << u"a"_s << 5 << 0 << u"ab   "_s;
        QTest::newRow("A cut") << QVariant(u"abcdef"_s) << u"A"_s << 3 << 0 << u"abc"_s;
        QTest::newRow("A null") << QVariant() << u"A"_s << 2 << 0 << u"  "_s;
        QTest::newRow("A number") << QVariant(2.5) << u"A"_s << 6 << 0 << u"2,5   "_s;
        QTest::newRow("D date") << QVariant(QDateTime(Dia, QTime(10, 0))) << u"D"_s << 1 << 0
                                << u"20261212"_s;
        QTest::newRow("D stored text")
            << QVariant(u"2026-01-31 00:00:00"_s) << u"d"_s << 8 << 0 << u"20260131"_s;
        QTest::newRow("D not a date") << QVariant(u"x"_s) << u"D"_s << 8 << 0 << u"        "_s;
    }
    void formataCampo()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, formato);
        QFETCH(int, tamanho);
        QFETCH(int, decimais);
        QFETCH(QString, esperado);
        QCOMPARE(cl_urbanos::FormataCampo(valor, formato, qint16(tamanho), qint16(decimais)),
                 esperado);
        QVERIFY(m_msg->avisos.isEmpty());
    }
    void formatoDesconhecido()
    {
        QString aviso;
        QCOMPARE(cl_urbanos::FormataCampo(1, u"X"_s, 5, 0, &aviso), QString());
        QCOMPARE(aviso, u"falta formato"_s);
    }

    // The four kinds of document of the day for the carrier; invoices made
    // from delivery notes, other carriers, cancelled, other series and other
    // days never; stamped ones only when asked, in the configured field.
    void listagem_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("incluirEnviados");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("CL20") << u"20"_s << false
                              << QStringList{u"FAC/1"_s, u"FAC/11"_s, u"GR/2"_s, u"GT/4"_s,
                                             u"VD/3"_s};
        QTest::newRow("CL05") << u"5"_s << false
                              << QStringList{u"FAC/1"_s, u"FAC/10"_s, u"GR/2"_s, u"GT/4"_s,
                                             u"VD/3"_s};
        QTest::newRow("sent too") << u"20"_s << true
                                  << QStringList{u"FAC/1"_s, u"FAC/10"_s, u"FAC/11"_s,
                                                 u"GR/2"_s,  u"GT/4"_s,   u"VD/3"_s};
    }
    void listagem()
    {
        QFETCH(QString, campo);
        QFETCH(bool, incluirEnviados);
        QFETCH(QStringList, esperado);
        Caso k = novo(false, campo);
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, incluirEnviados, rs));
        QCOMPARE(chaves(rs), esperado);
        QCOMPARE(rs.columnNames(), (QStringList{u"Tipo"_s, u"Número"_s, u"Código"_s, u"Cliente"_s,
                                                u"Total"_s, u"Serie"_s, u"Ano"_s}));
    }

    // Only 1..99 makes a column name; anything else is refused before any SQL.
    void campoLivreInvalido_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::newRow("zero") << u"0"_s;
        QTest::newRow("100") << u"100"_s;
        QTest::newRow("sql") << u"20 = '' OR 1"_s;
    }
    void campoLivreInvalido()
    {
        QFETCH(QString, campo);
        Caso k = novo(false, campo);
        k.db->resetStatementCount();
        RecordSet rs;
        QVERIFY(!k.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(k.db->statementCount(), 0);
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY(m_msg->erros.first().contains(u"Campo Livre"_s));
    }

    // The three files byte for byte: delivery address abroad, no delivery
    // address, address without street, delivery-note blanks, a long name, a
    // null postal description, lines 2-1-4 (trailers 7 and 3), a document
    // without lines skipped; stamps on the written documents only; the
    // control file opened and the files sent (no server: delivery fails).
    void exportaFicheiros()
    {
        Caso k = novo();
        QVERIFY(exporta(k));
        const QString dn = k.pasta + u"/ZUNTESTE_DN_20261213091530_SP"_s;
        const QString mm = k.pasta + u"/ZUNTESTE_MM_20261213091530_SP"_s;
        const QString ctl = k.pasta + u"/Control_20261213091530.csv"_s;
        QCOMPARE(k.w->ficheiros(), (QStringList{dn, mm, ctl}));
        QCOMPARE(ficheiros(k.pasta).size(), 3);
        ZUNEDI_COMPARE_REFERENCE(leBytes(dn), u"urbanos/ZUNTESTE_DN_20261213091530_SP"_s);
        ZUNEDI_COMPARE_REFERENCE(leBytes(mm), u"urbanos/ZUNTESTE_MM_20261213091530_SP"_s);
        ZUNEDI_COMPARE_REFERENCE(leBytes(ctl), u"urbanos/Control_20261213091530.csv"_s);
        QCOMPARE(k.w->contadorLinhas(), 7);
        QCOMPARE(k.w->contadorDocumentos(), 3);

        for (const auto &[tp, num] : {std::pair{u"FAC"_s, 1}, {u"GR"_s, 2}, {u"VD"_s, 3}})
            QCOMPARE(campo(*k.db, u"CL20"_s, tp, num).toString(), Hoje);
        QVERIFY(campo(*k.db, u"CL20"_s, u"GT"_s, 4).isNull());
        // No SFTP account configured: the files and stamps stay, and the
        // operator is told once: what failed and why, what was kept, what to do.
        QVERIFY(!k.w->entregue());
        QCOMPARE(m_msg->erros.size(), 1);
        const QString &aviso = m_msg->erros.first();
        QVERIFY2(aviso.startsWith(u"Os ficheiros não foram enviados por SFTP:\n"_s) &&
                     aviso.contains(k.w->errorString()) && !k.w->errorString().isEmpty() &&
                     aviso.contains(QDir::toNativeSeparators(k.pasta)) &&
                     aviso.contains(u"marcados como exportados"_s) &&
                     aviso.contains(u"«Reenviar»"_s),
                 qPrintable(aviso));
        QCOMPARE(k.w->ficheiroParaAbrir(), ctl);
    }

    // A line without a value has no unit value: the field is all zeros (a
    // value of 0 is still written with its decimals).
    void linhaSemValor()
    {
        Caso k = novo();
        k.w->semEnvio = true;
        k.db->exec(
            u"UPDATE DOCGCLIN SET VALORO = NULL WHERE TPDOCUM = 'FAC' AND NNUMDOC = 1 AND NUMLINHA = 1"_s);
        k.db->exec(
            u"UPDATE DOCGCLIN SET VALORO = 0 WHERE TPDOCUM = 'FAC' AND NNUMDOC = 1 AND NUMLINHA = 2"_s);
        QVERIFY(exporta(k, {u"FAC/1"_s}));
        const QString dn = k.pasta + u"/ZUNTESTE_DN_20261213091530_SP"_s;
        QStringList precos;
        for (const QString &l : PartnerFile::decodeCp1252(leBytes(dn)).split(u"\r\n"_s))
            if (l.startsWith(u"L02"_s))
                precos << l.mid(223, 20);
        QCOMPARE(precos, (QStringList{QString(20, u'0'), u"00000000000000000.00"_s}));
    }

    // Only the Urbanos files carry the company's name: a "/" or "\\" in it
    // stops Urbanos before anything is written, never TAS.
    void nomeDaEmpresaComBarra_data()
    {
        QTest::addColumn<bool>("tas");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("exporta");
        QTest::newRow("Urbanos, /") << false << u"Talvor/Norte"_s << false;
        QTest::newRow("Urbanos, \\") << false << u"Talvor\\Norte"_s << false;
        QTest::newRow("TAS, /") << true << u"Talvor/Norte"_s << true;
        QTest::newRow("TAS, \\") << true << u"Talvor\\Norte"_s << true;
    }
    void nomeDaEmpresaComBarra()
    {
        QFETCH(bool, tas);
        QFETCH(QString, nome);
        QFETCH(bool, exporta);
        Caso k = novo(tas);
        k.w->semEnvio = true;
        config::ConfiguracaoUrbanos c = config::LeConfiguracaoUrbanos(k.config);
        c.NomeEmpresa = nome;
        QVERIFY(config::GravaConfiguracaoUrbanos(k.config, c));
        QCOMPARE(TestUrbanos::exporta(k, {u"VD/3"_s}), exporta);
        QCOMPARE(campo(*k.db, u"CL20"_s, u"VD"_s, 3).toString(), exporta ? Hoje : QString());
        if (!exporta)
            QVERIFY2(k.w->errorString().contains(u"Nome da Empresa"_s),
                     qPrintable(k.w->errorString()));
        QCOMPARE(ficheiros(k.pasta).size(), exporta ? 1 : 0);
    }

    // The stamp goes to the configured field; other fields are kept.
    void carimboNoCampoConfigurado()
    {
        Caso k = novo(false, u"5"_s);
        k.w->semEnvio = true;
        QVERIFY(exporta(k, {u"FAC/1"_s, u"FAC/10"_s}));
        QCOMPARE(campo(*k.db, u"CL05"_s, u"FAC"_s, 1).toString(), Hoje);
        QCOMPARE(campo(*k.db, u"CL05"_s, u"FAC"_s, 10).toString(), Hoje);
        QCOMPARE(campo(*k.db, u"CL20"_s, u"FAC"_s, 10).toString(), u"01-12-2026"_s);
        QCOMPARE(campo(*k.db, u"CL01"_s, u"FAC"_s, 10).toString(), u"outro"_s);
        QVERIFY(campo(*k.db, u"CL20"_s, u"FAC"_s, 1).isNull());
        QVERIFY(k.w->ficheiroParaAbrir().isEmpty());
        // A document stamped by one export is not listed again.
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(!chaves(rs).contains(u"FAC/1"_s));
    }

    // Nothing ticked: the files keep their first and last records, the
    // operator is told, nothing is sent or opened.
    void nadaSelecionado()
    {
        Caso k = novo();
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->Ficheiros_Fechar(false));
        QCOMPARE(m_msg->erros, QStringList{u"Não foram selecionados documentos para exportar !"_s});
        QVERIFY(k.w->ficheiroParaAbrir().isEmpty());
        const QByteArray dn = leBytes(k.w->ficheiros().at(0));
        QCOMPARE(dn.count("\r\n"), 2);
        QVERIFY(dn.contains("L03"
                            "000000"
                            "00000"
                            "20261213"
                            "091530"
                            "ZUNTESTE     "
                            "URBANOS      "
                            " \r\n"));
        QCOMPARE(leBytes(k.w->ficheiros().at(2)).count("\r\n"), 1);
    }

    // An export abandoned before Ficheiros_Fechar keeps no file and no stamp.
    void exportacaoAbandonada()
    {
        Caso k = novo();
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->SincDoc(u"FAC"_s, u"1"_s, u"1"_s, u"2026"_s));
        k.w.reset();
        QVERIFY(ficheiros(k.pasta).isEmpty());
        QVERIFY(campo(*k.db, u"CL20"_s, u"FAC"_s, 1).isNull());
    }

    // Past 32767 lines the counters go on; the trailer fields keep their widths.
    void contadoresLargos()
    {
        Caso k = novo();
        k.w->semEnvio = true;
        {
            Db::Transaction tx(*k.db);
            Db::Statement ins = k.db->prepare(u"INSERT INTO DOCGCLIN (TPDOCUM, SERIE, NNUMDOC, "
                                              u"ANO, NUMLINHA, TPLINHA, ARTIGO, QTDORIG, VALORO)"
                                              " VALUES ('GT', '1', 4, 2026, ?, 1, 'A2', 1, 1)"_s);
            for (int n = 2; n <= 100001; ++n)
                ins.exec({n});
            tx.commit();
        }
        QVERIFY(exporta(k, {u"GT/4"_s}));
        QCOMPARE(k.w->contadorLinhas(), 100000);
        const QList<QByteArray> dn = leBytes(k.w->ficheiros().at(0)).split('\n');
        const QByteArray l03 = dn.at(dn.size() - 2);
        QCOMPARE(l03.size(), 56); // 55 + CR
        QVERIFY2(l03.startsWith("L0310000000001"), l03.constData());
        const QList<QByteArray> mm = leBytes(k.w->ficheiros().at(1)).split('\n');
        QVERIFY(mm.at(mm.size() - 2).startsWith("PC910000000000"));
        // The last item keeps its number in its 6 columns.
        QCOMPARE(dn.at(dn.size() - 3).mid(13, 6), QByteArray("100000"));
    }

    // Announced documents are read together: the documents of a run cost
    // two reads (headers, item lines) whatever their number and lines.
    void instrucoesPorDocumento()
    {
        Caso k = novo();
        k.w->semEnvio = true;
        RecordSet rs;
        QVERIFY(k.w->ListaDocumentos(Dia, false, rs));
        QVERIFY(k.w->Ficheiros_Abrir());
        QList<exports::ChaveDocumento> docs;
        for (int r = 0; r < rs.RecordCount(); ++r)
            docs << exports::ChaveDocumento{rs.value(r, 6).toInt(), rs.value(r, 0).toString(),
                                            rs.value(r, 5).toString(), rs.value(r, 1).toLongLong()};
        k.w->anunciaDocumentos(docs);
        k.db->resetStatementCount();
        for (int r = 0; r < rs.RecordCount(); ++r)
            QVERIFY(k.w->SincDoc(rs.value(r, 0).toString(), rs.value(r, 1).toString(),
                                 rs.value(r, 5).toString(), rs.value(r, 6).toString()));
        // + 3: the journal check, the run's BEGIN and the type's lock, before
        // the first stamp.
        QVERIFY2(k.db->statementCount() <= 2 + 3,
                 qPrintable(QString::number(k.db->statementCount())));
        QVERIFY(k.w->Ficheiros_Fechar(true));
    }

    // More documents than one statement takes, exported as the screens and
    // the command line export them (announced, read a batch at a time), give
    // the files and stamps of the same documents handed over one by one.
    // Called off its announcement (documents skipped, one not announced, one
    // repeated, one handed over late) the writer still gives the same.
    void lotesComoUmAUm_data()
    {
        QTest::addColumn<bool>("tas");
        QTest::addColumn<int>("documentos");
        QTest::addColumn<bool>("desordem");
        QTest::newRow("Urbanos, three batches") << false << 850 << false;
        QTest::newRow("TAS, three batches") << true << 850 << false;
        QTest::newRow("Urbanos, one full batch") << false << 400 - 5 << false;
        QTest::newRow("Urbanos, off the announcement") << false << 450 << true;
    }
    void lotesComoUmAUm()
    {
        QFETCH(bool, tas);
        QFETCH(int, documentos);
        QFETCH(bool, desordem);
        Caso umAUm = novo(tas), emLote = novo(tas);
        for (Caso *k : {&umAUm, &emLote}) {
            k->w->semEnvio = true;
            muitosDocumentos(*k->db, documentos);
        }
        RecordSet rs;
        QVERIFY(umAUm.w->ListaDocumentos(Dia, false, rs));
        QCOMPARE(rs.RecordCount(), documentos + 5);
        auto sinc = [&](cl_urbanos &w, int r) {
            return w.SincDoc(rs.value(r, 0).toString(), rs.value(r, 1).toString(),
                             rs.value(r, 5).toString(), rs.value(r, 6).toString());
        };
        QList<int> ordem; // the rows handed over, in turn
        for (int r = 0; r < rs.RecordCount(); ++r)
            if (!desordem || r % 7 != 3)
                ordem << r;
        if (desordem) {
            ordem.insert(ordem.size() / 2, 20);
            ordem << 3;
        }

        QVERIFY(umAUm.w->Ficheiros_Abrir());
        for (const int r : std::as_const(ordem))
            QVERIFY(sinc(*umAUm.w, r));
        QVERIFY(umAUm.w->Ficheiros_Fechar(true));

        if (desordem) {
            QVERIFY(emLote.w->Ficheiros_Abrir());
            QList<exports::ChaveDocumento> anunciados;
            for (int r = 0; r < rs.RecordCount(); ++r)
                if (r != 100)
                    anunciados << exports::ChaveDocumento{
                        rs.value(r, 6).toInt(), rs.value(r, 0).toString(),
                        rs.value(r, 5).toString(), rs.value(r, 1).toLongLong()};
            emLote.w->anunciaDocumentos(anunciados);
            for (const int r : std::as_const(ordem))
                QVERIFY(sinc(*emLote.w, r));
            QVERIFY(emLote.w->Ficheiros_Fechar(true));
        } else {
            const auto dia = exports::ExportacaoDoTipo(tas ? config::TAS : config::Urbanos);
            dia->liga(*emLote.db, emLote.config);
            RecordSet listados;
            QVERIFY(dia->lista(Dia, false, listados));
            carriers::OpcoesDia opcoes;
            opcoes.semEnvio = true;
            emLote.db->resetStatementCount();
            QVERIFY(dia->exporta(listados, dia->linhasEscolhidas(listados, -1), opcoes));
            // Per run: BEGIN, the type's lock, COMMIT and the journal's entry
            // (table check, entry, its number, files, completion); per 400
            // documents: the headers, the item lines (Urbanos) and the stamps'
            // UPDATE and INSERT; per 250: the journal's list of documents.
            const int n = rs.RecordCount();
            QVERIFY2(emLote.db->statementCount() <=
                         3 + 5 + (tas ? 3 : 4) * ((n + 399) / 400) + (n + 249) / 250,
                     qPrintable(QString::number(emLote.db->statementCount())));
        }

        const QStringList nomes = ficheiros(umAUm.pasta);
        QCOMPARE(nomes.size(), tas ? 1 : 3);
        QCOMPARE(ficheiros(emLote.pasta), nomes);
        for (const QString &nome : nomes)
            QVERIFY2(leBytes(emLote.pasta + u'/' + nome) == leBytes(umAUm.pasta + u'/' + nome),
                     qPrintable(nome));
        // Three of every four new documents have lines and are written.
        QVERIFY(leBytes(umAUm.pasta + u'/' + nomes.constLast()).count("\r\n") > documentos / 2);
        QCOMPARE(carimbos(*emLote.db), carimbos(*umAUm.db));
    }

    // TAS: the control file alone, one line per document with lines.
    void tasControlo()
    {
        Caso k = novo(true);
        QVERIFY(exporta(k));
        const QString ctl = k.pasta + u"/Control_20261213091530.csv"_s;
        QCOMPARE(k.w->ficheiros(), QStringList{ctl});
        QCOMPARE(ficheiros(k.pasta), QStringList{u"Control_20261213091530.csv"_s});
        ZUNEDI_COMPARE_REFERENCE(leBytes(ctl), u"tas/Control_20261213091530.csv"_s);
        QCOMPARE(leBytes(ctl).count("\r\n"), 4);
        QCOMPARE(campo(*k.db, u"CL20"_s, u"VD"_s, 3).toString(), Hoje);
        QVERIFY(campo(*k.db, u"CL20"_s, u"GT"_s, 4).isNull());
        // No mail server: the failure is said once, the file is still opened.
        QVERIFY(!k.w->entregue());
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().startsWith(u"Não foi possivel enviar o email:\n"_s +
                                                 k.w->errorString()),
                 qPrintable(m_msg->erros.first()));
        QCOMPARE(k.w->ficheiroParaAbrir(), ctl);
    }

    // Urbanos delivery through a real sshd: the three files arrive in order
    // and byte for byte; after a failure the same files are sent again.
    void entregaSftp()
    {
        if (!SshdServer::sshdAvailable())
            QSKIP("/usr/sbin/sshd is not installed (scripts/bootstrap installs openssh-server)");
        SshdServer sshd;
        QVERIFY2(sshd.start(), qPrintable(sshd.errorString()));
        const QString remota = sshd.filesNoServidor() + u"/entrada"_s;
        QVERIFY(QDir().mkpath(remota));
        Caso k = novo();
        config::ConfiguracaoSFTP c;
        c.Servidor = sshd.host();
        c.Porta = sshd.port();
        c.Utilizador = sshd.userName();
        c.ChavePrivada = sshd.clientKeyPath();
        c.Directoria = remota;
        c.ImpressaoDigital =
            u"SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s; // not this server's
        QVERIFY(config::GravaConfiguracaoSFTP(k.config, c));

        QVERIFY(exporta(k, {u"FAC/1"_s}));
        QVERIFY(!k.w->entregue());
        QVERIFY(ficheiros(remota).isEmpty());
        QCOMPARE(ficheiros(k.pasta).size(), 3);
        QCOMPARE(campo(*k.db, u"CL20"_s, u"FAC"_s, 1).toString(), Hoje);

        const QStringList falhados = k.w->ficheiros();
        const QList<QByteArray> conteudos = [&] {
            QList<QByteArray> out;
            for (const QString &f : falhados)
                out << leBytes(f);
            return out;
        }();

        // A minute later, an export with nothing ticked: its files have
        // only their first and last lines, and nothing to deliver.
        Clock::setFixed(Agora.addSecs(60));
        QVERIFY(k.w->Ficheiros_Abrir());
        QVERIFY(k.w->Ficheiros_Fechar(false));
        Clock::setFixed(Agora);
        QCOMPARE(ficheiros(k.pasta).size(), 6);

        c.ImpressaoDigital = sshd.hostKeyFingerprint();
        QVERIFY(config::GravaConfiguracaoSFTP(k.config, c));
        m_msg->limpa();
        // After a restart (a new writer), «Reenviar» sends the run whose
        // delivery failed, not the newest files of the folder.
        cl_urbanos outro;
        outro.bd = k.db.get();
        outro.ficheiroConfiguracao = k.config;
        QVERIFY2(outro.reenvia(), qPrintable(outro.errorString()));
        QVERIFY(m_msg->erros.isEmpty());
        QCOMPARE(outro.ficheiros(), falhados);
        QCOMPARE(ficheiros(remota).size(), 3);
        for (int i = 0; i < falhados.size(); ++i)
            QCOMPARE(leBytes(remota + u'/' + QFileInfo(falhados.at(i)).fileName()),
                     conteudos.at(i));

        // The journal shows both attempts of that run, and nothing left to send.
        const QList<exports::Execucao> runs =
            exports::Diario::lista(*k.db, {config::Urbanos, {}, {}, {}, 10});
        QCOMPARE(runs.size(), 2);
        const std::optional<exports::Execucao> primeira =
            exports::Diario::le(*k.db, runs.last().id);
        QVERIFY(primeira);
        QCOMPARE(primeira->envios.size(), 2);
        QVERIFY(!primeira->envios.at(0).enviado);
        QVERIFY(!primeira->envios.at(0).erro.isEmpty());
        QVERIFY(primeira->envios.at(1).enviado);
        QCOMPARE(primeira->estado, exports::EstadoEnvio::Enviado);
        QVERIFY(!exports::Diario::ultimaPorEnviar(*k.db, config::Urbanos));
    }

    // The command line: a failed delivery keeps the files, prints them and
    // fails naming --resend; --no-send writes only; --resend sends again.
    void linhaDeComandos()
    {
        Caso k = novo();
        config::ConfiguracaoSQL sql;
        sql.motor = config::ConfiguracaoSQL::Motor::SQLite;
        sql.BaseDados = QFileInfo(k.config).absolutePath() + u"/t.db"_s;
        QVERIFY(config::GravaConfiguracaoSQL(k.config, sql));
        k.db.reset();
        auto cli = [&](const QStringList &args, QString *out, QString *err) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"ZUNEDI_NOW"_s, Agora.toString(Qt::ISODate));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(ZUNEDI_CLI_PATH), QStringList{u"--config"_s, k.config} + args);
            if (!p.waitForFinished(120000))
                return -1;
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
            *err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitCode();
        };
        QString out, err;
        QCOMPARE(cli({u"list"_s, u"urbanos"_s, u"--date"_s, u"2026-12-12"_s}, &out, &err), 0);
        QVERIFY2(out.startsWith(u"FAC/1/1/2026\tC1\tOficina Conceição\n"_s), qPrintable(out));

        QVERIFY(cli({u"export"_s, u"urbanos"_s, u"--date"_s, u"2026-12-12"_s, u"--only"_s,
                     u"FAC/1/1/2026"_s},
                    &out, &err) != 0);
        const QStringList escritos = out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(escritos.size(), 3);
        QVERIFY2(err.contains(u"--resend last"_s), qPrintable(err));
        QVERIFY(cli({u"export"_s, u"urbanos"_s, u"--resend"_s, u"last"_s}, &out, &err) != 0);
        QVERIFY(!err.isEmpty());

        QCOMPARE(
            cli({u"export"_s, u"tas"_s, u"--date"_s, u"2026-12-12"_s, u"--no-send"_s}, &out, &err),
            0);
        QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
        QVERIFY(out.contains(u"Control_"_s));
    }

    // TAS delivery through a real SMTP server with STARTTLS and login.
    void entregaMail()
    {
        if (!SmtpServer::available())
            QSKIP("python3 with aiosmtpd and openssl are needed");
        SmtpServer smtp(SmtpServer::Options{SmtpServer::Mode::StartTls, u"zun"_s, u"segredo"_s});
        QVERIFY2(smtp.start(), qPrintable(smtp.errorString()));
        Caso k = novo(true);
        config::ConfiguracaoSMTP s;
        s.Servidor = smtp.host();
        s.Porta = smtp.port();
        s.Username = u"zun"_s;
        s.Password = u"segredo"_s;
        s.FicheiroCA = smtp.caFile();
        s.DeEmail = u"expedicao@example.com"_s;
        s.Para = u"tas@example.com"_s;
        s.Assunto = u"Entregas do dia"_s;
        QVERIFY(config::GravaConfiguracaoSMTP(k.config, s));

        QVERIFY(exporta(k, {u"FAC/1"_s, u"GT/4"_s}));
        QVERIFY(k.w->entregue());
        QCOMPARE(m_msg->avisos, QStringList{u"Email enviado com sucesso !"_s});
        QCOMPARE(smtp.messageCount(), 1);
        const auto m = smtp.message(0);
        QVERIFY2(m, qPrintable(smtp.errorString()));
        QCOMPARE(m->mailFrom, s.DeEmail);
        QCOMPARE(m->rcptTos, QStringList{s.Para});
        QCOMPARE(m->subject, s.Assunto);
        QCOMPARE(m->body.trimmed(), u"Junto enviamos o ficheiro"_s);
        QCOMPARE(m->attachments.size(), 1);
        QCOMPARE(m->attachments.first().fileName, u"Control_20261213091530.csv"_s);
        QCOMPARE(m->attachments.first().data, leBytes(k.w->ficheiros().first()));
        QCOMPARE(m->attachments.first().data.count("\r\n"), 2);

        // A wrong password: False, the reason and the fixed message.
        s.Password = u"errada"_s;
        QVERIFY(config::GravaConfiguracaoSMTP(k.config, s));
        m_msg->limpa();
        // The run was delivered: only a resend by its number sends it again.
        QVERIFY(!k.w->reenvia());
        const QList<exports::Execucao> runs =
            exports::Diario::lista(*k.db, {config::TAS, {}, {}, {}, 1});
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().estado, exports::EstadoEnvio::Enviado);
        QCOMPARE(m_msg->erros, QStringList{u"Não há nenhuma exportação por enviar."_s});
        m_msg->limpa();
        QVERIFY(!k.w->reenviaExecucao(runs.first().id));
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(
            m_msg->erros.first().startsWith(
                u"Não foi possivel enviar o email para tas@example.com:\n"_s + k.w->errorString()),
            qPrintable(m_msg->erros.first()));
        QCOMPARE(smtp.messageCount(), 1);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Read by Qt when the system locale is first asked for; set after the
    // application so the C library's own locale stays as it was.
    qputenv("LC_ALL", "pt_PT.UTF-8");
    TestUrbanos t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_urbanos.moc"
