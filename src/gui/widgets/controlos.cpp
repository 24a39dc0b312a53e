#include "controlos.h"

#include "widgets/grelha.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

QPushButton *botaoComIcone(QWidget *parent, const QString &nome, QStyle::StandardPixmap icone,
                           const QString &texto, const QString &dica)
{
    auto *b = new QPushButton(parent->style()->standardIcon(icone), texto, parent);
    b->setObjectName(nome);
    b->setToolTip(dica);
    return b;
}

void formataGrelhaListagem(Grelha *grelha)
{
    grelha->setGroupPrompt(u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    grelha->setFont(QFont(u"Verdana"_s, 8));
}

QLabel *criaTitulo(QWidget *parent, const QString &texto)
{
    auto *titulo = new QLabel(texto, parent);
    titulo->setObjectName(u"Titulo"_s);
    QFont grande = titulo->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    titulo->setFont(grande);
    return titulo;
}

} // namespace zunedi::gui
