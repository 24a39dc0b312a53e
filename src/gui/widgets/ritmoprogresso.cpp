/*
 * Decides from a clock and row counts whether a progress step is worth drawing, and draws it.
 * mostrar keeps the time and row of the last step shown, avanca asks it before touching the bar,
 * and reinicia sets both back for a new run.
 */
#include "gui/widgets/ritmoprogresso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>

namespace zunedi::gui {

RitmoProgresso::RitmoProgresso(Relogio relogio) : m_relogio(std::move(relogio))
{
    if (!m_relogio) {
        QElapsedTimer desde;
        desde.start();
        // The timer is started here and copied into the lambda, so the default clock counts from
        // construction.
        m_relogio = [desde] { return desde.elapsed(); };
    }
    reinicia();
}

void RitmoProgresso::reinicia()
{
    m_ultimoMs = m_relogio();
    m_ultimo = 0;
}

bool RitmoProgresso::mostrar(int atual, int total)
{
    if (atual < m_ultimo)
        m_ultimo = 0;
    const qint64 agora = m_relogio();
    const bool ultima = atual >= total;
    const bool devagar = agora - m_ultimoMs >= IntervaloMs;
    // The products are taken in 64 bits so they cannot overflow: with 1000 rows, 10 must be done
    // since the last step shown.
    const bool umPorCento = (qint64(atual) - m_ultimo) * 100 >= qint64(total);
    if (!ultima && !(devagar && umPorCento))
        return false;
    m_ultimoMs = agora;
    m_ultimo = atual;
    return true;
}

bool RitmoProgresso::avanca(QProgressBar *barra, int atual, int total, int minimo, int maximo)
{
    if (!mostrar(atual, total))
        return false;
    barra->setRange(minimo, maximo < 0 ? total : maximo);
    barra->setValue(atual);
    barra->show();
    barra->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void RitmoProgresso::termina(QProgressBar *barra)
{
    // An empty range, as after 0 rows, becomes 0..1 so that setting the maximum draws a full bar.
    if (barra->maximum() <= barra->minimum())
        barra->setRange(0, 1);
    barra->setValue(barra->maximum());
    if (barra->isVisible())
        barra->repaint();
}

} // namespace zunedi::gui
