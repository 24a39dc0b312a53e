#pragma once

#include "exports/escritor.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zunedi {
class Db;
}

namespace zunedi::edi {

/// A document-by-document writer of the processing screen (`EDI_FF`,
/// `Edi_DovuziraRuvorevi`, `Edi_DovuziraLoja`). The screen (or the command
/// line) sets the connection once, then for each selected document the key
/// properties and `Ficheiros_Destino`, and calls `Gera_Ficheiro`.
///
/// A document is written whole or not at all: a document that cannot be
/// written (a NULL where a value is needed, a file that cannot be opened)
/// answers false with the document and the reason in `errorString()`, keeps
/// nothing of itself, and the run goes on with the next one. Writers do not
/// open message boxes for such failures: the run's summary names them.
class EscritorDocumento : public exports::Escritor
{
public:
    ~EscritorDocumento() override;

    Db *LigacaoDados = nullptr;   ///< the connection, set once per run
    QString ficheiroConfiguracao; ///< the configuration file ("EAN", …)
    QString Tipodoc;
    QString NumeroDocumento;
    QString Serie;
    QString Ano;
    QString Ficheiros_Destino;    ///< output folder

    /// Starts a run. Writers with one file per run start it empty here
    /// (the file in the folder is replaced only when the run concludes).
    virtual bool LimpaFicheiro() { return true; }
    /// Writes the document named by the properties.
    virtual bool Gera_Ficheiro() = 0;
    /// Ends the run: puts a per-run file in place. False (with the reason in
    /// errorString()) when that fails.
    virtual bool Conclui() { return true; }

protected:
    /// "FAC/1/123/2026", the document named by the properties.
    QString documento() const;
};

/// The writer of a processing-screen export type, from the table of export
/// types: 0 `EDI_FF`, 1 `Edi_DovuziraRuvorevi`, anything else `Edi_DovuziraLoja`.
std::unique_ptr<EscritorDocumento> criaEscritorDocumento(int tipoExportacao);

} // namespace zunedi::edi
