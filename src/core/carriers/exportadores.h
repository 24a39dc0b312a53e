#pragma once

namespace zunedi::carriers {

/// Registers the command-line face of every carrier writer.
void registaExportadoresTransportadoras();

} // namespace zunedi::carriers
