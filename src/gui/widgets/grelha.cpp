#include "gui/widgets/grelha.h"

#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/folhaxls.h"
#include "core/platform/formats.h"
#include "core/platform/recordsetmodel.h"
#include "core/platform/tabelacompacta.h"
#include "core/platform/xlswriter.h"
#include "gui/widgets/twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

const QString TipoMimeColuna = u"application/x-zunedi-grelha-coluna"_s;
constexpr QChar OrigemCabecalho = u'c';
constexpr QChar OrigemArea = u'a';

/// Each grid tags its drags, so that a column never lands in another grid.
int proximaSerie()
{
    static int serie = 0;
    return ++serie;
}

struct Coluna {
    QString titulo; // null: the column name
    QString formato;
    int larguraTwips = -1;
    bool oculta = false;
};

bool eNumero(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Currency>() ||
               v.metaType() == QMetaType::fromType<Decimal>();
    }
}

bool eData(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

QDateTime comoDataHora(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

/// Text that an engine gave for a date ("2026-12-13", "2026-12-13 00:00:00",
/// "2026-12-13T10:11:12"): SQLite keeps dates as text.
bool eTextoData(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return false;
    const QString t = v.toString();
    if (t.size() < 10 || (t.size() > 10 && t.at(10) != u' ' && t.at(10) != u'T'))
        return false;
    for (int i = 0; i < 10; ++i)
        if ((i == 4 || i == 7) ? t.at(i) != u'-' : !t.at(i).isDigit())
            return false;
    return true;
}

/// A date as the screens' day fields write it, with the time only when there is one.
QString textoData(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? dt.toString(u"dd-MM-yyyy"_s)
                                    : dt.toString(u"dd-MM-yyyy HH:mm"_s);
}

/// A value as a group sees it: equal keys share a group.
struct Chave {
    enum Tipo { Nulo, Logico, Numero, Data, Texto };
    int tipo = Nulo;
    qint64 numero = 0;
    QString texto;
    bool operator==(const Chave &) const = default;
};

size_t qHash(const Chave &c, size_t seed = 0)
{
    return qHashMulti(seed, c.tipo, c.numero, c.texto);
}

Chave chaveDe(const QVariant &v, bool booleana)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (booleana || v.metaType().id() == QMetaType::Bool)
        return {Chave::Logico, v.toBool() ? 1 : 0, {}};
    if (eNumero(v)) {
        if (const auto c = Currency::fromVariant(v))
            return {Chave::Numero, c->raw(), {}};
        return {Chave::Texto, 0, sTrataNulos(v)};
    }
    if (eData(v)) {
        const QDateTime dt = comoDataHora(v);
        if (!dt.isValid())
            return {};
        // Local date and time, so that equal wall-clock values group together.
        return {Chave::Data,
                dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay(),
                {}};
    }
    return {Chave::Texto, 0, sTrataNulos(v)};
}

/// A node of the group tree. The root holds the top-level groups (or every
/// row when nothing is grouped); a group holds either sub-groups or rows.
struct No {
    int pai = -1;
    int linhaNoPai = 0;
    int nivel = -1; // -1: the root
    int coluna = -1;
    QVariant valor;
    int contagem = 0;
    QString caminho; // identifies the group across rebuilds
    QVector<int> subgrupos;
    QVector<int> linhas;
};

// Qt hashes a model index as (row << 4) + column + internal id, and the view
// keeps its expanded groups in such hashes. Plain node numbers as ids would
// make the rows of different groups collide (expanding 500 groups of 40 rows
// took half a second); so the id carries the node in its high half and a
// scrambled copy of it in its low half (64-bit builds).
constexpr bool IdLargo = sizeof(quintptr) >= 8;
quintptr idDoNo(int no)
{
    if constexpr (IdLargo)
        return (quint64(quint32(no)) << 32) | quint64(quint32(no) * 2654435761u);
    return quintptr(no);
}
int noDoId(quintptr id)
{
    if constexpr (IdLargo)
        return int(quint64(id) >> 32);
    return int(id);
}

/// The grouped (or flat) tree over the RecordSet. A view index carries, as
/// its internal id, the node whose children list holds it; so parent() and
/// the row mapping are array look-ups, and a rebuild is one pass per level
/// plus a sort of the distinct values.
class ModeloAgrupado : public QAbstractItemModel
{
public:
    static constexpr int PapelCabecalho = Qt::UserRole + 1;

    ModeloAgrupado(RecordSetModel *fonte, QObject *parent)
        : QAbstractItemModel(parent), m_fonte(fonte)
    {
        constroi();
    }

    const RecordSet &rs() const { return m_fonte->recordSet(); }

    // The listing: the RecordSet, or a compact table in its place.
    std::shared_ptr<const TabelaCompacta> tabela;
    int linhas() const { return tabela ? tabela->rowCount() : rs().RecordCount(); }
    int numeroColunas() const { return tabela ? tabela->columnCount() : rs().columnCount(); }
    /// One value (a compact table reads just that one).
    QVariant valor(int linha, int coluna) const
    {
        return tabela ? tabela->value(linha, coluna) : rs().value(linha, coluna);
    }
    /// The values of a row (a compact table reads the row once for all).
    const QVector<QVariant> &valores(int linha) const
    {
        return tabela ? tabela->row(linha) : rs().row(linha);
    }

    // --- configuration

    QVector<Coluna> colunas;
    QList<int> agrupamento;
    QLocale locale = QLocale::system();
    std::function<void(int, int)> aoMarcar;
    std::function<QColor(int)> corLinha;

    bool agrupado() const { return !agrupamento.isEmpty(); }
    bool colunaValida(int c) const { return c >= 0 && c < colunas.size(); }
    bool eMarca(int c) const
    {
        return !tabela && c >= 0 && c < rs().columnCount() &&
               rs().column(c).type == ColumnType::Boolean;
    }

    QString titulo(int c) const
    {
        if (!colunaValida(c))
            return {};
        if (!colunas.at(c).titulo.isNull())
            return colunas.at(c).titulo;
        return tabela ? tabela->columnName(c) : rs().columnName(c);
    }

    /// A value as the grid shows it in column `c`.
    QString texto(const QVariant &v, int c) const
    {
        if (v.isNull() || !v.isValid())
            return {};
        const QString formato = colunaValida(c) ? colunas.at(c).formato : QString();
        if (eNumero(v)) {
            // The stored value, at its own precision (a volume of 0.001963
            // is not shown as 0.002).
            if (const auto valor = Decimal::fromVariant(v)) {
                if (formato.isEmpty())
                    return plainNumber(*valor, locale);
                // An amount never shows a lone separator or nothing; a count
                // ("#####") keeps its blank zero.
                return formato.contains(u'.') ? formatNumberForDisplay(*valor, formato, locale)
                                              : formatNumber(*valor, formato, locale);
            }
            if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
                QLocale simples = locale;
                simples.setNumberOptions(QLocale::OmitGroupSeparator);
                return simples.toString(v.toDouble(), 'g', 15);
            }
            return v.toString();
        }
        const bool dataEmTexto = eTextoData(v);
        if (eData(v) || dataEmTexto) {
            const QDateTime dt = dataEmTexto ? Db::readDateTime(v) : comoDataHora(v);
            if (!dt.isValid())
                return dataEmTexto ? sTrataNulos(v) : QString();
            if (!formato.isEmpty())
                return formatDate(dt, formato);
            return textoData(dt);
        }
        return sTrataNulos(v);
    }

    QString textoCabecalho(int no) const
    {
        const No &g = m_nos.at(no);
        const QString valor =
            eMarca(g.coluna) ? (g.valor.toBool() ? u"Sim"_s : u"Não"_s) : texto(g.valor, g.coluna);
        return titulo(g.coluna) + u": "_s + valor + u" ("_s + QString::number(g.contagem) + u')';
    }

    // --- the tree

    const QVector<No> &nos() const { return m_nos; }
    int linhasNaRaiz() const { return int(m_nos.at(0).linhas.size()); }

    void reconstroi()
    {
        beginResetModel();
        constroi();
        endResetModel();
    }

    /// The group node an index stands for, or -1 for a data row.
    int grupoDe(const QModelIndex &index) const
    {
        if (!index.isValid() || index.model() != this)
            return -1;
        const No &c = m_nos.at(noDoId(index.internalId()));
        return index.row() < c.subgrupos.size() ? c.subgrupos.at(index.row()) : -1;
    }
    /// The RecordSet row an index stands for, or -1 for a heading.
    int linhaDe(const QModelIndex &index) const
    {
        if (!index.isValid() || index.model() != this)
            return -1;
        const No &c = m_nos.at(noDoId(index.internalId()));
        if (!c.subgrupos.isEmpty() || index.row() >= c.linhas.size())
            return -1;
        return c.linhas.at(index.row());
    }
    QModelIndex indiceDaLinha(int linha, int coluna) const
    {
        if (m_plano) {
            if (linha < 0 || linha >= m_nos.at(0).linhas.size() || coluna < 0 ||
                coluna >= columnCount())
                return {};
            return createIndex(linha, coluna, idDoNo(0));
        }
        if (linha < 0 || linha >= m_contentor.size() || coluna < 0 || coluna >= columnCount())
            return {};
        return createIndex(m_posicao.at(linha), coluna, idDoNo(m_contentor.at(linha)));
    }
    QModelIndex indiceDoGrupo(int no) const
    {
        if (no <= 0 || no >= m_nos.size())
            return {};
        return createIndex(m_nos.at(no).linhaNoPai, 0, idDoNo(m_nos.at(no).pai));
    }

    void avisaValores()
    {
        const int n = linhasNaRaiz();
        if (!agrupado() && n > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(n - 1, columnCount() - 1));
    }
    void avisaTitulos()
    {
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // --- QAbstractItemModel

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (row < 0 || column < 0 || column >= columnCount())
            return {};
        int contentor = 0;
        if (parent.isValid()) {
            if (parent.column() != 0)
                return {};
            contentor = grupoDe(parent);
            if (contentor < 0)
                return {};
        }
        const No &c = m_nos.at(contentor);
        if (row >= c.subgrupos.size() + c.linhas.size())
            return {};
        return createIndex(row, column, idDoNo(contentor));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return {};
        const int contentor = noDoId(child.internalId());
        if (contentor == 0)
            return {};
        const No &c = m_nos.at(contentor);
        return createIndex(c.linhaNoPai, 0, idDoNo(c.pai));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        int no = 0;
        if (parent.isValid()) {
            if (parent.column() != 0)
                return 0;
            no = grupoDe(parent);
            if (no < 0)
                return 0;
        }
        const No &g = m_nos.at(no);
        return int(g.subgrupos.size() + g.linhas.size());
    }

    int columnCount(const QModelIndex & = {}) const override { return numeroColunas(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid())
            return {};
        if (const int g = grupoDe(index); g >= 0) {
            // The view paints the heading across the whole row itself.
            if (role == PapelCabecalho || role == Qt::ToolTipRole)
                return textoCabecalho(g);
            return {};
        }
        const int linha = linhaDe(index);
        const int coluna = index.column();
        if (linha < 0 || linha >= linhas() || coluna >= numeroColunas())
            return {};
        const QVariant v = valores(linha).value(coluna);
        switch (role) {
        case Qt::DisplayRole:
            return eMarca(coluna) ? QVariant() : QVariant(texto(v, coluna));
        case Qt::EditRole:
            return v;
        case Qt::CheckStateRole:
            if (eMarca(coluna))
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (eNumero(v))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ForegroundRole:
            if (corLinha) {
                if (const QColor cor = corLinha(linha); cor.isValid())
                    return QBrush(cor);
            }
            return {};
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        const int linha = linhaDe(index);
        const int coluna = index.column();
        if (role != Qt::CheckStateRole || linha < 0 || linha >= rs().RecordCount() ||
            !eMarca(coluna))
            return false;
        const bool antes = rs().value(linha, coluna).toBool();
        const bool depois = value.toInt() == Qt::Checked;
        if (!m_fonte->setData(m_fonte->index(linha, coluna), depois ? Qt::Checked : Qt::Unchecked,
                              Qt::CheckStateRole))
            return false;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (antes != depois && aoMarcar)
            aoMarcar(linha, coluna);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grupoDe(index) < 0 && eMarca(index.column()))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && colunaValida(section))
            return titulo(section);
        return QAbstractItemModel::headerData(section, orientation, role);
    }

