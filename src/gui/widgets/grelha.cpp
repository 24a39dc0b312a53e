/*
 * Implements Grelha, a record list shown as a tree that can be grouped by dragging column headers
 * into a strip above it. Rows come from a RecordSetModel or a TabelaCompacta. ModeloAgrupado sits
 * between the data and the view and builds group nodes from its agrupamento list, while Impl keeps
 * view state (widths, collapsed groups, the current row, column 0's extra indentation) across
 * every rebuild. Header drags pass through FiltroCabecalho and strip drops through
 * AreaAgrupamento; both end in agrupaEm or ungroup, which change the list, rebuild the tree and
 * then recreate the chips. A tick on a grouping column defers the regroup, so readers call
 * asseguraActual first.
 */
#include "gui/widgets/grelha.h"

#include "gui/widgets/barraagrupamento.h"
#include "gui/widgets/modeloagrupado.h"

#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/folhaxls.h"
#include "core/platform/formats.h"
#include "core/platform/recordsetmodel.h"
#include "core/platform/tabelacompacta.h"
#include "core/platform/xlswriter.h"
#include "gui/widgets/twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

using namespace agrupamento;

namespace {

/// Each grid tags its drags, so that a column never lands in another grid.
int proximaSerie()
{
    // A function-local counter: the first grid gets 1, and each Impl takes the next number when it
    // is created.
    static int serie = 0;
    return ++serie;
}

ModeloAgrupado *modeloDe(const QAbstractItemView *v)
{
    // Relies on the view's model being the ModeloAgrupado that the Grelha constructor sets.
    return static_cast<ModeloAgrupado *>(v->model());
}

/// Rows are as tall as a row with a check box: the view takes one height for
/// every row, and a heading may be the row it measures.
class DelegadoGrelha : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Measures a copy of the option that has a check indicator and the text "Xg". This keeps a
        // text-only row from being shorter than a row with a box.
        QStyleOptionViewItem modelo = option;
        modelo.features |=
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        modelo.text = u"Xg"_s;
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const int minimo =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &modelo, QSize(), option.widget)
                .height();
        // expandedTo only ever raises the item's own height hint, never lowers it.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, minimo));
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row of its own colour stays readable when selected: the selection
        // takes on the row's colour, and the text the colour that stands out
        // on that blend (the row's colour on the selection could not be read).
        const QVariant cor = index.data(Qt::ForegroundRole);
        // Rows that are not selected, and rows whose ForegroundRole holds no brush, keep the
        // standard look.
        if (!(option->state & QStyle::State_Selected) || !cor.canConvert<QBrush>())
            return;
        const QColor marca = qvariant_cast<QBrush>(cor).color();
        // Both the active and inactive groups are changed, so the blend stays when the window
        // loses focus.
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            const QColor base = option->palette.color(g, QPalette::Highlight);
            // Example: a highlight of (0,120,215) and a red row (255,0,0) mix to (127,60,107).
            // qGray of that is 90, below 128, so the text turns white.
            const QColor mistura((base.red() + marca.red()) / 2, (base.green() + marca.green()) / 2,
                                 (base.blue() + marca.blue()) / 2);
            option->palette.setColor(g, QPalette::Highlight, mistura);
            option->palette.setColor(g, QPalette::HighlightedText,
                                     qGray(mistura.rgb()) < 128 ? QColor(Qt::white)
                                                                : QColor(Qt::black));
        }
    }
};

/// The tree view: Space ticks the current row, headings span the row.
class VistaGrelha : public QTreeView
{
public:
    using QTreeView::QTreeView;

