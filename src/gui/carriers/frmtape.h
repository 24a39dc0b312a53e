#pragma once

#include "gui/carriers/ecralistagem.h"

namespace zunedi::gui {

/// The Tape and CTM shipment screen: the writer follows `TipoExportacao`
/// (8 `cl_TAPE`, 10 `cl_CTM`), and so does the window caption.
class frmTape : public EcraListagem
{
    Q_OBJECT
public:
    explicit frmTape(QWidget *parent = nullptr);

    qint16 TipoExportacao = 0; ///< 8 or 10, set before Mostra()

    /// Creates the writer, sets the caption, formats the grid and shows the
    /// screen. False (already reported) when the type has no writer.
    bool Mostra();

public slots:
    /// The export's progress: a total below 1 hides the bar.
    void oTape_Progresso(int atual, int total);

protected:
    void FormataColunas() override;
    void ligaProgresso() override;
};

} // namespace zunedi::gui
