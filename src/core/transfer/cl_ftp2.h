#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

namespace zunedi::config {
struct ConfiguracaoFTP;
}

namespace zunedi::transfer {

/// Uploads finished partner files to the FTP server of section "FTP" of the
/// configuration (libcurl), one at a time, and checks after each upload that
/// the server holds a file of exactly the local length. A file is seen under
/// its own name only once complete (see LIgacao_enviar()).
///
/// Every step is reported through the signals; nothing is thrown. Failures
/// are an `Erro` plus a false result, recoverable trouble an `Aviso`. Calls
/// block; the signals arrive on the calling thread while an upload runs, so
/// the owner can repaint from its slots.
///
/// With `TLS` the session is explicit FTPS: AUTH TLS on the FTP port before
/// the login, both control and data protected, and the server certificate
/// verified against the system's store (plus `FicheiroCA` when set). A server
/// that does not offer TLS is refused before the password is sent.
/// The password is never logged and never part of a message.
class cl_ftp2 : public QObject
{
    Q_OBJECT
public:
    explicit cl_ftp2(QObject *parent = nullptr);
    ~cl_ftp2() override;

    cl_ftp2(const cl_ftp2 &) = delete;
    cl_ftp2 &operator=(const cl_ftp2 &) = delete;

    // Properties: set from a settings value (defineConfiguracao()), by
    // LerConfiguracao() (which Ligacao_Abrir() runs first unless a value was
    // given) or by the owner.
    QString FicheiroIni;         ///< configuration file to read
    QString Servidor;            ///< "Servidor": host name, optionally "host:port"
    QString Utilizador;          ///< "UserName"
    QString Password;            ///< "Password", decrypted; in memory only
    bool LigacaoPassiva = false; ///< "Tipo Ligacao" = "1"
    int ModoTransferencia = 0;   ///< "Modo Transferencia" = "1" → 1 (binary), else 0 (ASCII)
    QString DirectoriaInicial;   ///< "Directoria": folder to enter after login; empty = stay
    bool TLS = false;            ///< "TLS" = "1": explicit FTPS
    QString FicheiroCA;          ///< "Certificados CA": extra CA bundle for FTPS
    bool EnvioDirecto = false;   ///< "Envio Directo" = "1": upload under the final name

    /// Reads the "FTP" keys of `FicheiroIni` into the properties.
    void LerConfiguracao();
    /// Sets every property from the value of section "FTP" (a stored password
    /// that could not be read included); Ligacao_Abrir() then reads no file.
    void defineConfiguracao(const config::ConfiguracaoFTP &configuracao);
    /// Reads the configuration (unless a value was given), connects, logs in
    /// and enters `DirectoriaInicial`; raises "Ligação ao servidor aberta." on
    /// success.
    bool Ligacao_Abrir();
    /// Uploads the local file `Ficheiro` into the current remote folder (one
    /// retry) and checks the remote size: in binary the file's, in ASCII the
    /// file's with every line ending in CR LF or in LF alone (servers store
    /// text their own way). The upload goes under a hidden temporary name,
    /// removed on failure, that takes the file's own name only once the size
    /// is right, replacing a file of that name; with `EnvioDirecto` it goes
    /// straight under its own name.
    bool LIgacao_enviar(const QString &Ficheiro);
    /// Disconnects and raises "Ligação terminada"; always true.
    bool Ligacao_Fechar();
    /// Changes the remote folder, relative to the current one unless it
    /// starts with "/". On failure raises `Erro` with the reason.
    bool MudarDirectoria(const QString &directoria);

    /// Whether the control connection is open and has not been dropped by
    /// the server.
    bool ligado() const;
    /// Text of the last failure, with the library's or the server's own words.
    QString ultimoErro() const { return m_ultimoErro; }

    /// For the settings dialog's test button: connects with the properties as
    /// they are (no configuration is read), logs in and enters
    /// `DirectoriaInicial` on a connection of its own, then disconnects.
    /// Empty when all is well, otherwise the reason (a stored password that
    /// could not be read is not tried). Raises no signal.
    QString verificaConfiguracao();

    /// The remote name of a local path: what follows the last "\" or "/".
    static QString nomeRemoto(const QString &ficheiro);

signals:
    void Erro(const QString &mensagem);
    /// Upload progress of the current file, 0–100.
    void Progresso(int pctDone);
    void Aviso(const QString &mensagem);
    /// "Inicio de upload " + the local path.
    void UploadStart(const QString &mensagem);
    /// Bytes of the current file sent so far and the transfer rate.
    void UploadRate(int Tamanho, int BytesPorSegundo);
    /// "Fim do upload " + the local path.
    void UploadEnd(const QString &mensagem);
    /// A request to the server is under way (connecting, waiting for a
    /// reply, sending): raised at most every 50 ms, for a window to repaint.
    void EmCurso();

private:
    class Sessao;
    friend class Sessao;

    void aplica(const config::ConfiguracaoFTP &configuracao);
    bool enviaUmaVez(QFile &ficheiro, const QString &nome);
    /// The library's words for a failure inside a sentence saying what was
    /// being done.
    QString erroLigacao(const QString &biblioteca) const;
    QString erroPasta(const QString &pasta, const QString &biblioteca) const;
    /// Renames `de` to `para` in the current folder; on refusal raises Erro
    /// and removes `de`.
    bool mudaNome(const QString &de, const QString &para);
    /// Deletes the remote file `nome` in the current folder; empty when done,
    /// otherwise the reason.
    QString apagaRemoto(const QString &nome);
    /// Keeps `mensagem` as the last failure and raises Erro; always false.
    bool falhaEnvio(const QString &mensagem);
    /// Size of the remote file `nome` in the current folder; -1 with the
    /// reason in `erro` when the server gives none.
    qint64 tamanhoRemoto(const QString &nome, QString *erro);
    void progressoEnvio(qint64 enviados, qint64 total, qint64 bytesPorSegundo);
    void passo();

    std::unique_ptr<Sessao> m_sessao;
    bool m_configuracaoDada = false;
    QString m_erroPassword;
    QString m_ultimoErro;
    qint64 m_tamanhoEnviado = 0;
    // Remote sizes that mean the last upload arrived whole.
    QList<qint64> m_tamanhosAceites;
    int m_ultimoPct = -1;
    QElapsedTimer m_ultimoPasso;
};

} // namespace zunedi::transfer
