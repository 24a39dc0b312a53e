/*
 * Presents a RecordSet, held by value, to Qt item views as a flat table model. Boolean columns
 * appear as check boxes and are the only editable cells, written back through RecordSet::setValue;
 * other cells show text from sTrataNulos. Captions set per column replace the column names in the
 * horizontal header.
 */
#include "core/platform/recordsetmodel.h"

#include "core/platform/conversions.h"

namespace zunedi {

RecordSetModel::RecordSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordSetModel::setRecordSet(RecordSet rs)
{
    beginResetModel();
    m_rs = std::move(rs);
    // Captions are cleared because the new set may have other columns.
    m_captions.clear();
    endResetModel();
}

void RecordSetModel::setCaption(int column, const QString &caption)
{
    // A second caption for the same column replaces the first.
    m_captions.insert(column, caption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rs.RecordCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rs.columnCount();
}

bool RecordSetModel::isCheckColumn(int column) const
{
    return m_rs.column(column).type == ColumnType::Boolean;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rs.RecordCount())
        return {};
    const QVariant v = m_rs.value(index.row(), index.column());
    // Check columns answer only the check state, so the cell shows a box without text.
    if (isCheckColumn(index.column())) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return sTrataNulos(v);
    case Qt::EditRole:
        return v;
    default:
        return {};
    }
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isCheckColumn(index.column()) || role != Qt::CheckStateRole)
        return false;
    // The state arrives as an int; anything but Checked, PartiallyChecked included, is stored as
    // false.
    const bool checked = value.toInt() == Qt::Checked;
    m_rs.setValue(index.row(), index.column(), QVariant(checked));
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header and other roles keep the default numbering.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_rs.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions.value(section, m_rs.columnName(section));
}

void RecordSetModel::refresh()
{
    // Skipped when empty, since index(0, 0) would be invalid; signals the whole table for changes
    // made to the set outside setData.
    if (m_rs.RecordCount() > 0 && m_rs.columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rs.RecordCount() - 1, m_rs.columnCount() - 1));
}

} // namespace zunedi
