#pragma once

#include "core/platform/recordset.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QModelIndex>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;
class QTreeView;

namespace zunedi {
class RecordSetModel;
class TabelaCompacta;
} // namespace zunedi

namespace zunedi::gui {

/// The listing grid every export screen uses: a RecordSet shown as rows, an
/// area above it where column headers are dragged to group rows (nested, with
/// a count per group; dragged back to ungroup), per-column caption, width
/// (twips), VB-style display format and hidden flag, and editable check boxes
/// for Boolean columns. Space toggles the check box of the current row.
///
/// Grouping: a column header dragged onto the group-by area groups by that
/// column, at the place among the existing groups where it is dropped. A
/// group chip dragged back onto the header, double-clicked, or its context
/// menu "Desagrupar", ungroups; a chip dragged along the area moves that
/// level. Groups are sorted by value (NULL first); rows inside a group keep
/// RecordSet order. Group columns stay visible.
///
/// Columns are numbered from 0 in RecordSet order.
class Grelha : public QWidget
{
    Q_OBJECT
public:
    explicit Grelha(QWidget *parent = nullptr);
    ~Grelha() override;

    /// Binds a listing; grouping, captions and formats are reset.
    void setRecordSet(RecordSet rs);
    /// Binds a large read-only listing kept in a compact table (no check
    /// boxes), in place of the RecordSet, which is then empty; grouping,
    /// captions and formats are reset.
    void setTabela(std::shared_ptr<const TabelaCompacta> tabela);
    /// The bound compact table; null while the grid shows a RecordSet.
    const TabelaCompacta *tabela() const;
    /// The bound listing: ticks made in the grid are already in it.
    RecordSet &recordSet();
    const RecordSet &recordSet() const;
    /// Rows and columns of the listing, and a value, whichever way it is bound.
    int rowCount() const;
    int columnCount() const;
    QVariant value(int row, int column) const;

    void setCaption(int column, const QString &caption);
    QString caption(int column) const;
    void setColumnWidthTwips(int column, int twips);
    /// VB-style number pattern ("#####", "##0.00", "###,##0.00", …) applied
    /// with the system locale; empty = shown as is.
    void setFormat(int column, const QString &pattern);
    QString format(int column) const;
    /// Width set in twips, or -1 for the default width.
    int columnWidthTwips(int column) const;
    void setHidden(int column, bool hidden);
    bool isHidden(int column) const;
    /// Locale of the decimal and group separators in formatted numbers;
    /// QLocale::system() unless set.
    void setNumberLocale(const QLocale &locale);
    QLocale numberLocale() const;
    /// The text shown in the group-by area while nothing is grouped.
    void setGroupPrompt(const QString &text);
    QString groupPrompt() const;

    /// Groups by `column` as the innermost level (what a drop does).
    void groupBy(int column);
    void ungroup(int column);
    QList<int> groupColumns() const;

    /// Commits an edit in progress so that it reaches the RecordSet.
    void commitPendingEdit();
    /// Tells the grid that values changed in the RecordSet behind its back.
    void refresh();

    /// What the grid shows, top to bottom (group headings included; a
    /// collapsed group gives its heading only), for printing.
    struct LinhaVisivel {
        int nivel = 0;          ///< nesting depth (0 = top level)
        bool cabecalho = false; ///< a group heading
        QString texto;          ///< heading text ("Caption: value (n)")
        int linha = -1;         ///< RecordSet row of a data line
    };
    QVector<LinhaVisivel> linhasVisiveis() const;
    /// A cell as the grid displays it (format applied). Check box columns
    /// show no text.
    QString textoCelula(int row, int column) const;

    /// Writes what the grid shows to an Excel 97–2003 file: a bold row of
    /// the captions of the visible columns, then the lines top to bottom,
    /// each group heading as a bold row with its text in the first cell
    /// followed by its rows (those of a collapsed group too). Hidden columns
    /// are left out; numbers, dates and texts keep their kind (no display
    /// format). The file is replaced only when complete. False, with `erro`
    /// set, when it cannot be written.
    bool exportXls(const QString &path, QString *erro = nullptr) const;

    QTreeView *view() const;
    /// The strip above the view where columns are dropped to group.
    QWidget *groupArea() const;
    /// Index in view() of a RecordSet row (invalid when out of range).
    QModelIndex viewIndex(int row, int column) const;
    /// Rows drawn in a colour of their own (given by RecordSet row; an
    /// invalid colour keeps the usual one). A selected row of such a colour
    /// stays readable: the selection is blended with it.
    void setRowColour(std::function<QColor(int row)> colour);
    /// RecordSet row of a view index, or -1 for a group heading.
    int recordSetRow(const QModelIndex &index) const;
    /// What a dragged column header (fromGroupArea false) or group chip
    /// carries. The group-by area and the header accept only their own
    /// grid's columns.
    std::unique_ptr<QMimeData> columnMimeData(int column, bool fromGroupArea) const;

signals:
    /// A check box changed (by mouse, space or code through the grid).
    void marcaAlterada(int row, int column);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zunedi::gui
