/*
 * A listing screen for the export types whose type-table entry names this screen. Mostra refuses
 * any other type before creating the export, then sets the caption and title from the type's name.
 * Column widths come from a fixed table in listing order, and the export's Progresso signal drives
 * the bar directly from the counters it passes.
 */
#include "gui/carriers/frmtape.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"
#include "core/platform/recordset.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/widgets/grelha.h"

#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmTape::frmTape(QWidget *parent)
    : EcraListagem(
          {u"frmTape"_s, u"Expedição"_s, u"Gravar o ficheiro com todos os documentos listados"_s},
          parent)
{
}

bool frmTape::Mostra()
{
    // Only the types whose row names this screen (Tape and CTM).
    const exports::TipoExportacao *t = exports::TipoPorNumero(TipoExportacao);
    // A type with no table entry, or one whose entry names a different screen than this object's
    // name, is reported, and the screen is not shown.
    if (!t || t->ecra != objectName()) {
        reportaIndisponivel(TipoExportacao);
        return false;
    }
    if (!criaExportacao(TipoExportacao, u"frmTape"_s))
        return false;
    const QString transportadora = exports::NomeTipoExportacao(TipoExportacao);
    setWindowTitle(u" Processamento "_s + transportadora);
    setTitulo(u"Expedição "_s + transportadora);
    apresenta();
    return true;
}

void frmTape::FormataColunas()
{
    EcraListagem::FormataColunas();
    // Codigo … RefInterna, in listing order; the amounts grouped with two decimals.
    static constexpr int larguras[] = {1000, 1200, 5000, 5000, 1500, 2000,
                                       500,  500,  1250, 1250, 3000, 2000};
    const int colunas = grelha()->recordSet().columnCount();
    // The loop stops at the shorter of the width table and the listing, so a listing with fewer
    // than twelve columns is not overrun.
    for (int c = 0; c < int(std::size(larguras)) && c < colunas; ++c)
        grelha()->setColumnWidthTwips(c, larguras[c]);
    // Columns 8 and 9 are the amounts, so they get a grouped format with two fixed decimals.
    for (const int c : {8, 9})
        grelha()->setFormat(c, u"###,##0.00"_s);
}

void frmTape::ligaProgresso()
{
    connect(exportacao(), &carriers::ExportacaoDia::Progresso, this, &frmTape::oTape_Progresso);
}

void frmTape::oTape_Progresso(int atual, int total)
{
    // A total below 1 leaves nothing to count, so the bar is hidden rather than shown with an
    // empty range.
    if (total < 1)
        pb()->hide();
    else
        mostraProgresso(atual, total);
}

} // namespace zunedi::gui
