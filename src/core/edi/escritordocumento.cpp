#include "escritordocumento.h"

#include "exports/tiposexportacao.h"

namespace zunedi::edi {

EscritorDocumento::~EscritorDocumento() = default;

std::unique_ptr<EscritorDocumento> criaEdi_DovuziraLoja();

QString EscritorDocumento::documento() const
{
    return Tipodoc.trimmed() + u'/' + Serie.trimmed() + u'/' + NumeroDocumento.trimmed() + u'/'
           + Ano.trimmed();
}

std::unique_ptr<EscritorDocumento> criaEscritorDocumento(int tipoExportacao)
{
    // The types that reach the processing screen without a writer of their
    // own write the shop's parts file.
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipoExportacao);
    if (t && t->criaEscritorDocumento)
        return t->criaEscritorDocumento();
    return criaEdi_DovuziraLoja();
}

} // namespace zunedi::edi
