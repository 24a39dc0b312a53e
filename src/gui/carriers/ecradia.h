#pragma once

#include <QWidget>

namespace zunedi::gui {

/// What every day-listing screen (CTT, Tape/CARF, Urbanos/TAS, Torres Tir)
/// does the same way: Esc closes it; it does not close while an export or a
/// delivery runs (the run is on the stack of its button, so the screen must
/// outlive it); Enter in the fields that ask for it moves to the next control.
class EcraDia : public QWidget
{
    Q_OBJECT
public:
    explicit EcraDia(QWidget *parent = nullptr);

protected:
    /// Whether an export or a delivery is under way.
    virtual bool ocupado() const = 0;
    /// Enter (or Return) in `campo` moves the focus on, as Tab does.
    void enterPassaAoSeguinte(QWidget *campo);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace zunedi::gui