private:
    void constroi()
    {
        m_nos.clear();
        m_nos.push_back(No{});
        const int n = linhas();
        // Flat, every row is where its number says: no maps to keep (a
        // large listing would pay 8 bytes a row for them).
        m_plano = !agrupado();
        m_contentor.resize(m_plano ? 0 : n);
        m_posicao.resize(m_plano ? 0 : n);
        m_contentor.squeeze();
        m_posicao.squeeze();
        QVector<int> todas(n);
        std::iota(todas.begin(), todas.end(), 0);
        QCollator colador(locale);
        divide(0, std::move(todas), 0, colador);
    }

    void divide(int no, QVector<int> linhas, int nivel, const QCollator &colador)
    {
        m_nos[no].contagem = int(linhas.size());
        if (nivel >= agrupamento.size()) {
            for (int i = 0; i < linhas.size() && !m_plano; ++i) {
                m_contentor[linhas.at(i)] = no;
                m_posicao[linhas.at(i)] = i;
            }
            m_nos[no].linhas = std::move(linhas);
            return;
        }
        const int coluna = agrupamento.at(nivel);
        const bool booleana = eMarca(coluna);

        // Rows fall into buckets by value in one pass; only the distinct
        // values are sorted.
        QHash<Chave, int> indice;
        QVector<Chave> chaves;
        QVector<QVector<int>> baldes;
        for (const int r : std::as_const(linhas)) {
            Chave k = chaveDe(valor(r, coluna), booleana);
            auto it = indice.constFind(k);
            int b;
            if (it == indice.constEnd()) {
                b = int(baldes.size());
                indice.insert(k, b);
                chaves.push_back(std::move(k));
                baldes.push_back({});
            } else {
                b = it.value();
            }
            baldes[b].push_back(r);
        }
        QVector<int> ordem(baldes.size());
        std::iota(ordem.begin(), ordem.end(), 0);
        std::sort(ordem.begin(), ordem.end(), [&](int a, int b) {
            const Chave &x = chaves.at(a);
            const Chave &y = chaves.at(b);
            if (x.tipo != y.tipo)
                return x.tipo < y.tipo;
            if (x.tipo != Chave::Texto)
                return x.numero < y.numero;
            const int c = colador.compare(x.texto, y.texto);
            return c != 0 ? c < 0 : x.texto < y.texto;
        });

        const QString caminhoPai = m_nos.at(no).caminho;
        for (int i = 0; i < ordem.size(); ++i) {
            const int b = ordem.at(i);
            const Chave &k = chaves.at(b);
            No filho;
            filho.pai = no;
            filho.linhaNoPai = i;
            filho.nivel = nivel;
            filho.coluna = coluna;
            filho.valor = valor(baldes.at(b).first(), coluna);
            filho.caminho = caminhoPai + QChar(0x1f) + QString::number(coluna) + u':' +
                            QString::number(k.tipo) + u':' +
                            (k.tipo == Chave::Texto ? k.texto : QString::number(k.numero));
            const int id = int(m_nos.size());
            m_nos.push_back(std::move(filho));
            m_nos[no].subgrupos.push_back(id);
            divide(id, std::move(baldes[b]), nivel + 1, colador);
        }
    }

    RecordSetModel *m_fonte;
    QVector<No> m_nos;
    bool m_plano = true;      // nothing grouped: the root lists every row in order
    QVector<int> m_contentor; // per RecordSet row: the node that lists it (grouped only)
    QVector<int> m_posicao;   // per RecordSet row: its place in that list (grouped only)
};

