#include "edi_dovuziraloja.h"

namespace zunedi::edi {

Edi_DovuziraLoja::Edi_DovuziraLoja()
    : Edi_DovuziraRuvorevi(Variante{.codFornecedor = 114581,
                                    .descontaAdiantamentos = true,
                                    .linhasDevolucao = true,
                                    .porMil = false})
{
}

} // namespace zunedi::edi
