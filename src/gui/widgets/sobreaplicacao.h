#pragma once

#include <QDialog>

namespace zunedi::gui {

/// The about dialog: the application's title and its version.
class SobreAplicacao : public QDialog
{
    Q_OBJECT
public:
    /// `versao` is major.minor.patch ("1.0.0").
    SobreAplicacao(const QString &titulo, const QString &versao, QWidget *parent = nullptr);
};

} // namespace zunedi::gui
