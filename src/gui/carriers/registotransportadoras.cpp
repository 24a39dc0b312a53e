#include "registotransportadoras.h"

#include "app/chamaprocessamento.h"
#include "frmctt.h"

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
}

} // namespace zunedi::gui
