#pragma once

#include "core/carriers/escritortransportadora.h"
#include "core/platform/db.h"

#include <optional>

namespace zunedi {
class PartnerFile;
}

namespace zunedi::carriers {

/// The CARF shipment files (export type 6) and their GoExpress variant (any
/// other `TipoDeExportacao`, in practice 9): one ";"-separated line per
/// document, written into the file of the warehouse the document leaves
/// from ("Percurso1" or "Percurso2" of section "Armazens").
class cl_rsContreras : public EscritorTransportadora
{
    Q_OBJECT
public:
    explicit cl_rsContreras(QObject *parent = nullptr);
    ~cl_rsContreras() override;

    /// The listing columns, in order.
    static QStringList colunas();

    QStringList colunasEscondidas() const override;
    QString nomeClasse() const override;
    std::optional<ChaveDocumento> chave(const RecordSet &rs, int row) const override;

protected:
    RecordSet lista(const QDate &data, bool incluirEnviados) override;
    void abreFicheiros(exports::ExecucaoExportacao &run) override;
    void preparaColunas(const RecordSet &rs) override;
    void exportaLinha(const RecordSet &rs, int row, exports::ExecucaoExportacao &run) override;
    void antesDeConcluir(exports::ExecucaoExportacao &run) override;
    QString mensagemFinal(const QStringList &ficheiros) const override;

private:
    bool carf() const;
    /// Whether the document of listing row `row` leaves from warehouse 1:
    /// its first article line has no warehouse or warehouse "Armazem1".
    bool DocumentoDoArmazem1(const RecordSet &rs, int row) const;

    // State of one run, set by abreFicheiros.
    QString m_fatura, m_serieFatura1, m_armazem1;
    PartnerFile *m_ficheiro1 = nullptr;
    PartnerFile *m_ficheiro2 = nullptr;
    int m_linhas2 = 0;
    QList<int> m_colunas; ///< where the record's columns "A" to "Q" are in the rows being written
};

/// The CARF and GoExpress exports as a day's export drives them.
std::unique_ptr<EscritorDia> criaEscritorDiaCARF();
std::unique_ptr<EscritorDia> criaEscritorDiaGoExpress();

} // namespace zunedi::carriers
