/*
 * Shows a partner file read-only, in one of two modes chosen by which layout is set: as text in a
 * fixed-pitch editor under a column ruler, or, with a separated layout, as a table built by
 * splitting each line. Bytes come in through abre or mostra. There they are decoded and
 * normalised, then preencheTabela rebuilds the table from the editor's text, so the editor holds
 * the file even while it is hidden. actualizaEstado runs after every change of content, layout or
 * cursor and writes the status line. In text mode it also shades the field under the cursor in the
 * text and on the ruler; in table mode it passes to actualizaEstadoTabela. The two setters clear
 * each other's layout, so at most one of m_layout and m_separado is set.
 */
#include "gui/widgets/previsaoficheiro.h"

#include "core/platform/layoutregisto.h"
#include "core/platform/layoutseparado.h"
#include "core/platform/partnerfile.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>

namespace zunedi::gui {

namespace {

// Text fields are padded with blanks on the right; the columns tell the width.
QString semBrancosNoFim(QString valor)
{
    // Walks back from the end while the last character is a blank; for "AB  " n stops at 2 and the
    // result is "AB", and a value of only blanks becomes empty.
    qsizetype n = valor.size();
    while (n > 0 && valor.at(n - 1) == u' ')
        --n;
    valor.truncate(n);
    return valor;
}

} // namespace

/// The records of a separated file: each row the values of one line, as
/// they are in the file, headed by its line number.
class ModeloRegistos : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // All three lists are swapped inside one model reset, so attached views drop their old
    // indexes. m_linhas and m_valores run in parallel, one entry per row, and a row may hold fewer
    // values than there are headings.
    void define(QStringList campos, QList<int> linhas, QList<QStringList> valores)
    {
        beginResetModel();
        m_campos = std::move(campos);
        m_linhas = std::move(linhas);
        m_valores = std::move(valores);
        endResetModel();
    }

    int rowCount(const QModelIndex &pai = {}) const override
    {
        // A flat table: only the invisible root has rows or columns.
        return pai.isValid() ? 0 : int(m_valores.size());
    }
    int columnCount(const QModelIndex &pai = {}) const override
    {
        return pai.isValid() ? 0 : int(m_campos.size());
    }

    QVariant data(const QModelIndex &i, int papel) const override
    {
        // The same text serves as tooltip, so a value cut off by a narrow column can still be read
        // whole.
        if (!i.isValid() || (papel != Qt::DisplayRole && papel != Qt::ToolTipRole))
            return {};
        const QStringList &v = m_valores.at(i.row());
        // A short line has no value past its last field; those cells stay empty instead of reading
        // past the row's list.
        return i.column() < v.size() ? QVariant(v.at(i.column())) : QVariant();
    }

    QVariant headerData(int seccao, Qt::Orientation o, int papel) const override
    {
        if (papel != Qt::DisplayRole)
            return {};
        // Horizontal headings are field names; vertical ones are file line numbers, so when a
        // title line is skipped the first row is headed 2.
        if (o == Qt::Horizontal)
            return seccao < m_campos.size() ? QVariant(m_campos.at(seccao)) : QVariant();
        return seccao < m_linhas.size() ? QVariant(m_linhas.at(seccao)) : QVariant();
    }

    const QStringList &campos() const { return m_campos; }
    int linha(int row) const { return m_linhas.at(row); }
    const QStringList &valores(int row) const { return m_valores.at(row); }
    // A linear search; -1 for a line that is no record, such as the skipped title line or one past
    // the end.
    int rowDaLinha(int linha) const { return int(m_linhas.indexOf(linha)); }

private:
    QStringList m_campos;
    QList<int> m_linhas;
    QList<QStringList> m_valores;
};

