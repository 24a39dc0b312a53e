// The listing grid: grouping (by code and by drag and drop), check boxes
// reaching the RecordSet by mouse and keyboard, grouped or not, display
// formats, hidden columns, captions and widths, and what it reports as shown.

#include "guitestutil.h"

#include "core/platform/currency.h"
#include "core/platform/recordset.h"
#include "core/platform/tabelacompacta.h"
#include "gui/widgets/grelha.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace zunedi;
using namespace zunedi::gui;

namespace {

// Column numbers of listagem(), in declaration order, so Sel is 0 and Ano is 5; the tests use them
// both as RecordSet columns and as view columns, which only works while the grid keeps the
// RecordSet's column order.
enum Col { Sel, Cliente, Zona, Quantidade, Peso, Ano };

// Turns decimal text with a dot, such as "1234.5", into a Currency; the result of
// Currency::fromString is dereferenced directly, so only the literals below are passed.
Currency moeda(const char *texto)
{
    return *Currency::fromString(QString::fromLatin1(texto));
}

/// A carrier-style listing with declared columns.
RecordSet listagem()
{
    // Declared types drive how each column sorts and shows: Boolean becomes Sim/Não in headings,
    // Integer and Currency sort as numbers. The order here must match Col.
    RecordSet rs(QVector<ColumnDef>{{u"Sel"_s, ColumnType::Boolean, 0},
                                    {u"Cliente"_s, ColumnType::Text, 20},
                                    {u"Zona"_s, ColumnType::Text, 10},
                                    {u"Quantidade"_s, ColumnType::Integer, 0},
                                    {u"Peso"_s, ColumnType::Currency, 0},
                                    {u"Ano"_s, ColumnType::Integer, 0}});
    // One row of source data; Ano is left out because every row gets 2024.
    struct Linha {
        bool sel;
        const char *cliente;
        QString zona;
        int quantidade;
        const char *peso;
    };
    // Sel is true for rows 0, 1, 3 and 5; Zona is Sul for 0, 2 and 5, Norte for 1 and 4, Centro
    // for 3; Quantidade and Peso repeat values (2, 10, 1.5) so that groups of two appear. The
    // expected listings in agrupamento_data are derived from these six rows.
    const Linha linhas[] = {
        {true, "Alfa", u"Sul"_s, 2, "1.5"},     {true, "Beta", u"Norte"_s, 10, "0"},
        {false, "Gama", u"Sul"_s, 0, "12.25"},  {true, "Delta", u"Centro"_s, 2, "1.5"},
        {false, "Epsilon", u"Norte"_s, 1, "3"}, {true, "Zeta", u"Sul"_s, 10, "1234.5"},
    };
    for (const Linha &l : linhas) {
        // AddNew returns the new row's index, which setValue then addresses column by column.
        const int r = rs.AddNew();
        rs.setValue(r, Sel, l.sel);
        rs.setValue(r, Cliente, QString::fromLatin1(l.cliente));
        rs.setValue(r, Zona, l.zona);
        rs.setValue(r, Quantidade, l.quantidade);
        rs.setValue(r, Peso, QVariant::fromValue(moeda(l.peso)));
        rs.setValue(r, Ano, 2024);
    }
    // Leaves the RecordSet's cursor on the first row before it is handed to a grid.
    rs.MoveFirst();
    return rs;
}

/// "nivel texto" for a heading, "nivel #linha" for a data row.
QStringList descreve(const Grelha &g)
{
    // Walks linhasVisiveis() in display order: a heading such as "Zona: Sul (3)" at level 0 gives
    // "0 Zona: Sul (3)", and data row 2 under it gives "1 #2".
    QStringList out;
    for (const Grelha::LinhaVisivel &l : g.linhasVisiveis())
        out << (l.cabecalho ? u"%1 %2"_s.arg(l.nivel).arg(l.texto)
                            : u"%1 #%2"_s.arg(l.nivel).arg(l.linha));
    return out;
}

/// The same description, read from the view's model and its expanded state.
QStringList descreveVista(const Grelha &g)
{
    QStringList out;
    const QAbstractItemModel *m = g.view()->model();
    // Declared as a std::function so that the lambda, captured by reference, can call itself for
    // each expanded heading.
    const std::function<void(const QModelIndex &, int)> percorre = [&](const QModelIndex &pai,
                                                                       int nivel) {
        for (int r = 0; r < m->rowCount(pai); ++r) {
            const QModelIndex i = m->index(r, 0, pai);
            // recordSetRow gives the RecordSet row for a data index and -1 for a heading, which is
            // how rows and headings are told apart here.
            const int linha = g.recordSetRow(i);
            if (linha >= 0) {
                out << u"%1 #%2"_s.arg(nivel).arg(linha);
            } else {
                // A heading's text is read from the tooltip of column 0, and its children are
                // visited only when it is expanded, so a collapsed group lists its heading alone,
                // as linhasVisiveis() does.
                out << u"%1 %2"_s.arg(nivel).arg(i.data(Qt::ToolTipRole).toString());
                if (g.view()->isExpanded(i))
                    percorre(i, nivel + 1);
            }
        }
    };
    // Starts from the invisible root at level 0.
    percorre({}, 0);
    return out;
}

// The description of an ungrouped grid of n rows: "0 #0" to "0 #(n-1)".
QStringList planas(int n)
{
    QStringList out;
    for (int r = 0; r < n; ++r)
        out << u"0 #%1"_s.arg(r);
    return out;
}

// Reads the Sel column straight from the RecordSet, so the tests see what the ticks actually wrote
// to the data, not what the view paints.
QVector<bool> marcas(const Grelha &g)
{
    QVector<bool> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.recordSet().value(r, Sel).toBool();
    return out;
}

/// Where the delegate draws the check box of `idx`.
QRect rectMarca(QTreeView *v, const QModelIndex &idx)
{
    // Builds the same kind of style option a delegate paints a check box with, so that clicks land
    // where the box is drawn; if the delegate laid the box out differently these coordinates would
    // miss it.
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.rect = v->visualRect(idx);
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The check state is taken from the model so the option matches the cell's current state.
    opt.checkState = Qt::CheckState(idx.data(Qt::CheckStateRole).toInt());
    return v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
}

/// Sends a drag over `alvo` and, when it is welcomed, drops it there.
bool larga(QWidget *alvo, const QMimeData *mime, const QPoint &pos)
{
    // The enter event goes first; a target that refuses it never receives the drop, and the
    // function returns false in that case as well as when the drop itself is refused.
    QDragEnterEvent entra(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alvo, &entra);
    if (!entra.isAccepted())
        return false;
    QDropEvent largada(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alvo, &largada);
    return largada.isAccepted();
}

/// The group chips, left to right.
QList<QLabel *> fichas(const Grelha &g)
{
    // Without processing pending events the chips may not have their geometry yet, and the sort
    // below would order them wrongly.
    QApplication::processEvents(); // let the area lay its chips out
    // Chips are found by object name and sorted by their x position, so the returned order is the
    // visual order of the grouping levels.
    QList<QLabel *> f = g.groupArea()->findChildren<QLabel *>(u"fichaAgrupamento"_s);
    std::sort(f.begin(), f.end(),
              [](QLabel *a, QLabel *b) { return a->geometry().x() < b->geometry().x(); });
    return f;
}

QStringList textos(const QList<QLabel *> &labels)
{
    QStringList out;
    for (const QLabel *l : labels)
        out << l->text();
    return out;
}

// The prompt label shown in the group area while nothing is grouped.
QLabel *aviso(const Grelha &g)
{
    return g.groupArea()->findChild<QLabel *>(u"avisoAgrupamento"_s);
}

// Text given to setGroupPrompt in the tests that check the prompt.
const QString Prompt = u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s;

} // namespace

