/*
 * Keeps one process-wide table from export-type number to writer factory. registaExportador fills
 * it, and criaExportador builds from it. registaExportadores has the carrier and EDI modules add
 * theirs, so it must run before any lookup.
 */
#include "exportador.h"

#include "carriers/exportadores.h"
#include "edi/exportadoresedi.h"

#include <QHash>

namespace zunedi::exports {

namespace {
QHash<int, FabricaExportador> &registo()
{
    static QHash<int, FabricaExportador> r;
    return r;
}
} // namespace

void registaExportador(int tipo, FabricaExportador fabrica)
{
    registo().insert(tipo, std::move(fabrica));
}

std::unique_ptr<Exportador> criaExportador(int tipo)
{
    const auto it = registo().constFind(tipo);
    // An unknown type and a registered but empty factory both answer nullptr.
    if (it == registo().constEnd() || !*it)
        return nullptr;
    return (*it)();
}

void registaExportadores()
{
    carriers::registaExportadoresTransportadoras();
    edi::registaExportadoresEdi();
}

} // namespace zunedi::exports