/// Column numbers over the text: a tick per column, a longer one every five,
/// the number every ten; the columns of the current field are shaded. It
/// follows the text's horizontal scrolling.
class ReguaColunas : public QWidget
{
public:
    explicit ReguaColunas(QPlainTextEdit *texto, QWidget *parent = nullptr)
        : QWidget(parent), m_texto(texto)
    {
        // The text's font makes one character width on the ruler match one text column; the extra
        // 8 pixels leave room under the digits for the ticks.
        setFont(texto->font());
        setFixedHeight(fontMetrics().height() + 8);
        // Any horizontal scroll of the text repaints the ruler, so the numbers stay over their
        // columns.
        connect(texto->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                qOverload<>(&QWidget::update));
    }

    // Columns are 1-based and inclusive; inicio 0 means no field, and paintEvent then draws no
    // shading.
    void marca(int inicio, int fim)
    {
        m_inicio = inicio;
        m_fim = fim;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QFontMetricsF fm(font());
        // The width of one digit stands for every column, which holds because the text uses a
        // fixed-pitch font.
        const qreal largura = fm.horizontalAdvance(u'0');
        // Where column 1 starts, in this widget's coordinates.
        const qreal x0 = m_texto->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x() +
                         m_texto->document()->documentMargin() -
                         m_texto->horizontalScrollBar()->value();
        // Only the columns inside the widget are drawn: with x0 = -35 and a width of 7, int(35 /
        // 7) + 1 = 6 is the first, whose left edge is at 0. The floor of 1 keeps column 1 first
        // while x0 is still positive.
        const int primeira = std::max(1, int((0 - x0) / largura) + 1);
        const int ultima = int((width() - x0) / largura) + 1;
        if (m_inicio > 0 && m_fim >= m_inicio) {
            // Columns 3 to 5 at a width of 7 give a band 21 pixels wide that starts 14 pixels
            // right of x0.
            const QRectF zona(x0 + (m_inicio - 1) * largura, 0, (m_fim - m_inicio + 1) * largura,
                              height());
            p.fillRect(zona, palette().highlight());
        }
        p.setPen(palette().windowText().color());
        const int base = height() - 1;
        for (int c = primeira; c <= ultima; ++c) {
            const qreal x = x0 + (c - 1) * largura + largura / 2;
            // Every tenth column gets a tick of 6 pixels, every fifth one of 4, the rest one of 2;
            // only the tenths also get their number, centred over the tick near the top.
            const int tick = c % 10 == 0 ? 6 : c % 5 == 0 ? 4 : 2;
            p.drawLine(QPointF(x, base), QPointF(x, base - tick));
            if (c % 10 == 0) {
                const QString n = QString::number(c);
                p.drawText(QPointF(x - fm.horizontalAdvance(n) / 2, fm.ascent() + 1), n);
            }
        }
    }

private:
    QPlainTextEdit *m_texto;
    int m_inicio = 0;
    int m_fim = 0;
};

PrevisaoFicheiro::PrevisaoFicheiro(QWidget *parent) : QWidget(parent)
{
    m_texto = new QPlainTextEdit(this);
    m_texto->setReadOnly(true);
    // Read-only still shows the cursor and lets the keys move it.
    m_texto->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping, so one block is one line and a cursor column is a file column.
    m_texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_regua = new ReguaColunas(m_texto, this);
    m_modelo = new ModeloRegistos(this);
    m_tabela = new QTableView(this);
    // The model must be set before selectionModel() is taken below, since setting a model gives
    // the view a new selection model.
    m_tabela->setModel(m_modelo);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed pitch, so that the blanks padding a value can be told.
    m_tabela->setFont(m_texto->font());
    // Text mode is the default; defineLayoutSeparado swaps the visible widgets.
    m_tabela->hide();
    m_estado = new QLabel(this);
    m_estado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long value must not widen the window.
    m_estado->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_regua);
    layout->addWidget(m_texto, 1);
    layout->addWidget(m_tabela, 1);
    layout->addWidget(m_estado);

    // Cursor moves in the text and current-cell changes in the table feed the same slot, which
    // picks its branch by mode.
    connect(m_texto, &QPlainTextEdit::cursorPositionChanged, this,
            &PrevisaoFicheiro::actualizaEstado);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PrevisaoFicheiro::actualizaEstado);
    // The status for the still empty view.
    actualizaEstado();
}

