#include "core/edi/edi_dovuziraloja.h"

namespace zunedi::edi {

Edi_DovuziraLoja::Edi_DovuziraLoja()
    : Edi_DovuziraRuvorevi(Variante{.codFornecedor = 114581,
                                    .descontaAdiantamentos = true,
                                    .linhasDevolucao = true,
                                    .porMil = false})
{
}

// The writer of its export types in the table of export types.
std::unique_ptr<EscritorDocumento> criaEdi_DovuziraLoja()
{
    return std::make_unique<Edi_DovuziraLoja>();
}

} // namespace zunedi::edi
