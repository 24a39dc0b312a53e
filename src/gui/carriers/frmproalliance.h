#pragma once

#include "gui/carriers/ecralistagem.h"

#include <QColor>

#include <functional>

class QModelIndex;

namespace zunedi::carriers {
class ProAlliance;
}

namespace zunedi::gui {

/// The Torres Tir expedition screen: the operator lists a day's documents
/// (exported ones too, those with a carrier number highlighted), ticks the
/// ones to send, attaches a PDF to a row through the PDF column, and
/// confirms; the writer numbers and writes each ticked document and sends the
/// files through the transfer window. The screen stays open afterwards;
/// `btReenviar` sends again the newest export whose files did not arrive.
class frmProAlliance : public EcraListagem
{
    Q_OBJECT
public:
    explicit frmProAlliance(QWidget *parent = nullptr);

    /// The PDF dialog: answers the chosen file, or "" when cancelled.
    /// Replaceable so that the dialog can be driven without a person.
    std::function<QString(QWidget *parent)> escolhePdf;

    /// Creates the writer, hands it the connection, formats the grid and
    /// shows the screen.
    void Mostra();

    /// The colour a listing row is drawn in: red once the document has a
    /// carrier number ("Processo"), invalid (the normal colour) otherwise.
    QColor corLinha(int row) const;

protected:
    void FormataColunas() override;
    /// The one message for a transfer that did not send every file.
    void avisaEnvioFalhado() override;
    /// Asks before ticked documents that already have a carrier number go again.
    bool confirmaExportacao(const RecordSet &rs, const QList<int> &linhas) override;

private slots:
    void btReenviar_Click();
    void Grelha_Click(const QModelIndex &index);

private:
    /// Opens the PDF dialog for listing row `row` and stores the answer.
    void escolhePdfDaLinha(int row);
};

} // namespace zunedi::gui
