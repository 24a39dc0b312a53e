#pragma once

#include "core/transfer/remetente.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;

namespace zunedi::carriers {
class ExportacaoDia;
}

namespace zunedi::gui {

/// The window that shows an FTP upload run while it happens, a view of the
/// sender's signals: which file of how many (`lbContaFicheiros`), the
/// progress bar, the amount sent and the rate, and a time-stamped log of
/// everything the FTP client reports. It sends nothing itself.
///
/// Every `Erro` goes to the log, marked as an error; whoever asked for the
/// delivery tells the operator once what it came to.
///
/// Uploads block the caller; the window repaints the changed controls from
/// the signals, and lets pending events other than input run at least every
/// 50 ms (connecting and waiting for the server included), so that every
/// window of the program stays drawn.
class frmTransFile : public QWidget
{
    Q_OBJECT
public:
    explicit frmTransFile(QWidget *parent = nullptr);
    ~frmTransFile() override;

    /// Follows `remetente` (and leaves the one followed before): its files
    /// in the counter, and for an FTP sender (transfer::EnvioFTP) its
    /// client's events in the log, the bar (the current file) and the rate
    /// line; for any other sender its progress over all the files and its
    /// failure.
    void acompanha(transfer::Remetente *remetente);

    /// For every FTP delivery of `exportacao`: the window, owned by `dono`
    /// (the main window), shown as the delivery starts and closed when it
    /// ends. The screens that make an export deliver call it once.
    static void mostraEnviosFtp(carriers::ExportacaoDia &exportacao, QWidget *dono);

    /// The file counter.
    QLabel *lbContaFicheiros() const { return m_lbContaFicheiros; }

    /// Locale of the grouping character of the rate line (the system's by default).
    void setLocaleNumeros(const QLocale &locale) { m_locale = locale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void remetente_Ficheiro(int numero, int total);
    void remetente_Progresso(qint64 enviados, qint64 total);
    void myFtp_Aviso(const QString &mensagem);
    void myFtp_Erro(const QString &mensagem);
    void myFtp_Progresso(int pctDone);
    void myFtp_UploadRate(int Tamanho, int BytesPorSegundo);
    void myFtp_UploadStart(const QString &mensagem);
    void myFtp_UploadEnd(const QString &mensagem);

private:
    /// "<HH:MM:SS> " + texto at the end of the log, one entry a line of the
    /// text, the last one selected and drawn at once.
    void registo(const QString &texto);
    void redesenha(QWidget *controlo);
    void dispoe();

    QPointer<transfer::Remetente> m_remetente;
    QElapsedTimer m_desde; ///< since the sender was followed, for its rate
    QLocale m_locale = QLocale::system();

    // Members carry the controls' own names, which are also their object names.
    QGroupBox *m_FrameTrans = nullptr;
    QLabel *m_lbContaFicheiros = nullptr;
    QProgressBar *m_Pb = nullptr;
    QLabel *m_lbUploadRate = nullptr;
    QListWidget *m_Lista = nullptr;
};

} // namespace zunedi::gui
