#pragma once

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"

#include <memory>

namespace zunedi::carriers {

/// The carrier writers as a day's export drives them, one factory per type
/// (the table of export types names them).
std::unique_ptr<EscritorDia> criaEscritorDiaUrbanos();
std::unique_ptr<EscritorDia> criaEscritorDiaTorresTir();
std::unique_ptr<EscritorDia> criaEscritorDiaTAS();

} // namespace zunedi::carriers
