/*
 * Moves a grid column by drag between the grid's header and its group-by strip. leMime reads the
 * "serie:origem:column" tag that Grelha::columnMimeData writes. FichaAgrupamento is the chip for
 * one grouped column: it starts such a drag, or ungroups on a double click or through its menu.
 * AreaAgrupamento accepts drags only from its own grid and passes the column, and the chip slot
 * where it was dropped, to aoLargar, which decides how the grouping changes.
 */
#include "gui/widgets/barraagrupamento.h"

#include "gui/widgets/grelha.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace zunedi::gui::agrupamento {

bool leMime(const QMimeData *mime, int serie, QChar origem, int &coluna)
{
    if (!mime || !mime->hasFormat(TipoMimeColuna))
        return false;
    const QList<QByteArray> partes = mime->data(TipoMimeColuna).split(':');
    // Example: "3:a:5" splits into three parts. It passes only in grid 3, needs a one-letter
    // origin, and yields column 5.
    if (partes.size() != 3 || partes.at(0).toInt() != serie || partes.at(1).size() != 1)
        return false;
    // A null origem accepts either origin. The strip relies on this to take header columns and its
    // own chips alike.
    if (!origem.isNull() && QChar::fromLatin1(partes.at(1).at(0)) != origem)
        return false;
    bool ok = false;
    coluna = partes.at(2).toInt(&ok);
    // A column that is not numeric, or is negative, is refused, so a true result always comes with
    // a column of 0 or more.
    return ok && coluna >= 0;
}

FichaAgrupamento::FichaAgrupamento(Grelha *grelha, int coluna, const QString &texto,
                                   QWidget *parent)
    : QLabel(texto, parent), m_grelha(grelha), m_coluna(coluna)
{
    setObjectName(u"fichaAgrupamento"_s);
    setProperty("coluna", coluna);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setMargin(3);
    setCursor(Qt::OpenHandCursor);
    setToolTip(u"Arraste de volta para os cabeçalhos, ou faça duplo clique, para desagrupar"_s);
}

void FichaAgrupamento::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_inicio = e->position().toPoint();
        // The press point serves two uses: measuring the drag distance and placing the hot spot of
        // the drag picture.
        m_premido = true;
    }
    QLabel::mousePressEvent(e);
}

void FichaAgrupamento::mouseMoveEvent(QMouseEvent *e)
{
    if (m_premido && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - m_inicio).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Cleared before exec, which blocks until the drop, so one press starts only one drag.
        m_premido = false;
        auto *arrasto = new QDrag(this);
        // Passing true tags the drag with OrigemArea. Both the header filter (which ungroups) and
        // the strip (which moves the level) accept that origin.
        arrasto->setMimeData(m_grelha->columnMimeData(m_coluna, true).release());
        arrasto->setPixmap(grab());
        arrasto->setHotSpot(m_inicio);
        arrasto->exec(Qt::MoveAction);
        return;
    }
    QLabel::mouseMoveEvent(e);
}

void FichaAgrupamento::mouseReleaseEvent(QMouseEvent *e)
{
    m_premido = false;
    QLabel::mouseReleaseEvent(e);
}

void FichaAgrupamento::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_premido = false;
        // ungroup rebuilds the chips and schedules this one for deletion, so nothing more is done
        // here.
        m_grelha->ungroup(m_coluna);
        return;
    }
    QLabel::mouseDoubleClickEvent(e);
}

void FichaAgrupamento::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu;
    QAction *desagrupar = menu.addAction(u"Desagrupar"_s);
    // The column is copied, and the grid is checked through a QPointer, before and after the
    // menu's own event loop. If either object is deleted while the menu is open, the choice is
    // ignored.
    QPointer<Grelha> grelha = m_grelha;
    const int coluna = m_coluna;
    if (menu.exec(e->globalPos()) == desagrupar && grelha)
        grelha->ungroup(coluna);
}

AreaAgrupamento::AreaAgrupamento(int serie, QWidget *parent) : QFrame(parent), m_serie(serie)
{
    setObjectName(u"areaAgrupamento"_s);
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

void AreaAgrupamento::dropEvent(QDropEvent *e)
{
    int coluna = -1;
    // Any drag from this grid is accepted, whether it comes from the header or from a chip.
    if (!leMime(e->mimeData(), m_serie, QChar(), coluna)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    // The drop lands between the chips on either side of it.
    const int x = e->position().toPoint().x();
    // posicao counts the chips whose centres lie left of the drop point. Example: chips centred at
    // x=40 and x=120 and a drop at x=80 give 1, meaning between them.
    int posicao = 0;
    for (const FichaAgrupamento *f : std::as_const(fichas))
        if (f->geometry().center().x() < x)
            ++posicao;
    if (aoLargar)
        aoLargar(coluna, posicao);
}

void AreaAgrupamento::aceita(QDragMoveEvent *e)
{
    int coluna = -1;
    // Uses the same test as dropEvent, so the cursor shows a move only where a drop will be
    // accepted.
    if (leMime(e->mimeData(), m_serie, QChar(), coluna)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

} // namespace zunedi::gui::agrupamento
