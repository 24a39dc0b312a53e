#pragma once

#include "core/platform/recordset.h"
#include "core/platform/recordsetmodel.h"
#include "core/platform/tabelacompacta.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QVector>

#include <functional>
#include <memory>

class QCollator;

/// The grid's grouping model: the rows of a RecordSet (or of a compact
/// table) as a flat list, or as a tree of groups by the values of some
/// columns. No widget: the view and the group-by bar use it.
namespace zunedi::gui::agrupamento {

/// How the grid shows one column.
struct Coluna {
    QString titulo; // null: the column name
    QString formato;
    int larguraTwips = -1;
    bool oculta = false;
};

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

/// The grouped (or flat) tree over the RecordSet. A view index carries, as
/// its internal id, the node whose children list holds it; so parent() and
/// the row mapping are array look-ups, and a rebuild is one pass per level
/// plus a sort of the distinct values.
class ModeloAgrupado : public QAbstractItemModel
{
public:
    static constexpr int PapelCabecalho = Qt::UserRole + 1;

    ModeloAgrupado(RecordSetModel *fonte, QObject *parent);

    const RecordSet &rs() const { return m_fonte->recordSet(); }

    // The listing: the RecordSet, or a compact table in its place.
    std::shared_ptr<const TabelaCompacta> tabela;
    int linhas() const { return tabela ? tabela->rowCount() : rs().RecordCount(); }
    int numeroColunas() const { return tabela ? tabela->columnCount() : rs().columnCount(); }
    /// One value (a compact table reads just that one).
    QVariant valor(int linha, int coluna) const;
    /// The values of a row (a compact table reads the row once for all).
    const QVector<QVariant> &valores(int linha) const;

    // --- configuration

    QVector<Coluna> colunas;
    QList<int> agrupamento;
    QLocale locale = QLocale::system();
    std::function<void(int, int)> aoMarcar;
    std::function<QColor(int)> corLinha;

    bool agrupado() const { return !agrupamento.isEmpty(); }
    bool colunaValida(int c) const { return c >= 0 && c < colunas.size(); }
    bool eMarca(int c) const;

    QString titulo(int c) const;

    /// A value as the grid shows it in column `c`.
    QString texto(const QVariant &v, int c) const;

    QString textoCabecalho(int no) const;

    // --- the tree

    const QVector<No> &nos() const { return m_nos; }
    int linhasNaRaiz() const { return int(m_nos.at(0).linhas.size()); }

    void reconstroi();

    /// The group node an index stands for, or -1 for a data row.
    int grupoDe(const QModelIndex &index) const;
    /// The RecordSet row an index stands for, or -1 for a heading.
    int linhaDe(const QModelIndex &index) const;
    QModelIndex indiceDaLinha(int linha, int coluna) const;
    QModelIndex indiceDoGrupo(int no) const;

    void avisaValores();
    void avisaTitulos();

    // --- QAbstractItemModel

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;

    QModelIndex parent(const QModelIndex &child) const override;

    int rowCount(const QModelIndex &parent = {}) const override;

    int columnCount(const QModelIndex & = {}) const override { return numeroColunas(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void constroi();

    void divide(int no, QVector<int> linhas, int nivel, const QCollator &colador);

    RecordSetModel *m_fonte;
    QVector<No> m_nos;
    bool m_plano = true;      // nothing grouped: the root lists every row in order
    QVector<int> m_contentor; // per RecordSet row: the node that lists it (grouped only)
    QVector<int> m_posicao;   // per RecordSet row: its place in that list (grouped only)
};

} // namespace zunedi::gui::agrupamento
