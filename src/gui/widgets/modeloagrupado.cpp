/*
 * Implements the tree model behind the grouping grid. constroi numbers every listing row, and
 * divide splits the rows recursively, one grouping column per level, into nodes kept in m_nos.
 * Node 0 is the root, a node at an inner level holds subgroup node numbers, and a node at the last
 * level holds listing row numbers. An index carries its containing node in its internal id and its
 * position inside that node in its row, so index, parent and rowCount work from m_nos alone, while
 * m_contentor and m_posicao map a listing row to its place when grouped. Values come from the
 * compact table when one is set, otherwise from the RecordSet, and check box edits go through the
 * source RecordSetModel.
 */
#include "gui/widgets/modeloagrupado.h"

#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/formats.h"

#include <QBrush>
#include <QCollator>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace zunedi::gui::agrupamento {

namespace {

// Counts Qt's integer and floating types and the program's Currency and Decimal types as numbers:
// these are right-aligned and formatted as numbers.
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

// Only real date types; dates kept as text are recognised by eTextoData.
bool eData(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

// A bare date is taken at midnight, so it groups and formats like a date-time with no time.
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
    // Only the shape is checked: ten characters, digits with '-' at positions 4 and 7, then
    // nothing, a space or a T. "13-12-2026" fails at position 2; whether the date exists is
    // settled later, when it is read.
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
    // Midnight counts as no time: a value at 00:00 shows only the day, and one at 10:11 shows the
    // day and 10:11.
    return dt.time() == QTime(0, 0) ? dt.toString(u"dd-MM-yyyy"_s)
                                    : dt.toString(u"dd-MM-yyyy HH:mm"_s);
}

/// A value as a group sees it: equal keys share a group.
struct Chave {
    // Groups of different kinds sort in this order: nulls first, then logical values, numbers,
    // dates and texts. Every kind except Texto compares by numero; Texto compares by texto.
    enum Tipo { Nulo, Logico, Numero, Data, Texto };
    int tipo = Nulo;
    qint64 numero = 0;
    QString texto;
    bool operator==(const Chave &) const = default;
};

// Hashes the same fields that operator== compares, so equal keys always meet in one bucket.
size_t qHash(const Chave &c, size_t seed = 0)
{
    return qHashMulti(seed, c.tipo, c.numero, c.texto);
}

Chave chaveDe(const QVariant &v, bool booleana)
{
    // Null and invalid values all get the default Nulo key and share one group.
    if (v.isNull() || !v.isValid())
        return {};
    // A Boolean column groups by truth value whatever the stored type, e.g. 1 and -1 both give
    // Logico 1.
    if (booleana || v.metaType().id() == QMetaType::Bool)
        return {Chave::Logico, v.toBool() ? 1 : 0, {}};
    if (eNumero(v)) {
        // Numbers that convert to the same Currency raw value share a group; a number that does
        // not convert groups by its text.
        if (const auto c = Currency::fromVariant(v))
            return {Chave::Numero, c->raw(), {}};
        return {Chave::Texto, 0, sTrataNulos(v)};
    }
    if (eData(v)) {
        const QDateTime dt = comoDataHora(v);
        // An invalid date-time joins the Nulo group.
        if (!dt.isValid())
            return {};
        // Local date and time, so that equal wall-clock values group together.
        return {Chave::Data,
                dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay(),
                {}};
    }
    // Everything else, dates kept as text included, groups by exact text, so "a" and "A" make two
    // groups.
    return {Chave::Texto, 0, sTrataNulos(v)};
}

// Qt hashes a model index as (row << 4) + column + internal id, and the view
// keeps its expanded groups in such hashes. Plain node numbers as ids would
// make the rows of different groups collide (expanding 500 groups of 40 rows
// took half a second); so the id carries the node in its high half and a
// scrambled copy of it in its low half (64-bit builds).
constexpr bool IdLargo = sizeof(quintptr) >= 8;
quintptr idDoNo(int no)
{
    // The node number sits in the high 32 bits, and the low 32 bits hold it multiplied by the
    // constant, truncated.
    if constexpr (IdLargo)
        return (quint64(quint32(no)) << 32) | quint64(quint32(no) * 2654435761u);
    return quintptr(no);
}
// Only the high half is read back; the low half spreads the hash and never needs decoding. On
// narrower builds the id is the plain node number.
int noDoId(quintptr id)
{
    if constexpr (IdLargo)
        return int(quint64(id) >> 32);
    return int(id);
}

} // namespace

ModeloAgrupado::ModeloAgrupado(RecordSetModel *fonte, QObject *parent)
    : QAbstractItemModel(parent), m_fonte(fonte)
{
    // The tree is built at once, so the model can be used as soon as it is constructed.
    constroi();
}

QVariant ModeloAgrupado::valor(int linha, int coluna) const
{
    // When tabela is set, it replaces the RecordSet for every read.
    return tabela ? tabela->value(linha, coluna) : rs().value(linha, coluna);
}

const QVector<QVariant> &ModeloAgrupado::valores(int linha) const
{
    return tabela ? tabela->row(linha) : rs().row(linha);
}

