#pragma once

#include "gui/carriers/ecralistagem.h"

namespace zunedi::gui {

/// The Urbanos (and, with `Tas`, the TAS) screen: the operator lists a day's
/// deliveries (`btExtrair`), ticks the documents to send (click, space or
/// `btMarcar` to invert every mark) and confirms (`btConf`); the writer
/// writes, stamps and delivers document by document. The screen stays open
/// after an export; `btReenviar` sends the last export's files again when
/// their delivery failed.
class frmUrbanos : public EcraListagem
{
    Q_OBJECT
public:
    explicit frmUrbanos(QWidget *parent = nullptr);

    bool Tas = false; ///< False: Urbanos (type 3); True: TAS (type 5)

    /// Creates the writer chosen by `Tas`, hands it the connection, formats
    /// the grid and shows the screen.
    void Mostra();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    RecordSet preparaListagem(RecordSet lista) override;
    void FormataColunas() override;

private slots:
    void btReenviar_Click();
};

} // namespace zunedi::gui
