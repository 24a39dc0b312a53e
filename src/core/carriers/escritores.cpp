#include "escritores.h"

#include "config/configuracao.h"

// writer headers

namespace zunedi::carriers {

std::unique_ptr<EscritorTransportadora> criaEscritorTransportadora(int tipo)
{
    std::unique_ptr<EscritorTransportadora> w;
    switch (tipo) {
    // writer cases
    default:
        return nullptr;
    }
    w->TipoDeExportacao = qint16(tipo);
    return w;
}

} // namespace zunedi::carriers
