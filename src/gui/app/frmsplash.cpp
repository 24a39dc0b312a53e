/*
 * Builds the fixed-size, frameless start-up window: a drawn logo, the program's title and version,
 * and a line for the step under way. That line is kept in m_afazer, which setAFazer writes and
 * AFazer reads. showEvent centres the window on the primary screen each time it is shown.
 */
#include "gui/app/frmsplash.h"

#include "gui/app/versao.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace zunedi::gui {

namespace {

QFont verdana(int pointSize, bool bold = false)
{
    QFont f(QStringLiteral("Verdana"), pointSize);
    f.setBold(bold);
    return f;
}

// The product mark: drawn rather than shipped as an image file.
QPixmap logotipo(int lado)
{
    // A rounded square with a corner radius of a sixth of the side and white text at a fifth of
    // the side; a side of 96 gives 19 points.
    QPixmap pix(lado, lado);
    // Transparent first, so the rounded corners do not show a filled square behind them.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, lado, lado), lado / 6.0, lado / 6.0);
    p.setPen(Qt::white);
    p.setFont(verdana(lado / 5, true));
    p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("EDI"));
    return pix;
}

// A centred label, owned by parent and named so it can be found with findChild.
QLabel *rotulo(const QString &nome, const QString &texto, const QFont &font, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// Frameless with no title bar, so the fixed 460×220 is the whole window.
frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(TituloAplicacao());

    auto *outer = new QVBoxLayout(this);
    // Zero margins let the boxed frame reach the window's edge.
    outer->setContentsMargins(0, 0, 0, 0);
    auto *fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::Box);
    fraMainFrame->setLineWidth(1);
    outer->addWidget(fraMainFrame);

    auto *picLogo = new QLabel(fraMainFrame);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setPixmap(logotipo(96));
    auto *picture1 = new QLabel(fraMainFrame);
    picture1->setObjectName(QStringLiteral("Picture1"));
    // A 6 pixel coloured bar that divides the heading from the step line.
    picture1->setFixedHeight(6);
    picture1->setStyleSheet(QStringLiteral("background-color: #1f4e79;"));

    auto *lblCompanyProduct = rotulo(QStringLiteral("lblCompanyProduct"), TituloAplicacao(),
                                     verdana(26, true), fraMainFrame);
    auto *lblVersion =
        rotulo(QStringLiteral("lblVersion"), TextoVersao(), verdana(10), fraMainFrame);
    // Empty until the first setAFazer.
    m_afazer = rotulo(QStringLiteral("AFazer"), QString(), verdana(9), fraMainFrame);

    auto *top = new QHBoxLayout;
    top->addWidget(picLogo);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lblCompanyProduct);
    texts->addWidget(lblVersion);
    // Stretch 1 gives the texts all the width beside the logo.
    top->addLayout(texts, 1);

    auto *v = new QVBoxLayout(fraMainFrame);
    v->setContentsMargins(24, 24, 24, 16);
    v->addLayout(top);
    v->addSpacing(12);
    v->addWidget(picture1);
    v->addSpacing(8);
    v->addWidget(m_afazer);

    setFixedSize(460, 220);
}

void frmSplash::setAFazer(const QString &texto)
{
    m_afazer->setText(texto);
    repaint();
}

QString frmSplash::AFazer() const
{
    return m_afazer->text();
}

void frmSplash::showEvent(QShowEvent *event)
{
    // Centred on the screen, as the program has always opened.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // A 1920×1080 screen at the origin puts the 460×220 window at (730, 430).
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    QWidget::showEvent(event);
}

} // namespace zunedi::gui
