#include "sobreaplicacao.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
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
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    lblTitulo->setFont(f);
    lblTitulo->setAlignment(Qt::AlignCenter);

    auto *lblVersao = new QLabel(QStringLiteral("Versão ") + versao, this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setAlignment(Qt::AlignCenter);

    auto *lblQt = new QLabel(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), this);
    lblQt->setAlignment(Qt::AlignCenter);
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
    setFixedSize(sizeHint());
}

} // namespace zunedi::gui