ModeloAgrupado *modeloDe(const QAbstractItemView *v)
{
    return static_cast<ModeloAgrupado *>(v->model());
}

/// Rows are as tall as a row with a check box: the view takes one height for
/// every row, and a heading may be the row it measures.
class DelegadoGrelha : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem modelo = option;
        modelo.features |=
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        modelo.text = u"Xg"_s;
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const int minimo =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &modelo, QSize(), option.widget)
                .height();
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, minimo));
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row of its own colour stays readable when selected: the selection
        // takes on the row's colour, and the text the colour that stands out
        // on that blend (the row's colour on the selection could not be read).
        const QVariant cor = index.data(Qt::ForegroundRole);
        if (!(option->state & QStyle::State_Selected) || !cor.canConvert<QBrush>())
            return;
        const QColor marca = qvariant_cast<QBrush>(cor).color();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            const QColor base = option->palette.color(g, QPalette::Highlight);
            const QColor mistura((base.red() + marca.red()) / 2, (base.green() + marca.green()) / 2,
                                 (base.blue() + marca.blue()) / 2);
            option->palette.setColor(g, QPalette::Highlight, mistura);
            option->palette.setColor(g, QPalette::HighlightedText,
                                     qGray(mistura.rgb()) < 128 ? QColor(Qt::white)
                                                                : QColor(Qt::black));
        }
    }
};

