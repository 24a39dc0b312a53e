#pragma once

#include "core/carriers/cl_urbanos.h"

namespace zunedi::carriers {

/// The TAS export: the Urbanos listing, control file and stamps without the
/// two fixed-width files; the control file goes by mail to the "SMTP"
/// section's "Para" with its "Assunto".
class cl_TAS : public cl_urbanos
{
    Q_OBJECT
public:
    explicit cl_TAS(QObject *parent = nullptr);
    QString nomeClasse() const override;

protected:
    bool ficheirosFixos() const override { return false; }
    QString textoEntregue() const override;
    QStringList ultimaExportacao(const QString &pasta) const override;
    QString avisoEntregaFalhada(const QStringList &ficheiros) const override;
};

class EscritorDia;

/// The Urbanos and TAS exports as a day's export drives them.
std::unique_ptr<EscritorDia> criaEscritorDiaUrbanos();
std::unique_ptr<EscritorDia> criaEscritorDiaTAS();

} // namespace zunedi::carriers
