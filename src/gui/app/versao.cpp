/*
 * Gives the program's title, its version string built from the three version macros, and its icon
 * from the compiled-in resources.
 */
#include "gui/app/versao.h"

#include <QImageReader>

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
    // Qt reads svg only through an image-format plug-in; when that is absent, fixed PNG sizes from
    // 16 to 256 pixels are added to the icon instead.
    if (QImageReader::supportedImageFormats().contains("svg"))
        return QIcon(QStringLiteral(":/zunedi/zunedi.svg"));
    // Without the svg plug-in: the sizes drawn when the program was built.
    QIcon icone;
    for (const int lado : {16, 24, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/zunedi/icones/%1.png").arg(lado), QSize(lado, lado));
    return icone;
}

} // namespace zunedi::gui
