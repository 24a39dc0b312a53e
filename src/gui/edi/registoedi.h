#pragma once

namespace zunedi::gui {

/// Registers the screens of the document export types.
void registaEcrasEdi();

} // namespace zunedi::gui