    void confirmaEdicao()
    {
        // Commits only an editor open on the current cell. With no editor, nothing happens.
        if (QWidget *editor = indexWidget(currentIndex()))
            commitData(editor);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool espaco =
            e->key() == Qt::Key_Space &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        ModeloAgrupado *m = modeloDe(this);
        const QModelIndex actual = currentIndex();
        // Space without Ctrl, Alt or Meta acts only on a data row. Heading rows give a negative
        // linhaDe. Shift+Space still ticks.
        if (espaco && m->linhaDe(actual) >= 0) {
            int coluna = actual.column();
            // When the current column is not a visible check column, the leftmost visible check
            // column is used instead.
            if (!m->eMarca(coluna) || isColumnHidden(coluna)) {
                coluna = -1;
                for (int c = 0; c < m->columnCount() && coluna < 0; ++c)
                    if (m->eMarca(c) && !isColumnHidden(c))
                        coluna = c;
            }
            if (coluna >= 0) {
                const QModelIndex alvo = actual.siblingAtColumn(coluna);
                const bool marcado = alvo.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                m->setData(alvo, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            // The key is consumed even when the row has no visible check column, so Space on a
            // data row never reaches the tree's own handling.
            e->accept();
            return;
        }
        QTreeView::keyPressEvent(e);
    }

    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override
    {
        const ModeloAgrupado *m = modeloDe(this);
        const int g = m->grupoDe(index);
        if (g < 0) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // A heading is wider than any column: shade the band and write the
        // text across the row, after the branch indicator.
        const bool seleccionado = selectionModel() && selectionModel()->isSelected(index);
        if (!seleccionado)
            painter->fillRect(option.rect, palette().alternateBase());
        QTreeView::drawRow(painter, option, index);

        // Starts at column 0's left edge, or at the row's left when column 0 is hidden. It then
        // moves in one indentation per level plus one for the branch indicator. Example: an
        // indentation of 20 at level 1 starts 20*2+2 = 42 px in.
        int x = isColumnHidden(0) ? option.rect.left() : columnViewportPosition(0);
        x += indentation() * (m->nos().at(g).nivel + 1) + 2;
        // The width is clamped at 0, so a very narrow viewport gives an empty area rather than a
        // negative one.
        const QRect area(x, option.rect.top(), std::max(0, viewport()->width() - x - 2),
                         option.rect.height());
        QFont negrito = font();
        negrito.setBold(true);
        painter->save();
        painter->setFont(negrito);
        painter->setPen(palette().color(seleccionado ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(negrito).elidedText(m->textoCabecalho(g), Qt::ElideRight, area.width()));
        painter->restore();
    }
};

/// Header side of the drag: a section dragged out starts a column drag; a
/// chip dropped on the header ungroups. Clicks near a section edge are left
/// to the header, for resizing.
class FiltroCabecalho : public QObject
{
public:
    FiltroCabecalho(Grelha *grelha, QHeaderView *cabecalho, int serie)
        : QObject(cabecalho), m_grelha(grelha), m_cabecalho(cabecalho), m_serie(serie)
    {
    }

    // Installed on the header's viewport. A left press on a section, away from its edges, is held
    // back from the header and becomes a possible drag. Drags and drops from this grid's chips are
    // handled here as well.
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            // Every press clears the pending column first, so a press off a section or near an
            // edge goes to the header untouched.
            m_coluna = -1;
            const QPoint pos = me->position().toPoint();
            const int c = m_cabecalho->logicalIndexAt(pos);
            if (me->button() == Qt::LeftButton && c >= 0 && !naMargem(c, pos)) {
                m_coluna = c;
                m_inicio = pos;
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            if (m_coluna < 0)
                return false;
            auto *me = static_cast<QMouseEvent *>(e);
            if ((me->position().toPoint() - m_inicio).manhattanLength() >=
                QApplication::startDragDistance()) {
                const int c = m_coluna;
                // Cleared before arrasta, whose exec blocks until the drop, so one press starts a
                // single drag.
                m_coluna = -1;
                arrasta(c);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (m_coluna < 0)
                return false;
            // A press released before reaching the drag distance does nothing: both the press and
            // the release are consumed.
            m_coluna = -1;
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *de = static_cast<QDragMoveEvent *>(e);
            int c = -1;
            // Only this grid's chips (OrigemArea) are accepted here. A header column dragged back
            // onto the header is refused.
            if (!leMime(de->mimeData(), m_serie, OrigemArea, c))
                return false;
            de->setDropAction(Qt::MoveAction);
            de->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(e);
            int c = -1;
            if (!leMime(de->mimeData(), m_serie, OrigemArea, c))
                return false;
            de->setDropAction(Qt::MoveAction);
            de->accept();
            // Dropping a chip onto the header ungroups its column.
            m_grelha->ungroup(c);
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool naMargem(int c, const QPoint &pos) const
    {
        const int margem =
            m_cabecalho->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, m_cabecalho);
        const int esquerda = m_cabecalho->sectionViewportPosition(c);
        const int direita = esquerda + m_cabecalho->sectionSize(c);
        // The same bands where the header finds its resize handles.
        return pos.x() < esquerda + margem || pos.x() > direita - margem;
    }

    void arrasta(int c)
    {
        auto *arrasto = new QDrag(m_cabecalho);
        arrasto->setMimeData(m_grelha->columnMimeData(c, false).release());
        const int esquerda = m_cabecalho->sectionViewportPosition(c);
        const QRect seccao(esquerda, 0, m_cabecalho->sectionSize(c), m_cabecalho->height());
        arrasto->setPixmap(m_cabecalho->viewport()->grab(seccao));
        // m_inicio is in viewport coordinates. Subtracting the section's corner keeps the picture
        // under the cursor at the point where it was pressed.
        arrasto->setHotSpot(m_inicio - seccao.topLeft());
        arrasto->exec(Qt::MoveAction);
    }

    Grelha *m_grelha;
    QHeaderView *m_cabecalho;
    int m_serie;
    int m_coluna = -1;
    QPoint m_inicio;
};

} // namespace

struct Grelha::Impl {
    Grelha *q = nullptr;
    // Each grid takes the next serial number when its Impl is built. Drags carry this number, and
    // drops check it.
    int serie = proximaSerie();
    RecordSetModel *fonte = nullptr;
    ModeloAgrupado *modelo = nullptr;
    VistaGrelha *vista = nullptr;
    AreaAgrupamento *area = nullptr;
    QHBoxLayout *layoutArea = nullptr;
    QLabel *aviso = nullptr;
    QString textoAviso;
    int extraIndentacao = 0; // pixels added to column 0 for the group indentation
    bool regrupar = false;   // a tick changed a group column: the tree is stale

    bool colunaValida(int c) const { return modelo->colunaValida(c); }

    /// Column 0 holds the tree's indentation; widen it by that much while
    /// grouped, so a narrow first column (a check box) stays usable.
    void aplicaIndentacao()
    {
        QHeaderView *h = vista->header();
        // Column 0 can take the indentation only if the header has sections and column 0 is shown.
        const bool visivel = h->count() > 0 && !h->isSectionHidden(0);
        // Example: an indentation of 20 with two grouping columns gives 20*3 = 60 extra px.
        // Ungrouped, it is 0.
        const int novo = visivel && modelo->agrupado()
                             ? vista->indentation() * int(modelo->agrupamento.size() + 1)
                             : 0;
        if (visivel && novo != extraIndentacao)
            h->resizeSection(0, std::max(0, h->sectionSize(0) - extraIndentacao) + novo);
        // A hidden column 0 records 0 here, matching setHidden, which gave the width back when it
        // hid the column.
        extraIndentacao = visivel ? novo : 0;
    }

    /// Rebuilds the tree. With `manter`, column widths, collapsed groups and
    /// the current row survive; otherwise every column gets its defaults.
    void reconstroi(bool manter)
    {
        // Cleared first: a rebuild takes in any pending tick, so an asseguraActual already queued
        // then finds nothing to do.
        regrupar = false;
        QHeaderView *h = vista->header();
        const QVector<No> &nos = modelo->nos();

        QSet<QString> fechados;
        QVector<int> larguras;
        int linhaActual = -1;
        int colunaActual = 0;
        if (manter) {
            // Node 0 is the root and is skipped. Closed groups are remembered by caminho and found
            // again by it after the model rebuilds.
            for (int id = 1; id < nos.size(); ++id)
                if (!vista->isExpanded(modelo->indiceDoGrupo(id)))
                    fechados.insert(nos.at(id).caminho);
            for (int c = 0; c < h->count(); ++c)
                larguras.push_back(h->isSectionHidden(c) ? -1 : h->sectionSize(c));
            const QModelIndex actual = vista->currentIndex();
            linhaActual = modelo->linhaDe(actual);
            colunaActual = actual.isValid() ? actual.column() : 0;
        } else {
            extraIndentacao = 0;
        }

        modelo->reconstroi();

        vista->setRootIsDecorated(modelo->agrupado());
        for (int c = 0; c < h->count(); ++c) {
            const bool oculta = colunaValida(c) && modelo->colunas.at(c).oculta;
            if (h->isSectionHidden(c) != oculta)
                h->setSectionHidden(c, oculta);
            // Widths are carried over only when the column count is unchanged. Otherwise each
            // column gets its twips width, or the header's default size.
            if (manter && larguras.size() == h->count()) {
                if (larguras.at(c) > 0 && !oculta)
                    h->resizeSection(c, larguras.at(c));
            } else {
                const int twips = colunaValida(c) ? modelo->colunas.at(c).larguraTwips : -1;
                h->resizeSection(c, twips > 0 ? Pixeis(twips) : h->defaultSectionSize());
            }
        }
        // When widths were not carried over, column 0 has no extra in it. Resetting stops
        // aplicaIndentacao from subtracting an indentation that was never added.
        if (!manter || larguras.size() != h->count())
            extraIndentacao = 0;
        aplicaIndentacao();

        if (modelo->agrupado()) {
            // Every group opens after a rebuild, and then the ones remembered as closed are
            // collapsed again.
            vista->expandAll();
            if (!fechados.isEmpty())
                for (int id = 1; id < modelo->nos().size(); ++id)
                    if (fechados.contains(modelo->nos().at(id).caminho))
                        vista->collapse(modelo->indiceDoGrupo(id));
        }
        if (linhaActual >= 0) {
            const QModelIndex idx = modelo->indiceDaLinha(linhaActual, colunaActual);
            if (idx.isValid()) {
                // The current row is found again by its record-set row number, so it follows the
                // row into its new group.
                vista->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                vista->scrollTo(idx);
            }
        }
    }

    void asseguraActual()
    {
        if (regrupar)
            reconstroi(true);
    }

    void refazFichas()
    {
        for (FichaAgrupamento *f : std::as_const(area->fichas)) {
            layoutArea->removeWidget(f);
            f->hide();
            // The name is cleared, so a search for the chip name finds only the new chips while
            // the old ones wait for deletion.
            f->setObjectName(QString());
            // Later: the chip may be the source of the drag that got us here.
            f->deleteLater();
        }
        area->fichas.clear();
        // The prompt shows only when nothing is grouped.
        aviso->setVisible(modelo->agrupamento.isEmpty());
        for (const int c : std::as_const(modelo->agrupamento)) {
            auto *f = new FichaAgrupamento(q, c, modelo->titulo(c), area);
            // Each chip goes just before the layout's last item, the stretch, so chips line up to
            // the left after the prompt.
            layoutArea->insertWidget(layoutArea->count() - 1, f);
            area->fichas.push_back(f);
        }
    }

    void agrupaEm(int coluna, int posicao)
    {
        if (!colunaValida(coluna))
            return;
        QList<int> novo = modelo->agrupamento;
        // When a column already grouped is moved, it is removed first, and a later target slot
        // shifts down by one. Example: with [A,B,C], dropping A at slot 2 removes it to give
        // [B,C], then inserts at slot 1, giving [B,A,C].
        if (const qsizetype antes = novo.indexOf(coluna); antes >= 0) {
            novo.removeAt(antes);
            if (antes < posicao)
                --posicao;
        }
        // An out-of-range slot is clamped. groupBy passes the current size, which appends the
        // column.
        novo.insert(std::clamp(posicao, 0, int(novo.size())), coluna);
        // Dropping a chip back into its own place changes nothing, so there is no rebuild.
        if (novo == modelo->agrupamento)
            return;
        modelo->agrupamento = novo;
        // The tree is rebuilt before the chips are recreated.
        reconstroi(true);
        refazFichas();
    }

    /// The lines top to bottom, group headings included; with `soAbertos`
    /// a collapsed group gives its heading only.
    QVector<LinhaVisivel> linhas(bool soAbertos)
    {
        asseguraActual();
        const ModeloAgrupado *m = modelo;
        const QVector<No> &nos = m->nos();
        const int niveis = int(m->agrupamento.size());
        QVector<LinhaVisivel> resultado;
        // Reserves the row count plus the node count as an upper bound on lines.
        resultado.reserve(q->rowCount() + nos.size());

        // Depth first: a node's own rows come first, at the deepest level niveis, then each
        // sub-group's heading followed by its contents.
        const std::function<void(int)> percorre = [&](int no) {
            const No &g = nos.at(no);
            for (const int r : g.linhas)
                resultado.push_back({niveis, false, {}, r});
            for (const int id : g.subgrupos) {
                resultado.push_back({nos.at(id).nivel, true, m->textoCabecalho(id), -1});
                // With soAbertos, a collapsed sub-group adds its heading but none of its contents.
                if (!soAbertos || vista->isExpanded(m->indiceDoGrupo(id)))
                    percorre(id);
            }
        };
        percorre(0);
        return resultado;
    }

    void aoMarcar(int linha, int coluna)
    {
        emit q->marcaAlterada(linha, coluna);
        // Only grouping columns need a regroup. The regrupar check means several ticks in one
        // event queue a single timer.
        if (modelo->agrupamento.contains(coluna) && !regrupar) {
            // The row now belongs to another group; regroup once the event
            // that ticked it is over.
            regrupar = true;
            // A zero-time single shot with q as context runs once the current event is over, and
            // does not run if the grid is destroyed first.
            QTimer::singleShot(0, q, [this] { asseguraActual(); });
        }
    }
};

Grelha::Grelha(QWidget *parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    setFont(QFont(u"Verdana"_s, 8));

    d->fonte = new RecordSetModel(this);
    d->modelo = new ModeloAgrupado(d->fonte, this);
    d->modelo->aoMarcar = [this](int linha, int coluna) { d->aoMarcar(linha, coluna); };

    d->area = new AreaAgrupamento(d->serie, this);
    // A drop on the strip, from a header column or a chip, goes to agrupaEm with the slot it
    // landed in.
    d->area->aoLargar = [this](int coluna, int posicao) { d->agrupaEm(coluna, posicao); };
    d->layoutArea = new QHBoxLayout(d->area);
    d->layoutArea->setContentsMargins(4, 3, 4, 3);
    d->layoutArea->setSpacing(4);
    d->aviso = new QLabel(d->area);
    d->aviso->setObjectName(u"avisoAgrupamento"_s);
    d->aviso->setForegroundRole(QPalette::PlaceholderText);
    d->layoutArea->addWidget(d->aviso);
    // The stretch stays the layout's last item; refazFichas inserts chips before it.
    d->layoutArea->addStretch(1);
    // The strip has a fixed height, font height plus 18, so it keeps room for a chip even when it
    // is empty.
    d->area->setMinimumHeight(fontMetrics().height() + 18);
    d->area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    d->vista = new VistaGrelha(this);
    d->vista->setObjectName(u"vistaGrelha"_s);
    d->vista->setModel(d->modelo);
    d->vista->setItemDelegate(new DelegadoGrelha(d->vista));
    // Uniform heights work because DelegadoGrelha gives heading rows and data rows the same
    // minimum height.
    d->vista->setUniformRowHeights(true);
    d->vista->setRootIsDecorated(false);
    d->vista->setAllColumnsShowFocus(true);
    d->vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->vista->setSelectionMode(QAbstractItemView::SingleSelection);
    d->vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *h = d->vista->header();
    // Sections cannot be moved by the user, since the filter takes presses on a section to start
    // group drags.
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    // The header viewport must accept drops so that chips dragged back to it can ungroup.
    h->viewport()->setAcceptDrops(true);
    h->viewport()->installEventFilter(new FiltroCabecalho(this, h, d->serie));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(d->area);
    layout->addWidget(d->vista, 1);

    d->reconstroi(false);
    d->refazFichas();
}

Grelha::~Grelha() = default;

void Grelha::setRecordSet(RecordSet rs)
{
    // Clearing the table makes the model read from the record set again.
    d->modelo->tabela.reset();
    d->fonte->setRecordSet(std::move(rs));
    // Column settings start over, one default entry per new column. Grouping is cleared, and
    // reconstroi(false) gives every column its default width.
    d->modelo->colunas = QVector<Coluna>(d->fonte->recordSet().columnCount());
    d->modelo->agrupamento.clear();
    d->reconstroi(false);
    d->refazFichas();
}

void Grelha::setTabela(std::shared_ptr<const TabelaCompacta> tabela)
{
    // An empty record set goes to the source, so only the table supplies rows.
    d->fonte->setRecordSet(RecordSet());
    d->modelo->tabela = std::move(tabela);
    d->modelo->colunas = QVector<Coluna>(d->modelo->numeroColunas());
    d->modelo->agrupamento.clear();
    d->reconstroi(false);
    d->refazFichas();
}

const TabelaCompacta *Grelha::tabela() const
{
    return d->modelo->tabela.get();
}

RecordSet &Grelha::recordSet()
{
    return d->fonte->recordSet();
}

const RecordSet &Grelha::recordSet() const
{
    return d->fonte->recordSet();
}

int Grelha::rowCount() const
{
    return d->modelo->linhas();
}

int Grelha::columnCount() const
{
    return d->modelo->numeroColunas();
}

QVariant Grelha::value(int row, int column) const
{
    // Out-of-range cells return an empty QVariant rather than reaching the model.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return d->modelo->valor(row, column);
}

void Grelha::setCaption(int column, const QString &caption)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].titulo = caption; // null: back to the column name
    d->fonte->setCaption(column, caption);
    // The view's headers are told about the new title, and any chip for this column is renamed to
    // match.
    d->modelo->avisaTitulos();
    for (FichaAgrupamento *f : std::as_const(d->area->fichas))
        if (f->coluna() == column)
            f->setText(d->modelo->titulo(column));
    d->vista->viewport()->update();
}

QString Grelha::caption(int column) const
{
    return d->modelo->titulo(column);
}

void Grelha::setColumnWidthTwips(int column, int twips)
{
    if (!d->colunaValida(column))
        return;
    // A width of zero or less is stored as -1, meaning the header's default size.
    d->modelo->colunas[column].larguraTwips = twips > 0 ? twips : -1;
    QHeaderView *h = d->vista->header();
    const int pixeis = twips > 0 ? Pixeis(twips) : h->defaultSectionSize();
    // Column 0 keeps its group indentation on top of the requested width.
    h->resizeSection(column, pixeis + (column == 0 ? d->extraIndentacao : 0));
}

int Grelha::columnWidthTwips(int column) const
{
    return d->colunaValida(column) ? d->modelo->colunas.at(column).larguraTwips : -1;
}

void Grelha::setFormat(int column, const QString &pattern)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].formato = pattern;
    d->modelo->avisaValores();
    d->vista->viewport()->update();
}