/// The tree view: Space ticks the current row, headings span the row.
class VistaGrelha : public QTreeView
{
public:
    using QTreeView::QTreeView;

    void confirmaEdicao()
    {
        if (QWidget *editor = indexWidget(currentIndex()))
            commitData(editor);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool espaco =
            e->key() == Qt::Key_Space &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        ModeloAgrupado *m = modeloDe(this);
        const QModelIndex actual = currentIndex();
        if (espaco && m->linhaDe(actual) >= 0) {
            int coluna = actual.column();
            if (!m->eMarca(coluna) || isColumnHidden(coluna)) {
                coluna = -1;
                for (int c = 0; c < m->columnCount() && coluna < 0; ++c)
                    if (m->eMarca(c) && !isColumnHidden(c))
                        coluna = c;
            }
            if (coluna >= 0) {
                const QModelIndex alvo = actual.siblingAtColumn(coluna);
                const bool marcado = alvo.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                m->setData(alvo, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            e->accept();
            return;
        }
        QTreeView::keyPressEvent(e);
    }

    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override
    {
        const ModeloAgrupado *m = modeloDe(this);
        const int g = m->grupoDe(index);
        if (g < 0) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // A heading is wider than any column: shade the band and write the
        // text across the row, after the branch indicator.
        const bool seleccionado = selectionModel() && selectionModel()->isSelected(index);
        if (!seleccionado)
            painter->fillRect(option.rect, palette().alternateBase());
        QTreeView::drawRow(painter, option, index);

        int x = isColumnHidden(0) ? option.rect.left() : columnViewportPosition(0);
        x += indentation() * (m->nos().at(g).nivel + 1) + 2;
        const QRect area(x, option.rect.top(), std::max(0, viewport()->width() - x - 2),
                         option.rect.height());
        QFont negrito = font();
        negrito.setBold(true);
        painter->save();
        painter->setFont(negrito);
        painter->setPen(palette().color(seleccionado ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(negrito).elidedText(m->textoCabecalho(g), Qt::ElideRight, area.width()));
        painter->restore();
    }
};

bool leMime(const QMimeData *mime, int serie, QChar origem, int &coluna)
{
    if (!mime || !mime->hasFormat(TipoMimeColuna))
        return false;
    const QList<QByteArray> partes = mime->data(TipoMimeColuna).split(':');
    if (partes.size() != 3 || partes.at(0).toInt() != serie || partes.at(1).size() != 1)
        return false;
    if (!origem.isNull() && QChar::fromLatin1(partes.at(1).at(0)) != origem)
        return false;
    bool ok = false;
    coluna = partes.at(2).toInt(&ok);
    return ok && coluna >= 0;
}

/// A grouped column in the group-by area.
class FichaAgrupamento : public QLabel
{
public:
    FichaAgrupamento(Grelha *grelha, int coluna, const QString &texto, QWidget *parent)
        : QLabel(texto, parent), m_grelha(grelha), m_coluna(coluna)
    {
        setObjectName(u"fichaAgrupamento"_s);
        setProperty("coluna", coluna);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Raised);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
        setMargin(3);
        setCursor(Qt::OpenHandCursor);
        setToolTip(u"Arraste de volta para os cabeçalhos, ou faça duplo clique, para desagrupar"_s);
    }
    int coluna() const { return m_coluna; }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_inicio = e->position().toPoint();
            m_premido = true;
        }
        QLabel::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_premido && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_inicio).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_premido = false;
            auto *arrasto = new QDrag(this);
            arrasto->setMimeData(m_grelha->columnMimeData(m_coluna, true).release());
            arrasto->setPixmap(grab());
            arrasto->setHotSpot(m_inicio);
            arrasto->exec(Qt::MoveAction);
            return;
        }
        QLabel::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_premido = false;
        QLabel::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_premido = false;
            m_grelha->ungroup(m_coluna);
            return;
        }
        QLabel::mouseDoubleClickEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        QMenu menu;
        QAction *desagrupar = menu.addAction(u"Desagrupar"_s);
        QPointer<Grelha> grelha = m_grelha;
        const int coluna = m_coluna;
        if (menu.exec(e->globalPos()) == desagrupar && grelha)
            grelha->ungroup(coluna);
    }

