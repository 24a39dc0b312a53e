/*
 * Common key and close behaviour for the day screens: Esc with no modifier closes the screen, a
 * close request is refused while the subclass reports itself busy, and fields registered with
 * enterPassaAoSeguinte have Enter turned into a move to the next control through this widget's
 * event filter.
 */
#include "gui/carriers/ecradia.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace zunedi::gui {

namespace {

// Marks the fields where Enter moves on (a property: it goes with the field).
constexpr char kEnterComoTab[] = "zunediEnterComoTab";

} // namespace

EcraDia::EcraDia(QWidget *parent) : QWidget(parent) {}

void EcraDia::enterPassaAoSeguinte(QWidget *campo)
{
    campo->setProperty(kEnterComoTab, true);
    campo->installEventFilter(this);
}

void EcraDia::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EcraDia::closeEvent(QCloseEvent *event)
{
    if (ocupado()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool EcraDia::eventFilter(QObject *watched, QEvent *event)
{
    // The property, not the watched object's identity, decides, so the filter acts only on fields
    // that were registered.
    if (event->type() == QEvent::KeyPress && watched->property(kEnterComoTab).toBool()) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zunedi::gui
