// The CTT shipment file against a small hand-made Sage database: the listing
// rules, the record layout (reference files, byte for byte), the marking, and
// runs that must leave neither a file nor a mark behind.

#include "core/carriers/cl_ctt.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "support/casoctt.h"
#include "support/casotransportadora.h"
#include "support/ficheirosreferencia.h"
#include "support/gravadorcomunicados.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zunedi;
using namespace Qt::StringLiterals;
using namespace zunedi::testes;
using carriers::cl_Ctt;

using ctt::configuracaoBase;
using ctt::Dia;
using ctt::preencheBase;

// Each test builds its own case through novo, with its own configuration file, database and output
// folder under m_dir, and drives a fresh cl_Ctt over it. Only the clock and the message recorder
// are shared between tests.
class TestCtt : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every cl_Ctt gets this recorder's listener through defineOuvinte. init empties it, so the
    // counts of erros hold per test row.
    std::shared_ptr<GravadorComunicados> m_msg;
    int m_n = 0;

    using Caso = CasoTransportadora<exports::Escritor>;
    // The configuration is written to the case's file before the database is filled. Tests that
    // need other options pass a changed copy of configuracaoBase instead of the default.
    Caso novo(const config::ConfiguracaoCTT &c = configuracaoBase())
    {
        Caso k = novoCaso<exports::Escritor>(m_dir, m_n);
        config::GravaConfiguracaoCTT(k.config, c);
        preencheBase(*k.db);
        return k;
    }
    // Hidden entries are listed too, so a hidden file left in the folder by a run still shows up
    // in the comparisons.
    static QStringList ficheiros(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    }
    // Reads the CTT mark of one 2026 document. A document without a CLDOCGC row, or with a null
    // CL20, gives an empty string, which the tests compare against QString().
    static QString marca(Db &db, const QString &tp, const QString &serie, int num)
    {
        return db
            .scalar(QStringLiteral("SELECT CL20 FROM CLDOCGC WHERE TIPODOC = ? AND SERIE = ? AND "
                                   "NDOC = ? AND ANO = 2026"),
                    {tp, serie, num})
            .toString();
    }

