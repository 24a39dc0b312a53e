/*
 * A listing screen for one carrier's daily export, built on EcraListagem: the constructor adds a
 * tick column, a resend button, row colouring and a click handler on the grid, and Mostra creates
 * the export object once before presenting the screen. Clicking a cell in the "PDF" column runs
 * the replaceable escolhePdf callback and writes its answer into that row of the grid's record
 * set. Before an export, confirmaExportacao counts the ticked rows that are already numbered and
 * asks only when there are some. The resend button finds the newest unsent run in the journal,
 * checks it, and only then starts the transfer, reporting a failure through avisaEnvioFalhado.
 */
#include "gui/carriers/frmproalliance.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/db.h"
#include "core/platform/recordset.h"
#include "gui/widgets/grelha.h"
#include "gui/widgets/mensagem.h"
#include "gui/widgets/twips.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmProAlliance::frmProAlliance(QWidget *parent)
    : EcraListagem({u"frmProAlliance"_s, u"Expedição Torres Tir"_s,
                    u"Numerar, gravar e enviar os documentos seleccionados"_s,
                    // Documents already sent are always listed, drawn in red.
                    false, true, true},
                   parent)
{
    // The "Sel" column holds the ticks, and btMarcar inverts every one of them at once.
    usaMarcas(u"Sel"_s, u"btMarcar"_s, u"Inverter a selecção de todas as linhas"_s);
    QPushButton *reenviar = acrescentaBotao(
        u"btReenviar"_s, QStyle::SP_ArrowUp, u"Reenviar"_s,
        u"Enviar de novo os ficheiros da última exportação que não chegou ao destino"_s);
    connect(reenviar, &QPushButton::clicked, this, &frmProAlliance::btReenviar_Click);

    // Documents that already have a carrier number are drawn in red.
    grelha()->setRowColour([this](int row) { return corLinha(row); });
    connect(grelha()->view(), &QTreeView::clicked, this, &frmProAlliance::Grelha_Click);

    // The default callback opens a real dialog. A cancelled dialog returns an empty string, and
    // escolhePdfDaLinha stores that as it is, which clears the row's PDF.
    escolhePdf = [](QWidget *dono) {
        return QFileDialog::getOpenFileName(dono, u"Open"_s, QString(), u"Ficheiros PDF (*.PDF)"_s);
    };
    // The sizes are written in twips and divided by TwipsPorPixel to get pixels.
    resize(18000 / TwipsPorPixel, 7410 / TwipsPorPixel);
}

void frmProAlliance::Mostra()
{
    // The export object is created only on the first call and reused afterwards; if creation
    // fails, the screen is not presented.
    if (!exportacao()) {
        if (!criaExportacao(config::TorresTirProAlliance, u"frmProAlliance"_s, u"ProAlliance"_s))
            return;
    }
    apresenta();
}

void frmProAlliance::FormataColunas()
{
    EcraListagem::FormataColunas();
    aplicaColunas({
        {u"Sel"_s, {}, 500, {}},
        {u"Tipo"_s, {}, 650, {}},
        {u"Número"_s, {}, 900, {}},
        {u"Código"_s, {}, 1500, {}},
        {u"Nome"_s, {}, 4500, {}},
        {u"Processo"_s, {}, 1500, {}},
        {u"PDF"_s, {}, 6000, {}},
        {u"Total"_s, {}, 1750, u"###,###.##"_s},
    });
}

QColor frmProAlliance::corLinha(int row) const
{
    const RecordSet &rs = grelha()->recordSet();
    // A row outside the record set, or a listing with no "Processo" column, gets an invalid
    // QColor, which means the default colour.
    if (row < 0 || row >= rs.RecordCount() || rs.columnIndex(u"Processo"_s) < 0)
        return {};
    return carriers::ProAlliance::numerado(rs, row) ? QColor(Qt::red) : QColor();
}

bool frmProAlliance::confirmaExportacao(const RecordSet &rs, const QList<int> &linhas)
{
    // Sending a numbered document again is allowed, but only on purpose.
    const auto exportados = std::count_if(linhas.cbegin(), linhas.cend(), [&](int r) {
        return carriers::ProAlliance::numerado(rs, r);
    });
    // Example: three ticked rows with one numbered give exportados 1, so the question reads "1 dos
    // documentos…" and its answer decides. With no numbered rows, no question is asked.
    return exportados == 0 ||
           Pergunta(u"%1 dos documentos escolhidos já foram exportados. Exportar de novo?"_s.arg(
               exportados));
}

void frmProAlliance::Grelha_Click(const QModelIndex &index)
{
    const int row = grelha()->recordSetRow(index);
    // recordSetRow gives a negative row for a click that maps to no record, so only real rows in
    // the "PDF" column open the dialog.
    if (row >= 0 && index.column() == grelha()->recordSet().columnIndex(u"PDF"_s))
        escolhePdfDaLinha(row);
}

void frmProAlliance::escolhePdfDaLinha(int row)
{
    // Nothing happens while the screen is busy, or when the callback has been cleared.
    if (ocupado() || !escolhePdf)
        return;
    const QString ficheiro = escolhePdf(this);
    grelha()->recordSet().setValue(row, u"PDF"_s, ficheiro);
    grelha()->refresh();
}

void frmProAlliance::btReenviar_Click()
{
    // A resend needs the export object, an idle screen and a database connection.
    if (!exportacao() || ocupado() || !bd)
        return;
    // id is declared outside the try block so that it is still available for the transfer after
    // the journal checks.
    std::optional<qint64> id;
    try {
        if (!exports::Diario::disponivel(*bd)) {
            Mensagem(exports::Diario::textoSemDiario(), 1);
            return;
        }
        id = exports::Diario::ultimaPorEnviar(*bd, config::TorresTirProAlliance);
        if (!id) {
            Mensagem(u"Não há nenhuma exportação Torres Tir por enviar."_s, 1);
            return;
        }
        // Checked here so that a changed or missing file is told once, in the
        // journal's words; what fails after this is the transfer.
        const std::optional<exports::Execucao> e = exports::Diario::le(*bd, *id);
        QString problema;
        if (!e)
            problema = u"A exportação %1 não existe no histórico."_s.arg(*id);
        else
            exports::Diario::ficheirosParaReenvio(*e, &problema);
        if (!problema.isEmpty()) {
            Mensagem(problema, 0);
            return;
        }
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        return;
    }
    // The busy flag is raised only around the transfer, so PDF clicks and a second resend are
    // ignored while it runs.
    defineOcupado(true);
    const bool enviado = exportacao()->escritor().reenviaExecucao(*id);
    defineOcupado(false);
    if (enviado)
        Mensagem(u"Os ficheiros da exportação %1 foram enviados."_s.arg(*id), 1);
    else
        avisaEnvioFalhado();
}

// The delivery warning is preferred, and the export's error string is the fallback. When both are
// empty, no message is shown.
void frmProAlliance::avisaEnvioFalhado()
{
    // The transfer's own story when it was the transfer that failed.
    const QString aviso = exportacao()->avisoEntregaFalhada();
    if (!aviso.isEmpty())
        Mensagem(aviso, 2);
    else if (!exportacao()->errorString().isEmpty())
        Mensagem(exportacao()->errorString(), 2);
}

} // namespace zunedi::gui