private:
    Grelha *m_grelha;
    int m_coluna;
    QPoint m_inicio;
    bool m_premido = false;
};

/// The strip above the view: takes header columns (to group) and chips (to
/// move a level).
class AreaAgrupamento : public QFrame
{
public:
    AreaAgrupamento(int serie, QWidget *parent) : QFrame(parent), m_serie(serie)
    {
        setObjectName(u"areaAgrupamento"_s);
        setAcceptDrops(true);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    }

    QList<FichaAgrupamento *> fichas;
    std::function<void(int coluna, int posicao)> aoLargar;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { aceita(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { aceita(e); }
    void dropEvent(QDropEvent *e) override
    {
        int coluna = -1;
        if (!leMime(e->mimeData(), m_serie, QChar(), coluna)) {
            e->ignore();
            return;
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        // The drop lands between the chips on either side of it.
        const int x = e->position().toPoint().x();
        int posicao = 0;
        for (const FichaAgrupamento *f : std::as_const(fichas))
            if (f->geometry().center().x() < x)
                ++posicao;
        if (aoLargar)
            aoLargar(coluna, posicao);
    }

private:
    void aceita(QDragMoveEvent *e)
    {
        int coluna = -1;
        if (leMime(e->mimeData(), m_serie, QChar(), coluna)) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }

    int m_serie;
};

/// Header side of the drag: a section dragged out starts a column drag; a
/// chip dropped on the header ungroups. Clicks near a section edge are left
/// to the header, for resizing.
class FiltroCabecalho : public QObject
{
public:
    FiltroCabecalho(Grelha *grelha, QHeaderView *cabecalho, int serie)
        : QObject(cabecalho), m_grelha(grelha), m_cabecalho(cabecalho), m_serie(serie)
    {
    }

    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            m_coluna = -1;
            const QPoint pos = me->position().toPoint();
            const int c = m_cabecalho->logicalIndexAt(pos);
            if (me->button() == Qt::LeftButton && c >= 0 && !naMargem(c, pos)) {
                m_coluna = c;
                m_inicio = pos;
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            if (m_coluna < 0)
                return false;
            auto *me = static_cast<QMouseEvent *>(e);
            if ((me->position().toPoint() - m_inicio).manhattanLength() >=
                QApplication::startDragDistance()) {
                const int c = m_coluna;
                m_coluna = -1;
                arrasta(c);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (m_coluna < 0)
                return false;
            m_coluna = -1;
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *de = static_cast<QDragMoveEvent *>(e);
            int c = -1;
            if (!leMime(de->mimeData(), m_serie, OrigemArea, c))
                return false;
            de->setDropAction(Qt::MoveAction);
            de->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(e);
            int c = -1;
            if (!leMime(de->mimeData(), m_serie, OrigemArea, c))
                return false;
            de->setDropAction(Qt::MoveAction);
            de->accept();
            m_grelha->ungroup(c);
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool naMargem(int c, const QPoint &pos) const
    {
        const int margem =
            m_cabecalho->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, m_cabecalho);
        const int esquerda = m_cabecalho->sectionViewportPosition(c);
        const int direita = esquerda + m_cabecalho->sectionSize(c);
        // The same bands where the header finds its resize handles.
        return pos.x() < esquerda + margem || pos.x() > direita - margem;
    }

    void arrasta(int c)
    {
        auto *arrasto = new QDrag(m_cabecalho);
        arrasto->setMimeData(m_grelha->columnMimeData(c, false).release());
        const int esquerda = m_cabecalho->sectionViewportPosition(c);
        const QRect seccao(esquerda, 0, m_cabecalho->sectionSize(c), m_cabecalho->height());
        arrasto->setPixmap(m_cabecalho->viewport()->grab(seccao));
        arrasto->setHotSpot(m_inicio - seccao.topLeft());
        arrasto->exec(Qt::MoveAction);
    }

    Grelha *m_grelha;
    QHeaderView *m_cabecalho;
    int m_serie;
    int m_coluna = -1;
    QPoint m_inicio;
};

} // namespace

struct Grelha::Impl {
    Grelha *q = nullptr;
    int serie = proximaSerie();
    RecordSetModel *fonte = nullptr;
    ModeloAgrupado *modelo = nullptr;
    VistaGrelha *vista = nullptr;
    AreaAgrupamento *area = nullptr;
    QHBoxLayout *layoutArea = nullptr;
    QLabel *aviso = nullptr;
    QString textoAviso;
    int extraIndentacao = 0; // pixels added to column 0 for the group indentation
    bool regrupar = false;   // a tick changed a group column: the tree is stale

    bool colunaValida(int c) const { return modelo->colunaValida(c); }

    /// Column 0 holds the tree's indentation; widen it by that much while
    /// grouped, so a narrow first column (a check box) stays usable.
    void aplicaIndentacao()
    {
        QHeaderView *h = vista->header();
        const bool visivel = h->count() > 0 && !h->isSectionHidden(0);
        const int novo = visivel && modelo->agrupado()
                             ? vista->indentation() * int(modelo->agrupamento.size() + 1)
                             : 0;
        if (visivel && novo != extraIndentacao)
            h->resizeSection(0, std::max(0, h->sectionSize(0) - extraIndentacao) + novo);
        extraIndentacao = visivel ? novo : 0;
    }

    /// Rebuilds the tree. With `manter`, column widths, collapsed groups and
    /// the current row survive; otherwise every column gets its defaults.
    void reconstroi(bool manter)
    {
        regrupar = false;
        QHeaderView *h = vista->header();
        const QVector<No> &nos = modelo->nos();

        QSet<QString> fechados;
        QVector<int> larguras;
        int linhaActual = -1;
        int colunaActual = 0;
        if (manter) {
            for (int id = 1; id < nos.size(); ++id)
                if (!vista->isExpanded(modelo->indiceDoGrupo(id)))
                    fechados.insert(nos.at(id).caminho);
            for (int c = 0; c < h->count(); ++c)
                larguras.push_back(h->isSectionHidden(c) ? -1 : h->sectionSize(c));
            const QModelIndex actual = vista->currentIndex();
            linhaActual = modelo->linhaDe(actual);
            colunaActual = actual.isValid() ? actual.column() : 0;
        } else {
            extraIndentacao = 0;
        }

        modelo->reconstroi();

        vista->setRootIsDecorated(modelo->agrupado());
        for (int c = 0; c < h->count(); ++c) {
            const bool oculta = colunaValida(c) && modelo->colunas.at(c).oculta;
            if (h->isSectionHidden(c) != oculta)
                h->setSectionHidden(c, oculta);
            if (manter && larguras.size() == h->count()) {
                if (larguras.at(c) > 0 && !oculta)
                    h->resizeSection(c, larguras.at(c));
            } else {
                const int twips = colunaValida(c) ? modelo->colunas.at(c).larguraTwips : -1;
                h->resizeSection(c, twips > 0 ? Pixeis(twips) : h->defaultSectionSize());
            }
        }
        if (!manter || larguras.size() != h->count())
            extraIndentacao = 0;
        aplicaIndentacao();

        if (modelo->agrupado()) {
            vista->expandAll();
            if (!fechados.isEmpty())
                for (int id = 1; id < modelo->nos().size(); ++id)
                    if (fechados.contains(modelo->nos().at(id).caminho))
                        vista->collapse(modelo->indiceDoGrupo(id));
        }
        if (linhaActual >= 0) {
            const QModelIndex idx = modelo->indiceDaLinha(linhaActual, colunaActual);
            if (idx.isValid()) {
                vista->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                vista->scrollTo(idx);
            }
        }
    }

    void asseguraActual()
    {
        if (regrupar)
            reconstroi(true);
    }

    void refazFichas()
    {
        for (FichaAgrupamento *f : std::as_const(area->fichas)) {
            layoutArea->removeWidget(f);
            f->hide();
            f->setObjectName(QString());
            // Later: the chip may be the source of the drag that got us here.
            f->deleteLater();
        }
        area->fichas.clear();
        aviso->setVisible(modelo->agrupamento.isEmpty());
        for (const int c : std::as_const(modelo->agrupamento)) {
            auto *f = new FichaAgrupamento(q, c, modelo->titulo(c), area);
            layoutArea->insertWidget(layoutArea->count() - 1, f);
            area->fichas.push_back(f);
        }
    }

    void agrupaEm(int coluna, int posicao)
    {
        if (!colunaValida(coluna))
            return;
        QList<int> novo = modelo->agrupamento;
        if (const qsizetype antes = novo.indexOf(coluna); antes >= 0) {
            novo.removeAt(antes);
            if (antes < posicao)
                --posicao;
        }
        novo.insert(std::clamp(posicao, 0, int(novo.size())), coluna);
        if (novo == modelo->agrupamento)
            return;
        modelo->agrupamento = novo;
        reconstroi(true);
        refazFichas();
    }

    /// The lines top to bottom, group headings included; with `soAbertos`
    /// a collapsed group gives its heading only.
    QVector<LinhaVisivel> linhas(bool soAbertos)
    {
        asseguraActual();
        const ModeloAgrupado *m = modelo;
        const QVector<No> &nos = m->nos();
        const int niveis = int(m->agrupamento.size());
        QVector<LinhaVisivel> resultado;
        resultado.reserve(q->rowCount() + nos.size());

        const std::function<void(int)> percorre = [&](int no) {
            const No &g = nos.at(no);
            for (const int r : g.linhas)
                resultado.push_back({niveis, false, {}, r});
            for (const int id : g.subgrupos) {
                resultado.push_back({nos.at(id).nivel, true, m->textoCabecalho(id), -1});
                if (!soAbertos || vista->isExpanded(m->indiceDoGrupo(id)))
                    percorre(id);
            }
        };
        percorre(0);
        return resultado;
    }

    void aoMarcar(int linha, int coluna)
    {
        emit q->marcaAlterada(linha, coluna);
        if (modelo->agrupamento.contains(coluna) && !regrupar) {
            // The row now belongs to another group; regroup once the event
            // that ticked it is over.
            regrupar = true;
            QTimer::singleShot(0, q, [this] { asseguraActual(); });
        }
    }
};

Grelha::Grelha(QWidget *parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    setFont(QFont(u"Verdana"_s, 8));

    d->fonte = new RecordSetModel(this);
    d->modelo = new ModeloAgrupado(d->fonte, this);
    d->modelo->aoMarcar = [this](int linha, int coluna) { d->aoMarcar(linha, coluna); };

    d->area = new AreaAgrupamento(d->serie, this);
    d->area->aoLargar = [this](int coluna, int posicao) { d->agrupaEm(coluna, posicao); };
    d->layoutArea = new QHBoxLayout(d->area);
    d->layoutArea->setContentsMargins(4, 3, 4, 3);
    d->layoutArea->setSpacing(4);
    d->aviso = new QLabel(d->area);
    d->aviso->setObjectName(u"avisoAgrupamento"_s);
    d->aviso->setForegroundRole(QPalette::PlaceholderText);
    d->layoutArea->addWidget(d->aviso);
    d->layoutArea->addStretch(1);
    d->area->setMinimumHeight(fontMetrics().height() + 18);
    d->area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    d->vista = new VistaGrelha(this);
    d->vista->setObjectName(u"vistaGrelha"_s);
    d->vista->setModel(d->modelo);
    d->vista->setItemDelegate(new DelegadoGrelha(d->vista));
    d->vista->setUniformRowHeights(true);
    d->vista->setRootIsDecorated(false);
    d->vista->setAllColumnsShowFocus(true);
    d->vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->vista->setSelectionMode(QAbstractItemView::SingleSelection);
    d->vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *h = d->vista->header();
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->viewport()->setAcceptDrops(true);
    h->viewport()->installEventFilter(new FiltroCabecalho(this, h, d->serie));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(d->area);
    layout->addWidget(d->vista, 1);

    d->reconstroi(false);
    d->refazFichas();
}

Grelha::~Grelha() = default;

void Grelha::setRecordSet(RecordSet rs)
{
    d->modelo->tabela.reset();
    d->fonte->setRecordSet(std::move(rs));
    d->modelo->colunas = QVector<Coluna>(d->fonte->recordSet().columnCount());
    d->modelo->agrupamento.clear();
    d->reconstroi(false);
    d->refazFichas();
}

void Grelha::setTabela(std::shared_ptr<const TabelaCompacta> tabela)
{
    d->fonte->setRecordSet(RecordSet());
    d->modelo->tabela = std::move(tabela);
    d->modelo->colunas = QVector<Coluna>(d->modelo->numeroColunas());
    d->modelo->agrupamento.clear();
    d->reconstroi(false);
    d->refazFichas();
}

const TabelaCompacta *Grelha::tabela() const
{
    return d->modelo->tabela.get();
}

RecordSet &Grelha::recordSet()
{
    return d->fonte->recordSet();
}

const RecordSet &Grelha::recordSet() const
{
    return d->fonte->recordSet();
}

int Grelha::rowCount() const
{
    return d->modelo->linhas();
}

int Grelha::columnCount() const
{
    return d->modelo->numeroColunas();
}

QVariant Grelha::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return d->modelo->valor(row, column);
}

void Grelha::setCaption(int column, const QString &caption)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].titulo = caption; // null: back to the column name
    d->fonte->setCaption(column, caption);
    d->modelo->avisaTitulos();
    for (FichaAgrupamento *f : std::as_const(d->area->fichas))
        if (f->coluna() == column)
            f->setText(d->modelo->titulo(column));
    d->vista->viewport()->update();
}

