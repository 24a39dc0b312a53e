#pragma once

#include "core/edi/escritordocumento.h"
#include "core/platform/currency.h"

#include <QString>

#include <memory>

namespace zunedi {
class PartnerFile;
}

namespace zunedi::edi {

/// The Ruvorevi group's parts file of export type 1 ("Dodadovez"): every
/// document of a run goes into one "RUVOREVIPECAS.TXT" in the output folder,
/// a 242-character header line followed by one 305-character line per
/// invoiced document line (line type 1, non-zero unit price).
///
/// The run's file is written under a temporary name: `LimpaFicheiro` starts
/// it empty, each document is appended only once all of its lines are built,
/// and `Conclui` puts it in place of the previous run's file.
///
/// `Edi_DovuziraLoja` is this writer with the shop's differences switched on
/// (see `Variante`).
class Edi_DovuziraRuvorevi : public EscritorDocumento
{
public:
    Edi_DovuziraRuvorevi();
    ~Edi_DovuziraRuvorevi() override;

    bool LimpaFicheiro() override;
    bool Gera_Ficheiro() override;
    bool Conclui() override;
    QString nomeClasse() const override { return QStringLiteral("Edi_DovuziraRuvorevi"); }

    /// The one file of a run.
    static QString nomeFicheiro() { return QStringLiteral("RUVOREVIPECAS.TXT"); }

    /// An amount as the layout writes it: 0 gives blanks (the field stays
    /// blank); no decimals gives the plain number; otherwise exactly
    /// `decimais` decimals after a point, no grouping and no leading zero
    /// (".25"). The width neither pads nor cuts: the field does the cutting.
    static QString FormataValor(Currency valor, int largura, int decimais);

protected:
    /// What sets a variant of the file apart.
    struct Variante {
        qint64 codFornecedor = 114580;
        /// TotalMercadoria less the advances (TOTADIAM).
        bool descontaAdiantamentos = false;
        /// Returned-article lines (type 3) are written too, with their
        /// ordered quantity negated.
        bool linhasDevolucao = false;
        /// Quantities and prices per 1000 of the article's QtdMl (CLART.CL05)
        /// and the article's own reference (CLART.CL02); otherwise plain
        /// quantities, the unit price and the article code.
        bool porMil = true;
    };
    explicit Edi_DovuziraRuvorevi(const Variante &variante);

    QString textoConsulta(int documentos) const override;
    QVariantList valoresConsulta() const override;

private:
    bool abreExecucao();
    QString caminho() const;

    Variante m_variante;
    std::unique_ptr<PartnerFile> m_ficheiro; ///< the file, when no run owns it
    PartnerFile *m_escrita = nullptr;        ///< the file being written
    bool m_emExecucao = false;
    QString m_erroAbertura;
};

/// The Dovuzira parts file's writer (the table of export types names it).
std::unique_ptr<EscritorDocumento> criaEdi_DovuziraRuvorevi();

} // namespace zunedi::edi
