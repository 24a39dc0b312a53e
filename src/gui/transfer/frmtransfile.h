#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;

namespace zunedi::transfer {
class cl_ftp2;
}

namespace zunedi::gui {

/// The window that shows an FTP upload run while it happens: which file of
/// how many (`lbContaFicheiros`, set by the owner), the progress bar, the
/// amount sent and the rate, and a time-stamped log of everything the FTP
/// client reports. It owns the client and passes the open, send and close
/// calls through to it.
///
/// The owner: Start(), show the window (non-modal, owned by the main
/// window), Ligacao_Abrir(), then per file set the counter text and
/// LIgacao_enviar(), then Ligacao_Fechar(), and close the window. Every
/// `Erro` goes to the log, marked as an error; the owner tells the operator
/// once what the whole transfer came to.
///
/// Uploads block the caller; the window repaints the changed controls from
/// the client's signals, and lets pending events other than input run at
/// least every 50 ms (connecting and waiting for the server included), so
/// that every window of the program stays drawn.
class frmTransFile : public QWidget
{
    Q_OBJECT
public:
    explicit frmTransFile(QWidget *parent = nullptr);
    ~frmTransFile() override;

    /// A fresh client reading the "FTP" section of `ficheiroConfiguracao`.
    void Start(const QString &ficheiroConfiguracao);
    bool Ligacao_Abrir();
    bool LIgacao_enviar(const QString &Ficheiro);
    bool Ligacao_Fechar();

    /// The window's client (`myFtp`).
    transfer::cl_ftp2 *myFtp() const { return m_myFtp; }
    /// The file counter; its text is the owner's.
    QLabel *lbContaFicheiros() const { return m_lbContaFicheiros; }

    /// Locale of the grouping character of the rate line (the system's by default).
    void setLocaleNumeros(const QLocale &locale) { m_locale = locale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void myFtp_Aviso(const QString &mensagem);
    void myFtp_Erro(const QString &mensagem);
    void myFtp_Progresso(int pctDone);
    void myFtp_UploadRate(int Tamanho, int BytesPorSegundo);
    void myFtp_UploadStart(const QString &mensagem);
    void myFtp_UploadEnd(const QString &mensagem);

private:
    void usaCliente(transfer::cl_ftp2 *cliente);
    /// "<HH:MM:SS> " + texto at the end of the log, one entry a line of the
    /// text, the last one selected and drawn at once.
    void registo(const QString &texto);
    void redesenha(QWidget *controlo);
    void dispoe();

    transfer::cl_ftp2 *m_myFtp = nullptr;
    QLocale m_locale = QLocale::system();

    // Members carry the controls' own names, which are also their object names.
    QGroupBox *m_FrameTrans = nullptr;
    QLabel *m_lbContaFicheiros = nullptr;
    QProgressBar *m_Pb = nullptr;
    QLabel *m_lbUploadRate = nullptr;
    QListWidget *m_Lista = nullptr;
};

} // namespace zunedi::gui
