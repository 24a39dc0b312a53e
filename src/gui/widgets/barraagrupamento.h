#pragma once

#include <QDragMoveEvent>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QMimeData;

namespace zunedi::gui {
class Grelha;
}

/// The grid's group-by bar: the strip above the view that takes a column
/// dragged from the header (to group by it) and shows a chip per grouped
/// column (dragged back, or double-clicked, to ungroup).
namespace zunedi::gui::agrupamento {

/// A column on the move carries "serie:origem:column" under this type; each
/// grid has its own serie, so a column never lands in another grid.
inline const QString TipoMimeColuna = QStringLiteral("application/x-zunedi-grelha-coluna");
inline constexpr QChar OrigemCabecalho = u'c';
inline constexpr QChar OrigemArea = u'a';

/// The column a drag carries, when it comes from grid `serie` (and from
/// `origem`, unless that is null).
bool leMime(const QMimeData *mime, int serie, QChar origem, int &coluna);

/// A grouped column in the group-by area.
class FichaAgrupamento : public QLabel
{
public:
    FichaAgrupamento(Grelha *grelha, int coluna, const QString &texto, QWidget *parent);
    int coluna() const { return m_coluna; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    Grelha *m_grelha;
    int m_coluna;
    QPoint m_inicio;
    bool m_premido = false;
};

/// The strip above the view: takes header columns (to group) and chips (to
/// move a level).
class AreaAgrupamento : public QFrame
{
public:
    AreaAgrupamento(int serie, QWidget *parent);

    QList<FichaAgrupamento *> fichas;
    std::function<void(int coluna, int posicao)> aoLargar;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { aceita(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { aceita(e); }
    void dropEvent(QDropEvent *e) override;

private:
    void aceita(QDragMoveEvent *e);

    int m_serie;
};

} // namespace zunedi::gui::agrupamento
