/*
 * Builds the fixed-size about dialog: the title in a bold font twice the usual size, lines for the
 * version and the Qt version, and an OK button that accepts. Its width is at least what a title
 * bar needs to show the window title whole.
 */
#include "gui/widgets/sobreaplicacao.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zunedi::gui {

SobreAplicacao::SobreAplicacao(const QString &titulo, const QString &versao, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SobreAplicacao"));
    setWindowTitle(QStringLiteral("Acerca de ") + titulo);

    auto *lblTitulo = new QLabel(titulo, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    // A font given in pixels reports a point size of -1, so its pixel size is doubled instead.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 2);
    else
        f.setPixelSize(f.pixelSize() * 2);
    f.setBold(true);
    lblTitulo->setFont(f);
    lblTitulo->setAlignment(Qt::AlignCenter);

    auto *lblVersao = new QLabel(QStringLiteral("Versão ") + versao, this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setAlignment(Qt::AlignCenter);

    auto *lblQt = new QLabel(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), this);
    lblQt->setAlignment(Qt::AlignCenter);
    // Disabled, the Qt version line is drawn greyed.
    lblQt->setEnabled(false);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(32, 24, 32, 16);
    v->addWidget(lblTitulo);
    v->addWidget(lblVersao);
    v->addWidget(lblQt);
    v->addSpacing(12);
    v->addWidget(botoes);
    // Wide enough for the window's own title, with room for the icon and
    // the buttons the title bar puts beside it.
    const QFontMetrics barra(QApplication::font("QMdiSubWindowTitleBar"));
    const int largura = barra.horizontalAdvance(windowTitle()) + 4 * barra.height() +
                        style()->pixelMetric(QStyle::PM_TitleBarHeight) * 3;
    // Only the width is raised to the title's; the height stays that of the layout's hint.
    setFixedSize(sizeHint().expandedTo(QSize(largura, 0)));
}

} // namespace zunedi::gui
