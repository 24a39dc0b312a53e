/*
 * Turns a list of {name, position, length} definitions into numbered fields, and reads lines back
 * with them. A record finds its fields by name or by column. A file layout first picks a line's
 * record, then the field at a column, and cuts that field's text out of the line. Every lookup is
 * a linear scan in list order, so the first match wins.
 */
#include "core/platform/layoutregisto.h"

#include <stdexcept>

namespace zunedi {

LayoutRegisto::LayoutRegisto(QString identificador, int largura,
                             std::initializer_list<Definicao> campos)
    : LayoutRegisto(identificador, identificador, largura, campos)
{
}

LayoutRegisto::LayoutRegisto(QString identificador, QString nome, int largura,
                             std::initializer_list<Definicao> campos)
    : m_identificador(std::move(identificador)), m_nome(std::move(nome)), m_largura(largura)
{
    m_campos.reserve(qsizetype(campos.size()));
    // Pre-incremented below, so the first field given is number 1.
    int numero = 0;
    for (const Definicao &d : campos)
        m_campos.push_back(
            CampoLayout{++numero, QString::fromUtf16(d.nome), d.posicao, d.comprimento});
}

const CampoLayout &LayoutRegisto::campo(QStringView nome) const
{
    // A name given twice resolves to its first field.
    for (const CampoLayout &c : m_campos) {
        if (c.nome == nome)
            return c;
    }
    throw std::logic_error("campo desconhecido no registo " + m_identificador.toStdString() + ": " +
                           nome.toString().toStdString());
}

const CampoLayout *LayoutRegisto::campoNaColuna(int coluna) const
{
    // Where fields overlap, the earlier field claims the column.
    for (const CampoLayout &c : m_campos) {
        if (c.contem(coluna))
            return &c;
    }
    return nullptr;
}

LayoutFicheiro::LayoutFicheiro(QString nome, QList<const LayoutRegisto *> registos)
    : m_nome(std::move(nome)), m_registos(std::move(registos))
{
}

const LayoutRegisto *LayoutFicheiro::registoDaLinha(QStringView linha) const
{
    // A line is taken by the first record whose identifier it starts with; an empty identifier
    // matches every line, hence it must come last.
    for (const LayoutRegisto *r : m_registos) {
        if (r->reconhece(linha))
            return r;
    }
    return nullptr;
}

std::optional<CampoEncontrado> LayoutFicheiro::campoEm(QStringView linha, int coluna) const
{
    const LayoutRegisto *r = registoDaLinha(linha);
    if (!r || coluna < 1 || coluna > r->largura())
        return std::nullopt;
    CampoEncontrado e;
    e.registo = r;
    e.campo = r->campoNaColuna(coluna);
    // A column in a gap between fields yields a result with a null field and an empty value. With
    // a field at position 4 of length 3, mid(3, 3) takes columns 4 to 6; a line shorter than that
    // gives less text.
    if (e.campo)
        e.valor = linha.mid(e.campo->posicao - 1, e.campo->comprimento).toString();
    return e;
}

} // namespace zunedi
