#pragma once

namespace zunedi::edi {

/// Registers the command-line face of the processing screen's export types
/// (0, 1, 2, 13 and the other types that reach that screen) and of the
/// sales map (11).
void registaExportadoresEdi();

} // namespace zunedi::edi
