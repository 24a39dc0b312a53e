#pragma once

#include "core/carriers/escritortransportadora.h"

#include <memory>

namespace zunedi::carriers {

/// The writer of a listing-screen carrier type (Tape, CTM, CARF, GoExpress,
/// Torrestir), with its `TipoDeExportacao` set; nullptr for any other type.
std::unique_ptr<EscritorTransportadora> criaEscritorTransportadora(int tipo);

} // namespace zunedi::carriers