// Tests of Grelha on its own, without any screen; the _data slots feed rows to the slot of the
// same name.
class tst_Grelha : public QObject
{
    Q_OBJECT

private slots:
    void agrupamento_data();
    void agrupamento();
    void agrupamentoOrdenaValores();
    void desagrupaAteFicarPlana();
    void largarNaAreaENoCabecalho();
    void ratoNoCabecalho();
    void marcaComRato_data();
    void marcaComRato();
    void marcaComEspaco_data();
    void marcaComEspaco();
    void espacoNumCabecalhoNaoMarca();
    void marcarColunaAgrupadaReagrupa();
    void setasMovem();
    void refrescaAposAlteracaoDirecta();
    void gruposFechadosNaoMostramLinhas();
    void formatos_data();
    void formatos();
    void linhaColoridaSeleccionadaLegivel();
    void colunasOcultas();
    void larguras_data();
    void larguras();
    void titulos();
    void predefinicoes();
    void novaListagemReinicia();
    void muitasLinhas();
    void modeloCoerente();
    void tabelaCompactaComoRecordSet();
};

// Each row lists the columns to group by, in order, and the expected description of headings and
// rows.
void tst_Grelha::agrupamento_data()
{
    QTest::addColumn<QList<int>>("colunas");
    QTest::addColumn<QStringList>("esperado");

    // Headings sort alphabetically, carry their row count in parentheses, and keep the rows inside
    // in RecordSet order.
    QTest::newRow("texto") << QList<int>{Zona}
                           << QStringList{u"0 Zona: Centro (1)"_s,
                                          u"1 #3"_s,
                                          u"0 Zona: Norte (2)"_s,
                                          u"1 #1"_s,
                                          u"1 #4"_s,
                                          u"0 Zona: Sul (3)"_s,
                                          u"1 #0"_s,
                                          u"1 #2"_s,
                                          u"1 #5"_s};
    // 10 after 2: numbers sort as numbers, not as text.
    QTest::newRow("inteiro") << QList<int>{Quantidade}
                             << QStringList{u"0 Quantidade: 0 (1)"_s,
                                            u"1 #2"_s,
                                            u"0 Quantidade: 1 (1)"_s,
                                            u"1 #4"_s,
                                            u"0 Quantidade: 2 (2)"_s,
                                            u"1 #0"_s,
                                            u"1 #3"_s,
                                            u"0 Quantidade: 10 (2)"_s,
                                            u"1 #1"_s,
                                            u"1 #5"_s};
    // A Boolean column shows as Não and Sim, with false first.
    QTest::newRow("lógico") << QList<int>{Sel}
                            << QStringList{u"0 Sel: Não (2)"_s, u"1 #2"_s, u"1 #4"_s,
                                           u"0 Sel: Sim (4)"_s, u"1 #0"_s, u"1 #1"_s,
                                           u"1 #3"_s,           u"1 #5"_s};
    // Only combinations that occur get an inner heading: Centro has no Não, so it shows one inner
    // level only.
    QTest::newRow("dois níveis") << QList<int>{Zona, Sel}
                                 << QStringList{u"0 Zona: Centro (1)"_s,
                                                u"1 Sel: Sim (1)"_s,
                                                u"2 #3"_s,
                                                u"0 Zona: Norte (2)"_s,
                                                u"1 Sel: Não (1)"_s,
                                                u"2 #4"_s,
                                                u"1 Sel: Sim (1)"_s,
                                                u"2 #1"_s,
                                                u"0 Zona: Sul (3)"_s,
                                                u"1 Sel: Não (1)"_s,
                                                u"2 #2"_s,
                                                u"1 Sel: Sim (2)"_s,
                                                u"2 #0"_s,
                                                u"2 #5"_s};
    // Currency sorts numerically (0, 1.5, 3, 12.25, 1234.5) and shows with the pt_PT decimal
    // comma; the 1.5 group holds rows 3 and 0, split by Zona into Centro before Sul.
    QTest::newRow("moeda") << QList<int>{Peso, Zona}
                           << QStringList{u"0 Peso: 0 (1)"_s,
                                          u"1 Zona: Norte (1)"_s,
                                          u"2 #1"_s,
                                          u"0 Peso: 1,5 (2)"_s,
                                          u"1 Zona: Centro (1)"_s,
                                          u"2 #3"_s,
                                          u"1 Zona: Sul (1)"_s,
                                          u"2 #0"_s,
                                          u"0 Peso: 3 (1)"_s,
                                          u"1 Zona: Norte (1)"_s,
                                          u"2 #4"_s,
                                          u"0 Peso: 12,25 (1)"_s,
                                          u"1 Zona: Sul (1)"_s,
                                          u"2 #2"_s,
                                          u"0 Peso: 1234,5 (1)"_s,
                                          u"1 Zona: Sul (1)"_s,
                                          u"2 #5"_s};
}

void tst_Grelha::agrupamento()
{
    // The columns are grouped one after another, the first becoming the outermost level.
    QFETCH(QList<int>, colunas);
    QFETCH(QStringList, esperado);

    Grelha g;
    // pt_PT gives the decimal comma the expected headings use.
    g.setNumberLocale(QLocale(u"pt_PT"_s));
    g.setRecordSet(listagem());
    for (const int c : colunas)
        g.groupBy(c);

    // groupColumns reports the levels in the order they were added.
    QCOMPARE(g.groupColumns(), colunas);
    QCOMPARE(descreve(g), esperado);
    // The view shows the same tree, every group open, rows mapped both ways.
    QCOMPARE(descreveVista(g), esperado);
    // The tree's root decoration is on whenever the grid is grouped; desagrupaAteFicarPlana checks
    // it goes off again.
    QVERIFY(g.view()->rootIsDecorated());
    // Every RecordSet row maps to a view index and back to the same row, whatever its depth in the
    // tree.
    for (int r = 0; r < g.rowCount(); ++r)
        QCOMPARE(g.recordSetRow(g.viewIndex(r, Cliente)), r);
}

