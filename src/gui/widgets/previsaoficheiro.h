#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace zunedi {
class LayoutFicheiro;
class LayoutSeparado;
} // namespace zunedi

namespace zunedi::gui {

class ModeloRegistos;
class ReguaColunas;

/// A read-only view of a fixed-width partner file: the text decoded as
/// Windows-1252 in a fixed-pitch font, a column ruler above it, and a status
/// line that names, for the cursor's column, the record, the field (number,
/// name, columns) and its value, read through the file's layout. The field
/// under the cursor is highlighted in the text and on the ruler.
///
/// A separated file is shown instead as a read-only table: one row per
/// record (numbered by its line in the file), one column per field, headed
/// by the field names of its layout; the status line names the current
/// cell's field and value.
class PrevisaoFicheiro : public QWidget
{
    Q_OBJECT
public:
    explicit PrevisaoFicheiro(QWidget *parent = nullptr);
    ~PrevisaoFicheiro() override;

    /// The records the file is made of; without one only line and column are told.
    /// The layout must outlive the widget (layouts are static descriptions).
    void defineLayout(const LayoutFicheiro *layout);
    /// Shows the file as a table of this separated record (nullptr: back to
    /// the text). Fields beyond the layout's are headed "Campo N"; the
    /// file's title line, when the layout has one, is no row.
    void defineLayoutSeparado(const LayoutSeparado *layout);

    /// Shows the file's bytes; line ends (CR LF) are not shown.
    void mostra(const QByteArray &bytes);
    /// Reads and shows a file; false (and an empty view) when it cannot be read.
    bool abre(const QString &caminho);

    /// Puts the cursor at a 1-based line and column; in the table, at the
    /// record of that line of the file and the field of that number.
    void posiciona(int linha, int coluna);

    QString textoEstado() const;
    QPlainTextEdit *texto() const { return m_texto; }
    QTableView *tabela() const { return m_tabela; }

private:
    void preencheTabela();
    void actualizaEstado();
    void actualizaEstadoTabela();

    const LayoutFicheiro *m_layout = nullptr;
    const LayoutSeparado *m_separado = nullptr;
    ReguaColunas *m_regua = nullptr;
    QPlainTextEdit *m_texto = nullptr;
    ModeloRegistos *m_modelo = nullptr;
    QTableView *m_tabela = nullptr;
    QLabel *m_estado = nullptr;
};

} // namespace zunedi::gui
