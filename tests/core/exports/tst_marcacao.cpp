// Marking what was exported must not depend on how many rows a statement
// changed: a SQL Server under SET NOCOUNT ON answers -1 to every statement.

#include "core/carriers/escritordia.h"
#include "core/demo/demodatabase.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zunedi;

namespace {

const QDate Dia(2026, 12, 12);

// Every row of a table, one text per row, in key order.
QStringList linhasDe(Db &db, const QString &sql)
{
    const RecordSet rs = db.query(sql);
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList c;
        for (int i = 0; i < rs.columnCount(); ++i)
            c << rs.value(r, i).toString();
        out << c.join(u'|');
    }
    return out;
}

struct Resultado {
    QStringList cldocgc, numeros, processos;
    int exportados = 0;
    int semLinhaAntes = 0; ///< exported documents that had no CLDOCGC row
};

// The day's documents of `tipo` exported from a fresh demo where every
// document with an even number has lost its CLDOCGC row.
Resultado exporta(const QString &pasta, int tipo, bool semContagem)
{
    demo::Options o;
    o.documents = 300;
    o.seed = 7;
    o.date = Dia;
    demo::createDemo(pasta, o);
    Db db;
    db.openSqlite(pasta + u"/demo.db"_s);
    db.exec(u"DELETE FROM CLDOCGC WHERE NDOC % 2 = 0"_s);
    db.simulaSemContagem(semContagem);

    auto d = exports::ExportacaoDoTipo(tipo);
    d->liga(db, pasta + u"/zunEdi.zun"_s);
    RecordSet rs;
    if (!d->lista(Dia, false, rs))
        throw std::runtime_error(d->errorString().toStdString());
    carriers::OpcoesDia opcoes;
    opcoes.semEnvio = true;
    if (!d->exporta(rs, d->linhasEscolhidas(rs, -1), opcoes))
        throw std::runtime_error(d->errorString().toStdString());

    Resultado r;
    r.cldocgc = linhasDe(db, u"SELECT * FROM CLDOCGC ORDER BY ANO, TIPODOC, SERIE, NDOC"_s);
    r.numeros =
        linhasDe(db, u"SELECT * FROM zun_TorresTirCodigo ORDER BY TPDOC, SERIE, ANO, NNUMDOC"_s);
    r.processos = linhasDe(db, u"SELECT TPDOC, SERIE, ANO, NNUMDOC, PROCESSO FROM DOCGCCAB"
                               " WHERE PROCESSO IS NOT NULL ORDER BY TPDOC, SERIE, ANO, NNUMDOC"_s);
    r.exportados = db.scalar(u"SELECT COUNT(*) FROM zun_ExportacaoDocumento"_s).toInt();
    r.semLinhaAntes =
        db.scalar(u"SELECT COUNT(*) FROM zun_ExportacaoDocumento WHERE NDoc % 2 = 0"_s).toInt();
    return r;
}

} // namespace

class TestMarcacao : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { Clock::setFixed(QDateTime(Dia, QTime(18, 30))); }

    void semContagemDeLinhas_data()
    {
        QTest::addColumn<int>("tipo");
        for (const exports::TipoExportacao &t : exports::TiposExportacao())
            if (t.familia == exports::Familia::Transportadora)
                QTest::newRow(qPrintable(t.nome())) << t.numero;
    }

    // The same export with and without row counts leaves the same marks,
    // CLDOCGC rows, carrier numbers and PROCESSO: every document marked
    // once, those without a CLDOCGC row included.
    void semContagemDeLinhas()
    {
        QFETCH(int, tipo);
        const QString pasta = m_dir.filePath(QString::number(tipo));
        const Resultado comContagem = exporta(pasta + u"/com"_s, tipo, false);
        const Resultado semContagem = exporta(pasta + u"/sem"_s, tipo, true);
        QVERIFY(comContagem.exportados > 0);
        QVERIFY(comContagem.semLinhaAntes > 0);
        QCOMPARE(semContagem.exportados, comContagem.exportados);
        QCOMPARE(semContagem.cldocgc, comContagem.cldocgc);
        QCOMPARE(semContagem.numeros, comContagem.numeros);
        QCOMPARE(semContagem.processos, comContagem.processos);
    }

    // Marks go in batches: 900 documents, half of them without a CLDOCGC
    // row, one marked again two batches later, without row counts; a few
    // statements for the whole run, each document's row once, the last
    // value kept, the other user fields untouched.
    void emLotes()
    {
        Db db;
        db.openSqlite(m_dir.filePath(u"lotes.db"_s), true);
        demo::createSchema(db);
        for (int n = 2; n <= 900; n += 2)
            db.exec(
                u"INSERT INTO CLDOCGC (ANO, TIPODOC, SERIE, NDOC, CL01) VALUES (2026, 'FAC', '1', ?, 'x')"_s,
                {n});
        db.simulaSemContagem(true);
        db.resetStatementCount();
        {
            exports::ExecucaoExportacao run(db, 9);
            for (int n = 1; n <= 900; ++n)
                run.MarcaExportado(2026, u"FAC"_s, u"1"_s, n, Dia);
            run.marcaCampo(u"CL20"_s, 2026, u"FAC"_s, u"1"_s, 5, u"13-12-2026"_s);
            run.conclui();
        }
        QVERIFY2(db.statementCount() < 20, qPrintable(QString::number(db.statementCount())));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLDOCGC"_s).toInt(), 900);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = '12-12-2026'"_s).toInt(),
                 899);
        QCOMPARE(db.scalar(u"SELECT CL20 FROM CLDOCGC WHERE NDOC = 5"_s).toString(),
                 u"13-12-2026"_s);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLDOCGC WHERE CL01 = 'x'"_s).toInt(), 450);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM zun_ExportacaoDocumento"_s).toInt(), 900);
    }
};

QTEST_GUILESS_MAIN(TestMarcacao)
#include "tst_marcacao.moc"