// Rows given as bare values with no declared column types, as a query returns them.
void tst_Grelha::agrupamentoOrdenaValores()
{
    // Query results: NULLs, accented text and dates, as the driver gives them.
    const QDateTime natal(QDate(2023, 12, 25), QTime(0, 0));
    const QDateTime marco(QDate(2024, 3, 5), QTime(0, 0));
    // Built from column names and values only, so sorting has to work from the values themselves.
    RecordSet rs(QStringList{u"Cidade"_s, u"Data"_s}, {{u"Faro"_s, marco},
                                                       {QVariant(), QVariant()},
                                                       {u"Évora"_s, natal},
                                                       {u"Braga"_s, marco},
                                                       {u"Faro"_s, natal}});
    Grelha g;
    g.setNumberLocale(QLocale(u"pt_PT"_s));
    g.setRecordSet(rs);
    // The format is set on the date column so the headings below show dates as day-month-year.
    g.setFormat(1, u"dd-mm-yyyy"_s);

    // The NULL city comes first with empty text, which leaves two spaces in "Cidade:  (1)"; Évora
    // sorts between Braga and Faro, where a plain code-point order would put it after Faro.
    g.groupBy(0);
    QCOMPARE(descreve(g), (QStringList{u"0 Cidade:  (1)"_s, u"1 #1"_s, u"0 Cidade: Braga (1)"_s,
                                       u"1 #3"_s, u"0 Cidade: Évora (1)"_s, u"1 #2"_s,
                                       u"0 Cidade: Faro (2)"_s, u"1 #0"_s, u"1 #4"_s}));
    g.ungroup(0);
    // Dates sort by time, not by their text: 25-12-2023 comes before 05-03-2024 although "05"
    // would sort first as a string.
    g.groupBy(1);
    QCOMPARE(descreve(g),
             (QStringList{u"0 Data:  (1)"_s, u"1 #1"_s, u"0 Data: 25-12-2023 (2)"_s, u"1 #2"_s,
                          u"1 #4"_s, u"0 Data: 05-03-2024 (2)"_s, u"1 #0"_s, u"1 #3"_s}));
}

// Regrouping an already grouped column moves it rather than adding it twice, and removing levels
// one by one ends in the flat listing.
void tst_Grelha::desagrupaAteFicarPlana()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.groupBy(Zona);
    g.groupBy(Sel);
    g.groupBy(Zona); // again: becomes the innermost level
    // Zona left its outer place and was appended after Sel.
    QCOMPARE(g.groupColumns(), (QList<int>{Sel, Zona}));

    // What remains after removing a level must equal a grid grouped by that column from scratch,
    // in the data and in the view.
    g.ungroup(Sel);
    QCOMPARE(g.groupColumns(), QList<int>{Zona});
    Grelha soZona;
    soZona.setRecordSet(listagem());
    soZona.groupBy(Zona);
    QCOMPARE(descreve(g), descreve(soZona));
    QCOMPARE(descreveVista(g), descreve(soZona));

    // With the last level gone the listing is flat again and the tree loses its root decoration.
    g.ungroup(Zona);
    QVERIFY(g.groupColumns().isEmpty());
    QCOMPARE(descreve(g), planas(6));
    QCOMPARE(descreveVista(g), planas(6));
    QVERIFY(!g.view()->rootIsDecorated());
    g.ungroup(Zona); // not grouped: nothing happens
    QCOMPARE(descreve(g), planas(6));
}

// Drag and drop between the header and the group area, with a caption so the chip text can be told
// from the column name.
void tst_Grelha::largarNaAreaENoCabecalho()
{
    Grelha g;
    g.setGroupPrompt(Prompt);
    g.setRecordSet(listagem());
    g.setCaption(Zona, u"Região"_s);
    // The grid is shown and exposed because the prompt's visibility and the chips' layout are only
    // meaningful on a visible widget.
    g.resize(800, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QWidget *area = g.groupArea();
    // Drops on the header go to its viewport, where the header receives them.
    QWidget *cabecalho = g.view()->header()->viewport();

    QCOMPARE(aviso(g)->text(), Prompt);
    QVERIFY(aviso(g)->isVisible());

    // A header dropped on the area groups by it.
    QVERIFY(larga(area, g.columnMimeData(Zona, false).get(), area->rect().center()));
    QCOMPARE(g.groupColumns(), QList<int>{Zona});
    QCOMPARE(textos(fichas(g)), QStringList{u"Região"_s});
    QVERIFY(!aviso(g)->isVisible());

    // Dropped left of the existing chip, it becomes the outer level.
    QVERIFY(larga(area, g.columnMimeData(Sel, false).get(), QPoint(1, area->height() / 2)));
    QCOMPARE(g.groupColumns(), (QList<int>{Sel, Zona}));
    QCOMPARE(textos(fichas(g)), (QStringList{u"Sel"_s, u"Região"_s}));
    // With Sel outermost the first heading is the false group of two rows.
    QCOMPARE(descreve(g).first(), u"0 Sel: Não (2)"_s);

    // A chip dragged along the area moves its level.
    QVERIFY(larga(area, g.columnMimeData(Zona, true).get(), QPoint(1, area->height() / 2)));
    QCOMPARE(g.groupColumns(), (QList<int>{Zona, Sel}));
    QCOMPARE(textos(fichas(g)), (QStringList{u"Região"_s, u"Sel"_s}));

    // The header takes back chips only, and only this grid's.
    QVERIFY(!larga(cabecalho, g.columnMimeData(Cliente, false).get(), QPoint(5, 5)));
    Grelha outra;
    outra.setRecordSet(listagem());
    // A chip from another grid is refused by this header, and that grid's header section by this
    // area; plain text is refused too.
    QVERIFY(!larga(cabecalho, outra.columnMimeData(Sel, true).get(), QPoint(5, 5)));
    QVERIFY(!larga(area, outra.columnMimeData(Cliente, false).get(), area->rect().center()));
    QMimeData texto;
    texto.setText(u"Cliente"_s);
    QVERIFY(!larga(area, &texto, area->rect().center()));
    // None of the refused drops changed the grouping.
    QCOMPARE(g.groupColumns(), (QList<int>{Zona, Sel}));

    // A chip dropped on the header ungroups.
    QVERIFY(larga(cabecalho, g.columnMimeData(Sel, true).get(), QPoint(5, 5)));
    QCOMPARE(g.groupColumns(), QList<int>{Zona});
    QCOMPARE(textos(fichas(g)), QStringList{u"Região"_s});

    // So does a double click on it; the prompt comes back.
    QLabel *ficha = fichas(g).first();
    // A double click on the only chip removes the last level, the chips disappear and the listing
    // is flat.
    QTest::mouseDClick(ficha, Qt::LeftButton, {}, ficha->rect().center());
    QVERIFY(g.groupColumns().isEmpty());
    QVERIFY(fichas(g).isEmpty());
    QVERIFY(aviso(g)->isVisible());
    QCOMPARE(descreve(g), planas(6));
}

// Mouse use on the header must keep its usual resizing while drags from the middle of a section
// leave widths and grouping alone.
void tst_Grelha::ratoNoCabecalho()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.resize(800, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QHeaderView *h = g.view()->header();
    QWidget *vp = h->viewport();
    // Presses are made at half the header's height, inside the sections.
    const int y = h->height() / 2;

    // Near a section's edge the header keeps resizing its columns...
    const int largura = h->sectionSize(Cliente);
    // The last pixel of Cliente's section, inside the zone where the header starts a resize.
    const int borda = h->sectionViewportPosition(Cliente) + largura - 1;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(borda, y));
    QTest::mouseMove(vp, QPoint(borda + 30, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(borda + 30, y));
    // The section grew by exactly the 30 pixels the mouse moved.
    QCOMPARE(h->sectionSize(Cliente), largura + 30);

    // ...while a section dragged from its middle starts a column drag (which
    // this platform drops at once) and leaves the layout alone.
    const int meio = h->sectionViewportPosition(Zona) + h->sectionSize(Zona) / 2;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(meio, y));
    QTest::mouseMove(vp, QPoint(meio + 40, y + 40));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(meio + 40, y + 40));
    // Zona's width is unchanged and nothing was grouped by the drag.
    QCOMPARE(h->sectionSize(Zona), h->defaultSectionSize());
    QCOMPARE(h->sectionSize(Cliente), largura + 30);
    QVERIFY(g.groupColumns().isEmpty());
}

