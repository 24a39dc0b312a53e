#pragma once

#include <QtGlobal>

#include <functional>

class QProgressBar;

namespace zunedi::gui {

/// Paces the progress an export shows while it runs on the screen's own
/// stack. The writers report every row; drawing the bar and running the
/// event loop for each one cost more than writing the rows. A row is shown
/// only once at least `IntervaloMs` have passed and at least 1 % of the rows
/// were done since the last one shown (or since the start), and the last row
/// (atual == total) is always shown, so the bar ends full.
class RitmoProgresso
{
public:
    /// Milliseconds since any fixed moment; it never goes back.
    using Relogio = std::function<qint64()>;
    static constexpr qint64 IntervaloMs = 50;

    /// Without a clock, the monotonic clock of the system.
    explicit RitmoProgresso(Relogio relogio = {});

    /// A run starts: nothing of it shown yet.
    void reinicia();

    /// Whether row `atual` of `total` is to be shown; when it is, it counts as
    /// the last one shown. Rows counted again from below the last one shown
    /// start a new run's count.
    bool mostrar(int atual, int total);

    /// When mostrar() says so: `barra` at `atual` of `minimo`..`maximo`
    /// (maximo below 0: `total`), shown and drawn now, and the window's
    /// pending events run, but for clicks and keys, which wait until the
    /// export ends. Answers whether it did.
    bool avanca(QProgressBar *barra, int atual, int total, int minimo = 0, int maximo = -1);

    /// The work is done: `barra` at its maximum and drawn now, whatever rows
    /// the pacing left out or the writer did not count.
    static void termina(QProgressBar *barra);

private:
    Relogio m_relogio;
    qint64 m_ultimoMs = 0;
    int m_ultimo = 0;
};

} // namespace zunedi::gui
