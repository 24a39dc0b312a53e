/*
 * Registers factory functions under screen names. Each factory builds its screen with the
 * context's parent, the address of the context's database and the settings file, then calls
 * Mostra. frmTape and frmRsContreras take their type from the request's own optional field,
 * falling back to its general tipo. When Mostra refuses, the factory deletes the screen and
 * returns null.
 */
#include "registotransportadoras.h"

#include "app/chamaprocessamento.h"
#include "frmctt.h"
#include "frmrscontreras.h"
#include "frmtape.h"

using namespace Qt::StringLiterals;

namespace zunedi::gui {

void registaEcrasTransportadoras()
{
    registaEcra(u"frmCTT"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmCTT(ctx.parent);
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        ecra->Mostra();
        return ecra;
    });
    // A type these screens have no writer for is reported by the screen,
    // which then does not open.
    registaEcra(u"frmTape"_s, [](const ContextoEcra &ctx) -> QWidget * {
        auto *ecra = new frmTape(ctx.parent);
        // Example: a request with TipoExportacao 10 gives 10, and a request without it uses
        // pedido.tipo.
        ecra->TipoExportacao = qint16(ctx.pedido.TipoExportacao.value_or(ctx.pedido.tipo));
        ecra->bd = &ctx.bd;
        ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
        if (!ecra->Mostra()) {
            // The screen is deleted at once, so a refused screen does not linger under its parent
            // while the caller receives null.
            delete ecra;
            return nullptr;
        }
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
}

} // namespace zunedi::gui
