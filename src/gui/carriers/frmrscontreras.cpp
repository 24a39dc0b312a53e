/*
 * A listing screen whose export type is TipoDeJanela, which must be set before Mostra. Mostra
 * creates the export and renames the title when the type is known. ligaProgresso connects the
 * export's Progresso signal to a slot that counts rows itself, and preparaProgresso resets that
 * count at the start of each export.
 */
#include "gui/carriers/frmrscontreras.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/widgets/grelha.h"

#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmRsContreras::frmRsContreras(QWidget *parent)
    : EcraListagem({u"frmRsContreras"_s, u"Expedição"_s,
                    u"Gravar o ficheiro com todos os documentos listados"_s},
                   parent)
{
}

bool frmRsContreras::Mostra()
{
    // criaExportacao has already reported a failure, and on false the registered factory deletes
    // the screen.
    if (!criaExportacao(TipoDeJanela, u"frmRsContreras"_s))
        return false;
    if (exports::TipoPorNumero(TipoDeJanela))
        setTitulo(u"Expedição "_s + exports::NomeTipoExportacao(TipoDeJanela));
    apresenta();
    return true;
}

void frmRsContreras::FormataColunas()
{
    EcraListagem::FormataColunas();
    // Only the first column, the ticks, gets a fixed width of 500 twips.
    grelha()->setColumnWidthTwips(0, 500);
}

void frmRsContreras::ligaProgresso()
{
    // The export passes counters; this screen counts the rows itself.
    connect(exportacao(), &carriers::ExportacaoDia::Progresso, this,
            &frmRsContreras::oContreras_Progresso);
}

void frmRsContreras::preparaProgresso(int linhas)
{
    EcraListagem::preparaProgresso(linhas);
    m_feitos = 0;
}

void frmRsContreras::oContreras_Progresso()
{
    // Counted here, not read back from the bar: the bar shows only some rows.
    const int total = pb()->maximum();
    // The count stops at the bar's maximum. Example: with a maximum of 4, a fifth signal leaves
    // m_feitos at 4.
    if (m_feitos < total)
        ++m_feitos;
    mostraProgresso(m_feitos, total);
}

} // namespace zunedi::gui
