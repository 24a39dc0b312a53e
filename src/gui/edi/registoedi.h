#pragma once

namespace zunedi::gui {

/// Registers the screens of the document export types and of the sales map.
void registaEcrasEdi();

} // namespace zunedi::gui