QString Grelha::format(int column) const
{
    return d->colunaValida(column) ? d->modelo->colunas.at(column).formato : QString();
}

void Grelha::setHidden(int column, bool hidden)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].oculta = hidden;
    if (hidden) {
        // Give back column 0's indentation before it leaves the view.
        if (column == 0) {
            QHeaderView *h = d->vista->header();
            h->resizeSection(0, std::max(0, h->sectionSize(0) - d->extraIndentacao));
            d->extraIndentacao = 0;
        }
        d->vista->setColumnHidden(column, true);
    } else {
        d->vista->setColumnHidden(column, false);
        // When column 0 is shown again, aplicaIndentacao adds back the indentation for the current
        // grouping.
        if (column == 0)
            d->aplicaIndentacao();
    }
}

bool Grelha::isHidden(int column) const
{
    return d->colunaValida(column) && d->modelo->colunas.at(column).oculta;
}

void Grelha::setNumberLocale(const QLocale &locale)
{
    d->modelo->locale = locale;
    if (d->modelo->agrupado())
        d->reconstroi(true); // text groups sort by the locale's collation
    else
        d->modelo->avisaValores();
    d->vista->viewport()->update();
}

QLocale Grelha::numberLocale() const
{
    return d->modelo->locale;
}

void Grelha::setGroupPrompt(const QString &text)
{
    d->textoAviso = text;
    d->aviso->setText(text);
}