PrevisaoFicheiro::~PrevisaoFicheiro() = default;

void PrevisaoFicheiro::defineLayout(const LayoutFicheiro *layout)
{
    // Setting a layout returns to text mode through defineLayoutSeparado(nullptr), which also
    // refills and refreshes; clearing one only refreshes, so the status drops the record part.
    m_layout = layout;
    if (layout)
        defineLayoutSeparado(nullptr);
    else
        actualizaEstado();
}

void PrevisaoFicheiro::defineLayoutSeparado(const LayoutSeparado *layout)
{
    m_separado = layout;
    if (layout)
        m_layout = nullptr;
    // The ruler and text are shown only without a separated layout, the table only with one.
    m_regua->setVisible(layout == nullptr);
    m_texto->setVisible(layout == nullptr);
    m_tabela->setVisible(layout != nullptr);
    // The table is refilled from the text already shown, so switching modes needs no new read of
    // the file.
    preencheTabela();
    actualizaEstado();
}

void PrevisaoFicheiro::mostra(const QByteArray &bytes)
{
    QString texto = PartnerFile::decodeCp1252(bytes);
    // With CR LF turned into LF no line keeps a CR, so positions in a block are file columns.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.endsWith(u'\n'))
        texto.chop(1); // the last record's line end opens no line of its own
    m_texto->setPlainText(texto);
    m_texto->moveCursor(QTextCursor::Start);
    // This must come after setPlainText, because preencheTabela reads the lines back from the
    // editor.
    preencheTabela();
    actualizaEstado();
}

void PrevisaoFicheiro::preencheTabela()
{
    if (!m_separado) {
        m_modelo->define({}, {}, {});
        return;
    }
    QList<int> linhas;
    QList<QStringList> valores;
    // The column count starts at the layout's field count and grows to the widest line found.
    qsizetype colunas = m_separado->campos().size();
    const QString texto = m_texto->toPlainText();
    // An empty text gives no rows; splitting it would give one empty line.
    if (!texto.isEmpty()) {
        const QList<QStringView> partes = QStringView(texto).split(u'\n');
        for (qsizetype i = m_separado->temCabecalho() ? 1 : 0; i < partes.size(); ++i) {
            linhas.push_back(int(i) + 1);
            valores.push_back(m_separado->divide(partes.at(i)));
            colunas = std::max(colunas, valores.constLast().size());
        }
    }
    QStringList cabecalhos = m_separado->campos();
    // Headings past the layout's continue its numbering: 3 fields and a widest line of 5 values
    // add "Campo 4" and "Campo 5".
    while (cabecalhos.size() < colunas)
        cabecalhos.push_back(tr("Campo %1").arg(cabecalhos.size() + 1));
    m_modelo->define(std::move(cabecalhos), std::move(linhas), std::move(valores));
    m_tabela->resizeColumnsToContents();
    // Making the first cell current emits currentChanged, so the status names a record at once.
    if (m_modelo->rowCount() > 0)
        m_tabela->setCurrentIndex(m_modelo->index(0, 0));
}

bool PrevisaoFicheiro::abre(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        // The view is emptied first; the error text then replaces the status that mostra wrote.
        mostra({});
        m_estado->setText(tr("Não foi possível abrir %1: %2").arg(caminho, f.errorString()));
        return false;
    }
    mostra(f.readAll());
    return true;
}

void PrevisaoFicheiro::posiciona(int linha, int coluna)
{
    // In the table, the file line is found among the rows and the 1-based field becomes a model
    // column; a line that is no record, or a field out of range, leaves the current cell as it is.
    if (m_separado) {
        const int row = m_modelo->rowDaLinha(linha);
        if (row >= 0 && coluna >= 1 && coluna <= m_modelo->columnCount())
            m_tabela->setCurrentIndex(m_modelo->index(row, coluna - 1));
        return;
    }
    // A line past the end gives an invalid block and the cursor stays where it is.
    const QTextBlock bloco = m_texto->document()->findBlockByNumber(linha - 1);
    if (!bloco.isValid())
        return;
    QTextCursor c(bloco);
    // A block's length counts its line end, so length - 1 is the end of the text: on "ABC" (length
    // 4) column 10 clamps to position 3, and column 0 or less to 0.
    c.setPosition(bloco.position() + std::clamp(coluna - 1, 0, bloco.length() - 1));
    m_texto->setTextCursor(c);
}

