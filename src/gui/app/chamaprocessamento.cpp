#include "gui/app/chamaprocessamento.h"

#include "core/tipos/tiposexportacao.h"

#include <QHash>

namespace zunedi::gui {

namespace {

QHash<QString, FabricaEcra> &registo()
{
    static QHash<QString, FabricaEcra> fabricas;
    return fabricas;
}

} // namespace

PedidoEcra EcraDoTipo(int tipo)
{
    PedidoEcra p;
    p.tipo = tipo;
    // Types without a screen of their own, and unknown values, fall through
    // to the processing screen.
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipo);
    if (t) {
        p.ecra = t->ecra;
        p.argumento = t->argumentoEcra;
    } else {
        p.ecra = QStringLiteral("frmProcessamento");
    }
    return p;
}

void registaEcra(const QString &ecra, FabricaEcra fabrica)
{
    if (fabrica)
        registo().insert(ecra, std::move(fabrica));
    else
        registo().remove(ecra);
}

void anulaRegistoEcra(const QString &ecra)
{
    registo().remove(ecra);
}

bool ecraRegistado(const QString &ecra)
{
    return registo().contains(ecra);
}

QWidget *criaEcra(const ContextoEcra &ctx)
{
    // A copy: a factory may register screens of its own while it runs.
    const FabricaEcra fabrica = registo().value(ctx.pedido.ecra);
    return fabrica ? fabrica(ctx) : nullptr;
}

} // namespace zunedi::gui
