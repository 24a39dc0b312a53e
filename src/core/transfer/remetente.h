#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zunedi::transfer {

/// One delivery of finished partner files (FTP, SFTP or mail), built from its
/// settings value: check the settings, send a list of files, progress and
/// failures as signals.
///
/// Calls block; timeouts keep them bounded. A failure is one Erro() with the
/// reason, also kept in errorString(), which carries the server's or the
/// library's own words when they gave some and is never empty after a
/// failure. No password is ever part of a message.
class Remetente : public QObject
{
    Q_OBJECT
public:
    explicit Remetente(QObject *parent = nullptr);

    /// For the settings dialogs' test buttons: connects and logs in as the
    /// settings say and sends nothing. Empty when all is well, otherwise the
    /// reason (also in errorString()); no Erro() signal, the caller shows it.
    virtual QString verificaConfiguracao() = 0;

    /// Sends the files, in the given order. Every local file is checked
    /// before connecting, so a missing one sends nothing. On failure answers
    /// false after one Erro(); files completed before it may stay delivered.
    virtual bool envia(const QStringList &ficheiros) = 0;

    /// The reason of the last failure, never empty then; empty after a success.
    QString errorString() const { return m_erro; }
    /// The same, one reason a failure: a single one for a sender that stops
    /// at its first failure; empty after a success.
    QStringList motivos() const { return m_motivos; }

signals:
    void Erro(const QString &descricao);
    /// Bytes of all the files sent so far and their total.
    void Progresso(qint64 enviados, qint64 total);
    /// File `numero` (from 1) of `total` is about to go, once the receiver
    /// is reached; a view shows "Ficheiro x de y" from it.
    void Ficheiro(int numero, int total, const QString &caminho);

protected:
    /// Keeps `descricao` as the reason and, with `emiteErro`, raises Erro().
    /// Always false, for `return falha(…)`.
    bool falha(const QString &descricao, bool emiteErro);
    /// Ends a delivery that went on after its failures: `motivos` (one a
    /// failed file, not empty) are kept, and given together by one Erro().
    /// Always false.
    bool falhas(const QStringList &motivos);
    void limpaErro()
    {
        m_erro.clear();
        m_motivos.clear();
    }

    /// Whether every file exists and can be read; `total` gets their size.
    /// Otherwise a failure (with Erro()) naming the first that cannot.
    bool ficheirosLegiveis(const QStringList &ficheiros, qint64 *total);

private:
    QString m_erro;
    QStringList m_motivos;
};

} // namespace zunedi::transfer
