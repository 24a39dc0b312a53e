#pragma once

#include <QWidget>

class QLabel;

namespace zunedi::gui {

/// The start-up window: product, version and the step under way (`AFazer`).
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    /// Shows the step under way and repaints at once: start-up runs without
    /// an event loop, so nothing else would paint it.
    void setAFazer(const QString &texto);
    QString AFazer() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_afazer = nullptr;
};

} // namespace zunedi::gui
