#include "escritordocumento.h"

// writer headers

namespace zunedi::edi {

EscritorDocumento::~EscritorDocumento() = default;

QString EscritorDocumento::documento() const
{
    return Tipodoc.trimmed() + u'/' + Serie.trimmed() + u'/' + NumeroDocumento.trimmed() + u'/'
           + Ano.trimmed();
}

std::unique_ptr<EscritorDocumento> criaEscritorDocumento(int tipoExportacao)
{
    switch (tipoExportacao) {
    // writer cases
    default:
        break;
    }
    return nullptr;
}

} // namespace zunedi::edi
