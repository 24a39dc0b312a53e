#include "frmrscontreras.h"

#include "carriers/escritortransportadora.h"
#include "config/configuracao.h"
#include "exports/tiposexportacao.h"
#include "widgets/grelha.h"

#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmRsContreras::frmRsContreras(QWidget *parent) : EcraListagem(u"frmRsContreras"_s, parent) {}

bool frmRsContreras::Mostra()
{
    if (!escritor()) {
        if (!criaEscritor(TipoDeJanela))
            return false;
        // The writers pass counters; this screen counts the rows itself.
        connect(escritor(), &carriers::EscritorTransportadora::Progresso, this,
                &frmRsContreras::oContreras_Progresso);
    }
    if (exports::TipoPorNumero(TipoDeJanela))
        setTitulo(u"Expedição "_s + exports::NomeTipoExportacao(TipoDeJanela));
    apresenta();
    return true;
}

void frmRsContreras::FormataColunas()
{
    EcraListagem::FormataColunas();
    grelha()->setColumnWidthTwips(0, 500);
}

void frmRsContreras::preparaProgresso()
{
    QProgressBar *barra = pb();
    barra->setRange(0, grelha()->rowCount());
    barra->setValue(0);
    barra->show();
}

void frmRsContreras::oContreras_Progresso()
{
    QProgressBar *barra = pb();
    if (barra->value() < barra->maximum())
        barra->setValue(barra->value() + 1);
    mostraProgresso();
}

} // namespace zunedi::gui