private slots:
    void initTestCase()
    {
        m_msg = std::make_shared<GravadorComunicados>();
        // The fixed time gives the file name Ctt_20261212_183005.txt (date of Dia, then 18:30:05)
        // and the mark text 12-12-2026. Tests that move the clock must set it back.
        Clock::setFixed(QDateTime(Dia, QTime(18, 30, 5)));
    }
    void init() { m_msg->limpa(); }

    // Each option column is copied into the ConfiguracaoCTT field of the same meaning. semCobranca
    // blanks the three collection codes. desmarcar names one document code whose row is unticked
    // before the run.
    void referenceFiles_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<int>("codigoCliente");
        QTest::addColumn<int>("volumes");
        QTest::addColumn<int>("qualPeso");
        QTest::addColumn<int>("observacoes");
        QTest::addColumn<bool>("semCobranca");
        QTest::addColumn<QString>("desmarcar");
        QTest::newRow("base") << QStringLiteral("ctt/base.txt") << 0 << 0 << 0 << 0 << false
                              << QString();
        QTest::newRow("document code, header volumes, net weight, shipping remarks")
            << QStringLiteral("ctt/opcoes.txt") << 1 << 1 << 1 << 1 << false << QString();
        QTest::newRow("no collection codes")
            << QStringLiteral("ctt/sem-cobranca.txt") << 0 << 0 << 0 << 0 << true << QString();
        QTest::newRow("one row unticked") << QStringLiteral("ctt/desmarcado.txt") << 0 << 0 << 0
                                          << 0 << false << QStringLiteral("FAC/2/7/2026");
    }
    void referenceFiles()
    {
        QFETCH(QString, referencia);
        QFETCH(int, codigoCliente);
        QFETCH(int, volumes);
        QFETCH(int, qualPeso);
        QFETCH(int, observacoes);
        QFETCH(bool, semCobranca);
        QFETCH(QString, desmarcar);
        config::ConfiguracaoCTT c = configuracaoBase();
        c.CodigoCliente = qint16(codigoCliente);
        c.Volumes = qint16(volumes);
        c.QualPeso = qint16(qualPeso);
        c.Observacoes = qint16(observacoes);
        if (semCobranca)
            c.CobrancaPostalObjectos = c.CobrancaContraReembolso = c.CobrancaChequeNominativo =
                QString();
        Caso k = novo(c);

        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        // With the base data and configuration, Dia lists exactly these four documents, in this
        // order.
        QCOMPARE(rs.RecordCount(), 4); // FAC/1/1, FAC/2/7, GT/1/3, GT/O'1/9
        if (!desmarcar.isEmpty()) {
            // Column 0 holds the tick. Only the row whose attached document code equals desmarcar
            // is cleared, so the reference file must lack that record.
            for (int r = 0; r < rs.RecordCount(); ++r)
                if (rs.value(r, QStringLiteral("Código Documento em Anexo")).toString() ==
                    desmarcar)
                    rs.setValue(r, 0, false);
        }
        QList<std::pair<int, int>> progresso;
        // Records each (current, total) pair the writer reports, to check that progress covers
        // every listed row.
        w.defineProgresso([&](int atual, int total) { progresso.append({atual, total}); });
        QVERIFY2(w.GerarTxt(rs), qPrintable(m_msg->erros.join(u'\n')));
        QCOMPARE(progresso.count(), 4); // every row counts, ticked or not
        QCOMPARE(progresso.last().first, 4);
        // The writer reports the full path, and the folder holds nothing else, so no temporary or
        // extra file survives a successful run.
        QCOMPARE(w.ficheiros(), QStringList{k.pasta + QStringLiteral("/Ctt_20261212_183005.txt")});
        QCOMPARE(ficheiros(k.pasta), QStringList{QStringLiteral("Ctt_20261212_183005.txt")});
        // The whole file is compared byte for byte with the reference, so encoding, separators and
        // line ends all count.
        ZUNEDI_COMPARE_REFERENCE(leBytes(w.ficheiros().constFirst()), referencia);
    }

    // Codes compare as on SQL Server (case-insensitive): a configuration
    // written in other capitals lists the same documents.
    void codigosEmOutrasMaiusculas()
    {
        config::ConfiguracaoCTT c = configuracaoBase();
        c.Fatura = u"fac"_s;
        c.Fatura2 = u"Fac"_s;
        c.GuiaTransporte = u"gt"_s;
        // The apostrophe is part of the series value. Given in lower case, it must still match the
        // document GT/O'1/9.
        c.SerieGuiaTransporte2 = u"o'1"_s;
        c.GuiaRemessa = u"gR"_s;
        Caso k = novo(c);
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        QStringList docs;
        for (int r = 0; r < rs.RecordCount(); ++r)
            docs << rs.value(r, u"Código Documento em Anexo"_s).toString();
        // Same four documents and the same order as with the configuration's own capitals.
        QCOMPARE(docs, (QStringList{u"FAC/1/1/2026"_s, u"FAC/2/7/2026"_s, u"GT/1/3/2026"_s,
                                    u"GT/O'1/9/2026"_s}));
    }

    // Marks: CL20 set to the day, a missing row created with only its key,
    // other user fields untouched; marked documents leave the listing.
    void markingAndExclusion()
    {
        Caso k = novo();
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        // Row 1 is FAC/2/7 in the listing order above. Leaving it unticked must leave it without a
        // mark and in the next listing.
        rs.setValue(1, 0, false); // FAC/2/7 stays unsent
        QVERIFY(w.GerarTxt(rs));
        QCOMPARE(marca(*k.db, QStringLiteral("FAC"), QStringLiteral("1"), 1),
                 QStringLiteral("12-12-2026"));
        QCOMPARE(marca(*k.db, QStringLiteral("GT"), QStringLiteral("O'1"), 9),
                 QStringLiteral("12-12-2026"));
        QCOMPARE(marca(*k.db, QStringLiteral("FAC"), QStringLiteral("2"), 7), QString());
        // FAC/1/1 had no CLDOCGC row. Marking creates one where CL01 and CL05 stay null.
        QCOMPARE(k.db->scalar(QStringLiteral("SELECT COUNT(*) FROM CLDOCGC WHERE TIPODOC = 'FAC' "
                                             "AND NDOC = 1 AND CL01 IS NULL AND CL05 IS NULL"))
                     .toInt(),
                 1);

        // Without the check box, the two marked documents and the other marked ones drop out,
        // leaving only the unticked FAC/2/7.
        QVERIFY(w.GetRs(Dia, false, rs));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("Código Documento em Anexo")).toString(),
                 QStringLiteral("FAC/2/7/2026"));

        // With the check box, exported documents come back and are marked again.
        Clock::setFixed(QDateTime(Dia.addDays(1), QTime(8, 0)));
        QVERIFY(w.GetRs(Dia, true, rs));
        // GR/1/4 is absent from the earlier four-row listings but appears here, so it was already
        // marked in the base data.
        QCOMPARE(rs.RecordCount(), 5);
        QVERIFY(w.GerarTxt(rs));
        // The clock is set back so later tests still expect the 18:30:05 file name and the
        // 12-12-2026 marks.
        Clock::setFixed(QDateTime(Dia, QTime(18, 30, 5)));
        QCOMPARE(marca(*k.db, QStringLiteral("GR"), QStringLiteral("1"), 4),
                 QStringLiteral("13-12-2026"));
        // GR/1/4's existing row is only updated: its CL05 of 7 must survive the new mark.
        QCOMPARE(k.db->scalar(QStringLiteral(
                                  "SELECT CL05 FROM CLDOCGC WHERE TIPODOC = 'GR' AND NDOC = 4"))
                     .toInt(),
                 7);
    }

    void emptyDayGivesOneBlankRowAndAnEmptyFile()
    {
        Caso k = novo();
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        // Thirty days before Dia nothing matches. The listing still holds one unticked blank row,
        // and generating from it writes an empty file and marks nothing.
        QVERIFY(w.GetRs(Dia.addDays(-30), false, rs));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(0, 0).toBool(), false);
        QVERIFY(w.GerarTxt(rs));
        QCOMPARE(leBytes(w.ficheiros().constFirst()), QByteArray());
        QCOMPARE(
            k.db->scalar(QStringLiteral("SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = '12-12-2026'"))
                .toInt(),
            0);
        RecordSet vazio;
        // A record set with no rows at all is refused rather than producing an empty file.
        QVERIFY(!w.GerarTxt(vazio)); // nothing to do at all
    }

    // A run that fails leaves no file and no mark, and says where it failed.
    void failedRunsKeepNothing_data()
    {
        // avaria picks how the run is broken. texto is a fragment that the single error message
        // must contain.
        QTest::addColumn<QString>("avaria");
        QTest::addColumn<QString>("texto");
        QTest::newRow("missing folder")
            << QStringLiteral("pasta") << QStringLiteral("A pasta de destino não existe");
        QTest::newRow("folder not configured")
            << QStringLiteral("semPasta") << QStringLiteral("não está configurada");
        QTest::newRow("database refuses a mark")
            << QStringLiteral("marca") << QStringLiteral("recusado");
    }
    void failedRunsKeepNothing()
    {
        QFETCH(QString, avaria);
        QFETCH(QString, texto);
        Caso k = novo();
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        // The break comes after GetRs, so the listing succeeds and only GerarTxt can fail.
        if (avaria == QStringLiteral("pasta"))
            config::GravaDirectoria(k.config, k.pasta + QStringLiteral("/nao-existe"));
        else if (avaria == QStringLiteral("semPasta"))
            config::GravaDirectoria(k.config, QString());
        else // the third document's mark is refused by the database
            k.db->exec(
                QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON CLDOCGC WHEN NEW.NDOC = 3 "
                               "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        QVERIFY(!w.GerarTxt(rs));
        // One error only. It names cl_Ctt, and errorString carries the same cause.
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY2(m_msg->erros.first().contains(texto), qPrintable(m_msg->erros.first()));
        QVERIFY(m_msg->erros.first().contains(QStringLiteral("do cl_Ctt")));
        QVERIFY(w.errorString().contains(texto));
        QCOMPARE(ficheiros(k.pasta), QStringList());
        QCOMPARE(
            k.db->scalar(QStringLiteral("SELECT COUNT(*) FROM CLDOCGC WHERE CL20 = '12-12-2026'"))
                .toInt(),
            0);
    }

    void administratorSelection()
    {
        config::ConfiguracaoCTT c = configuracaoBase();
        // Written without parentheses: it still limits the whole listing.
        c.Seleccao = QStringLiteral("DOCGCCAB.EXPEDIR = 'C02' OR DOCGCCAB.EXPEDIR = 'C04'");
        Caso k = novo(c);
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        QCOMPARE(rs.RecordCount(), 2);

        // An unknown column makes the listing fail with one error that names GetRs.
        c.Seleccao = QStringLiteral("NAO_EXISTE = 1");
        config::GravaConfiguracaoCTT(k.config, c);
        QVERIFY(!w.GetRs(Dia, false, rs));
        QCOMPARE(m_msg->erros.size(), 1);
        QVERIFY(m_msg->erros.last().contains(QStringLiteral("Na função GetRs do cl_Ctt")));
    }

    // Listing and marking cost a bounded number of statements per document,
    // however many lines the documents have.
    void statementsPerDocument()
    {
        Caso k = novo();
        cl_Ctt w;
        w.bd = k.db.get();
        w.ficheiroConfiguracao = k.config;
        w.defineOuvinte(m_msg->ouvinte());
        // Counting starts after novo, so setting up the case is not charged to the run.
        k.db->resetStatementCount();
        RecordSet rs;
        QVERIFY(w.GetRs(Dia, false, rs));
        QVERIFY(w.GerarTxt(rs));
        // 1 listing + BEGIN/COMMIT + at most 2 per document (update, then insert when new),
        // and the run's journal entry: table check, entry, its number, documents,
        // files, completion.
        QVERIFY2(k.db->statementCount() <= 3 + 6 + 2 * rs.RecordCount(),
                 qPrintable(QString::number(k.db->statementCount())));
    }
};

QTEST_GUILESS_MAIN(TestCtt)
#include "tst_ctt.moc"
