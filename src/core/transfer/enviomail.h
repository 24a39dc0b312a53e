#pragma once

#include "core/config/configuracao.h"
#include "core/transfer/remetente.h"

namespace zunedi::transfer {

/// Sends mail through the SMTP account of a "SMTP" settings value (libcurl).
///
/// The connection is protected as the account says: STARTTLS required (never
/// a silent fall-back to plain text), TLS from the first byte, or none for an
/// internal relay. Server certificates are always verified, against the
/// system's store plus the account's own CA file when one is set. The login
/// happens only when a user is set; the password is never logged nor part of
/// a message.
///
/// A message is MIME: a UTF-8 plain-text body and each attachment in base64
/// under its own file name, with Date and Message-ID headers; a display name
/// and a subject that are not plain ASCII are encoded. Addresses, the display
/// name and the subject are refused when they hold a line break or other
/// control character, so nothing can be slipped into the headers. Calls block;
/// timeouts keep them bounded. Progresso() counts the attachments' bytes: none
/// before the message goes, all once the server has taken it.
class EnvioMail : public Remetente
{
    Q_OBJECT
public:
    explicit EnvioMail(const config::ConfiguracaoSMTP &configuracao, QObject *parent = nullptr);

    /// Connects, starts TLS as configured, logs in and asks the server for a
    /// NOOP; sends no mail.
    QString verificaConfiguracao() override;

    /// Sends the files as the attachments of one message from the account's
    /// "DeEmail" (shown as "DeNome") to its "Para" with its "Assunto", and
    /// corpo() as the text.
    bool envia(const QStringList &ficheiros) override;

    /// Sends one message from `de` (shown as `deNome` when that is not empty)
    /// to `para` (one address, or several separated by "," or ";"), with the
    /// subject, the body text and the files of `anexos` attached. Everything is
    /// checked before connecting, so a bad address or a missing file sends
    /// nothing. On failure answers false and emits Erro() once with the reason
    /// (also errorString()), which carries the server's own reply when it gave one.
    bool envia(const QString &de, const QString &deNome, const QString &para,
               const QString &assunto, const QString &corpo, const QStringList &anexos);

    /// Text of the messages of envia(ficheiros); the settings hold none, so
    /// it is the one the TAS control file goes with unless set.
    QString corpo() const { return m_corpo; }
    void setCorpo(const QString &corpo) { m_corpo = corpo; }

private:
    class Sessao;

    /// Checks what the account itself must hold; empty when usable.
    QString verificaConta() const;

    config::ConfiguracaoSMTP m_cfg;
    QString m_corpo = QStringLiteral("Junto enviamos o ficheiro");
};

} // namespace zunedi::transfer
