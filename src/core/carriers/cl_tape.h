#pragma once

#include "core/carriers/escritortransportadora.h"

#include <QString>
#include <QStringList>

namespace zunedi {
class PartnerFile;
}

namespace zunedi::carriers {

/// The Tape shipment file: one ";"-separated line per document of the day
/// into "TAPE_yyyymmddhhMMss.txt", each written document marked as exported.
/// The document types and series come from section "RsContreras".
class cl_TAPE : public EscritorTransportadora
{
    Q_OBJECT
public:
    explicit cl_TAPE(QObject *parent = nullptr);

    /// The listing columns, in order.
    static QStringList colunas();

    QStringList colunasEscondidas() const override;
    QString nomeClasse() const override;
    std::optional<ChaveDocumento> chave(const RecordSet &rs, int row) const override;

protected:
    /// Start of the file name, before the export moment.
    virtual QString prefixoFicheiro() const;

    RecordSet lista(const QDate &data, bool incluirEnviados) override;
    void abreFicheiros(exports::ExecucaoExportacao &run) override;
    void preparaColunas(const RecordSet &rs) override;
    void exportaLinha(const RecordSet &rs, int row, exports::ExecucaoExportacao &run) override;
    QString mensagemFinal(const QStringList &ficheiros) const override;

private:
    PartnerFile *m_ficheiro = nullptr; // owned by the run
    QList<int> m_colunas;              // the record's columns in the rows being written
};

/// The Tape export as a day's export drives it.
std::unique_ptr<EscritorDia> criaEscritorDiaTape();

} // namespace zunedi::carriers