// Only Boolean RecordSet columns are check boxes; a compact table never has any.
bool ModeloAgrupado::eMarca(int c) const
{
    return !tabela && c >= 0 && c < rs().columnCount() &&
           rs().column(c).type == ColumnType::Boolean;
}

QString ModeloAgrupado::titulo(int c) const
{
    if (!colunaValida(c))
        return {};
    // An empty but non-null caption still replaces the column name; only a null caption falls back
    // to it.
    if (!colunas.at(c).titulo.isNull())
        return colunas.at(c).titulo;
    return tabela ? tabela->columnName(c) : rs().columnName(c);
}

QString ModeloAgrupado::texto(const QVariant &v, int c) const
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
        // Doubles that Decimal did not take show up to 15 significant digits with no group
        // separator.
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            QLocale simples = locale;
            simples.setNumberOptions(QLocale::OmitGroupSeparator);
            return simples.toString(v.toDouble(), 'g', 15);
        }
        // Other numbers use QVariant's own text, without the locale.
        return v.toString();
    }
    const bool dataEmTexto = eTextoData(v);
    if (eData(v) || dataEmTexto) {
        const QDateTime dt = dataEmTexto ? Db::readDateTime(v) : comoDataHora(v);
        // Dates kept as text that do not parse are shown as their raw text, while an invalid real
        // date shows nothing.
        if (!dt.isValid())
            return dataEmTexto ? sTrataNulos(v) : QString();
        if (!formato.isEmpty())
            return formatDate(dt, formato);
        return textoData(dt);
    }
    return sTrataNulos(v);
}

QString ModeloAgrupado::textoCabecalho(int no) const
{
    const No &g = m_nos.at(no);
    const QString valor =
        eMarca(g.coluna) ? (g.valor.toBool() ? u"Sim"_s : u"Não"_s) : texto(g.valor, g.coluna);
    // For example, caption Cliente, value 12 and 40 rows give "Cliente: 12 (40)"; Boolean groups
    // show Sim or Não.
    return titulo(g.coluna) + u": "_s + valor + u" ("_s + QString::number(g.contagem) + u')';
}

void ModeloAgrupado::reconstroi()
{
    // A full reset is needed: constroi renumbers the nodes, so every index the view holds goes
    // stale.
    beginResetModel();
    constroi();
    endResetModel();
}

int ModeloAgrupado::grupoDe(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const No &c = m_nos.at(noDoId(index.internalId()));
    // A row below the container's subgroup count names a subgroup; any row of a node that holds
    // lines gives -1.
    return index.row() < c.subgrupos.size() ? c.subgrupos.at(index.row()) : -1;
}

int ModeloAgrupado::linhaDe(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const No &c = m_nos.at(noDoId(index.internalId()));
    // Only a node without subgroups holds lines, so an index inside a group of groups is never a
    // data line.
    if (!c.subgrupos.isEmpty() || index.row() >= c.linhas.size())
        return -1;
    return c.linhas.at(index.row());
}

QModelIndex ModeloAgrupado::indiceDaLinha(int linha, int coluna) const
{
    // When flat, the root holds every row in listing order, so the listing row is the view row.
    if (m_plano) {
        if (linha < 0 || linha >= m_nos.at(0).linhas.size() || coluna < 0 ||
            coluna >= columnCount())
            return {};
        return createIndex(linha, coluna, idDoNo(0));
    }
    if (linha < 0 || linha >= m_contentor.size() || coluna < 0 || coluna >= columnCount())
        return {};
    // When grouped, the maps filled by divide give the leaf node and the position inside it.
    return createIndex(m_posicao.at(linha), coluna, idDoNo(m_contentor.at(linha)));
}

QModelIndex ModeloAgrupado::indiceDoGrupo(int no) const
{
    // Node 0 is the root and has no heading index of its own.
    if (no <= 0 || no >= m_nos.size())
        return {};
    return createIndex(m_nos.at(no).linhaNoPai, 0, idDoNo(m_nos.at(no).pai));
}

void ModeloAgrupado::avisaValores()
{
    const int n = linhasNaRaiz();
    // Sent only when flat, where the root's rows are the listing rows and one rectangle covers
    // them all.
    if (!agrupado() && n > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(n - 1, columnCount() - 1));
}

void ModeloAgrupado::avisaTitulos()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QModelIndex ModeloAgrupado::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    int contentor = 0;
    if (parent.isValid()) {
        // Only column 0 of a heading has children.
        if (parent.column() != 0)
            return {};
        contentor = grupoDe(parent);
        if (contentor < 0)
            return {};
    }
    const No &c = m_nos.at(contentor);
    // Rows count subgroups and lines together; a node holds only one of the two kinds.
    if (row >= c.subgrupos.size() + c.linhas.size())
        return {};
    return createIndex(row, column, idDoNo(contentor));
}

QModelIndex ModeloAgrupado::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int contentor = noDoId(child.internalId());
    // Root rows have no parent; any other row's parent is its container's heading, placed at the
    // row the container has in its own parent.
    if (contentor == 0)
        return {};
    const No &c = m_nos.at(contentor);
    return createIndex(c.linhaNoPai, 0, idDoNo(c.pai));
}

