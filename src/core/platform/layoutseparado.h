#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

namespace zunedi {

/// A record of a separated partner file: its fields in order, the character
/// between them, and whether every field is closed by that character (the
/// line then ends with it) or it only stands between fields. The writer
/// builds each line with `junta`, and a preview reads a line back with
/// `divide`, so both agree by construction.
class LayoutSeparado
{
public:
    enum class Fecho {
        EntreCampos, ///< "a;b;c": the separator only between fields
        CadaCampo,   ///< "a+b+c+": every field, the last one too, closed by it
    };

    /// Field names are short PascalCase names without accents, as the
    /// fixed-width descriptions use. `cabecalho`, when given, is the line of
    /// column titles the file starts with.
    LayoutSeparado(QString nome, QChar separador, Fecho fecho,
                   std::initializer_list<const char16_t *> campos, QString cabecalho = {});

    const QString &nome() const { return m_nome; }
    QChar separador() const { return m_separador; }
    Fecho fecho() const { return m_fecho; }
    bool fechaCadaCampo() const { return m_fecho == Fecho::CadaCampo; }
    const QStringList &campos() const { return m_campos; }

    /// Whether the file's first line holds column titles rather than a record.
    bool temCabecalho() const { return !m_cabecalho.isEmpty(); }
    /// The title line, as the writer writes it; empty when there is none.
    const QString &cabecalho() const { return m_cabecalho; }

    /// What a separator inside a value is written as, so that a value never
    /// adds a field: a blank in "+" records, a "," in ";" records (as a
    /// person would write it).
    QChar substituto() const { return m_separador == u';' ? u',' : u' '; }

    /// The record text of these values, one per field and in field order,
    /// each separator inside a value written as substituto().
    QString junta(const QStringList &valores) const;
    /// A line split back into its field values. In the closed form the empty
    /// piece after the last separator is the line's end, not a field.
    QStringList divide(QStringView linha) const;

private:
    QString m_nome;
    QChar m_separador;
    Fecho m_fecho;
    QStringList m_campos;
    QString m_cabecalho;
};

} // namespace zunedi
