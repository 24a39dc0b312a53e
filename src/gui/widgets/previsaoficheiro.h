#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace zunedi {
class LayoutFicheiro;
}

namespace zunedi::gui {

class ReguaColunas;

/// A read-only view of a fixed-width partner file: the text decoded as
/// Windows-1252 in a fixed-pitch font, a column ruler above it, and a status
/// line that names, for the cursor's column, the record, the field (number,
/// name, columns) and its value, read through the file's layout. The field
/// under the cursor is highlighted in the text and on the ruler.
class PrevisaoFicheiro : public QWidget
{
    Q_OBJECT
public:
    explicit PrevisaoFicheiro(QWidget *parent = nullptr);
    ~PrevisaoFicheiro() override;

    /// The records the file is made of; without one only line and column are told.
    /// The layout must outlive the widget (layouts are static descriptions).
    void defineLayout(const LayoutFicheiro *layout);

    /// Shows the file's bytes; line ends (CR LF) are not shown.
    void mostra(const QByteArray &bytes);
    /// Reads and shows a file; false (and an empty view) when it cannot be read.
    bool abre(const QString &caminho);

    /// Puts the cursor at a 1-based line and column.
    void posiciona(int linha, int coluna);

    QString textoEstado() const;
    QPlainTextEdit *texto() const { return m_texto; }

private:
    void actualizaEstado();

    const LayoutFicheiro *m_layout = nullptr;
    ReguaColunas *m_regua = nullptr;
    QPlainTextEdit *m_texto = nullptr;
    QLabel *m_estado = nullptr;
};

} // namespace zunedi::gui
