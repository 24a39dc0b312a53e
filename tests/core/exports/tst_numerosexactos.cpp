// Numbers reach the partner files as the database holds them: read from a
// real SQLite database, through Qt's SQLite driver and through the SQLite
// ODBC driver (the road SQL Server's decimals take), and rounded once, by
// the layout's own rule, never first cut to the four places of an amount.

#include "core/carriers/cl_urbanos.h"
#include "core/carriers/layouturbanos.h"
#include "core/config/configuracao.h"
#include "core/edi/edi_ff.h"
#include "core/edi/layoutedi.h"
#include "core/platform/clock.h"
#include "support/basedadosteste.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

const QDate Dia(2026, 12, 12);

// One invoice of one article, with the values of the cases.
void preencheBase(Db &db)
{
    demo::createSchema(db);
    Db::Transaction tx(db);
    insere(db, u"TpDoc"_s,
           {{u"CODIGO"_s, u"FAC"_s},
            {u"AREAG"_s, 4},
            {u"TPOPER"_s, 2},
            {u"ENTIDADE"_s, 2},
            {u"NATCONTA"_s, 1},
            {u"SINALCT"_s, 1}});
    insere(db, u"CLIENTES"_s, {{u"CODIGO"_s, u"C1"_s}, {u"NOME"_s, u"Cliente"_s}});
    // A bottle cap: 1.23449 kg and 0.001963 m3.
    insere(db, u"ARTIGOS"_s,
           {{u"CODIGO"_s, u"A1"_s}, {u"PESO"_s, 1.23449}, {u"VOLUME"_s, 0.001963}});
    const QDateTime dia(Dia, QTime(0, 0));
    insereDocumento(db, u"FAC"_s, u"1"_s, 1, 2026, dia,
                    {{u"TERCEIRO"_s, u"C1"_s},
                     {u"TPTERC"_s, 1},
                     {u"EXPEDIR"_s, u"URB"_s},
                     {u"MBORI"_s, 45.12},
                     {u"DTVENC"_s, dia},
                     {u"DTCARGA"_s, dia},
                     {u"TOTMERC"_s, 45.12},
                     {u"TOTDOC"_s, 55.5},
                     {u"BASE1"_s, 45.12},
                     {u"BASE2"_s, 0},
                     {u"BASE3"_s, 0},
                     {u"BASE4"_s, 0},
                     {u"TOTIVA1"_s, 10.38},
                     {u"TOTIVA2"_s, 0},
                     {u"TOTIVA3"_s, 0},
                     {u"TOTIVA4"_s, 0}});
    insereTerceiro(db, u"FAC"_s, u"1"_s, 1, 2026, {{u"NOME"_s, u"Cliente"_s}});
    insereLinha(db, u"FAC"_s, u"1"_s, 1, 2026, 1,
                {{u"ARTIGO"_s, u"A1"_s},
                 {u"QTDORIG"_s, 1},
                 {u"QUANT"_s, 1},
                 {u"PRUNIT"_s, 45.123456},
                 {u"VALOR"_s, 45.12},
                 {u"VALORO"_s, 45.12},
                 {u"IVA"_s, 23}});
    tx.commit();
}

void abre(Db &db, const QString &ligacao, const QString &ficheiro)
{
    if (ligacao == u"odbc") {
        ConnectionSettings s;
        s.driver = u"QODBC"_s;
        s.connectString = u"DRIVER=SQLite3;Database="_s + ficheiro;
        db.open(s);
    } else {
        db.openSqlite(ficheiro);
    }
}

// The files of the Urbanos export of the day.
QStringList exportaUrbanos(Db &db, const QString &pasta)
{
    const QString cfg = pasta + u"/zunEdi.zun"_s;
    config::GravaDirectoria(cfg, pasta);
    config::ConfiguracaoUrbanos c;
    c.Fatura = u"FAC"_s;
    c.SerieFatura = u"1"_s;
    c.Expedicao = u"URB"_s;
    c.CampoLivre = u"20"_s;
    c.NomeEmpresa = u"ZUNTESTE"_s;
    config::GravaConfiguracaoUrbanos(cfg, c);
    carriers::cl_urbanos w;
    w.bd = &db;
    w.ficheiroConfiguracao = cfg;
    w.semEnvio = true;
    RecordSet rs;
    if (!w.ListaDocumentos(Dia, false, rs) || rs.RecordCount() != 1 || !w.Ficheiros_Abrir() ||
        !w.SincDoc(u"FAC"_s, u"1"_s, u"1"_s, u"2026"_s) || !w.Ficheiros_Fechar(true))
        return {};
    return w.ficheiros();
}

