/*
 * Builds a separated record line from field values and splits it back into values. Separators
 * inside values are replaced, so the field count survives the round trip. The closed form adds a
 * trailing separator that divide drops again.
 */
#include "core/platform/layoutseparado.h"

namespace zunedi {

LayoutSeparado::LayoutSeparado(QString nome, QChar separador, Fecho fecho,
                               std::initializer_list<const char16_t *> campos, QString cabecalho)
    : m_nome(std::move(nome)), m_separador(separador), m_fecho(fecho),
      m_cabecalho(std::move(cabecalho))
{
    m_campos.reserve(qsizetype(campos.size()));
    for (const char16_t *c : campos)
        m_campos.push_back(QString::fromUtf16(c));
}

QString LayoutSeparado::junta(const QStringList &valores) const
{
    // A value too many or too few would shift every column after it.
    Q_ASSERT_X(
        valores.size() == m_campos.size(), "LayoutSeparado::junta",
        qPrintable(m_nome + QStringLiteral(": número de valores diferente do número de campos")));
    // Room for every value plus one character per separator, the closing one included.
    qsizetype tamanho = valores.size();
    for (const QString &v : valores)
        tamanho += v.size();
    QString linha;
    linha.reserve(tamanho);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i > 0)
            linha += m_separador;
        const QString &v = valores.at(i);
        // In a ";" layout the value "a;b" is written as "a,b", so it stays one field.
        if (v.contains(m_separador)) {
            QString limpo = v;
            linha += limpo.replace(m_separador, substituto());
        } else {
            linha += v;
        }
    }
    // No values give an empty line, not a lone separator.
    if (m_fecho == Fecho::CadaCampo && !valores.isEmpty())
        linha += m_separador;
    return linha;
}

QStringList LayoutSeparado::divide(QStringView linha) const
{
    QStringList valores;
    // split keeps empty pieces, so "a+b+" gives "a", "b" and "", and the last piece is dropped
    // below.
    for (const QStringView v : linha.split(m_separador))
        valores.push_back(v.toString());
    if (m_fecho == Fecho::CadaCampo && valores.constLast().isEmpty())
        valores.removeLast();
    return valores;
}

} // namespace zunedi
