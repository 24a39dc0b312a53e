/*
 * Lays text fields over a fixed-width line of blanks, with 1-based columns. comoEscrito first
 * turns each character beyond the Basic Multilingual Plane, and each stray surrogate, into one
 * "?", so that lengths match the characters written. The layout-based constructor writes the
 * identifier at column 1. Named and CampoLayout puts resolve to a position and length, putRight
 * pads or cuts before delegating, and the (pos, len) put clips every field to the record's width.
 */
#include "core/platform/fixedrecord.h"

#include "core/platform/layoutregisto.h"

#include <algorithm>
#include <stdexcept>

namespace zunedi {

QString comoEscrito(const QString &text)
{
    // Fast path: text with no surrogate is returned as it is.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate()) {
            out += c;
            continue;
        }
        // A high surrogate followed by a low one is one character, so the pair becomes a single
        // "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out += u'?';
    }
    return out;
}

FixedRecord::FixedRecord(int width) : m_text(std::max(width, 0), u' ') {}

FixedRecord::FixedRecord(const LayoutRegisto &layout)
    : m_text(std::max(layout.largura(), 0), u' '), m_layout(&layout)
{
    put(1, int(layout.identificador().size()), layout.identificador());
}

void FixedRecord::put(const CampoLayout &campo, const QString &text)
{
    put(campo.posicao, campo.comprimento, text);
}

void FixedRecord::put(QStringView campo, const QString &text)
{
    put(this->campo(campo), text);
}

const CampoLayout &FixedRecord::campo(QStringView nome) const
{
    if (!m_layout)
        throw std::logic_error("registo sem descrição: campo " + nome.toString().toStdString());
    return m_layout->campo(nome);
}

void FixedRecord::put(int pos, int len, const QString &texto)
{
    if (pos < 1 || pos > width() || len <= 0)
        return;
    const QString text = comoEscrito(texto);
    // Example: width 10, pos 8, len 5 and "abcdef" give n = min(5, 6, 3) = 3, so "abc" fills
    // columns 8 to 10.
    const qsizetype n = std::min<qsizetype>({len, text.size(), width() - pos + 1});
    m_text.replace(pos - 1, n, text.constData(), n);
}

void FixedRecord::putRight(int pos, int len, const QString &texto, QChar fill)
{
    if (pos < 1 || pos > width() || len <= 0)
        return;
    const QString text = comoEscrito(texto);
    // "12345" with len 3 keeps "345"; "7" with len 3 and fill '0' gives "007".
    const QString field = text.size() >= len ? text.right(len) : text.rightJustified(len, fill);
    put(pos, len, field);
}

} // namespace zunedi
