#include "escritores.h"

#include "config/configuracao.h"

// writer headers
#include "carriers/cl_rscontreras.h"
#include "carriers/cl_torrestir.h"
#include "carriers/cl_ctm.h"
#include "carriers/cl_tape.h"

namespace zunedi::carriers {

std::unique_ptr<EscritorTransportadora> criaEscritorTransportadora(int tipo)
{
    std::unique_ptr<EscritorTransportadora> w;
    switch (tipo) {
    // writer cases
    case config::CARF: case config::GoExpress: w = std::make_unique<cl_rsContreras>(); break;
    case config::Torrestir: w = std::make_unique<cl_TorresTir>(); break;
    case config::Tape: w = std::make_unique<cl_TAPE>(); break;
    case config::CTM: w = std::make_unique<cl_CTM>(); break;
    default:
        return nullptr;
    }
    w->TipoDeExportacao = qint16(tipo);
    return w;
}

} // namespace zunedi::carriers
