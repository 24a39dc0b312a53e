#pragma once

#include <QString>

namespace zunedi {

/// A fixed-width record: a line of blanks over which fields are laid.
/// Positions are 1-based, as the partner layouts number their columns; a field
/// reaching past the record's width is cut at the width, and a field starting
/// before column 1 or outside the record writes nothing.
class FixedRecord
{
public:
    explicit FixedRecord(int width);

    int width() const { return int(m_text.size()); }

    /// Left-aligned: the first `len` characters of `text` from column `pos`.
    /// Only the characters of the text are laid; the rest of the field keeps
    /// what it had (blanks on a fresh record), like a string overwritten in
    /// place, so overlapping fields come out in the order they are put.
    void put(int pos, int len, const QString &text);
    /// Right-aligned: the field is filled with `fill` and `text` ends at its
    /// last column; a longer text keeps its rightmost `len` characters, as
    /// numbers padded on the left are cut.
    void putRight(int pos, int len, const QString &text, QChar fill = u' ');

    /// Exactly width() characters.
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace zunedi
