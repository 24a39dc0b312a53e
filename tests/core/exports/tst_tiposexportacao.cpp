// The table of export types, the document key and the "only these
// documents" filter, and how a day's export picks its rows.

#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/edi/escritordocumento.h"
#include "core/exports/escritor.h"
#include "core/tipos/tiposexportacao.h"

#include <QDirIterator>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace zunedi;
using exports::TipoExportacao;

class TestTiposExportacao : public QObject
{
    Q_OBJECT

private slots:
    // Every type is described whole: its number is its place in the list, its
    // names are its own and find it, and its family has the writer its run
    // needs.
    void tableIsComplete()
    {
        const QList<TipoExportacao> &tipos = exports::TiposExportacao();
        QVERIFY(!tipos.isEmpty());
        QCOMPARE(exports::ListaTiposExportacao().size(), tipos.size());
        QSet<QString> nomes;
        for (int i = 0; i < tipos.size(); ++i) {
            const TipoExportacao &t = tipos.at(i);
            QCOMPARE(t.numero, i);
            QCOMPARE(exports::TipoPorNumero(i), &t);
            QCOMPARE(exports::TipoPorNome(QString::number(i)), &t);
            QVERIFY2(!t.texto.isEmpty() && !t.seccao.isEmpty() && !t.ecra.isEmpty(),
                     qPrintable(t.texto));
            QVERIFY2(!t.nomes.isEmpty(), qPrintable(t.texto));
            for (const QString &n : t.nomes) {
                QVERIFY2(!nomes.contains(n), qPrintable(n));
                nomes.insert(n);
                QCOMPARE(exports::TipoPorNome(n), &t);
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

    // What the faces read in a row agrees with the rest of it: the options
    // of a day's listing belong to the carriers, a delivery's capabilities
    // to the types that deliver; the screens a row opens tell its types
    // apart; and the parameters screen always has one folder panel in sight.
    void rowsAgree()
    {
        using exports::Capacidade;
        using exports::Painel;
        QHash<QString, QSet<int>> argumentos; // per screen
        for (const TipoExportacao &t : exports::TiposExportacao()) {
            const QByteArray n = t.nome().toUtf8();
            const char *nome = n.constData();
            const bool transportadora = t.familia == exports::Familia::Transportadora;
            const bool entrega = t.entrega != exports::Entrega::Nenhuma;
            QVERIFY2(t.capacidades.testFlag(Capacidade::IntervaloDias) == transportadora, nome);
            QVERIFY2(t.capacidades.testFlag(Capacidade::IncluiEnviados) == transportadora, nome);
            for (const Capacidade c : {Capacidade::ReenviaUltima, Capacidade::Anexos})
                QVERIFY2(!t.capacidades.testFlag(c) || (transportadora && entrega), nome);

            if (t.argumentoEcra) {
                QVERIFY2(!argumentos[t.ecra].contains(*t.argumentoEcra), nome);
                argumentos[t.ecra].insert(*t.argumentoEcra);
            }

            for (const exports::MudancaPaineis &m : {t.parametros.escolha, t.parametros.abertura}) {
                QVERIFY2(!(m.mostra & m.esconde), nome);
                QVERIFY2(m.largura >= 0 && m.altura >= 0, nome);
            }
            const exports::MudancaPaineis &e = t.parametros.escolha;
            const exports::Paineis pasta = Painel::Pasta | Painel::Armazens;
            QVERIFY2((e.mostra & pasta) == exports::Paineis(Painel::Pasta) ||
                         (e.mostra & pasta) == exports::Paineis(Painel::Armazens),
                     nome);
            QCOMPARE(e.esconde & pasta, pasta & ~e.mostra);
        }
        // A screen that takes a value takes one from each of its types.
        for (const TipoExportacao &t : exports::TiposExportacao())
            QVERIFY2(!argumentos.contains(t.ecra) || t.argumentoEcra, qPrintable(t.nome()));
        QCOMPARE(exports::NomesComCapacidade(Capacidade::ReenviaUltima),
                 (QStringList{u"urbanos"_s, u"tas"_s}));
        QCOMPARE(exports::NomesDaFamilia(exports::Familia::MapaVendas),
                 QStringList{u"zeradazaru"_s});
    }

    // Every type has the command line's reference files of its own folder,
    // and each file pattern of its row names one of them.
    void everyPatternNamesAReference()
    {
        const QDir cli(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/cli"_s);
        for (const TipoExportacao &t : exports::TiposExportacao()) {
            QStringList ficheiros;
            for (QDirIterator it(cli.filePath(t.nome()), QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();)
                ficheiros << it.next();
            QVERIFY2(!ficheiros.isEmpty(), qPrintable(t.nome()));
            for (const exports::FicheiroDoTipo &f : t.ficheiros) {
                const bool usado =
                    std::any_of(ficheiros.cbegin(), ficheiros.cend(), [&](const QString &caminho) {
                        return exports::FicheiroPorNome(t.numero, caminho) == &f;
                    });
                QVERIFY2(usado, qPrintable(t.nome() + u' ' + f.nomes));
            }
        }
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
        QTest::newRow("number past the end")
            << QString::number(exports::TiposExportacao().size()) << -1;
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
