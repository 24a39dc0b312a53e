#pragma once

#include "gui/carriers/ecralistagem.h"

namespace zunedi::gui {

/// The CARF, GoExpress and Torrestir shipment screen: the writer follows
/// `TipoDeJanela` (6, 9 or 12).
class frmRsContreras : public EcraListagem
{
    Q_OBJECT
public:
    explicit frmRsContreras(QWidget *parent = nullptr);

    qint16 TipoDeJanela = 0; ///< the export type, set before Mostra()

    /// Creates the writer, formats the grid and shows the screen. False
    /// (already reported) when the type has no writer.
    bool Mostra();

public slots:
    /// One row written: counted, up to the row count; the bar follows at its
    /// own pace.
    void oContreras_Progresso();

protected:
    void FormataColunas() override;
    void ligaProgresso() override;
    void preparaProgresso(int linhas) override;

private:
    int m_feitos = 0; ///< rows written in this export
};

} // namespace zunedi::gui
