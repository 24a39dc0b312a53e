#pragma once

namespace zunedi::gui {

/// Registers the carrier shipment screens in the main window's dispatch.
void registaEcrasTransportadoras();

} // namespace zunedi::gui
