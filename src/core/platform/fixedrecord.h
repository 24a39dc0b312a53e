#pragma once

#include <QString>
#include <QStringView>

namespace zunedi {

class LayoutRegisto;
struct CampoLayout;

/// The text with one unit per character a Windows-1252 file gets: a
/// character beyond the Basic Multilingual Plane (two UTF-16 units, an emoji
/// say) or a stray surrogate becomes the one "?" it is written as. Widths
/// counted on this text are widths in the file.
QString comoEscrito(const QString &text);

/// A fixed-width record: a line of blanks over which fields are laid.
/// Positions are 1-based, as the partner layouts number their columns; a field
/// reaching past the record's width is cut at the width, and a field starting
/// before column 1 or outside the record writes nothing.
///
/// Made from a record's description (LayoutRegisto), it has that width and
/// identifier, and its fields are laid by name: no writer carries a column
/// number of its own. The description must outlive the record.
class FixedRecord
{
public:
    explicit FixedRecord(int width);
    explicit FixedRecord(const LayoutRegisto &layout);

    int width() const { return int(m_text.size()); }

    /// Texts are counted and cut by the characters written (comoEscrito), so
    /// a record is always exactly its width in the file.
    ///
    /// Left-aligned: the first `len` characters of `text` from column `pos`.
    /// Only the characters of the text are laid; the rest of the field keeps
    /// what it had (blanks on a fresh record), like a string overwritten in
    /// place, so overlapping fields come out in the order they are put.
    void put(int pos, int len, const QString &text);
    /// Right-aligned: the field is filled with `fill` and `text` ends at its
    /// last column; a longer text keeps its rightmost `len` characters, as
    /// numbers padded on the left are cut.
    void putRight(int pos, int len, const QString &text, QChar fill = u' ');
    /// Left-aligned in a field of the record's description, cut to it.
    void put(const CampoLayout &campo, const QString &text);
    /// The same, the field found by its name in the description (a name it
    /// lacks is a programming error: std::logic_error).
    void put(QStringView campo, const QString &text);
    /// A field of the description, by name.
    const CampoLayout &campo(QStringView nome) const;

    /// Exactly width() characters.
    QString text() const { return m_text; }

private:
    QString m_text;
    const LayoutRegisto *m_layout = nullptr;
};

} // namespace zunedi
