#pragma once

#include "core/exports/escritor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zunedi {
class Db;
}

namespace zunedi::exports {

/// A file of a run as the journal keeps it.
struct FicheiroRegistado {
    QString caminho;    ///< final path
    QString temporario; ///< where it waited before the commit (for the recovery)
    qint64 tamanho = 0;
    QString sha256;     ///< hexadecimal
    bool anexo = false; ///< sent with the run, not written by it (a Torres Tir PDF)
};

/// One delivery attempt.
struct EnvioRegistado {
    QDateTime momento;
    QString metodo;  ///< "SFTP", "FTP", "mail"
    QString destino; ///< host and folder, or the recipients
    bool enviado = false;
    QString erro;
};

/// Where a run's files stand with their partner.
enum class EstadoEnvio {
    SemEntrega, ///< the type does not deliver
    PorEnviar,  ///< never tried (or --no-send)
    Falhou,     ///< tried, never arrived
    Enviado,
};
QString TextoEstadoEnvio(EstadoEnvio e);

/// One export run of the journal.
struct Execucao {
    qint64 id = 0;
    QString chave; ///< unique text key, made by the program
    QDateTime inicio, fim;
    QDateTime concluida; ///< when every file was in place; invalid until then
    int tipo = -1;
    QString utilizador, maquina, configuracao, seleccao;
    int documentos = 0;
    int ficheirosEscritos = 0; ///< files written by the run (lists)
    EstadoEnvio estado = EstadoEnvio::SemEntrega;
    // Filled by Diario::le():
    QList<ChaveDocumento> chaves;
    QList<FicheiroRegistado> ficheiros;
    QList<EnvioRegistado> envios;
};

/// What a run driver tells the run it starts: the type and the selection.
/// Set for the length of an export with AmbitoExecucao.
struct ContextoExecucao {
    int tipo = -1;
    QString seleccao;
    QString configuracao;

    /// The context of the export running now, or nullptr.
    static const ContextoExecucao *actual();
};

/// Makes `c` the current context until it goes out of scope.
class AmbitoExecucao
{
public:
    explicit AmbitoExecucao(ContextoExecucao c);
    ~AmbitoExecucao();
    AmbitoExecucao(const AmbitoExecucao &) = delete;
    AmbitoExecucao &operator=(const AmbitoExecucao &) = delete;

private:
    ContextoExecucao m_contexto;
    const ContextoExecucao *m_anterior;
};

/// The journal of export runs: tables zun_Exportacao (runs),
/// zun_ExportacaoDocumento (their documents), zun_ExportacaoFicheiro (their
/// files) and zun_ExportacaoEnvio (delivery attempts), in the company's
/// database so every operator sees the same history.
///
/// A run's entry is written in the transaction of its marks: a committed
/// entry proves a committed run. Its files are put in place after the
/// commit and the entry is then marked complete; a run of this machine
/// left incomplete (a crash between the two) is finished by recupera().
class Diario
{
public:
    /// Whether the database has the journal (asked once per connection).
    static bool disponivel(Db &db);
    /// What an operator is told when it has not.
    static QString textoSemDiario();
    /// The program's set-up: creates the tables and indexes of its own that
    /// are missing (the journal, the Torres Tir numbers and their index) and
    /// answers their names. Throws DbError (a login without the right to
    /// create tables).
    static QStringList cria(Db &db);

    /// Records a run in the caller's transaction and answers its number.
    static qint64 regista(Db &db, const Execucao &e);
    static void marcaConcluida(Db &db, qint64 id);
    /// Records, complete, a run that marks nothing and whose files are
    /// already in place (documents, the sales map): their size and SHA-256
    /// are read from disk. Does nothing without the journal; answers the
    /// run's number (0 then).
    static qint64 registaFeita(Db &db, Execucao e, const QStringList &ficheiros);
    /// Records a delivery attempt (its own statement, after the commit).
    static void registaEnvio(Db &db, qint64 id, const EnvioRegistado &envio);

    struct Filtro {
        int tipo = -1;
        QDate de, ate; ///< start day range, both included; invalid = open
        std::optional<EstadoEnvio> estado;
        int limite = 100;
    };
    /// Runs newest first.
    static QList<Execucao> lista(Db &db, const Filtro &f);
    /// One run with its documents, files and delivery attempts.
    static std::optional<Execucao> le(Db &db, qint64 id);
    /// The files a resend of `e` sends, in order (attachments last), after
    /// checking that each still exists with the recorded size and SHA-256.
    /// Empty, with `erro` naming every file that is missing or changed, when
    /// any is.
    static QStringList ficheirosParaReenvio(const Execucao &e, QString *erro);
    /// Each file of `e` with its recorded SHA-256, for the senders of a
    /// resend to compare with what they send.
    static QList<std::pair<QString, QString>> somasRegistadas(const Execucao &e);
    /// The newest run of `tipo` whose files have not reached the partner.
    static std::optional<qint64> ultimaPorEnviar(Db &db, int tipo);

    /// What recupera() did.
    struct Recuperacao {
        QStringList postos;    ///< files put in place for an interrupted run
        QStringList removidos; ///< temporary files nobody will finish
        QStringList problemas;
        bool vazia() const
        {
            return postos.isEmpty() && removidos.isEmpty() && problemas.isEmpty();
        }
        QString texto() const;
    };
    /// Finishes the runs of this machine that committed but whose files are
    /// not all in place, then removes from `pastas` (and the folders of
    /// those runs) the temporary files of this machine's writers that no
    /// longer run. Without the journal only the second part is done.
    static Recuperacao recupera(Db &db, const QStringList &pastas);

    /// The output folders a configuration names (files, warehouses).
    static QStringList pastasDeSaida(const QString &ficheiroConfiguracao);

    /// SHA-256 of a file's bytes, in hexadecimal ("" when it cannot be read).
    static QString hashFicheiro(const QString &caminho);

    /// This machine's and this user's names, as the journal records them.
    static QString maquina();
    static QString utilizador();
};

} // namespace zunedi::exports