QString Grelha::caption(int column) const
{
    return d->modelo->titulo(column);
}

void Grelha::setColumnWidthTwips(int column, int twips)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].larguraTwips = twips > 0 ? twips : -1;
    QHeaderView *h = d->vista->header();
    const int pixeis = twips > 0 ? Pixeis(twips) : h->defaultSectionSize();
    h->resizeSection(column, pixeis + (column == 0 ? d->extraIndentacao : 0));
}

int Grelha::columnWidthTwips(int column) const
{
    return d->colunaValida(column) ? d->modelo->colunas.at(column).larguraTwips : -1;
}

void Grelha::setFormat(int column, const QString &pattern)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].formato = pattern;
    d->modelo->avisaValores();
    d->vista->viewport()->update();
}

QString Grelha::format(int column) const
{
    return d->colunaValida(column) ? d->modelo->colunas.at(column).formato : QString();
}

void Grelha::setHidden(int column, bool hidden)
{
    if (!d->colunaValida(column))
        return;
    d->modelo->colunas[column].oculta = hidden;
    if (hidden) {
        // Give back column 0's indentation before it leaves the view.
        if (column == 0) {
            QHeaderView *h = d->vista->header();
            h->resizeSection(0, std::max(0, h->sectionSize(0) - d->extraIndentacao));
            d->extraIndentacao = 0;
        }
        d->vista->setColumnHidden(column, true);
    } else {
        d->vista->setColumnHidden(column, false);
        if (column == 0)
            d->aplicaIndentacao();
    }
}

