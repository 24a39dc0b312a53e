#pragma once

#include "core/platform/comunicado.h"
#include "core/platform/conversions.h"
#include "core/platform/recordset.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace zunedi::exports {

/// The key of a sales document, as CLDOCGC, the listings and the command
/// line name it.
struct ChaveDocumento {
    int ano = 0;
    QString tipo;
    QString serie;
    qint64 numero = 0;
    /// "TYPE/SERIE/NUM/ANO", the form `zunedi-cli export --only` takes.
    QString texto() const;
    /// Reads "TYPE/SERIE/NUM/ANO"; nullopt when the text is not of that form.
    static std::optional<ChaveDocumento> deTexto(const QString &texto);
    bool operator==(const ChaveDocumento &) const = default;
};

/// The document of listing row `row`, read from its four key columns (by
/// name or position); nullopt for a row that names none: an empty type, or
/// a number that is not a whole number ("14.0" still names document 14).
/// Every listing's key is read here.
template <typename Coluna>
std::optional<ChaveDocumento> chaveDaLinha(const RecordSet &rs, int row, const Coluna &ano,
                                           const Coluna &tipo, const Coluna &serie,
                                           const Coluna &numero)
{
    ChaveDocumento k;
    const QString texto = sTrataNulos(rs.value(row, numero)).trimmed();
    bool ok = false;
    k.numero = texto.toLongLong(&ok);
    if (!ok) {
        const double d = texto.toDouble(&ok);
        ok = ok && d == double(qint64(d));
        k.numero = ok ? qint64(d) : 0;
    }
    k.tipo = sTrataNulos(rs.value(row, tipo));
    if (!ok || k.tipo.isEmpty())
        return std::nullopt;
    k.serie = sTrataNulos(rs.value(row, serie));
    k.ano = ValorInteiro(rs.value(row, ano));
    return k;
}

/// "Only these documents": the keys an export is limited to. An empty filter
/// lets every document through. Keys that no listed document matched are
/// reported, so a mistyped key never passes unnoticed.
class FiltroDocumentos
{
public:
    FiltroDocumentos() = default;
    explicit FiltroDocumentos(const QStringList &chaves);

    bool vazio() const { return m_todas.isEmpty(); }
    /// Whether the document passes; remembers that its key was seen.
    bool aceita(const ChaveDocumento &chave);
    /// Keys asked for that no document matched, in the order given.
    QStringList naoEncontradas() const;
    /// "documento não listado neste dia: …" when some key matched nothing; empty otherwise.
    QString erro() const;

private:
    QStringList m_todas;
    QSet<QString> m_vistas;
};

/// What a run driver tells the run it starts: the type and the selection,
/// handed to the run (ExecucaoExportacao) when it is made.
struct ContextoExecucao {
    int tipo = -1;
    QString seleccao;
    QString configuracao;
    /// The newest journal run of the type when the documents were listed:
    /// documents that a later run took are not this run's to export.
    std::optional<qint64> listadoAte;
};

/// What every writer shares: the error it last reported, the files its last
/// run put in place, and what it has to tell the operator. It never shows
/// anything itself: a failure is a false answer with errorString(), and
/// every notice (the failure too, as the trapped-error message with its
/// number, the operation and the class) goes to its owner's listener, or
/// waits in comunicados() when it has none.
class Escritor
{
public:
    /// Error numbers of the trapped-error message.
    static constexpr int ErroFicheiro = 75;           ///< path or file access
    static constexpr int ErroBaseDados = -2147467259; ///< the database refused a statement
    static constexpr int ErroInterno = 5;

    virtual ~Escritor();

    /// The last failure, worded for the operator.
    QString errorString() const { return m_erro; }
    /// Paths put in place by the last run.
    QStringList ficheiros() const { return m_ficheiros; }
    /// Name of the writer class ("cl_TAPE"), for error messages.
    virtual QString nomeClasse() const = 0;

    /// Where notices go as they happen; unset, they wait in comunicados().
    void defineOuvinte(OuvinteComunicados ouvinte) { m_ouvinte = std::move(ouvinte); }
    /// Notices given while no listener was set, oldest first; they are
    /// forgotten once taken.
    QList<Comunicado> retiraComunicados() { return std::exchange(m_comunicados, {}); }
    /// Hands a notice to the listener (or keeps it).
    void comunica(const QString &texto, TipoMensagem tipo, const QString &titulo = {});

    /// Where the writer says how far its run has gone (rows done, rows in
    /// all); the run driver passes it on as its own progress signal.
    void defineProgresso(std::function<void(int atual, int total)> progresso)
    {
        m_progresso = std::move(progresso);
    }

    /// What the driver of the next export says of it (its selection, when
    /// it was listed); the writer hands it to the run it makes.
    ContextoExecucao contexto;

protected:
    void avanca(int atual, int total) const
    {
        if (m_progresso)
            m_progresso(atual, total);
    }
    /// Keeps the reason and gives it as a trapped-error notice.
    void reportaErro(int numero, const QString &descricao, const QString &funcao);
    /// Reports an exception caught in `funcao` under its error number: a
    /// failed export, a database error or anything else.
    void reportaExcepcao(const std::exception &e, const QString &funcao);

    QString m_erro;
    QStringList m_ficheiros;

private:
    OuvinteComunicados m_ouvinte;
    std::function<void(int, int)> m_progresso;
    QList<Comunicado> m_comunicados;
};

} // namespace zunedi::exports
