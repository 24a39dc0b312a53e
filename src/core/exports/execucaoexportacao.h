#pragma once

#include "core/exports/diario.h"
#include "core/exports/escritor.h"
#include "core/platform/db.h"
#include "core/platform/partnerfile.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zunedi::exports {

/// One carrier export run: its partner files and its database marks succeed
/// or fail together.
///
/// Files are written under temporary names; marks go into one transaction.
/// With the export journal, the transaction first takes the lock of the
/// run's export type, so runs of one type commit one after the other;
/// `conclui()` then checks that no run of the type took the run's documents
/// since they were listed (ContextoExecucao::listadoAte; the run loses and
/// keeps nothing if one did), records the run (its documents and files) in
/// that transaction, commits, and only then puts the files in place and
/// marks the entry complete. A crash after the commit leaves a committed
/// entry that the next start finishes (Diario::recupera); a file that
/// cannot be put in place after the commit waits under its temporary name
/// (ExportacaoPendente). Without the journal the files are put in place
/// first and the marks committed after; if that commit fails the new files
/// are removed again. A run abandoned before its commit (an error, an
/// exception, the object destroyed) leaves no partner file and no mark.
class ExecucaoExportacao
{
public:
    /// `tipo`: the export type the run belongs to (for the journal);
    /// `contexto`: what its driver says of it (the selection, the listing),
    /// taken when it is of that type.
    explicit ExecucaoExportacao(Db &db, int tipo = -1, const ContextoExecucao &contexto = {});
    ~ExecucaoExportacao();
    ExecucaoExportacao(const ExecucaoExportacao &) = delete;
    ExecucaoExportacao &operator=(const ExecucaoExportacao &) = delete;

    /// Whether a file may take the place of one of the same name: a file
    /// named after the run's time must never replace an earlier run's file
    /// (whose documents are marked); a file of a fixed name is written anew
    /// by every run.
    enum class Nome { Unico, Substituivel };

    /// Opens a partner file of the run. Throws ErroExportacao when the folder
    /// does not exist or cannot be written.
    PartnerFile &abreFicheiro(const QString &path, Nome nome = Nome::Unico);
    /// Whether a file of the run that must not replace another would: an
    /// earlier run took the name, or another writer means to (its
    /// temporary file for that name exists). The writer then names its
    /// files again once the clock has passed that second. Each writer
    /// creates its temporary file before it asks, so of two writers that
    /// chose one name at least one sees the other.
    bool nomeOcupado() const;

    /// Drops a file of the run (an empty second file, say): nothing of it is kept.
    void descarta(PartnerFile &file);

    /// Marks a document as exported on `data`: CLDOCGC.CL20 = "dd-mm-yyyy",
    /// the row created with its key when missing; other CL fields untouched.
    /// Marks are sent in batches (two statements for up to
    /// SqlDialect::LoteDocumentos documents), the last batch by conclui().
    void MarcaExportado(int ano, const QString &tipoDoc, const QString &serie, qint64 numero,
                        const QDate &data);
    /// The same rule on another user field ("CL21" for "Campo Livre Nº" 21).
    /// `campo` must come from `campoLivre()`.
    void marcaCampo(const QString &campo, int ano, const QString &tipoDoc, const QString &serie,
                    qint64 numero, const QString &valor);

    /// Records a document of the run that was marked by the writer's own
    /// statements (the marks above record theirs).
    void registaDocumento(const ChaveDocumento &chave);
    /// A file that goes with the run's files to the partner without being
    /// written by it (a PDF): recorded with its size and hash.
    void registaAnexo(const QString &caminho);
    /// The journal number of the run once concluded; 0 without the journal.
    qint64 id() const { return m_id; }

    /// Opens the run's transaction (when not yet open) and answers its
    /// connection, for marks of a writer's own (carrier numbers): they are
    /// committed or dropped with the rest of the run.
    Db &transaccao();

    /// Puts the files in place and commits the marks. Throws ErroExportacao
    /// (nothing kept) on failure. Answers the paths written.
    QStringList conclui();

    int documentosMarcados() const { return m_marcados; }
    /// The documents recorded so far, in the order they were marked.
    const QList<ChaveDocumento> &documentos() const { return m_documentos; }

    /// "CLnn" for a user-field number 1..99; nullopt for anything else.
    static std::optional<QString> campoLivre(const QString &numero);

private:
    Db &m_db;
    std::unique_ptr<Db::Transaction> m_tx;
    std::vector<std::unique_ptr<PartnerFile>> m_files;
    QSet<const PartnerFile *> m_substituiveis;
    struct Marcador;
    std::vector<std::unique_ptr<Marcador>> m_marcadores;
    int m_marcados = 0;
    bool m_concluida = false;
    int m_tipo = -1;
    qint64 m_id = 0;
    QDateTime m_inicio;
    QList<ChaveDocumento> m_documentos;
    QSet<QString> m_chaves;
    QStringList m_anexos;

    void enviaMarcas(Marcador &m);
    QStringList concluiSemDiario();
    QStringList concluiComDiario();
    void abreTransaccao();
    void descartaTudo();
    /// Puts the committed run's files in place; `db` null when the
    /// connection is gone (replaceable files then wait for the recovery).
    QStringList poeFicheirosNoLugar(Db *db);

    ContextoExecucao m_contexto;
    QString m_chave;
};

/// Writes, as one run of the journal, a file that its writer puts together
/// whole (the sales-map spreadsheet): `escreve` writes it at the temporary
/// path it is given (false, with the reason, when it cannot); the run then
/// records it and puts it at `caminho`, over the file of that name. Runs in
/// context `c`. Answers the paths in place; throws ErroExportacao (nothing
/// kept) or ExportacaoPendente.
QStringList GravaFicheiroInteiro(Db &db, const ContextoExecucao &c, const QString &caminho,
                                 const std::function<bool(const QString &, QString *)> &escreve);

/// A failed export, worded for the operator.
class ErroExportacao : public std::runtime_error
{
public:
    explicit ErroExportacao(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// A run that committed (documents marked, entry recorded) but whose files
/// are not all in place: those wait under their temporary names for the
/// recovery. Not a failure with nothing kept: `ficheiros()` are the run's.
class ExportacaoPendente : public ErroExportacao
{
public:
    ExportacaoPendente(const QString &message, const QStringList &ficheiros)
        : ErroExportacao(message), m_ficheiros(ficheiros)
    {
    }
    QStringList ficheiros() const { return m_ficheiros; }

private:
    QStringList m_ficheiros;
};

} // namespace zunedi::exports