int ModeloAgrupado::rowCount(const QModelIndex &parent) const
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

QVariant ModeloAgrupado::data(const QModelIndex &index, int role) const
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
        // Check box columns give no text, only the check state.
        return eMarca(coluna) ? QVariant() : QVariant(texto(v, coluna));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (eMarca(coluna))
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Alignment follows the type of the cell's value, not of the column.
        if (eNumero(v))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ForegroundRole:
        if (corLinha) {
            // corLinha is asked for each cell with the listing row; an invalid colour keeps the
            // default one.
            if (const QColor cor = corLinha(linha); cor.isValid())
                return QBrush(cor);
        }
        return {};
    default:
        return {};
    }
}

bool ModeloAgrupado::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int linha = linhaDe(index);
    const int coluna = index.column();
    // Only check state edits of Boolean cells on data lines are accepted; every other edit is
    // refused.
    if (role != Qt::CheckStateRole || linha < 0 || linha >= rs().RecordCount() || !eMarca(coluna))
        return false;
    // The old value is read first so that aoMarcar fires only on a real change, while dataChanged
    // is still sent when the same tick is set again.
    const bool antes = rs().value(linha, coluna).toBool();
    const bool depois = value.toInt() == Qt::Checked;
    // Handed to the source model at the same listing row; if it refuses, nothing is emitted.
    if (!m_fonte->setData(m_fonte->index(linha, coluna), depois ? Qt::Checked : Qt::Unchecked,
                          Qt::CheckStateRole))
        return false;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (antes != depois && aoMarcar)
        aoMarcar(linha, coluna);
    return true;
}

Qt::ItemFlags ModeloAgrupado::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Headings are never checkable, even when they group a Boolean column.
    if (grupoDe(index) < 0 && eMarca(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloAgrupado::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && colunaValida(section))
        return titulo(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}

void ModeloAgrupado::constroi()
{
    m_nos.clear();
    // The root is pushed as node 0 before any division.
    m_nos.push_back(No{});
    const int n = linhas();
    // Flat, every row is where its number says: no maps to keep (a
    // large listing would pay 8 bytes a row for them).
    m_plano = !agrupado();
    m_contentor.resize(m_plano ? 0 : n);
    m_posicao.resize(m_plano ? 0 : n);
    // Frees the capacity left over from an earlier grouped build.
    m_contentor.squeeze();
    m_posicao.squeeze();
    QVector<int> todas(n);
    std::iota(todas.begin(), todas.end(), 0);
    // Texts are ordered by the locale's collation.
    QCollator colador(locale);
    divide(0, std::move(todas), 0, colador);
}

void ModeloAgrupado::divide(int no, QVector<int> linhas, int nivel, const QCollator &colador)
{
    // The count covers every listing row beneath the node, so a heading shows the total of all its
    // nested groups.
    m_nos[no].contagem = int(linhas.size());
    if (nivel >= agrupamento.size()) {
        // At the last level the rows form a leaf; when grouped, each row also records its leaf and
        // its position for indiceDaLinha.
        for (int i = 0; i < linhas.size() && !m_plano; ++i) {
            m_contentor[linhas.at(i)] = no;
            m_posicao[linhas.at(i)] = i;
        }
        m_nos[no].linhas = std::move(linhas);
        return;
    }
    const int coluna = agrupamento.at(nivel);
    // Ties grouping to the check box rule, so a Boolean column groups by truth value.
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
    // Kinds sort in enum order, so the Nulo group comes first. When the collator finds two texts
    // equal, code-point order decides, so the order is total and the same on every build.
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

    // Each child's caminho extends its parent's with the column, kind and key of its own level,
    // separated by a fixed character.
    const QString caminhoPai = m_nos.at(no).caminho;
    for (int i = 0; i < ordem.size(); ++i) {
        const int b = ordem.at(i);
        const Chave &k = chaves.at(b);
        No filho;
        filho.pai = no;
        // The sorted position becomes the heading's row, which parent and indiceDoGrupo use.
        filho.linhaNoPai = i;
        filho.nivel = nivel;
        filho.coluna = coluna;
        // The heading shows the raw value of the bucket's first row; other rows share its key but
        // may differ in raw form.
        filho.valor = valor(baldes.at(b).first(), coluna);
        filho.caminho = caminhoPai + QChar(0x1f) + QString::number(coluna) + u':' +
                        QString::number(k.tipo) + u':' +
                        (k.tipo == Chave::Texto ? k.texto : QString::number(k.numero));
        // The id is taken before push_back, and m_nos[no] is looked up again afterwards rather
        // than held as a reference, because push_back may reallocate. Children are built
        // depth-first, so a node's descendants follow it in m_nos.
        const int id = int(m_nos.size());
        m_nos.push_back(std::move(filho));
        m_nos[no].subgrupos.push_back(id);
        divide(id, std::move(baldes[b]), nivel + 1, colador);
    }
}

} // namespace zunedi::gui::agrupamento