bool Grelha::isHidden(int column) const
{
    return d->colunaValida(column) && d->modelo->colunas.at(column).oculta;
}

void Grelha::setNumberLocale(const QLocale &locale)
{
    d->modelo->locale = locale;
    if (d->modelo->agrupado())
        d->reconstroi(true); // text groups sort by the locale's collation
    else
        d->modelo->avisaValores();
    d->vista->viewport()->update();
}

QLocale Grelha::numberLocale() const
{
    return d->modelo->locale;
}

void Grelha::setGroupPrompt(const QString &text)
{
    d->textoAviso = text;
    d->aviso->setText(text);
}

QString Grelha::groupPrompt() const
{
    return d->textoAviso;
}

void Grelha::groupBy(int column)
{
    d->agrupaEm(column, int(d->modelo->agrupamento.size()));
}

void Grelha::ungroup(int column)
{
    if (!d->modelo->agrupamento.contains(column))
        return;
    d->modelo->agrupamento.removeAll(column);
    d->reconstroi(true);
    d->refazFichas();
}

QList<int> Grelha::groupColumns() const
{
    return d->modelo->agrupamento;
}

void Grelha::commitPendingEdit()
{
    d->vista->confirmaEdicao();
}

void Grelha::refresh()
{
    d->fonte->refresh();
    if (d->modelo->agrupado() || d->modelo->linhasNaRaiz() != rowCount())
        d->reconstroi(true);
    else
        d->modelo->avisaValores();
}

