#pragma once

#include "core/platform/recordset.h"

#include <QAbstractTableModel>

namespace zunedi {

/// Shows a RecordSet in a view. Boolean columns of in-memory listings are
/// check boxes that write straight back into the RecordSet; other columns
/// are read-only. Captions default to the column names.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordSetModel(QObject *parent = nullptr);

    void setRecordSet(RecordSet rs);
    RecordSet &recordSet() { return m_rs; }
    const RecordSet &recordSet() const { return m_rs; }

    void setCaption(int column, const QString &caption);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /// Tells the views that values changed behind the model's back (a writer
    /// filled or ticked rows directly in the RecordSet).
    void refresh();

private:
    bool isCheckColumn(int column) const;

    RecordSet m_rs;
    QHash<int, QString> m_captions;
};

} // namespace zunedi
