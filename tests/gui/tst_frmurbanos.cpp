// The Urbanos/TAS screen on a small database: the listing with its mark
// column (every row unticked), space, click and btMarcar, and the export of
// the ticked rows only, the screen staying open and listing the day again.

#include "guitestutil.h"

#include "core/carriers/cl_tas.h"
#include "core/carriers/cl_urbanos.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "gui/carriers/frmurbanos.h"
#include "gui/widgets/grelha.h"
#include "support/basedadosteste.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace zunedi;
using namespace zunedi::gui;
using namespace zunedi::testes;
using namespace Qt::StringLiterals;

namespace {

const QDate Dia(2026, 12, 12);

} // namespace

class tst_frmUrbanos : public QObject
{
    Q_OBJECT
    AmbientePrivado m_ambiente;
    std::unique_ptr<Db> m_db;
    QString m_config, m_pasta;
    QStringList m_abertos;

    std::unique_ptr<frmUrbanos> abre(bool tas)
    {
        auto ecra = std::make_unique<frmUrbanos>();
        ecra->abreFicheiro = [this](const QString &f) { m_abertos << f; };
        ecra->Tas = tas;
        ecra->bd = m_db.get();
        ecra->ficheiroConfiguracao = m_config;
        ecra->Mostra();
        controlo<QDateEdit>(ecra.get(), u"CampoData"_s)->setDate(Dia);
        QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btExtrair"_s), Qt::LeftButton);
        return ecra;
    }
    static QList<bool> marcas(frmUrbanos *ecra)
    {
        const RecordSet &rs = controlo<Grelha>(ecra, u"Grelha"_s)->recordSet();
        QList<bool> out;
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << rs.value(r, 0).toBool();
        return out;
    }
    QVariant carimbo(int numero)
    {
        return m_db->scalar(u"SELECT CL20 FROM CLDOCGC WHERE NDOC = ?"_s, {numero});
    }

private slots:
    void initTestCase()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
        m_pasta = m_ambiente.ficheiro(u"out"_s);
        QDir().mkpath(m_pasta);
        m_config = m_ambiente.ficheiro(u"zunEdi.zun"_s);
        config::GravaDirectoria(m_config, m_pasta);
        config::ConfiguracaoUrbanos c;
        c.Fatura = u"FAC"_s;
        c.SerieFatura = u"1"_s;
        c.VendaDinheiro = u"VD"_s;
        c.SerieVendaDinheiro = u"1"_s;
        c.Expedicao = u"URB"_s;
        c.CampoLivre = u"20"_s;
        c.NomeEmpresa = u"ZUN"_s;
        config::GravaConfiguracaoUrbanos(m_config, c);
        m_db = std::make_unique<Db>();
        m_db->openSqlite(m_ambiente.ficheiro(u"t.db"_s), true);
        demo::createSchema(*m_db);
        for (const auto &[tp, num] : {std::pair{u"FAC"_s, 1}, {u"VD"_s, 2}, {u"VD"_s, 3}}) {
            testes::insereDocumento(*m_db, tp, u"1"_s, num, 2026, QDateTime(Dia, QTime()),
                                    {{u"EXPEDIR"_s, u"URB"_s}, {u"TERCEIRO"_s, u"C1"_s}});
            testes::insereTerceiro(*m_db, tp, u"1"_s, num, 2026, {{u"NOME"_s, u"Cliente"_s}});
            testes::insereLinha(*m_db, tp, u"1"_s, num, 2026, 1,
                                {{u"ARTIGO"_s, u"A"_s}, {u"QTDORIG"_s, 1}});
        }
    }

    // Space, a click in the mark column and btMarcar each invert marks; the
    // export writes and stamps the ticked rows only and leaves the screen open
    // on the day listed again, without the exported row.
    void marcasEExportacao()
    {
        GravaMensagens msgs;
        auto ecra = abre(false);
        Grelha *g = controlo<Grelha>(ecra.get(), u"Grelha"_s);
        QVERIFY(g->isVisible());
        QCOMPARE(g->recordSet().columnName(0), u"CheckBox"_s);
        QVERIFY(g->isHidden(g->recordSet().columnIndex(u"Serie"_s)));
        QCOMPARE(marcas(ecra.get()), (QList<bool>{false, false, false}));

        QTreeView *v = g->view();
        v->setCurrentIndex(g->viewIndex(0, 0));
        QTest::keyClick(v, Qt::Key_Space);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          v->visualRect(g->viewIndex(2, 0)).center());
        QCOMPARE(marcas(ecra.get()), (QList<bool>{true, false, true}));
        QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btMarcar"_s), Qt::LeftButton);
        QCOMPARE(marcas(ecra.get()), (QList<bool>{false, true, false}));

        QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btConf"_s), Qt::LeftButton);
        QVERIFY(!carimbo(1).isValid() || carimbo(1).isNull());
        QCOMPARE(carimbo(2).toString(), u"13-12-2026"_s);
        QVERIFY(!carimbo(3).isValid() || carimbo(3).isNull());
        QVERIFY(ecra->isVisible());
        // Listed again: the exported row is gone, the others stay unticked.
        QCOMPARE(g->recordSet().RecordCount(), 2);
        QCOMPARE(g->recordSet().value(0, u"Número"_s).toInt(), 1);
        QCOMPARE(g->recordSet().value(1, u"Número"_s).toInt(), 3);
        QCOMPARE(marcas(ecra.get()), (QList<bool>{false, false}));
        QCOMPARE(m_abertos, QStringList{m_pasta + u"/Control_20261213080000.csv"_s});
        // No SFTP server here: one message says it all, no "terminada" after it.
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens.constLast().tipo, TipoMensagem::Erro);
        QVERIFY2(msgs->mensagens.constLast().texto.startsWith(
                     u"Os ficheiros não foram enviados por SFTP:\n"_s),
                 qPrintable(msgs->mensagens.constLast().texto));
        // «Reenviar» still sends that export's files, whatever is listed now.
        auto *btReenviar = controlo<QPushButton>(ecra.get(), u"btReenviar"_s);
        QVERIFY(btReenviar->isEnabled());
        msgs->limpa();
        QTest::mouseClick(btReenviar, Qt::LeftButton);
        QCOMPARE(msgs->mensagens.size(), 1);
        QVERIFY2(msgs->mensagens.constLast().texto.startsWith(
                     u"Os ficheiros não foram enviados por SFTP:\n"_s),
                 qPrintable(msgs->mensagens.constLast().texto));
    }

    // TAS: its writer; nothing ticked says so and does not end with "terminada".
    void tasSemMarcas()
    {
        GravaMensagens msgs;
        auto ecra = abre(true);
        QVERIFY(escritorDe<carriers::cl_TAS>(ecra.get()));
        QTest::mouseClick(controlo<QPushButton>(ecra.get(), u"btConf"_s), Qt::LeftButton);
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens.first().texto,
                 u"Não foram selecionados documentos para exportar !"_s);
        QVERIFY(ecra->isVisible());
    }
};

QTEST_MAIN(tst_frmUrbanos)
#include "tst_frmurbanos.moc"
