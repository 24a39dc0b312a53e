/*
 * Builds a modal lookup dialog over a RecordSet. The rows go into a RecordSetModel, a
 * QSortFilterProxyModel over it matches the filter text in any column regardless of case, and a
 * read-only QTableView that selects one row at a time shows the proxy. Typing re-filters and makes
 * the first match current. Enter or a double click maps the current proxy row back to the source
 * and keeps its first column as the result; Esc rejects. One event filter on both the box and the
 * list handles these keys, and passes arrow and page keys from the box on to the list, so the
 * operator never has to leave the box.
 */
#include "gui/widgets/listapesquisa.h"

#include "core/platform/conversions.h"
#include "core/platform/recordsetmodel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

ListaPesquisa::ListaPesquisa(const QString &titulo, RecordSet rs, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"ListaPesquisa"_s);
    setWindowTitle(titulo);
    setModal(true);

    m_modelo = new RecordSetModel(this);
    m_modelo->setRecordSet(std::move(rs));
    m_filtrado = new QSortFilterProxyModel(this);
    m_filtrado->setSourceModel(m_modelo);
    // -1 makes the proxy look for the text in every column, not only the first.
    m_filtrado->setFilterKeyColumn(-1);
    m_filtrado->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto *rotulo = new QLabel(u"Procurar"_s, this);
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(u"Filtro"_s);
    m_filtro->setClearButtonEnabled(true);
    rotulo->setBuddy(m_filtro);

    m_lista = new QTableView(this);
    m_lista->setObjectName(u"Lista"_s);
    m_lista->setModel(m_filtrado);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next widget instead of from cell to cell.
    m_lista->setTabKeyNavigation(false);
    m_lista->verticalHeader()->hide();
    m_lista->horizontalHeader()->setStretchLastSection(true);
    // Sized once, from the rows present at construction; later filtering does not resize the
    // columns.
    m_lista->resizeColumnsToContents();

    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(rotulo);
    topo->addWidget(m_filtro, 1);
    layout->addLayout(topo);
    layout->addWidget(m_lista, 1);

    connect(m_filtro, &QLineEdit::textChanged, this, [this](const QString &texto) {
        m_filtrado->setFilterFixedString(texto);
        // Filtering can drop the current row, so the first match becomes current; when nothing
        // matches, the current index is cleared and Enter does nothing.
        seleccionaPrimeira();
    });
    connect(m_lista, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // escolhe reads the current index, so the clicked row is made current first.
        m_lista->setCurrentIndex(i);
        escolhe();
    });
    // Up, down and Enter work from the filter box as from the list.
    m_filtro->installEventFilter(this);
    m_lista->installEventFilter(this);

    seleccionaPrimeira();
    m_filtro->setFocus();
    resize(520, 360);
}

ListaPesquisa::~ListaPesquisa() = default;

QString ListaPesquisa::Escolhe(const QString &titulo, RecordSet rs, QWidget *parent)
{
    // exec blocks until accept or reject; resultado stays empty unless escolhe accepted.
    ListaPesquisa lista(titulo, std::move(rs), parent);
    lista.exec();
    return lista.resultado();
}

void ListaPesquisa::seleccionaPrimeira()
{
    if (m_filtrado->rowCount() > 0)
        m_lista->setCurrentIndex(m_filtrado->index(0, 0));
    else
        m_lista->setCurrentIndex(QModelIndex());
}

void ListaPesquisa::escolhe()
{
    const QModelIndex atual = m_lista->currentIndex();
    if (!atual.isValid())
        return; // nothing to choose: the list stays open
    const QModelIndex origem = m_filtrado->mapToSource(atual);
    // Once filtered, proxy rows no longer match RecordSet rows, so the index is mapped back before
    // column 0 is read.
    m_resultado = sTrataNulos(m_modelo->recordSet().value(origem.row(), 0)).trimmed();
    accept();
}

bool ListaPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_filtro || watched == m_lista)) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            escolhe();
            return true;
        // Handled here so that Esc closes the dialog from either widget.
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (watched == m_filtro) {
                // The list gets the key itself, so its current row moves while focus stays in the
                // box; returning true keeps the box from also acting on the key.
                QCoreApplication::sendEvent(m_lista, event);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zunedi::gui