QString Grelha::groupPrompt() const
{
    return d->textoAviso;
}

void Grelha::groupBy(int column)
{
    // Adds the column as the last, innermost level.
    d->agrupaEm(column, int(d->modelo->agrupamento.size()));
}

void Grelha::ungroup(int column)
{
    // Asking to ungroup a column that is not grouped rebuilds nothing.
    if (!d->modelo->agrupamento.contains(column))
        return;
    d->modelo->agrupamento.removeAll(column);
    d->reconstroi(true);
    d->refazFichas();
}

QList<int> Grelha::groupColumns() const
{
    return d->modelo->agrupamento;
}

void Grelha::commitPendingEdit()
{
    d->vista->confirmaEdicao();
}

void Grelha::refresh()
{
    d->fonte->refresh();
    // A grouped tree, or a change in the number of rows, needs a rebuild. Otherwise, telling the
    // view that values changed is enough.
    if (d->modelo->agrupado() || d->modelo->linhasNaRaiz() != rowCount())
        d->reconstroi(true);
    else
        d->modelo->avisaValores();
}

QVector<Grelha::LinhaVisivel> Grelha::linhasVisiveis() const
{
    return d->linhas(true);
}

QString Grelha::textoCelula(int row, int column) const
{
    // Check columns and out-of-range cells give empty text.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() ||
        d->modelo->eMarca(column))
        return {};
    return d->modelo->texto(d->modelo->valor(row, column), column);
}

