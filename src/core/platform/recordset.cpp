/*
 * Keeps a table in memory: column definitions, rows of QVariant and a cursor index m_pos. Both
 * constructors end in indexaNomes, which fills m_index so that columnIndex finds most names with
 * one hash probe and falls back to a case-insensitive scan. Reads by name go through
 * requireColumn, so an unknown name throws instead of reading as null. Writes go through coerce,
 * which converts each value to its column's declared type.
 */
#include "core/platform/recordset.h"

#include "core/platform/conversions.h"

#include <QDateTime>

#include <stdexcept>

namespace zunedi {

// Named columns are Variant with no size, so coerce passes their values through unchanged.
RecordSet::RecordSet(const QStringList &names, QVector<QVector<QVariant>> rows)
    : m_rows(std::move(rows))
{
    m_columns.reserve(names.size());
    for (const QString &name : names)
        m_columns.push_back(ColumnDef{name, ColumnType::Variant, 0});
    indexaNomes();
}

RecordSet::RecordSet(const QVector<ColumnDef> &columns) : m_columns(columns)
{
    indexaNomes();
}

void RecordSet::indexaNomes()
{
    // The first of two same-named columns wins, as recordsets do, whichever
    // of the two spellings is asked for.
    QHash<QString, int> primeira;
    primeira.reserve(m_columns.size());
    m_index.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString &name = m_columns.at(i).name;
        const QString chave = name.toLower();
        const auto antes = primeira.constFind(chave);
        // Columns are grouped by lower-cased name: for "Nome", "NOME" and "nome", every spelling
        // maps to column 0.
        const int coluna = antes != primeira.cend() ? antes.value() : *primeira.insert(chave, i);
        if (!m_index.contains(name))
            m_index.insert(name, coluna);
    }
}

QStringList RecordSet::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : m_columns)
        names << c.name;
    return names;
}

int RecordSet::columnIndex(const QString &name) const
{
    // A spelling not declared misses the hash: "nOME" is found by the scan at column 0.
    if (const auto it = m_index.constFind(name); it != m_index.cend())
        return it.value();
    // Another spelling: compared in place, the first match wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordSet::requireColumn(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw std::out_of_range("RecordSet: no column named " + name.toStdString());
    return i;
}

QVariant RecordSet::value(const QString &column) const
{
    return value(requireColumn(column));
}

QVariant RecordSet::value(int column) const
{
    // Reached after MoveNext passes the last row, or on an empty set.
    if (Eof())
        throw std::out_of_range("RecordSet: read past the last row");
    return m_rows.at(m_pos).at(column);
}

QVariant RecordSet::value(int row, const QString &column) const
{
    return m_rows.at(row).at(requireColumn(column));
}

QVariant RecordSet::coerce(int column, const QVariant &v) const
{
    const ColumnDef &c = m_columns.at(column);
    switch (c.type) {
    case ColumnType::Variant:
        return v;
    case ColumnType::Boolean:
        // Strings are true only as "1" or "true" in any case, so "0" and "sim" are false; other
        // types use QVariant::toBool.
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString() == QStringLiteral("1") ||
                            v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
        return QVariant(v.toBool());
    case ColumnType::Text: {
        QString s = sTrataNulos(v);
        // A size of 0 means no limit; with size 3, "Lisboa" becomes "Lis".
        if (c.size > 0 && s.size() > c.size)
            s.truncate(c.size);
        return QVariant(s);
    }
    case ColumnType::Integer:
        return QVariant(qlonglong(ValorLongo(v).toIntegerHalfEven()));
    case ColumnType::Currency:
        return QVariant::fromValue(cTrataNulos(v));
    case ColumnType::Date:
        // A null becomes a null QDateTime so the cell keeps a date type; other values are stored
        // as given, without conversion.
        return v.isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : v;
    }
    return v;
}

void RecordSet::setValue(int row, int column, const QVariant &v)
{
    m_rows[row][column] = coerce(column, v);
}

void RecordSet::setValue(int row, const QString &column, const QVariant &v)
{
    setValue(row, requireColumn(column), v);
}

int RecordSet::AddNew()
{
    QVector<QVariant> row;
    row.reserve(m_columns.size());
    for (const ColumnDef &c : m_columns) {
        switch (c.type) {
        case ColumnType::Variant:
            row.push_back(QVariant());
            break;
        case ColumnType::Boolean:
            row.push_back(QVariant(false));
            break;
        case ColumnType::Text:
            row.push_back(QVariant(QString()));
            break;
        case ColumnType::Integer:
            row.push_back(QVariant(qlonglong(0)));
            break;
        case ColumnType::Currency:
            row.push_back(QVariant::fromValue(Currency()));
            break;
        case ColumnType::Date:
            row.push_back(QVariant(QMetaType(QMetaType::QDateTime)));
            break;
        }
    }
    m_rows.push_back(std::move(row));
    // The cursor lands on the new row, so setValue(column, v) fills it.
    m_pos = m_rows.size() - 1;
    return int(m_pos);
}

void RecordSet::removeRow(int row)
{
    m_rows.removeAt(row);
    // Keeps the cursor on the same record: at 5, removing row 2 moves it to 4. Removing the
    // cursor's own row leaves it on the row after.
    if (m_pos > row)
        --m_pos;
}

} // namespace zunedi
