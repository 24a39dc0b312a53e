#pragma once

#include "core/carriers/escritortransportadora.h"

#include <QVariant>

namespace zunedi::carriers {

/// The Torrestir shipment files: one ";"-separated line per document in
/// "EDI" + yyyymmddhhMMss + ".txt" and the consignees of the same run in
/// "DEST.txt", both in the output folder. Each written document is marked as
/// exported.
class cl_TorresTir : public EscritorTransportadora
{
    Q_OBJECT
public:
    explicit cl_TorresTir(QObject *parent = nullptr);

    /// The base listing query, ending with its WHERE clause. The account code
    /// is bound: its value is appended to `params` for the placeholder that
    /// stands for it.
    static QString Sql_Get(const QString &codigoConta, QVariantList &params);

    /// Position of the first document-key column (TPDOC, SERIE, NNUMDOC, ANO)
    /// after the 66 layout columns.
    static constexpr int ColunaChave = 66;

    // Field helpers: each answers the field followed by ";".

    /// Exactly `n` characters: the text left-aligned and blank-padded (NULL
    /// gives blanks), cut to `n`, every ";" turned into a blank.
    static QString FormataTexto(const QVariant &valor, int n);
    /// A number in `n` characters, zero-padded on the left (and cut to the
    /// last `n`): whole values with no decimals, others with up to two, a
    /// point as decimal mark. NULL counts as 0. A value that is not a number
    /// is written as zeros, with the notice (naming `coluna`) in `aviso`.
    static QString FormataNumero(const QVariant &valor, int n, int coluna = -1,
                                 QString *aviso = nullptr);
    /// The date as "yyyy.mm.dd"; NULL gives nothing.
    static QString FormataData(const QVariant &valor);

    QStringList colunasEscondidas() const override;
    QString nomeClasse() const override { return QStringLiteral("cl_TorresTir"); }
    std::optional<ChaveDocumento> chave(const RecordSet &rs, int row) const override;

protected:
    RecordSet lista(const QDate &data, bool incluirEnviados) override;
    void abreFicheiros(exports::ExecucaoExportacao &run) override;
    void exportaLinha(const RecordSet &rs, int row, exports::ExecucaoExportacao &run) override;
    QString mensagemFinal(const QStringList &ficheiros) const override;

private:
    PartnerFile *m_envios = nullptr;
    PartnerFile *m_destinatarios = nullptr;
};

/// The Torrestir export as a day's export drives it.
std::unique_ptr<EscritorDia> criaEscritorDiaTorrestir();

} // namespace zunedi::carriers
