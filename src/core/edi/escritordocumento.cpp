#include "escritordocumento.h"

// writer headers
#include "edi_ff.h"
#include "edi_dovuziraloja.h"
#include "edi_dovuziraruvorevi.h"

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
    case 0:
        return std::make_unique<EDI_FF>();
    case 1:
        return std::make_unique<Edi_DovuziraRuvorevi>();
    default:
        return std::make_unique<Edi_DovuziraLoja>();
    }
    return nullptr;
}

} // namespace zunedi::edi
