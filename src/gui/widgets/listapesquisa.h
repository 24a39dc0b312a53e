#pragma once

#include "core/platform/recordset.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace zunedi {
class RecordSetModel;
}

namespace zunedi::gui {

/// A modal lookup list over a RecordSet: the operator narrows the rows by
/// typing in the filter box (any column, any case), and chooses one with
/// Enter or a double click; Esc cancels. What comes back is the first column
/// of the chosen row as text, or "" when nothing was chosen.
class ListaPesquisa : public QDialog
{
    Q_OBJECT
public:
    ListaPesquisa(const QString &titulo, RecordSet rs, QWidget *parent = nullptr);
    ~ListaPesquisa() override;

    /// Shows the list modally and answers the choice.
    static QString Escolhe(const QString &titulo, RecordSet rs, QWidget *parent = nullptr);

    /// The choice once the dialog has been accepted, else "".
    QString resultado() const { return m_resultado; }

    QLineEdit *filtro() const { return m_filtro; }
    QTableView *lista() const { return m_lista; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void escolhe();
    void seleccionaPrimeira();

    RecordSetModel *m_modelo = nullptr;
    QSortFilterProxyModel *m_filtrado = nullptr;
    QLineEdit *m_filtro = nullptr;
    QTableView *m_lista = nullptr;
    QString m_resultado;
};

} // namespace zunedi::gui
