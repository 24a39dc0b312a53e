/*
 * Builds the two texts shown for a trapped error: a multi-line body, and a title that carries the
 * build's version numbers.
 */
#include "core/platform/comunicado.h"

namespace zunedi {

QString TextoErro(int numero, const QString &descricao, const QString &funcao,
                  const QString &modulo)
{
    // Number 42 gives "Erro 42" as the first of three lines.
    return QStringLiteral("Erro ") + QString::number(numero) + u'\n' + u'(' + descricao + u')' +
           u'\n' + QStringLiteral("Na função ") + funcao + QStringLiteral(" do ") + modulo;
}

QString TituloErroOperacao()
{
    return QStringLiteral("zun EDI - Versão %1.%2.%3")
        .arg(ZUNEDI_VERSION_MAJOR)
        .arg(ZUNEDI_VERSION_MINOR)
        .arg(ZUNEDI_VERSION_PATCH);
}

} // namespace zunedi
