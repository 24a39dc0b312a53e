#include "chamaprocessamento.h"

#include "config/configuracao.h"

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
    using namespace zunedi::config;
    PedidoEcra p;
    p.tipo = tipo;
    // Types without a screen of their own fall through to the processing screen.
    switch (tipo) {
    case Urbanos:
        p.ecra = QStringLiteral("frmUrbanos");
        p.Tas = false;
        break;
    case TAS:
        p.ecra = QStringLiteral("frmUrbanos");
        p.Tas = true;
        break;
    case TorresTir:
        p.ecra = QStringLiteral("frmProAlliance");
        break;
    case CARF:
    case GoExpress:
    case Torrestir:
        p.ecra = QStringLiteral("frmRsContreras");
        p.TipoDeJanela = tipo;
        break;
    case CTT:
        p.ecra = QStringLiteral("frmCTT");
        break;
    case Tape:
    case CTM:
        p.ecra = QStringLiteral("frmTape");
        p.TipoExportacao = tipo;
        break;
    case Zeradazaru:
        p.ecra = QStringLiteral("frmSal");
        break;
    default:
        p.ecra = QStringLiteral("frmProcessamento");
        break;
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