// Flat, one level and two levels: each level indents the first column, which moves the check box
// inside its cell.
void tst_Grelha::marcaComRato_data()
{
    QTest::addColumn<QList<int>>("colunas");
    QTest::newRow("plana") << QList<int>{};
    QTest::newRow("agrupada") << QList<int>{Zona};
    QTest::newRow("dois níveis") << QList<int>{Zona, Quantidade};
}

void tst_Grelha::marcaComRato()
{
    QFETCH(QList<int>, colunas);

    Grelha g;
    g.setRecordSet(listagem());
    g.setColumnWidthTwips(Sel, 500); // as narrow as the carrier screens make it
    for (const int c : colunas)
        g.groupBy(c);
    g.resize(800, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // marcaAlterada is expected once per tick, carrying the RecordSet row and the column.
    QSignalSpy spy(&g, &Grelha::marcaAlterada);
    QTreeView *v = g.view();

    QVector<bool> esperado = marcas(g);
    // Row 4 then row 1; scrollTo makes sure each cell is on screen before its box is located.
    for (const int linha : {4, 1}) {
        const QModelIndex idx = g.viewIndex(linha, Sel);
        v->scrollTo(idx);
        const QRect caixa = rectMarca(v, idx);
        // The box must be inside its cell, whatever the indentation.
        QVERIFY2(v->visualRect(idx).contains(caixa), "check box outside its cell");
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, caixa.center());
        // The expected vector is updated by hand so that only the clicked row may change.
        esperado[linha] = !esperado[linha];
        QCOMPARE(marcas(g), esperado);
        // spy.takeFirst drains the signal, so the count is back to zero for the next row.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst(), (QList<QVariant>{linha, int(Sel)}));
        // The model's check state follows the new value in the RecordSet.
        QCOMPARE(idx.data(Qt::CheckStateRole).toInt(),
                 esperado[linha] ? Qt::Checked : Qt::Unchecked);
    }

    // A click elsewhere in a row ticks nothing.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(g.viewIndex(2, Cliente)).center());
    QCOMPARE(marcas(g), esperado);
    // The click outside the box still made row 2 current.
    QCOMPARE(g.recordSetRow(v->currentIndex()), 2);
    // Committing after the click must neither change marks nor emit; the spy is empty since the
    // loop drained it.
    g.commitPendingEdit();
    QCOMPARE(marcas(g), esperado);
    QCOMPARE(spy.size(), 0);
}

// Space ticks the current row's Sel whatever column the cursor is in, flat or grouped.
void tst_Grelha::marcaComEspaco_data()
{
    QTest::addColumn<QList<int>>("colunas");
    QTest::addColumn<int>("linha");
    QTest::addColumn<int>("coluna");

    QTest::newRow("plana, noutra coluna") << QList<int>{} << 2 << int(Cliente);
    QTest::newRow("plana, na marca") << QList<int>{} << 3 << int(Sel);
    QTest::newRow("agrupada") << QList<int>{Zona} << 4 << int(Peso);
    QTest::newRow("dois níveis") << QList<int>{Quantidade, Zona} << 5 << int(Zona);
}

void tst_Grelha::marcaComEspaco()
{
    QFETCH(QList<int>, colunas);
    QFETCH(int, linha);
    QFETCH(int, coluna);

    Grelha g;
    g.setRecordSet(listagem());
    for (const int c : colunas)
        g.groupBy(c);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy spy(&g, &Grelha::marcaAlterada);
    QTreeView *v = g.view();
    // Focus is given so the key press reaches the view.
    v->setFocus();
    v->setCurrentIndex(g.viewIndex(linha, coluna));

    const QVector<bool> antes = marcas(g);
    QVector<bool> depois = antes;
    depois[linha] = !depois[linha];

    // One space inverts the mark, emits once for that row and leaves the cursor on it.
    QTest::keyClick(v, Qt::Key_Space);
    QCOMPARE(marcas(g), depois);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.takeFirst(), (QList<QVariant>{linha, int(Sel)}));
    QCOMPARE(g.recordSetRow(v->currentIndex()), linha);

    // A second space brings the marks back to where they started.
    QTest::keyClick(v, Qt::Key_Space);
    QCOMPARE(marcas(g), antes);
}

// A heading has no RecordSet row, so space on it must do nothing.
void tst_Grelha::espacoNumCabecalhoNaoMarca()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.groupBy(Zona);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy spy(&g, &Grelha::marcaAlterada);
    QTreeView *v = g.view();
    v->setFocus();
    // The parent of a data row's index is its group heading.
    v->setCurrentIndex(g.viewIndex(0, Cliente).parent());
    QCOMPARE(g.recordSetRow(v->currentIndex()), -1);

    const QVector<bool> antes = marcas(g);
    QTest::keyClick(v, Qt::Key_Space);
    QCOMPARE(marcas(g), antes);
    QCOMPARE(spy.size(), 0);
    // A heading is not user-checkable in the model.
    QCOMPARE(g.view()->model()->flags(v->currentIndex()) & Qt::ItemIsUserCheckable,
             Qt::ItemFlags());
}

// Grouped by Sel, ticking changes the grouping value itself.
void tst_Grelha::marcarColunaAgrupadaReagrupa()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.groupBy(Sel);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QTreeView *v = g.view();
    v->setFocus();
    v->setCurrentIndex(g.viewIndex(0, Cliente));

    // Unticking row 0 moves it to the other group, and the cursor goes with it.
    QTest::keyClick(v, Qt::Key_Space);
    QTRY_COMPARE(descreveVista(g),
                 (QStringList{u"0 Sel: Não (3)"_s, u"1 #0"_s, u"1 #2"_s, u"1 #4"_s,
                              u"0 Sel: Sim (3)"_s, u"1 #1"_s, u"1 #3"_s, u"1 #5"_s}));
    // The data-side description agrees with the view once the regroup has happened.
    QCOMPARE(descreve(g), descreveVista(g));
    // The cursor stays on row 0 in its new group.
    QCOMPARE(g.recordSetRow(v->currentIndex()), 0);
}

