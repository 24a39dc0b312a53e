#include "core/carriers/cl_ctm.h"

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

} // namespace zunedi::carriers
