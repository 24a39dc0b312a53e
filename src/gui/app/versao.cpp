#include "gui/app/versao.h"

namespace zunedi::gui {

QString TituloAplicacao()
{
    return QStringLiteral("zun EDI");
}

QString VersaoPrograma()
{
    return QString::number(ZUNEDI_VERSION_MAJOR) + u'.' + QString::number(ZUNEDI_VERSION_MINOR) +
           u'.' + QString::number(ZUNEDI_VERSION_PATCH);
}

QString TextoVersao()
{
    return QStringLiteral("Versão ") + VersaoPrograma();
}

QIcon IconePrograma()
{
    return QIcon(QStringLiteral(":/zunedi/zunedi.svg"));
}

} // namespace zunedi::gui