QVector<Grelha::LinhaVisivel> Grelha::linhasVisiveis() const
{
    return d->linhas(true);
}

QString Grelha::textoCelula(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() ||
        d->modelo->eMarca(column))
        return {};
    return d->modelo->texto(d->modelo->valor(row, column), column);
}

bool Grelha::exportXls(const QString &path, QString *erro) const
{
    d->asseguraActual();
    const ModeloAgrupado *m = d->modelo;
    const QHeaderView *h = d->vista->header();
    QList<int> colunas; // shown, left to right
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (c >= 0 && c < columnCount() && !isHidden(c))
            colunas << c;
    }

    // Row by row into the file: a large listing is never held twice.
    XlsStreamWriter xls(path);
    QStringList titulos;
    for (int i = 0; i < colunas.size(); ++i) {
        titulos << caption(colunas.at(i));
        xls.setColumnWidth(i, h->sectionSize(colunas.at(i)));
    }
    xls.setColumnHeadings(titulos);

    // Top to bottom as the grid shows it, each group's own rows before its
    // sub-groups. Collapsing a group only changes the view: its rows are
    // still exported.
    const QVector<No> &nos = m->nos();
    QVariantList celulas;
    bool escrito = true;
    const std::function<void(int)> percorre = [&](int no) {
        const No &g = nos.at(no);
        for (const int r : g.linhas) {
            if (!escrito)
                return;
            const QVector<QVariant> &valores = m->valores(r);
            celulas.clear();
            for (const int c : std::as_const(colunas))
                celulas << valorCelula(valores.at(c));
            escrito = xls.addRow(celulas);
        }
        for (const int id : g.subgrupos) {
            if (!escrito)
                return;
            celulas.clear();
            celulas << m->textoCabecalho(id);
            escrito = xls.addRow(celulas, XlsWriter::RowStyle::Heading);
            percorre(id);
        }
    };
    percorre(0);
    if (escrito && xls.commit())
        return true;
    if (erro)
        *erro = xls.errorString();
    return false;
}

QTreeView *Grelha::view() const
{
    return d->vista;
}

QWidget *Grelha::groupArea() const
{
    return d->area;
}

QModelIndex Grelha::viewIndex(int row, int column) const
{
    d->asseguraActual();
    return d->modelo->indiceDaLinha(row, column);
}

void Grelha::setRowColour(std::function<QColor(int)> colour)
{
    d->modelo->corLinha = std::move(colour);
    d->vista->viewport()->update();
}

int Grelha::recordSetRow(const QModelIndex &index) const
{
    return d->modelo->linhaDe(index);
}

std::unique_ptr<QMimeData> Grelha::columnMimeData(int column, bool fromGroupArea) const
{
    auto mime = std::make_unique<QMimeData>();
    const QChar origem = fromGroupArea ? OrigemArea : OrigemCabecalho;
    mime->setData(TipoMimeColuna, QByteArray::number(d->serie) + ':' + origem.toLatin1() + ':' +
                                      QByteArray::number(column));
    return mime;
}

} // namespace zunedi::gui
