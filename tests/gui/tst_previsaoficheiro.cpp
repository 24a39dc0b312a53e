// The file preview: the fixed-width reference files (Urbanos, EDI invoice,
// Dovuzira) shown decoded, and the status line telling record, field, columns
// and value as the cursor moves (placed directly and with the arrow keys);
// separated files as a table headed by their field names.

#include "core/carriers/layoutsseparados.h"
#include "core/carriers/layouturbanos.h"
#include "core/edi/layoutedi.h"
#include "core/platform/layoutseparado.h"
#include "gui/widgets/previsaoficheiro.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zunedi;
using namespace zunedi::gui;
namespace urbanos = zunedi::carriers::urbanos;
namespace layouts = zunedi::carriers::layouts;

namespace {

// Builds the full path of a reference file by joining its name under the test data directory,
// which the ZUNEDI_TEST_DATA_DIR macro fixes at compile time.
QString referencia(const QString &nome)
{
    return QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/"_s + nome;
}

QString cabecalho(const QTableView *t, int coluna)
{
    // Reads the text of the table's horizontal header for the given column, as the user sees it
    // above the cells.
    return t->model()->headerData(coluna, Qt::Horizontal).toString();
}

// These paths are relative to the data directory and are also the keys that layoutDe compares
// against, so a new reference file needs its own branch there.
const QString DN = u"urbanos/ZUNTESTE_DN_20261213091530_SP"_s;
const QString MM = u"urbanos/ZUNTESTE_MM_20261213091530_SP"_s;
const QString EDI = u"edi_ff/INV00001234.txt"_s;
const QString DOVUZIRA = u"dovuzira/ruvorevi.txt"_s;

const LayoutFicheiro *layoutDe(const QString &ficheiro)
{
    if (ficheiro == DN)
        return &urbanos::ficheiroDN();
    if (ficheiro == MM)
        return &urbanos::ficheiroMM();
    if (ficheiro == EDI)
        return &edi::ff::ficheiro();
    // Any file that is not DN, MM or EDI falls through to the Dovuzira layout, so an unlisted file
    // would get that layout.
    return &edi::dovuzira::ficheiro();
}

} // namespace

class tst_PrevisaoFicheiro : public QObject
{
    Q_OBJECT

private slots:
    // Each row opens one fixed-width file, places the cursor at a 1-based line and column, and
    // gives the exact status line expected.
    void estado_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<int>("linha"); // 1-based, as shown
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("estado");

