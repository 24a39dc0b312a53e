#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zunedi {
class Db;
namespace exports {
class Escritor;
struct Execucao;
} // namespace exports
namespace transfer {
class Remetente;
}
} // namespace zunedi

namespace zunedi::carriers {

/// How a type's files reach its partner.
enum class MeioEntrega { SFTP, Mail, FTP };

/// The delivery of a run's files, one step for every type that delivers:
/// a sender of the type's method made from the configuration as it is at
/// the moment of sending, every attempt (good or not) recorded in the
/// journal under the run's number, and the resend of a run by its number
/// with the content the journal recorded.
///
/// It tells nobody how the delivery went: the writer words that (its
/// failed-delivery message); the step only says, through the writer's
/// notices, that an attempt could not be recorded. Whoever shows the
/// delivery follows it through the hooks (defineAcompanhamento()).
class EntregaExecucao
{
public:
    /// For `escritor` (its notices); `bd` and `ficheiroConfiguracao` are the
    /// writer's own members, read at each call (a null connection records
    /// nothing).
    EntregaExecucao(exports::Escritor &escritor, MeioEntrega meio, Db *const &bd,
                    const QString &ficheiroConfiguracao);
    ~EntregaExecucao();
    EntregaExecucao(const EntregaExecucao &) = delete;
    EntregaExecucao &operator=(const EntregaExecucao &) = delete;

    MeioEntrega meio() const { return m_meio; }
    void defineMeio(MeioEntrega meio) { m_meio = meio; }
    /// Whether a file that fails leaves the others to go (FTP only): the
    /// failure then has one reason a failed file.
    void defineSegueAposFalha(bool segue) { m_segueAposFalha = segue; }

    /// The journal's name of the method: "SFTP", "mail", "FTP".
    QString metodo() const;
    /// Where the files go under the configuration as it is now:
    /// "user@host:port/folder", the mail's recipients, "host/folder".
    QString destino() const;

    /// Called with the sender just before it starts (synchronously, before
    /// the first file), and with the outcome once it has ended.
    void defineAcompanhamento(std::function<void(transfer::Remetente &)> inicio,
                              std::function<void(bool)> fim);

    /// Sends `ficheiros` (in delivery order) and records the attempt under
    /// journal run `id` (nothing is recorded for 0). Answers whether every
    /// file arrived.
    bool envia(qint64 id, const QStringList &ficheiros);
    /// Sends the files of journal run `id` again, after checking that none
    /// was changed or removed since the run (then nothing is sent); each
    /// sender then sends only the bytes that were checked. What stops it
    /// before sending (no journal, no such run, a changed file) is thrown
    /// (exports::ErroExportacao, DbError) for the writer to report. The run
    /// read is left in `execucao` when given.
    bool reenvia(qint64 id, exports::Execucao *execucao = nullptr);

    /// Whether the last attempt delivered every file.
    bool entregue() const { return m_entregue; }
    /// The files of the last attempt.
    QStringList ficheiros() const { return m_ficheiros; }
    /// Why the last attempt failed, in the sender's own words (several
    /// lines when several files failed); empty after a success.
    QString erro() const { return m_erro; }
    /// The same, one line a failure.
    QStringList motivos() const { return m_motivos; }
    /// The same on one line ("; " between failures), as the journal keeps it.
    QString motivo() const;

private:
    std::unique_ptr<transfer::Remetente> criaRemetente() const;

    exports::Escritor &m_escritor;
    MeioEntrega m_meio;
    Db *const &m_bd;
    const QString &m_configuracao;
    bool m_segueAposFalha = false;
    std::function<void(transfer::Remetente &)> m_inicio;
    std::function<void(bool)> m_fim;

    bool m_entregue = false;
    QStringList m_ficheiros;
    QString m_erro;
    QStringList m_motivos;
};

} // namespace zunedi::carriers
