/*
 * Registers two screen factories under the names "frmProcessamento" and "frmSal". Each builds its
 * screen under the context's parent, hands it the context's connection and configuration file, and
 * only then calls Mostra, which relies on both, before returning it.
 */
#include "registoedi.h"

#include "app/chamaprocessamento.h"
#include "frmprocessamento.h"
#include "frmsal.h"

using namespace Qt::StringLiterals;

namespace zunedi::gui {

void registaEcrasEdi()
{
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
}

} // namespace zunedi::gui
