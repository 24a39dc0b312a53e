#include "fixedrecord.h"

#include <algorithm>

namespace zunedi {

FixedRecord::FixedRecord(int width)
    : m_text(std::max(width, 0), u' ')
{
}

void FixedRecord::put(int pos, int len, const QString &text)
{
    if (pos < 1 || pos > width() || len <= 0)
        return;
    const qsizetype n = std::min<qsizetype>({len, text.size(), width() - pos + 1});
    m_text.replace(pos - 1, n, text.constData(), n);
}

void FixedRecord::putRight(int pos, int len, const QString &text, QChar fill)
{
    if (pos < 1 || pos > width() || len <= 0)
        return;
    const QString field = text.size() >= len ? text.right(len) : text.rightJustified(len, fill);
    put(pos, len, field);
}

} // namespace zunedi
