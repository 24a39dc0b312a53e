/*
 * Reuses the Tape shipment export unchanged except for its class name and the "CTM_" file prefix,
 * and wraps it for the day's export.
 */
#include "core/carriers/cl_ctm.h"

#include "core/config/configuracao.h"

namespace zunedi::carriers {

cl_CTM::cl_CTM(QObject *parent) : cl_TAPE(parent) {}

QString cl_CTM::nomeClasse() const
{
    return QStringLiteral("cl_CTM");
}

QString cl_CTM::prefixoFicheiro() const
{
    return QStringLiteral("CTM_");
}

std::unique_ptr<EscritorDia> criaEscritorDiaCTM()
{
    return escritorDiaDe(std::make_unique<cl_CTM>(), config::CTM);
}

} // namespace zunedi::carriers
