#pragma once

#include "core/edi/escritordocumento.h"

#include <QString>

#include <memory>

namespace zunedi::edi {

/// The EDI invoice file of export type 0: one fixed-width file per sales
/// document (invoice "INV", credit note "NC", despatch "DES", anything else
/// "Erro"), with one header record C, one detail record D per invoiced line
/// and one VAT summary record R per bracket with a positive base.
///
/// The lines come with their article, measures, customer, payment term, VAT
/// regime and document type already joined in, one statement for a batch of
/// announced documents (or for a document alone). The
/// file appears only when the document was written whole; a NULL where a
/// date, an amount or a measure is needed fails that document alone, naming
/// the column, and leaves any older file of the same name as it was.
class EDI_FF : public EscritorDocumento
{
public:
    EDI_FF();
    ~EDI_FF() override;

    /// Writes the document named by the properties. A document without
    /// invoiced lines writes nothing and answers true.
    bool Gera_Ficheiro() override;
    /// Waits once for the run's files to reach the disk.
    bool Conclui() override;
    QString nomeClasse() const override { return QStringLiteral("EDI_FF"); }

protected:
    QString textoConsulta(int documentos) const override;

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};

/// The EDI invoice file's writer (the table of export types names it).
std::unique_ptr<EscritorDocumento> criaEDI_FF();

} // namespace zunedi::edi
