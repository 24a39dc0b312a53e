#pragma once

#include "gui/carriers/ecralistagem.h"

namespace zunedi::carriers {
class cl_Ctt;
}

namespace zunedi::gui {

/// The CTT shipment screen: the operator picks a day, lists its documents
/// (`btExtrair`), unticks the ones not to send (`zunBotao` inverts every
/// tick), and confirms (`btConf`); the writer `cl_Ctt` writes the CTT file,
/// marks what it wrote, and the screen closes. A line under the grid counts
/// the rows and adds up their weight.
class frmCTT : public EcraListagem
{
    Q_OBJECT
public:
    explicit frmCTT(QWidget *parent = nullptr);

    /// Creates the writer, hands it the connection and the configuration file,
    /// formats the grid and shows the screen.
    void Mostra();

protected:
    void FormataColunas() override;
    QString textoTotais(const RecordSet &rs) const override;
};

} // namespace zunedi::gui