QStringList exportaEdi(Db &db, const QString &pasta)
{
    edi::EDI_FF w;
    w.LigacaoDados = &db;
    w.ficheiroConfiguracao = pasta + u"/zunEdi.zun"_s;
    w.Tipodoc = u"FAC"_s;
    w.Serie = u"1"_s;
    w.NumeroDocumento = u"1"_s;
    w.Ano = u"2026"_s;
    w.Ficheiros_Destino = pasta;
    if (!w.Gera_Ficheiro())
        qWarning("%s", qPrintable(w.errorString()));
    return w.ficheiros();
}

// The text of a field on the first line of record `registo` in the files.
QString campo(const QStringList &ficheiros, const QString &registo, const QString &nome)
{
    const LayoutFicheiro &layout = registo == u"PC1"   ? carriers::urbanos::ficheiroMM()
                                   : registo == u"L02" ? carriers::urbanos::ficheiroDN()
                                                       : edi::ff::ficheiro();
    for (const QString &caminho : ficheiros) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &bytes : f.readAll().split('\n')) {
            const QString linha = QString::fromLatin1(bytes).remove(u'\r');
            const LayoutRegisto *r = layout.registoDaLinha(linha);
            if (r && r->identificador() == registo) {
                const CampoLayout &c = r->campo(nome);
                return linha.mid(c.posicao - 1, c.comprimento);
            }
        }
    }
    return u"(sem registo "_s + registo + u')';
}

} // namespace

class TestNumerosExactos : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Clock::setFixed(QDateTime(Dia.addDays(1), QTime(9, 15, 30)));
    }

    void valoresDaBase_data()
    {
        QTest::addColumn<QString>("ligacao");
        QTest::addColumn<QString>("registo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QStringList ligacoes{u"qsqlite"_s};
        // Debian's SQLite ODBC driver stands in for SQL Server's; Windows has none.
#ifndef Q_OS_WIN
        ligacoes << u"odbc"_s;
#endif
        for (const QString &ligacao : ligacoes) {
            const QByteArray l = ligacao.toLatin1();
            // N1000 rounds down: 1.963 l is 1 l, not the 2 of 0.0020 m3.
            QTest::addRow("%s: volume 0.001963, N1000 of 6", l.constData())
                << ligacao << u"PC1"_s << u"VolumeUnitario"_s << u"000001"_s;
            QTest::addRow("%s: weight 1.23449, N1000 of 7", l.constData())
                << ligacao << u"PC1"_s << u"PesoUnitario"_s << u"0001234"_s;
            // N with 3 places rounds the stored value once: not 1.2345, then 1.235.
            QTest::addRow("%s: weight 1.23449, N with 3 places", l.constData())
                << ligacao << u"L02"_s << u"PesoTotal"_s << u"0000000000000001.234"_s;
            // The EDI price as stored, in the number's default text form.
            QTest::addRow("%s: EDI price 45.123456", l.constData())
                << ligacao << u"D"_s << u"PrecoUnitario"_s << u"45.123456      "_s;
        }
    }
    void valoresDaBase()
    {
        QFETCH(QString, ligacao);
        QFETCH(QString, registo);
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        const QString base = m_dir.filePath(QString::number(++m_n));
        const QString pasta = base + u"/out"_s;
        QVERIFY(QDir().mkpath(pasta));
        {
            Db escrita;
            escrita.openSqlite(base + u"/t.db"_s, true);
            preencheBase(escrita);
        }
        Db db;
        abre(db, ligacao, base + u"/t.db"_s);
        const QStringList ficheiros =
            registo == u"D" ? exportaEdi(db, pasta) : exportaUrbanos(db, pasta);
        QVERIFY(!ficheiros.isEmpty());
        if (registo == u"D")
            esperado.replace(u'.', QLocale::system().decimalPoint());
        QCOMPARE(campo(ficheiros, registo, nome), esperado);
    }
};

QTEST_GUILESS_MAIN(TestNumerosExactos)
#include "tst_numerosexactos.moc"