bool Grelha::exportXls(const QString &path, QString *erro) const
{
    d->asseguraActual();
    const ModeloAgrupado *m = d->modelo;
    const QHeaderView *h = d->vista->header();
    QList<int> colunas; // shown, left to right
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        // Only shown columns are exported, in the header's visual order.
        if (c >= 0 && c < columnCount() && !isHidden(c))
            colunas << c;
    }

    // Row by row into the file: a large listing is never held twice.
    XlsStreamWriter xls(path);
    QStringList titulos;
    for (int i = 0; i < colunas.size(); ++i) {
        titulos << caption(colunas.at(i));
        // Each column keeps the pixel width it has in the header.
        xls.setColumnWidth(i, h->sectionSize(colunas.at(i)));
    }
    xls.setColumnHeadings(titulos);

    // Top to bottom as the grid shows it, each group's own rows before its
    // sub-groups. Collapsing a group only changes the view: its rows are
    // still exported.
    const QVector<No> &nos = m->nos();
    QVariantList celulas;
    bool escrito = true;
    const std::function<void(int)> percorre = [&](int no) {
        const No &g = nos.at(no);
        for (const int r : g.linhas) {
            // Stops at the first row that fails to write. The writer's errorString then explains
            // why.
            if (!escrito)
                return;
            const QVector<QVariant> &valores = m->valores(r);
            celulas.clear();
            for (const int c : std::as_const(colunas))
                celulas << valorCelula(valores.at(c));
            escrito = xls.addRow(celulas);
        }
        for (const int id : g.subgrupos) {
            if (!escrito)
                return;
            celulas.clear();
            // A heading row carries the group's text in its first cell only.
            celulas << m->textoCabecalho(id);
            escrito = xls.addRow(celulas, XlsStreamWriter::RowStyle::Heading);
            percorre(id);
        }
    };
    percorre(0);
    // The file is committed only if every row was written.
    if (escrito && xls.commit())
        return true;
    if (erro)
        *erro = xls.errorString();
    return false;
}

