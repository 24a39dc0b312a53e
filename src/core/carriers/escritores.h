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
std::unique_ptr<EscritorDia> criaEscritorDiaCARF();
std::unique_ptr<EscritorDia> criaEscritorDiaCTT();
std::unique_ptr<EscritorDia> criaEscritorDiaTape();
std::unique_ptr<EscritorDia> criaEscritorDiaGoExpress();
std::unique_ptr<EscritorDia> criaEscritorDiaCTM();
std::unique_ptr<EscritorDia> criaEscritorDiaTorrestir();

/// The listing-screen writer (Tape, CTM, CARF, GoExpress, Torrestir) under a
/// day's export made by one of the factories above, with its
/// `TipoDeExportacao` set; nullptr for the writer of any other type.
std::unique_ptr<EscritorTransportadora> escritorTransportadoraDe(std::unique_ptr<EscritorDia> d);

} // namespace zunedi::carriers
