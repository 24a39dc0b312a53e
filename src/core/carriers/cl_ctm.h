#pragma once

#include "core/carriers/cl_tape.h"

namespace zunedi::carriers {

/// The CTM shipment file: the Tape listing, record and marking, written
/// into "CTM_yyyymmddhhMMss.txt".
class cl_CTM : public cl_TAPE
{
    Q_OBJECT
public:
    explicit cl_CTM(QObject *parent = nullptr);

    QString nomeClasse() const override;

protected:
    QString prefixoFicheiro() const override;
};

/// The CTM export as a day's export drives it.
std::unique_ptr<EscritorDia> criaEscritorDiaCTM();

} // namespace zunedi::carriers