// Arrow keys move in display order, flat and grouped.
void tst_Grelha::setasMovem()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QTreeView *v = g.view();
    v->setFocus();
    v->setCurrentIndex(g.viewIndex(0, Cliente));
    // Two downs from row 0 reach row 2, one up goes back to row 1.
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Down);
    QCOMPARE(g.recordSetRow(v->currentIndex()), 2);
    QTest::keyClick(v, Qt::Key_Up);
    QCOMPARE(g.recordSetRow(v->currentIndex()), 1);

    // Grouped: the cursor walks through the headings in display order.
    g.groupBy(Zona);
    v->setCurrentIndex(g.viewIndex(3, Cliente)); // Centro's only row
    // Down from Centro's only row lands on the Norte heading, which has no RecordSet row and is
    // identified by its tooltip.
    QTest::keyClick(v, Qt::Key_Down);
    QCOMPARE(g.recordSetRow(v->currentIndex()), -1);
    QCOMPARE(v->currentIndex().siblingAtColumn(0).data(Qt::ToolTipRole).toString(),
             u"Zona: Norte (2)"_s);
    QTest::keyClick(v, Qt::Key_Down);
    // The next rows are Norte's, in RecordSet order: 1, then 4.
    QCOMPARE(g.recordSetRow(v->currentIndex()), 1);
    QTest::keyClick(v, Qt::Key_Down);
    QCOMPARE(g.recordSetRow(v->currentIndex()), 4);
}

// Code that writes the RecordSet directly and then calls refresh must see the view follow.
void tst_Grelha::refrescaAposAlteracaoDirecta()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy spy(&g, &Grelha::marcaAlterada);

    // The invert-selection button: every mark negated in the RecordSet itself.
    auto inverte = [&g] {
        RecordSet &rs = g.recordSet();
        for (int r = 0; r < rs.RecordCount(); ++r)
            rs.setValue(r, Sel, !rs.value(r, Sel).toBool());
        // refresh is what makes the grid reread the RecordSet after changes it did not make
        // itself.
        g.refresh();
    };
    const QVector<bool> inicio = marcas(g);
    inverte();
    // Every check state shown is now the inverse of the starting mark.
    for (int r = 0; r < g.rowCount(); ++r)
        QCOMPARE(g.viewIndex(r, Sel).data(Qt::CheckStateRole).toInt(),
                 inicio[r] ? Qt::Unchecked : Qt::Checked);

    g.groupBy(Sel);
    // After the first inversion the four rows that were true are false, hence Não (4).
    QCOMPARE(descreve(g).first(), u"0 Sel: Não (4)"_s);
    inverte();
    // The second inversion restores the original marks, and the groups are recomputed as Não (2)
    // and Sim (4).
    QCOMPARE(marcas(g), inicio);
    QCOMPARE(descreveVista(g),
             (QStringList{u"0 Sel: Não (2)"_s, u"1 #2"_s, u"1 #4"_s, u"0 Sel: Sim (4)"_s, u"1 #0"_s,
                          u"1 #1"_s, u"1 #3"_s, u"1 #5"_s}));
    QCOMPARE(spy.size(), 0); // changes made by code are not the operator's ticks

    // Rows added behind the grid's back appear after a refresh.
    g.ungroup(Sel);
    RecordSet &rs = g.recordSet();
    // A seventh row with only Cliente set; after refresh it appears as row 6.
    const int nova = rs.AddNew();
    rs.setValue(nova, Cliente, u"Eta"_s);
    g.refresh();
    QCOMPARE(descreveVista(g), planas(7));
    QCOMPARE(g.textoCelula(6, Cliente), u"Eta"_s);
}

// Row 1 is in Norte under Sim, so the parent of its parent is the Norte heading.
void tst_Grelha::gruposFechadosNaoMostramLinhas()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.groupBy(Zona);
    g.groupBy(Sel);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.view()->collapse(g.viewIndex(1, Cliente).parent().parent()); // Norte

    // Norte's heading stays but its inner headings and rows are gone, in both descriptions.
    const QStringList esperado{u"0 Zona: Centro (1)"_s,
                               u"1 Sel: Sim (1)"_s,
                               u"2 #3"_s,
                               u"0 Zona: Norte (2)"_s,
                               u"0 Zona: Sul (3)"_s,
                               u"1 Sel: Não (1)"_s,
                               u"2 #2"_s,
                               u"1 Sel: Sim (2)"_s,
                               u"2 #0"_s,
                               u"2 #5"_s};
    QCOMPARE(descreve(g), esperado);
    QCOMPARE(descreveVista(g), esperado);
    // A rebuild keeps it closed.
    g.refresh();
    QCOMPARE(descreve(g), esperado);
}

