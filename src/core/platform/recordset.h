#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace zunedi {

/// Kind of a declared column of an in-memory listing. Query results use
/// `Variant`: their values are kept as the driver returned them.
enum class ColumnType { Variant, Boolean, Text, Integer, Currency, Date };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Variant;
    int size = 0; ///< for Text: the declared size; longer text is cut to it
};

/// A materialised result or in-memory listing: column names (looked up
/// without regard to case), rows of values and a cursor.
///
/// The cursor follows the recordset habits the writers are written in:
/// `MoveFirst`, `MoveNext`, `Eof()` and `RecordCount()`.  (The end test is
/// `Eof()` because `EOF` is a C library macro.)
class RecordSet
{
public:
    RecordSet() = default;
    RecordSet(const QStringList &names, QVector<QVector<QVariant>> rows);
    /// An empty in-memory listing with declared columns.
    explicit RecordSet(const QVector<ColumnDef> &columns);

    int columnCount() const { return int(m_columns.size()); }
    QString columnName(int column) const { return m_columns.at(column).name; }
    const ColumnDef &column(int column) const { return m_columns.at(column); }
    QStringList columnNames() const;
    /// Index of the column named `name` (case-insensitive), or -1.
    int columnIndex(const QString &name) const;
    /// The same for a column that must be there: throws std::out_of_range
    /// with the name when it is not.
    int requireColumn(const QString &name) const;

    int RecordCount() const { return int(m_rows.size()); }
    bool Eof() const { return m_pos >= m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void MoveFirst() { m_pos = 0; }
    void MoveNext()
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    int position() const { return int(m_pos); }
    void setPosition(int row) { m_pos = row; }

    /// Value at the cursor. Unknown column names are a programming error and
    /// throw std::out_of_range with the name, so a typo never reads as NULL.
    QVariant value(const QString &column) const;
    QVariant value(int column) const;
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    QVariant value(int row, const QString &column) const;

    /// Sets a value; for declared columns the value is converted to the
    /// column's type and text is cut to the declared size.
    void setValue(int row, int column, const QVariant &v);
    void setValue(int row, const QString &column, const QVariant &v);
    void setValue(const QString &column, const QVariant &v) { setValue(int(m_pos), column, v); }

    /// Appends a row of empty values (false, "", 0 for declared columns, NULL
    /// otherwise) and moves the cursor onto it. Returns its index.
    int AddNew();
    void removeRow(int row);

    const QVector<QVariant> &row(int row) const { return m_rows.at(row); }

private:
    void indexaNomes();
    QVariant coerce(int column, const QVariant &v) const;

    QVector<ColumnDef> m_columns;
    // Each column's name as written -> the first column of that name in any
    // case: the writers name their columns as declared, so a look-up is one
    // hash probe with no text built.
    QHash<QString, int> m_index;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
};

} // namespace zunedi