QTreeView *Grelha::view() const
{
    return d->vista;
}

QWidget *Grelha::groupArea() const
{
    return d->area;
}

QModelIndex Grelha::viewIndex(int row, int column) const
{
    // The tree is brought up to date first, so a pending regroup never yields an index into a
    // stale tree.
    d->asseguraActual();
    return d->modelo->indiceDaLinha(row, column);
}

void Grelha::setRowColour(std::function<QColor(int)> colour)
{
    // The colour function is applied when rows are painted, so only a repaint is needed here.
    d->modelo->corLinha = std::move(colour);
    d->vista->viewport()->update();
}

int Grelha::recordSetRow(const QModelIndex &index) const
{
    // A result below 0 means the index is not a data row. keyPressEvent relies on this to skip
    // headings.
    return d->modelo->linhaDe(index);
}

std::unique_ptr<QMimeData> Grelha::columnMimeData(int column, bool fromGroupArea) const
{
    auto mime = std::make_unique<QMimeData>();
    const QChar origem = fromGroupArea ? OrigemArea : OrigemCabecalho;
    // Example: grid 3, column 5 dragged from the header gives "3:c:5", which leMime reads back.
    mime->setData(TipoMimeColuna, QByteArray::number(d->serie) + ':' + origem.toLatin1() + ':' +
                                      QByteArray::number(column));
    return mime;
}

} // namespace zunedi::gui
