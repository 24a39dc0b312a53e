#include "gui/app/chamaprocessamento.h"

#include "gui/carriers/frmctt.h"
#include "gui/carriers/frmproalliance.h"
#include "gui/carriers/frmrscontreras.h"
#include "gui/carriers/frmtape.h"
#include "gui/carriers/frmurbanos.h"
#include "gui/config/frmparametros.h"
#include "gui/edi/frmprocessamento.h"
#include "gui/edi/frmsal.h"
#include "gui/transfer/frmhistorico.h"

#include <type_traits>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

// A screen of class T on the main window's connection and configuration:
// `ajusta` sets what the request adds (the type's screen argument, as its
// row of the type table gives it), then the screen shows itself. A screen
// whose Mostra() answers false has reported why and does not open.
template <typename T, typename Ajuste> QWidget *abreCom(const ContextoEcra &ctx, Ajuste ajusta)
{
    auto *ecra = new T(ctx.parent);
    ecra->bd = &ctx.bd;
    ecra->ficheiroConfiguracao = ctx.ficheiroConfiguracao;
    ajusta(*ecra);
    if constexpr (std::is_same_v<decltype(ecra->Mostra()), bool>) {
        if (!ecra->Mostra()) {
            delete ecra;
            return nullptr;
        }
    } else {
        ecra->Mostra();
    }
    return ecra;
}

template <typename T> QWidget *abre(const ContextoEcra &ctx)
{
    return abreCom<T>(ctx, [](T &) {});
}

} // namespace

// Every screen the table of export types names (its "ecra" key), the
// parameters screen and the history of exports. An explicit call is used rather than static
// registrars: objects of a static library that nothing references would be dropped by the linker.
void registaEcras()
{
    registaEcra(u"frmCTT"_s, abre<frmCTT>);
    registaEcra(u"frmProAlliance"_s, abre<frmProAlliance>);
    registaEcra(u"frmTape"_s, [](const ContextoEcra &ctx) {
        return abreCom<frmTape>(ctx, [&](frmTape &ecra) {
            ecra.TipoExportacao = qint16(ctx.pedido.argumento.value_or(0));
        });
    });
    registaEcra(u"frmUrbanos"_s, [](const ContextoEcra &ctx) {
        return abreCom<frmUrbanos>(
            ctx, [&](frmUrbanos &ecra) { ecra.Tas = ctx.pedido.argumento.value_or(0) != 0; });
    });
    registaEcra(u"frmRsContreras"_s, [](const ContextoEcra &ctx) {
        return abreCom<frmRsContreras>(ctx, [&](frmRsContreras &ecra) {
            ecra.TipoDeJanela = qint16(ctx.pedido.argumento.value_or(0));
        });
    });
    registaEcra(u"frmProcessamento"_s, abre<frmProcessamento>);
    registaEcra(u"frmSal"_s, abre<frmSal>);
    registaEcra(u"frmParametros"_s, [](const ContextoEcra &ctx) -> QWidget * {
        return new frmParametros(ctx.ficheiroConfiguracao, ctx.parent);
    });
    registaEcra(u"frmHistorico"_s, abre<frmHistorico>);
}

} // namespace zunedi::gui
