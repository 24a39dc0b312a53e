// The table of export types, the document key and the "only these
// documents" filter, and how a day's export picks its rows.

#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/edi/escritordocumento.h"
#include "core/exports/escritor.h"
#include "core/tipos/tiposexportacao.h"

#include <QDirIterator>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zunedi;
using exports::TipoExportacao;

class TestTiposExportacao : public QObject
{
    Q_OBJECT

private slots:
    // Every type is described whole: its number is its place in the list, its
    // names are its own, and its family has the writer its run needs.
    void tableIsComplete()
    {
        const QList<TipoExportacao> &tipos = exports::TiposExportacao();
        QCOMPARE(tipos.size(), 14);
        QSet<QString> nomes;
        for (int i = 0; i < tipos.size(); ++i) {
            const TipoExportacao &t = tipos.at(i);
            QCOMPARE(t.numero, i);
            QVERIFY2(!t.texto.isEmpty() && !t.seccao.isEmpty() && !t.ecra.isEmpty(),
                     qPrintable(t.texto));
            for (const QString &n : t.nomes) {
                QVERIFY2(!nomes.contains(n), qPrintable(n));
                nomes.insert(n);
            }
            switch (t.familia) {
            case exports::Familia::Transportadora:
                QVERIFY2(t.criaEscritorDia && t.criaEscritorDia(), qPrintable(t.nome()));
                break;
            case exports::Familia::Documentos:
                QVERIFY2(t.criaEscritorDocumento && t.criaEscritorDocumento(),
                         qPrintable(t.nome()));
                break;
            case exports::Familia::MapaVendas:
                break;
            }
        }
        QCOMPARE(exports::ListaTiposExportacao().at(config::CTT), u"CTT "_s);
        QCOMPARE(exports::ListaTiposExportacao().at(config::Dachser), u"Dachser"_s);
    }

    // Every text file an export writes (the command line's reference files,
    // one folder per type) has its records described in the type's row, so
    // the history's preview can lay it out; the spreadsheet is shown as it is.
    void everyFileHasItsRecords()
    {
        const QDir cli(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/cli"_s);
        int vistos = 0;
        for (QDirIterator it(cli.path(), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString f = cli.relativeFilePath(it.next());
            const TipoExportacao *t = exports::TipoPorNome(f.section(u'/', 0, 0));
            QVERIFY2(t, qPrintable(f));
            const exports::FicheiroDoTipo *d = exports::FicheiroPorNome(t->numero, f);
            if (f.endsWith(u".xls"_s)) {
                QVERIFY2(!d, qPrintable(f));
                continue;
            }
            QVERIFY2(d && (d->fixo || d->separado), qPrintable(f));
            ++vistos;
        }
        QVERIFY(vistos > 0);
        // A file the type does not write is nothing of its own.
        QVERIFY(!exports::FicheiroPorNome(config::CTT, u"TAPE_20261212183000.txt"_s));
        QVERIFY(!exports::FicheiroPorNome(-1, u"Ctt_20261212_183000.txt"_s));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("numero");
        QTest::newRow("name") << u"torres-tir"_s << int(config::TorresTirProAlliance);
        QTest::newRow("any case") << u"Torrestir"_s << int(config::TorrestirEdi);
        QTest::newRow("blanks") << u" ctt "_s << int(config::CTT);
        QTest::newRow("number") << u"9"_s << int(config::GoExpress);
        QTest::newRow("number past the end") << u"14"_s << -1;
        QTest::newRow("negative") << u"-1"_s << -1;
        QTest::newRow("unknown") << u"ups"_s << -1;
        QTest::newRow("list text is not a name") << u"Torres Tir"_s << -1;
    }
    void lookup()
    {
        QFETCH(QString, texto);
        QFETCH(int, numero);
        const TipoExportacao *t = exports::TipoPorNome(texto);
        QCOMPARE(t ? t->numero : -1, numero);
    }

    void documentKey_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::newRow("whole") << u"FAC/1/123/2026"_s << true;
        QTest::newRow("empty series") << u"GR//7/2026"_s << true;
        QTest::newRow("number not a number") << u"FAC/1/12a/2026"_s << false;
        QTest::newRow("year missing") << u"FAC/1/123"_s << false;
        QTest::newRow("one part too many") << u"FAC/1/1/2/2026"_s << false;
        QTest::newRow("no type") << u"/1/123/2026"_s << false;
    }
    void documentKey()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        const auto k = exports::ChaveDocumento::deTexto(texto);
        QCOMPARE(bool(k), valida);
        if (k)
            QCOMPARE(k->texto(), texto);
    }

    // A day's export writes the ticked rows that name a document and pass the
    // filter; a key asked for that no row matched is reported by name.
    void chosenRows()
    {
        auto d = exports::ExportacaoDoTipo(config::Urbanos);
        QVERIFY(d);
        RecordSet rs({{u"Marca"_s, ColumnType::Boolean, 0},
                      {u"Tipo"_s, ColumnType::Text, 3},
                      {u"Número"_s, ColumnType::Variant, 0},
                      {u"Serie"_s, ColumnType::Text, 10},
                      {u"Ano"_s, ColumnType::Integer, 0}});
        const struct {
            bool marca;
            const char16_t *tipo;
            QVariant numero;
        } linhas[] = {
            {true, u"GR", 12},       // 0: chosen
            {true, u"GR", u"abc"_s}, // 1: no document number
            {false, u"GR", 13},      // 2: not ticked
            {true, u"", 14},         // 3: no type
            {true, u"FAC", 15},      // 4: chosen
            {true, u"GR", 16.0},     // 5: a number read as a decimal
        };
        for (const auto &l : linhas) {
            const int r = rs.AddNew();
            rs.setValue(r, 0, l.marca);
            rs.setValue(r, 1, QString::fromUtf16(l.tipo));
            rs.setValue(r, 2, l.numero);
            rs.setValue(r, 3, u"1"_s);
            rs.setValue(r, 4, 2026);
        }
        QCOMPARE(d->linhasEscolhidas(rs, 0), (QList<int>{0, 4, 5}));
        QCOMPARE(d->linhasEscolhidas(rs, -1), (QList<int>{0, 2, 4, 5}));

        exports::FiltroDocumentos filtro(
            {u"FAC/1/15/2026"_s, u"GR/1/99/2026"_s, u"GR/1/13/2026"_s});
        QCOMPARE(d->linhasEscolhidas(rs, 0, &filtro), QList<int>{4});
        // 13 is listed but not ticked: it is not exported either, and says so.
        QCOMPARE(filtro.naoEncontradas(), (QStringList{u"GR/1/99/2026"_s, u"GR/1/13/2026"_s}));
        QVERIFY(filtro.erro().contains(u"GR/1/99/2026"_s));
    }
};

QTEST_GUILESS_MAIN(TestTiposExportacao)
#include "tst_tiposexportacao.moc"