        QTest::newRow("FIL")
            << DN << 1 << 30
            << u"Linha 1, coluna 30 — registo FIL, campo 4 TipoFicheiro (colunas 30-49): «DELIVERYNOTES»"_s;
        QTest::newRow("L01 nome, acentos")
            << DN << 2 << 200
            << u"Linha 2, coluna 200 — registo L01, campo 17 Nome (colunas 182-301): «Oficina Conceição»"_s;
        QTest::newRow("L01 entre campos")
            << DN << 2 << 140 << u"Linha 2, coluna 140 — registo L01, sem campo"_s;
        QTest::newRow("L02 quantidade")
            << DN << 3 << 187
            << u"Linha 3, coluna 187 — registo L02, campo 6 Quantidade (colunas 173-187): «00000000002.000»"_s;
        // L03 records are 55 wide, so column 56 is one past the end and is reported as outside the
        // record.
        QTest::newRow("L03 fim de linha")
            << DN << 12 << 56
            << u"Linha 12, coluna 56 — registo L03, fora do registo (largura 55)"_s;
        QTest::newRow("PC2 barras")
            << MM << 3 << 22
            << u"Linha 3, coluna 22 — registo PC2, campo 3 CodigoBarras (colunas 22-39): «5601234567890»"_s;
        // NomeCliente spans 35 columns and the decoded value has 35 characters
        // (8+1+9+1+1+1+7+1+6), so accented letters count as one column each.
        QTest::newRow("EDI C nome")
            << EDI << 1 << 357
            << u"Linha 1, coluna 357 — registo C, campo 21 NomeCliente (colunas 323-357): «Drogaria Conceição & Irmãos, Limita»"_s;
        // Descricao covers columns 68-102, so the value is cut at column 102 in mid-text; the next
        // case shows column 103 already belongs to Quantidade.
        QTest::newRow("EDI D descrição cortada")
            << EDI << 2 << 68
            << u"Linha 2, coluna 68 — registo D, campo 5 Descricao (colunas 68-102): «Parafuso inox A2 cabeça sextavada 4»"_s;
        // The value shown is «10» although the field spans ten columns, so the status shows it
        // without the blanks around it.
        QTest::newRow("EDI D quantidade a seguir")
            << EDI << 2 << 103
            << u"Linha 2, coluna 103 — registo D, campo 6 Quantidade (colunas 103-112): «10»"_s;
        QTest::newRow("EDI R taxa")
            << EDI << 6 << 5
            << u"Linha 6, coluna 5 — registo R, campo 3 Taxa (colunas 5-9): «23»"_s;
        QTest::newRow("Dovuzira cabeçalho")
            << DOVUZIRA << 1 << 200
            << u"Linha 1, coluna 200 — registo 21, campo 16 Observacoes (colunas 154-233): «Entregar de manhã»"_s;
        QTest::newRow("Dovuzira linha")
            << DOVUZIRA << 2 << 31
            << u"Linha 2, coluna 31 — registo linha, campo 4 Referencia (colunas 31-50): «REF-000001»"_s;
        QTest::newRow("Dovuzira quantidade")
            << DOVUZIRA << 2 << 108
            << u"Linha 2, coluna 108 — registo linha, campo 6 Quantidade (colunas 101-108): «500.00»"_s;
    }

    void estado()
    {
        QFETCH(QString, ficheiro);
        QFETCH(int, linha);
        QFETCH(int, coluna);
        QFETCH(QString, estado);

        PrevisaoFicheiro p;
        p.defineLayout(layoutDe(ficheiro));
        QVERIFY(p.abre(referencia(ficheiro)));
        p.resize(800, 400);
        p.show();
        // The cursor is placed and the status read only once the window has been exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.posiciona(linha, coluna);
        QCOMPARE(p.textoEstado(), estado);
    }

    // The arrow keys move the cursor, and the status follows it across a
    // field boundary and to the next line.
    void setas()
    {
        PrevisaoFicheiro p;
        p.defineLayout(&urbanos::ficheiroDN());
        QVERIFY(p.abre(referencia(DN)));
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.texto()->setFocus();
        QCOMPARE(p.textoEstado(),
                 u"Linha 1, coluna 1 — registo FIL, campo 1 TipoRegisto (colunas 1-3): «FIL»"_s);
        // Three Right presses move the cursor from column 1 to column 4, crossing from TipoRegisto
        // (columns 1-3) into Empresa, which starts at 4.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(p.texto(), Qt::Key_Right);
        QCOMPARE(p.textoEstado(),
                 u"Linha 1, coluna 4 — registo FIL, campo 2 Empresa (colunas 4-16): «ZUNTESTE»"_s);
        // Down keeps column 4 but reaches an L01 record, so the same column now falls in a
        // different field, NumeroEntrega.
        QTest::keyClick(p.texto(), Qt::Key_Down);
        QCOMPARE(p.textoEstado(),
                 u"Linha 2, coluna 4 — registo L01, campo 2 NumeroEntrega (colunas 4-13): «FA1»"_s);
        // Read-only: typing changes nothing.
        const QString antes = p.texto()->toPlainText();
        QTest::keyClicks(p.texto(), u"xyz"_s);
        QCOMPARE(p.texto()->toPlainText(), antes);
    }

    // The text is the file's, decoded, without its line ends; no layout
    // means only line and column are told.
    void semLayout()
    {
        PrevisaoFicheiro p;
        QVERIFY(p.abre(referencia(MM)));
        // The test splits on '\n' because the view holds the decoded lines without their original
        // line ends.
        const QStringList linhas = p.texto()->toPlainText().split(u'\n');
        QCOMPARE(linhas.size(), 16);
        QVERIFY(linhas.at(1).startsWith(u"PC1A1 "_s));
        // Each MM line is 120 characters once its line end is dropped.
        QCOMPARE(linhas.at(1).size(), 120);
        // With no layout, the status gives only line and column, with no record or field.
        p.posiciona(2, 5);
        QCOMPARE(p.textoEstado(), u"Linha 2, coluna 5"_s);
        // A failed open returns false, empties the text and puts an error message in the status.
        QVERIFY(!p.abre(referencia(u"nao-existe"_s)));
        QVERIFY(p.texto()->toPlainText().isEmpty());
        QVERIFY(p.textoEstado().startsWith(u"Não foi possível abrir"_s));
    }

    // A separated file: one row per record, numbered by its line in the
    // file, columns headed by the layout's field names, values decoded and
    // as written (padding kept); the title line of the control file is no row.
    void tabela_data()
    {
        QTest::addColumn<QString>("ficheiro"); // under tests/data
        QTest::addColumn<const LayoutSeparado *>("layout");
        QTest::addColumn<int>("registos");
        QTest::addColumn<int>("linha"); // of the file, 1-based
        QTest::addColumn<int>("campo"); // 1-based
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("valor");

        QTest::newRow("CTT nome") << u"ctt/base.txt"_s << &layouts::ctt() << 4 << 1 << 5
                                  << u"NomeDestinatario"_s << u"Oficina Conceição & Filhos, Lda."_s;
        QTest::newRow("CTT último campo")
            << u"ctt/base.txt"_s << &layouts::ctt() << 4 << 3 << 32 << u"CodigoAT"_s << u"AT1"_s;
        QTest::newRow("controlo cliente")
            << u"urbanos/Control_20261213091530.csv"_s << &layouts::controlo() << 3 << 2 << 3
            << u"Cliente"_s << u"Armazém Madrid"_s;
        // The padding after VD3 is part of the expected value, because the table shows separated
        // values exactly as written.
        QTest::newRow("controlo documento")
            << u"urbanos/Control_20261213091530.csv"_s << &layouts::controlo() << 3 << 4 << 1
            << u"Documento"_s << u"VD3       "_s;
    }

    void tabela()
    {
        QFETCH(QString, ficheiro);
        QFETCH(const LayoutSeparado *, layout);
        QFETCH(int, registos);
        QFETCH(int, linha);
        QFETCH(int, campo);
        QFETCH(QString, nome);
        QFETCH(QString, valor);

        PrevisaoFicheiro p;
        p.defineLayoutSeparado(layout);
        QVERIFY(p.abre(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u'/' + ficheiro));
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // With a separated layout, the table is visible and the text view is hidden.
        QVERIFY(p.tabela()->isVisible());
        QVERIFY(!p.texto()->isVisible());

        const QAbstractItemModel *m = p.tabela()->model();
        QCOMPARE(m->rowCount(), registos);
        QCOMPARE(m->columnCount(), int(layout->campos().size()));
        for (int c = 0; c < m->columnCount(); ++c)
            QCOMPARE(cabecalho(p.tabela(), c), layout->campos().at(c));
        const int primeira = layout->temCabecalho() ? 2 : 1;
        QCOMPARE(m->headerData(0, Qt::Vertical).toInt(), primeira);

        const QModelIndex i = m->index(linha - primeira, campo - 1);
        QCOMPARE(cabecalho(p.tabela(), campo - 1), nome);
        QCOMPARE(i.data().toString(), valor);
        // For a table, posiciona takes a file line and a 1-based field and selects the matching
        // cell, which the next check compares with the index computed above.
        p.posiciona(linha, campo);
        QCOMPARE(p.tabela()->currentIndex(), i);
        QCOMPARE(p.textoEstado(),
                 u"Linha %1, campo %2 %3: «%4»"_s.arg(linha).arg(campo).arg(nome, valor));
        // Read-only.
        QVERIFY(!(m->flags(i) & Qt::ItemIsEditable));
        QCOMPARE(p.tabela()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A line with more fields than described gets "Campo N" columns, one
    // with fewer shows its missing cells empty; the status says so. Going
    // back to a fixed-width layout shows the text again.
    void tabelaLinhasIrregulares()
    {
        const LayoutSeparado &l = layouts::controlo();
        PrevisaoFicheiro p;
        p.defineLayoutSeparado(&l);
        // The title line comes from the layout itself, so it is recognised and skipped, leaving
        // two records: one with 11 fields and one with 2.
        p.mostra(
            QByteArray(l.cabecalho().toLatin1() + "\r\nA;B;C;D;E;F;G;H;I;extra;mais\r\nA;B\r\n"));
        const QAbstractItemModel *m = p.tabela()->model();
        QCOMPARE(m->rowCount(), 2);
        // The column count follows the widest line, 11 fields, beyond the layout's 9 named fields.
        QCOMPARE(m->columnCount(), 11);
        QCOMPARE(cabecalho(p.tabela(), 8), u"Observacoes"_s);
        // Columns past the layout's fields are named by their 1-based position, so index 9 is
        // "Campo 10".
        QCOMPARE(cabecalho(p.tabela(), 9), u"Campo 10"_s);
        QCOMPARE(cabecalho(p.tabela(), 10), u"Campo 11"_s);
        p.posiciona(2, 10);
        QCOMPARE(
            p.textoEstado(),
            u"Linha 2, campo 10 Campo 10: «extra» — a linha tem 11 campos, o registo Controlo tem 9"_s);
        p.posiciona(3, 3);
        QCOMPARE(
            p.textoEstado(),
            u"Linha 3, campo 3 Cliente: sem valor — a linha tem 2 campos, o registo Controlo tem 9"_s);

        p.defineLayout(&urbanos::ficheiroDN());
        QVERIFY(p.tabela()->isHidden());
        QVERIFY(!p.texto()->isHidden());
        QCOMPARE(p.textoEstado(), u"Linha 1, coluna 1 — registo desconhecido"_s);
    }
};

QTEST_MAIN(tst_PrevisaoFicheiro)
#include "tst_previsaoficheiro.moc"
