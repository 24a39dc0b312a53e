#pragma once

#include "core/edi/edi_dovuziraruvorevi.h"

namespace zunedi::edi {

/// The shop's parts file of export type 2 ("Dodadovez - Loja"): the same
/// "RUVOREVIPECAS.TXT" as `Edi_DovuziraRuvorevi`, with supplier 114581, the
/// merchandise total less advances, returned-article lines (type 3) written
/// with a negative ordered quantity, plain quantities, the unit price and the
/// article code instead of the per-1000 figures and the article reference.
class Edi_DovuziraLoja : public Edi_DovuziraRuvorevi
{
public:
    Edi_DovuziraLoja();
    QString nomeClasse() const override { return QStringLiteral("Edi_DovuziraLoja"); }
};

/// The shop's parts file's writer (the table of export types names it).
std::unique_ptr<EscritorDocumento> criaEdi_DovuziraLoja();

} // namespace zunedi::edi
