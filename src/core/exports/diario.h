#pragma once

#include "core/exports/escritor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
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
    /// A name every run of the type writes anew (Torrestir's DEST.txt, a
    /// document's EDI file): put in place over the previous one, under the
    /// type's lock; any other file never replaces one.
    bool substituivel = false;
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

    /// The newest run of `tipo` (0 when none); nullopt without the journal.
    /// Read before a listing, it tells later which runs came after it.
    static std::optional<qint64> ultimaDoTipo(Db &db, int tipo);
    /// Takes the lock that serialises the runs of `tipo`, for the caller's
    /// transaction; waits up to the connection's statement time-out. Throws
    /// DbError when it cannot.
    static void bloqueiaTipo(Db &db, int tipo);
    /// A run of the type that took some of a run's documents after its listing.
    struct Conflito {
        qint64 id = 0;
        QString utilizador, maquina;
        QDateTime fim;
        int documentos = 0;
    };
    /// The runs of `tipo` after run `desde` that exported any of `chaves`;
    /// one statement when there is none, one per batch of documents else.
    static QList<Conflito> conflitos(Db &db, int tipo, qint64 desde,
                                     const QList<ChaveDocumento> &chaves);
    /// What a run that lost its documents to `conflitos` tells the operator.
    static QString textoConflito(const QList<Conflito> &conflitos);
    /// Whether the run of key `chave` is in the journal, asked on a new
    /// connection made with `ligacao`'s settings (a commit whose answer was
    /// lost with the connection); nullopt when that cannot be told.
    static std::optional<bool> gravada(const Db &ligacao, const QString &chave);
    /// Why a run that is not complete is not (files waiting, with the
    /// temporary names they wait under); "" for a complete run.
    static QString porConcluir(const Execucao &e);
    static void marcaConcluida(Db &db, qint64 id);
    /// Records a delivery attempt (its own statement, after the commit).
    static void registaEnvio(Db &db, qint64 id, const EnvioRegistado &envio);

    struct Filtro {
        int tipo = -1;
        QDate de, ate; ///< start day range, both included; invalid = open
        std::optional<EstadoEnvio> estado;
        int limite = 100;
        /// The types whose files are delivered (the table of export types
        /// knows them): a run of one that was never sent is "por enviar",
        /// of another "sem envio".
        QList<int> comEntrega;
    };
    /// Runs newest first.
    static QList<Execucao> lista(Db &db, const Filtro &f);
    /// One run with its documents, files and delivery attempts; its state
    /// as in lista().
    static std::optional<Execucao> le(Db &db, qint64 id, const QList<int> &comEntrega = {});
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
        QStringList problemas; ///< runs still waiting, and why
        int porConcluir = 0;   ///< committed runs still not whole
        bool vazia() const
        {
            return postos.isEmpty() && removidos.isEmpty() && problemas.isEmpty();
        }
        QString texto() const;
    };
    /// Finishes the runs of this machine that committed but whose files are
    /// not all in place, then removes from `pastas` (and the folders of
    /// those runs) the temporary files of this machine's writers that no
    /// longer run, never one that a committed run names. A file is put in
    /// place only where no other file has its name (a replaceable one over
    /// its predecessor, under the type's lock, unless a later run wrote
    /// that name); what cannot be placed waits for the next attempt and is
    /// named. Without the journal only the second part is done.
    static Recuperacao recupera(Db &db, const QStringList &pastas);

    /// The output folders a configuration names (files, warehouses).
    static QStringList pastasDeSaida(const QString &ficheiroConfiguracao);

    /// SHA-256 of a file's bytes, in hexadecimal ("" when it cannot be read).
    static QString hashFicheiro(const QString &caminho);

    /// This machine's and this user's names, as the journal records them.
    static QString maquina();
    static QString utilizador();

private:
    /// Puts in place what it can of committed run `e`; true when it is whole.
    static bool recuperaExecucao(Db &db, const Execucao &e, Recuperacao &r,
                                 QSet<QString> &procurar);
};

} // namespace zunedi::exports