QString PrevisaoFicheiro::textoEstado() const
{
    return m_estado->text();
}

void PrevisaoFicheiro::actualizaEstado()
{
    if (m_separado) {
        actualizaEstadoTabela();
        return;
    }
    const QTextCursor cursor = m_texto->textCursor();
    const QString linha = cursor.block().text();
    // Columns are 1-based, as the layout and the ruler count them.
    const int coluna = cursor.positionInBlock() + 1;
    QString estado = tr("Linha %1, coluna %2").arg(cursor.blockNumber() + 1).arg(coluna);
    QList<QTextEdit::ExtraSelection> destaque;
    int inicio = 0, fim = 0;

    if (m_layout) {
        // The record kind is found from the line's text and the field from the column, which leads
        // to four cases: unknown record, past the record's width, a gap with no field, or a field
        // with its value.
        const LayoutRegisto *registo = m_layout->registoDaLinha(linha);
        const auto e = m_layout->campoEm(linha, coluna);
        if (!registo)
            estado += tr(" — registo desconhecido");
        else if (!e)
            estado += tr(" — registo %1, fora do registo (largura %2)")
                          .arg(registo->nome())
                          .arg(registo->largura());
        else if (!e->campo)
            estado += tr(" — registo %1, sem campo").arg(registo->nome());
        else {
            const CampoLayout &c = *e->campo;
            estado += tr(" — registo %1, campo %2 %3 (colunas %4-%5): «%6»")
                          .arg(registo->nome())
                          .arg(c.numero)
                          .arg(c.nome)
                          .arg(c.posicao)
                          .arg(c.fim())
                          .arg(semBrancosNoFim(e->valor));
            inicio = c.posicao;
            fim = c.fim();
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(cursor.block());
            // The shading runs from the field's first column up to its end or the end of the line,
            // whichever comes first: a field of columns 5 to 10 on an 8-character line shades
            // characters 4 to 8.
            s.cursor.setPosition(cursor.block().position() + c.posicao - 1);
            s.cursor.setPosition(cursor.block().position() +
                                     std::min<int>(c.fim(), int(linha.size())),
                                 QTextCursor::KeepAnchor);
            s.format.setBackground(palette().alternateBase());
            destaque.push_back(s);
        }
    }
    // Each call replaces the extra selections and the ruler marks, so an empty list and 0, 0
    // remove the previous field's shading.
    m_texto->setExtraSelections(destaque);
    m_regua->marca(inicio, fim);
    m_estado->setText(estado);
}

void PrevisaoFicheiro::actualizaEstadoTabela()
{
    const QModelIndex i = m_tabela->currentIndex();
    if (!i.isValid()) {
        // With no current cell, "Sem registos" is shown only when the table is empty; otherwise
        // the status stays blank.
        m_estado->setText(m_modelo->rowCount() == 0 ? tr("Sem registos") : QString());
        return;
    }
    const QStringList &valores = m_modelo->valores(i.row());
    QString estado = tr("Linha %1, campo %2 %3: ")
                         .arg(m_modelo->linha(i.row()))
                         .arg(i.column() + 1)
                         .arg(m_modelo->campos().at(i.column()));
    // The value as written, padding blanks included.
    estado +=
        i.column() < valores.size() ? tr("«%1»").arg(valores.at(i.column())) : tr("sem valor");
    // A line with more or fewer values than the layout has fields is flagged with both counts.
    if (valores.size() != m_separado->campos().size())
        estado += tr(" — a linha tem %1 campos, o registo %2 tem %3")
                      .arg(valores.size())
                      .arg(m_separado->nome())
                      .arg(m_separado->campos().size());
    m_estado->setText(estado);
}

} // namespace zunedi::gui