// Each row gives a format, a value, a locale name and the exact text expected in the cell.
void tst_Grelha::formatos_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("esperado");

    // The pt_PT group separator is read from QLocale, so the expected texts follow the locale data
    // in use.
    const QString g = QLocale(u"pt_PT"_s).groupSeparator();
    const auto m = [](const char *t) { return QVariant::fromValue(moeda(t)); };

    // With "#####" a zero shows as an empty cell.
    QTest::newRow("##### de 0 fica vazio")
        << u"#####"_s << QVariant(qlonglong(0)) << u"pt_PT"_s << QString();
    QTest::newRow("##### inteiro")
        << u"#####"_s << QVariant(qlonglong(12)) << u"pt_PT"_s << u"12"_s;
    // 2.5 rounds up to 3 with no decimals.
    QTest::newRow("##### arredonda") << u"#####"_s << m("2.5") << u"C"_s << u"3"_s;
    QTest::newRow("##0.00 pt") << u"##0.00"_s << m("1.5") << u"pt_PT"_s << u"1,50"_s;
    QTest::newRow("##0.00 C") << u"##0.00"_s << m("1.5") << u"C"_s << u"1.50"_s;
    QTest::newRow("##0.00 de 0") << u"##0.00"_s << m("0") << u"pt_PT"_s << u"0,00"_s;
    // 0.125 gives 0,13: halves round up rather than to the even digit, which would give 0,12.
    QTest::newRow("##0.00 double") << u"##0.00"_s << QVariant(0.125) << u"pt_PT"_s << u"0,13"_s;
    // -7.005 gives -7.01: negative halves round away from zero.
    QTest::newRow("##0.00 negativo") << u"##0.00"_s << m("-7.005") << u"C"_s << u"-7.01"_s;
    // 1234567.891 is grouped in thousands and rounded to two decimals.
    QTest::newRow("###,##0.00 pt") << u"###,##0.00"_s << m("1234567.891") << u"pt_PT"_s
                                   << (u"1"_s + g + u"234"_s + g + u"567,89"_s);
    QTest::newRow("###,##0.00 C") << u"###,##0.00"_s << m("1234567.891") << u"C"_s
                                  << u"1,234,567.89"_s;
    QTest::newRow("###,##0.00 int") << u"###,##0.00"_s << QVariant(4321) << u"C"_s << u"4,321.00"_s;
    QTest::newRow("###,###.## pt")
        << u"###,###.##"_s << m("1234.5") << u"pt_PT"_s << (u"1"_s + g + u"234,5"_s);
    // Optional decimals of zero show as "0".
    QTest::newRow("###,###.## de 0") << u"###,###.##"_s << m("0") << u"C"_s << u"0"_s;
    // Optional decimals are dropped for a whole value: 1376 shows as 1, separator, 376.
    QTest::newRow("###,###.## inteiro")
        << u"###,###.##"_s << m("1376") << u"pt_PT"_s << (u"1"_s + g + u"376"_s);
    // A text value is shown as given, even with a numeric format.
    QTest::newRow("texto fica como está")
        << u"##0.00"_s << QVariant(u"12.5"_s) << u"pt_PT"_s << u"12.5"_s;
    QTest::newRow("NULL vazio") << u"##0.00"_s << QVariant() << u"pt_PT"_s << QString();
    // Without a format, Currency and double use the locale's decimal mark with no padding, and six
    // decimals are kept.
    QTest::newRow("moeda sem formato pt") << QString() << m("12.5") << u"pt_PT"_s << u"12,5"_s;
    QTest::newRow("double sem formato C") << QString() << QVariant(12.5) << u"C"_s << u"12.5"_s;
    QTest::newRow("volume de seis casas")
        << QString() << QVariant(0.001963) << u"pt_PT"_s << u"0,001963"_s;
    QTest::newRow("inteiro sem formato") << QString() << QVariant(7) << u"pt_PT"_s << u"7"_s;
    // In this format "mm" is the month, as the expected 05-03-2024 shows.
    QTest::newRow("data com formato")
        << u"dd-mm-yyyy"_s << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << u"C"_s
        << u"05-03-2024"_s;
    // Dates as each engine gives them: SQLite as text, SQL Server as dates.
    QTest::newRow("data do SQLite")
        << QString() << QVariant(u"2026-12-13 00:00:00"_s) << u"pt_PT"_s << u"13-12-2026"_s;
    // A date-only text is shown as day-month-year.
    QTest::newRow("dia do SQLite")
        << QString() << QVariant(u"2026-12-13"_s) << u"C"_s << u"13-12-2026"_s;
    // A time other than midnight adds hours and minutes.
    QTest::newRow("data e hora do SQLite")
        << QString() << QVariant(u"2026-12-13 09:05:00"_s) << u"C"_s << u"13-12-2026 09:05"_s;
    // A date value without a format shows like the SQLite text of the same day.
    QTest::newRow("data do SQL Server")
        << QString() << QVariant(QDateTime(QDate(2026, 12, 13), QTime(0, 0))) << u"C"_s
        << u"13-12-2026"_s;
    // Text that only begins like a date is left alone.
    QTest::newRow("texto parecido fica")
        << QString() << QVariant(u"2026-12-13/A"_s) << u"C"_s << u"2026-12-13/A"_s;
}

void tst_Grelha::formatos()
{
    QFETCH(QString, formato);
    QFETCH(QVariant, valor);
    QFETCH(QString, locale);
    QFETCH(QString, esperado);

    Grelha g;
    // One row, one column holding the value under test.
    g.setRecordSet(RecordSet(QStringList{u"Valor"_s}, {{valor}}));
    g.setNumberLocale(QLocale(locale));
    g.setFormat(0, formato);
    // format returns what was set, including an empty format.
    QCOMPARE(g.format(0), formato);

    QCOMPARE(g.textoCelula(0, 0), esperado);
    // The view's DisplayRole shows the same text textoCelula returns.
    QCOMPARE(g.viewIndex(0, 0).data(Qt::DisplayRole).toString(), esperado);
    // A group heading shows the value the same way.
    g.groupBy(0);
    // A single-row group heading reads "Valor: " plus the formatted value plus " (1)".
    QCOMPARE(g.linhasVisiveis().first().texto, u"Valor: "_s + esperado + u" (1)"_s);
}

