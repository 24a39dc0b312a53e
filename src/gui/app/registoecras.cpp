#include "gui/app/chamaprocessamento.h"

#include "core/carriers/cl_urbanos.h"
#include "gui/carriers/frmctt.h"
#include "gui/carriers/frmproalliance.h"
#include "gui/carriers/frmrscontreras.h"
#include "gui/carriers/frmtape.h"
#include "gui/carriers/frmurbanos.h"
#include "gui/config/frmparametros.h"
#include "gui/edi/frmprocessamento.h"
#include "gui/edi/frmsal.h"
#include "gui/transfer/frmhistorico.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

// Every screen the table of export types names (its "ecra" key), the
// parameters screen and the history of exports. An explicit call is used rather than static
// registrars: objects of a static library that nothing references would be dropped by the linker.
void registaEcras()
{
    registaEcra(u"frmCTT"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmCTT(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    registaEcra(u"frmProAlliance"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmProAlliance(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    // A type these screens have no writer for is reported by the screen,
    // which then does not open.
    registaEcra(u"frmTape"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmTape(ctx.parent);
        ecra->TipoExportacao = qint16(ctx.pedido.TipoExportacao.value_or(ctx.pedido.tipo));
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        if (!ecra->Mostra()) {
            delete ecra;
            return nullptr;
        }
        return ecra;
    });
    registaEcra(u"frmUrbanos"_s, [](const ContextoEcra &ctx) -> QWidget * {
        // The control file opens in the desktop's program for .csv files.
        carriers::cl_urbanos::defineAbridor([](const QString &ficheiro) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(ficheiro));
        });
        auto *ecra = new frmUrbanos(ctx.parent);
        ecra->Tas = ctx.pedido.Tas.value_or(false);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    registaEcra(u"frmRsContreras"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmRsContreras(ctx.parent);
        ecra->TipoDeJanela = qint16(ctx.pedido.TipoDeJanela.value_or(ctx.pedido.tipo));
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        if (!ecra->Mostra()) {
            delete ecra;
            return nullptr;
        }
        return ecra;
    });
    registaEcra(u"frmProcessamento"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmProcessamento(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    registaEcra(u"frmSal"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmSal(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    registaEcra(u"frmParametros"_s, [](const ContextoEcra &ctx) -> QWidget * {
        return new frmParametros(ctx.ficheiroConfiguracao, ctx.parent);
    });
    registaEcra(u"frmHistorico"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmHistorico(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
}

} // namespace zunedi::gui
