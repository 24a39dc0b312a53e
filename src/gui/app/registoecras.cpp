#include "chamaprocessamento.h"

#include "carriers/registotransportadoras.h"
#include "config/frmparametros.h"
#include "edi/registoedi.h"

namespace zunedi::gui {

// Each screen registers itself here through its subsystem's own function, e.g.
//     registaEcra(QStringLiteral("frmCTT"), [](const ContextoEcra &ctx) { ... });
// An explicit call is used rather than static registrars: objects of a static
// library that nothing references would be dropped by the linker.
void registaEcras()
{
    registaEcrasTransportadoras();
    registaEcrasEdi();
    registaEcraParametros();
}

} // namespace zunedi::gui