namespace {

double luminancia(QRgb c)
{
    const auto linear = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

/// The background of a cell (its most frequent colour) and the contrast of
/// its text against it (the pixel that stands out most).
std::pair<QRgb, double> contrasteDoTexto(const QImage &celula)
{
    // Counts how many pixels have each colour.
    QHash<QRgb, int> contagem;
    for (int y = 0; y < celula.height(); ++y)
        for (int x = 0; x < celula.width(); ++x)
            ++contagem[celula.pixel(x, y)];
    // The most frequent colour is taken as the cell's background.
    QRgb fundo = 0;
    int maximo = 0;
    for (auto i = contagem.cbegin(); i != contagem.cend(); ++i)
        if (i.value() > maximo)
            std::tie(fundo, maximo) = std::pair{i.key(), i.value()};
    // Starts at 1, the ratio of a colour to itself.
    double melhor = 1;
    const double lf = luminancia(fundo);
    for (auto i = contagem.cbegin(); i != contagem.cend(); ++i) {
        const double lt = luminancia(i.key());
        // Contrast ratio (lighter + 0.05) / (darker + 0.05); for example black on white gives 1.05
        // / 0.05 = 21. The highest ratio over all colours stands for the text.
        melhor = std::max(melhor, (std::max(lf, lt) + 0.05) / (std::min(lf, lt) + 0.05));
    }
    return {fundo, melhor};
}

} // namespace

// A row painted in its own colour must stay readable when selected.
void tst_Grelha::linhaColoridaSeleccionadaLegivel()
{
    Grelha g;
    // Two rows of wide letters so the cell has enough text pixels to measure.
    g.setRecordSet(RecordSet(QStringList{u"Nome"_s}, {{u"MMMM WWWW"_s}, {u"MMMM WWWW"_s}}));
    // Row 0 is red, and row 1 gets an invalid QColor.
    g.setRowColour([](int row) { return row == 0 ? QColor(Qt::red) : QColor(); });
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QTreeView *v = g.view();
    // Grabs the pixels of a row's first cell from the viewport.
    const auto celula = [&](int row) {
        return v->viewport()->grab(v->visualRect(g.viewIndex(row, 0))).toImage();
    };

    // Not selected, the row's text is red.
    v->clearSelection();
    bool vermelho = false;
    const QImage livre = celula(0);
    // Looks for any strongly red pixel in the unselected cell.
    for (int y = 0; y < livre.height() && !vermelho; ++y)
        for (int x = 0; x < livre.width() && !vermelho; ++x) {
            const QColor c = livre.pixelColor(x, y);
            vermelho = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    QVERIFY(vermelho);

    // Selected, it can still be read (contrast of large text, at least 3:1),
    // and its selection is not that of an ordinary row.
    v->setCurrentIndex(g.viewIndex(0, 0));
    QVERIFY(v->selectionModel()->isSelected(g.viewIndex(0, 0)));
    const auto [fundo, contraste] = contrasteDoTexto(celula(0));
    // At least 3:1 between the selected background and the text.
    QVERIFY2(contraste >= 3, qPrintable(QString::number(contraste)));
    v->setCurrentIndex(g.viewIndex(1, 0));
    // Row 1's selected background differs from row 0's.
    QVERIFY(contrasteDoTexto(celula(1)).first != fundo);
}

// Hidden columns disappear from the view only.
void tst_Grelha::colunasOcultas()
{
    Grelha g;
    g.setRecordSet(listagem());
    g.setHidden(Ano, true);
    g.setHidden(Sel, true);
    QTreeView *v = g.view();
    QVERIFY(g.isHidden(Ano));
    QVERIFY(v->isColumnHidden(Ano));
    QVERIFY(v->isColumnHidden(Sel));
    QVERIFY(!v->isColumnHidden(Cliente));
    // Out of sight, still in the listing the writer gets.
    QCOMPARE(g.recordSet().columnCount(), 6);
    QCOMPARE(g.recordSet().value(3, Ano).toInt(), 2024);
    QCOMPARE(g.textoCelula(3, Ano), u"2024"_s);

    // A hidden check column is not the one Space ticks.
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    v->setFocus();
    v->setCurrentIndex(g.viewIndex(0, Cliente));
    const QVector<bool> antes = marcas(g);
    // With Sel hidden, space on a row ticks nothing.
    QTest::keyClick(v, Qt::Key_Space);
    QCOMPARE(marcas(g), antes);

    // Hidden columns stay hidden through grouping and ungrouping.
    g.groupBy(Zona);
    QVERIFY(v->isColumnHidden(Ano));
    g.ungroup(Zona);
    QVERIFY(v->isColumnHidden(Ano));
    QVERIFY(v->isColumnHidden(Sel));

    g.setHidden(Sel, false);
    QVERIFY(!v->isColumnHidden(Sel));
    // A column shown again gets a usable width.
    QVERIFY(v->columnWidth(Sel) > 0);
    QVERIFY(!g.isHidden(Sel));
}

// Expected pixels match 15 twips per pixel rounded to the nearest: 500 / 15 = 33.3 gives 33, 1000
// / 15 = 66.7 gives 67.
void tst_Grelha::larguras_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixeis");
    QTest::newRow("500") << 500 << 33;
    QTest::newRow("1000") << 1000 << 67;
    QTest::newRow("1250") << 1250 << 83;
    QTest::newRow("1500") << 1500 << 100;
    QTest::newRow("5000") << 5000 << 333;
}

void tst_Grelha::larguras()
{
    QFETCH(int, twips);
    QFETCH(int, pixeis);

    Grelha g;
    g.setRecordSet(listagem());
    QTreeView *v = g.view();
    const int predefinida = v->header()->defaultSectionSize();
    // -1 means no width was set, and the column has the header's default size.
    QCOMPARE(g.columnWidthTwips(Peso), -1);
    QCOMPARE(v->columnWidth(Peso), predefinida);

    g.setColumnWidthTwips(Sel, twips);
    g.setColumnWidthTwips(Peso, twips);
    QCOMPARE(g.columnWidthTwips(Peso), twips);
    // The expected width is compared through testes::larguraMostrada with the header, and the same
    // width applies to the narrow Sel column.
    QCOMPARE(v->columnWidth(Peso), testes::larguraMostrada(v->header(), pixeis));
    QCOMPARE(v->columnWidth(Sel), testes::larguraMostrada(v->header(), pixeis));
    QCOMPARE(v->columnWidth(Zona), predefinida);

    // Grouping widens the first column by the tree's indentation only, and
    // keeps widths the operator set by hand.
    const int mostrada = v->columnWidth(Sel);
    v->header()->resizeSection(Cliente, 150);
    g.groupBy(Zona);
    g.groupBy(Quantidade);
    // Two levels widen the first column by three indentations, one level by two, none by zero;
    // other columns keep their widths.
    QCOMPARE(v->columnWidth(Sel), mostrada + 3 * v->indentation());
    QCOMPARE(v->columnWidth(Peso), mostrada);
    QCOMPARE(v->columnWidth(Cliente), 150);
    g.ungroup(Zona);
    QCOMPARE(v->columnWidth(Sel), mostrada + 2 * v->indentation());
    g.ungroup(Quantidade);
    QCOMPARE(v->columnWidth(Sel), mostrada);
    QCOMPARE(v->columnWidth(Peso), mostrada);
    QCOMPARE(v->columnWidth(Cliente), 150);
}

// Captions replace column names in the header, the chips and the headings.
void tst_Grelha::titulos()
{
    Grelha g;
    g.setRecordSet(listagem());
    const QAbstractItemModel *m = g.view()->model();
    QCOMPARE(g.caption(Cliente), u"Cliente"_s);
    QCOMPARE(m->headerData(Quantidade, Qt::Horizontal).toString(), u"Quantidade"_s);

    g.groupBy(Quantidade);
    // Caption and format set after grouping still update the existing chip and heading.
    g.setCaption(Quantidade, u"Qtd"_s);
    g.setFormat(Quantidade, u"#####"_s);
    QCOMPARE(g.caption(Quantidade), u"Qtd"_s);
    QCOMPARE(m->headerData(Quantidade, Qt::Horizontal).toString(), u"Qtd"_s);
    QCOMPARE(textos(fichas(g)), QStringList{u"Qtd"_s});
    // Headings follow the caption and the format ("#####" of 0 is empty).
    QCOMPARE(g.linhasVisiveis().first().texto, u"Qtd:  (1)"_s);
    QCOMPARE(descreveVista(g).first(), u"0 Qtd:  (1)"_s);

    // An empty caption returns to the column's own name.
    g.setCaption(Quantidade, QString());
    QCOMPARE(g.caption(Quantidade), u"Quantidade"_s);
}

// Defaults of a new grid: system locale, Verdana 8 in view and header, no rows, and empty text for
// a cell that does not exist.
void tst_Grelha::predefinicoes()
{
    Grelha g;
    QCOMPARE(g.numberLocale(), QLocale::system());
    for (const QFont &f : {g.view()->font(), g.view()->header()->font()}) {
        QCOMPARE(f.family(), u"Verdana"_s);
        QCOMPARE(f.pointSize(), 8);
    }
    g.setGroupPrompt(Prompt);
    QCOMPARE(g.groupPrompt(), Prompt);
    QCOMPARE(aviso(g)->text(), Prompt);
    QCOMPARE(g.rowCount(), 0);
    QVERIFY(g.linhasVisiveis().isEmpty());
    QCOMPARE(g.textoCelula(0, 0), QString());
}

// A new listing drops grouping, captions, formats, hidden columns and widths, but keeps the group
// prompt.
void tst_Grelha::novaListagemReinicia()
{
    Grelha g;
    g.setGroupPrompt(Prompt);
    g.setRecordSet(listagem());
    g.groupBy(Zona);
    g.setCaption(Cliente, u"Nome"_s);
    g.setFormat(Peso, u"##0.00"_s);
    g.setHidden(Ano, true);
    g.setColumnWidthTwips(Cliente, 3000);

    g.setRecordSet(listagem());
    QVERIFY(g.groupColumns().isEmpty());
    QVERIFY(fichas(g).isEmpty());
    QCOMPARE(g.groupPrompt(), Prompt);
    QCOMPARE(g.caption(Cliente), u"Cliente"_s);
    QCOMPARE(g.format(Peso), QString());
    QVERIFY(!g.isHidden(Ano));
    QVERIFY(!g.view()->isColumnHidden(Ano));
    QCOMPARE(g.view()->columnWidth(Cliente), g.view()->header()->defaultSectionSize());
    QCOMPARE(descreve(g), planas(6));
}

// 20000 rows grouped by A = r % 37 and B = "C" + r % 11. Since 37 and 11 are coprime and 20000
// exceeds 37 × 11 = 407, every pair occurs, giving 37 outer and 407 inner headings.
void tst_Grelha::muitasLinhas()
{
    const int n = 20000;
    QVector<QVector<QVariant>> linhas;
    linhas.reserve(n);
    for (int r = 0; r < n; ++r)
        linhas.push_back({QVariant(qlonglong(r % 37)), QVariant(u"C%1"_s.arg(r % 11)), r});
    Grelha g;
    g.setRecordSet(RecordSet(QStringList{u"A"_s, u"B"_s, u"N"_s}, std::move(linhas)));
    g.groupBy(0);
    g.groupBy(1);

    const QVector<Grelha::LinhaVisivel> vistas = g.linhasVisiveis();
    QCOMPARE(vistas.size(), n + 37 + 37 * 11);
    int total = 0;
    int anterior = -1;
    QVector<bool> visto(n, false);
    for (const Grelha::LinhaVisivel &l : vistas) {
        // Each heading starts a new group, so the order check restarts.
        if (l.cabecalho) {
            anterior = -1;
            if (l.nivel == 0)
                total += l.texto.section(u'(', -1).chopped(1).toInt();
            continue;
        }
        QCOMPARE(l.nivel, 2);
        // Rows in a group keep RecordSet order.
        QVERIFY(l.linha > anterior); // RecordSet order inside a group
        anterior = l.linha;
        // No row may appear twice, and the final check makes sure none is missing.
        QVERIFY(!visto[l.linha]);
        visto[l.linha] = true;
        QCOMPARE(g.recordSetRow(g.viewIndex(l.linha, 2)), l.linha);
    }
    QCOMPARE(total, n);
    QVERIFY(!visto.contains(false));
}

// The tester is attached before the listing is set so that it checks every model signal through
// loading, grouping, ticking, refreshing and emptying.
void tst_Grelha::modeloCoerente()
{
    // Qt's own checks of a tree model, through every change the grid makes.
    Grelha g;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QAbstractItemModelTester tester(g.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    g.setRecordSet(listagem());
    g.groupBy(Zona);
    g.groupBy(Sel);
    QTreeView *v = g.view();
    v->setFocus();
    v->setCurrentIndex(g.viewIndex(2, Cliente));
    QTest::keyClick(v, Qt::Key_Space);
    // Waits until the tick has regrouped the view.
    QTRY_COMPARE(descreveVista(g), descreve(g));
    g.refresh();
    g.ungroup(Zona);
    g.recordSet().AddNew();
    g.refresh();
    g.ungroup(Sel);
    // An empty RecordSet leaves the view with no rows.
    g.setRecordSet(RecordSet());
    QCOMPARE(v->model()->rowCount(), 0);
}

// A query result in a compact table shows, groups and exports as the
// RecordSet of the same rows: the same lines, texts and file.
void tst_Grelha::tabelaCompactaComoRecordSet()
{
    // Five columns mixing text, NULLs, Currency, dates and numbers.
    const QStringList nomes{u"Cliente"_s, u"Zona"_s, u"Valor"_s, u"Dia"_s, u"Nº"_s};
    QVector<QVector<QVariant>> linhas;
    // The same rows go both into a plain vector for a RecordSet and into the shared compact table.
    auto tabela = std::make_shared<TabelaCompacta>(nomes);
    for (int r = 0; r < 3000; ++r) {
        // Zona is NULL on every fifth row; Currency raw values start negative and become positive;
        // the days cycle through nine dates.
        const QVector<QVariant> l{u"C%1 ç"_s.arg(r % 17),
                                  r % 5 == 0 ? QVariant() : QVariant(u"Z%1"_s.arg(r % 3)),
                                  QVariant::fromValue(Currency::fromRaw(qint64(r) * 1234 - 99999)),
                                  QDate(2026, 12, 1).addDays(r % 9), qlonglong(r)};
        linhas.push_back(l);
        tabela->acrescenta(l);
    }
    Grelha a, b;
    QAbstractItemModelTester tester(b.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    a.setRecordSet(RecordSet(nomes, linhas));
    b.setTabela(tabela);
    QCOMPARE(b.rowCount(), 3000);
    QCOMPARE(b.columnCount(), 5);
    // A grid fed a table reports its rows and columns, but its RecordSet stays empty.
    QCOMPARE(b.recordSet().RecordCount(), 0);
    // Both grids get the same locale, caption, format, hidden column and two grouping levels.
    for (Grelha *g : {&a, &b}) {
        g->setNumberLocale(QLocale(u"pt_PT"_s));
        g->setCaption(2, u"Montante"_s);
        g->setFormat(2, u"###,##0.00"_s);
        g->setHidden(4, true);
        g->groupBy(1);
        g->groupBy(0);
    }
    QCOMPARE(descreve(b), descreve(a));
    QCOMPARE(descreveVista(b), descreve(a));
    // First, early, middle and last rows are compared cell by cell, text and value.
    for (const int r : {0, 1, 5, 1499, 2999})
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(b.textoCelula(r, c), a.textoCelula(r, c));
            QCOMPARE(b.value(r, c), a.value(r, c));
        }
    QTemporaryDir dir;
    // Returns the exported file's bytes, or the error text when the export fails so that the
    // comparison shows it, and empty bytes when the file cannot be read.
    const auto exporta = [&dir](const Grelha &g, const QString &nome) {
        QString erro;
        const QString caminho = dir.filePath(nome);
        if (!g.exportXls(caminho, &erro))
            return erro.toUtf8();
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray daTabela = exporta(b, u"tabela.xls"_s);
    // A real file was written, not just an error message.
    QVERIFY(daTabela.size() > 4096);
    // Both exports must be byte for byte the same.
    QVERIFY(daTabela == exporta(a, u"recordset.xls"_s));

    // Back to a RecordSet, the table's rows are gone.
    b.setRecordSet(listagem());
    // The table is released once a RecordSet is set.
    QVERIFY(!b.tabela());
    QCOMPARE(b.rowCount(), 6);
}

// Standard Qt test entry point; the moc include provides the meta-object code of the class in this
// file.
QTEST_MAIN(tst_Grelha)
#include "tst_grelha.moc"
