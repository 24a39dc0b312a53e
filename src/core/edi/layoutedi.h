#pragma once

#include "core/platform/layoutregisto.h"

/// The records of the fixed-width document files. The writers lay every
/// field through these descriptions; the preview reads the files with them.
namespace zunedi::edi {

namespace ff {
const LayoutRegisto &registoCabecalho(); ///< "C": one per document
const LayoutRegisto &registoDetalhe();   ///< "D": one per invoiced line
const LayoutRegisto &registoIva();       ///< "R": one per VAT rate with a base
/// The invoice file (INV…, NC…, DES…).
const LayoutFicheiro &ficheiro();
} // namespace ff

namespace dovuzira {
const LayoutRegisto &registoCabecalho(); ///< " 21": one per document
const LayoutRegisto &registoLinha();     ///< one per line; no code of its own
/// RUVOREVIPECAS.TXT, in both of its variants.
const LayoutFicheiro &ficheiro();
} // namespace dovuzira

} // namespace zunedi::edi
