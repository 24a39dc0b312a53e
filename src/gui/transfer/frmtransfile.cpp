#include "gui/transfer/frmtransfile.h"

#include "core/carriers/escritordia.h"
#include "core/platform/clock.h"
#include "core/platform/formats.h"
#include "core/transfer/cl_ftp2.h"
#include "core/transfer/envioftp.h"
#include "gui/widgets/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QResizeEvent>

#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

// Design sizes (twips) of what the resize rules leave as they are.
constexpr int kLarguraJanela = 7200;
constexpr int kAlturaJanela = 5400;
constexpr int kAlturaContador = 255;
constexpr int kAlturaPb = 300;
constexpr int kAlturaRate = 255;

QRect emPixeis(int left, int top, int width, int height)
{
    return {Pixeis(left), Pixeis(top), Pixeis(qMax(0, width)), Pixeis(qMax(0, height))};
}

} // namespace

frmTransFile::frmTransFile(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmTransFile"_s);
    setWindowTitle(u"Form1"_s);

    m_FrameTrans = new QGroupBox(u"Transferencia de Ficheiros"_s, this);
    m_FrameTrans->setObjectName(u"FrameTrans"_s);

    m_lbContaFicheiros = new QLabel(u"Ficheiro x de y"_s, m_FrameTrans);
    m_lbContaFicheiros->setObjectName(u"lbContaFicheiros"_s);

    m_Pb = new QProgressBar(m_FrameTrans);
    m_Pb->setObjectName(u"Pb"_s);
    m_Pb->setRange(0, 100);
    m_Pb->setValue(0);

    m_lbUploadRate = new QLabel(m_FrameTrans);
    m_lbUploadRate->setObjectName(u"lbUploadRate"_s);

    m_Lista = new QListWidget(m_FrameTrans);
    m_Lista->setObjectName(u"Lista"_s);
    // A long line wraps rather than being cut at the window's edge.
    m_Lista->setWordWrap(true);
    m_Lista->setTextElideMode(Qt::ElideNone);
    m_Lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    resize(Pixeis(kLarguraJanela), Pixeis(kAlturaJanela));
    dispoe();
}

frmTransFile::~frmTransFile() = default;

void frmTransFile::acompanha(transfer::Remetente *remetente)
{
    if (m_remetente) {
        m_remetente->disconnect(this);
        if (auto *ftp = qobject_cast<transfer::EnvioFTP *>(m_remetente.data()))
            ftp->cliente().disconnect(this);
    }
    m_remetente = remetente;
    m_desde.start();
    if (!remetente)
        return;
    connect(remetente, &transfer::Remetente::Ficheiro, this, &frmTransFile::remetente_Ficheiro);
    auto *ftp = qobject_cast<transfer::EnvioFTP *>(remetente);
    if (!ftp) {
        connect(remetente, &transfer::Remetente::Erro, this, &frmTransFile::myFtp_Erro);
        connect(remetente, &transfer::Remetente::Progresso, this,
                &frmTransFile::remetente_Progresso);
        return;
    }
    // The FTP client says more than the sender: every step for the log, the
    // current file for the bar, and its own rate.
    transfer::cl_ftp2 *cliente = &ftp->cliente();
    connect(cliente, &transfer::cl_ftp2::Aviso, this, &frmTransFile::myFtp_Aviso);
    connect(cliente, &transfer::cl_ftp2::Erro, this, &frmTransFile::myFtp_Erro);
    connect(cliente, &transfer::cl_ftp2::Progresso, this, &frmTransFile::myFtp_Progresso);
    connect(cliente, &transfer::cl_ftp2::UploadRate, this, &frmTransFile::myFtp_UploadRate);
    connect(cliente, &transfer::cl_ftp2::UploadStart, this, &frmTransFile::myFtp_UploadStart);
    connect(cliente, &transfer::cl_ftp2::UploadEnd, this, &frmTransFile::myFtp_UploadEnd);
    // Connecting or waiting on a slow server sends nothing for a while: the
    // program's windows are still drawn meanwhile.
    connect(cliente, &transfer::cl_ftp2::EmCurso, this,
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void frmTransFile::mostraEnviosFtp(carriers::ExportacaoDia &exportacao, QWidget *dono)
{
    QObject *contexto = dono ? static_cast<QObject *>(dono) : &exportacao;
    auto janela = std::make_shared<QPointer<frmTransFile>>();
    connect(&exportacao, &carriers::ExportacaoDia::Envio, contexto,
            [janela, dono](transfer::Remetente *remetente) {
                if (!qobject_cast<transfer::EnvioFTP *>(remetente))
                    return;
                auto *w = new frmTransFile(dono);
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->acompanha(remetente);
                w->show();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                *janela = w;
            });
    connect(&exportacao, &carriers::ExportacaoDia::EnvioTerminado, contexto, [janela] {
        if (*janela)
            (*janela)->close();
        *janela = nullptr;
    });
}

void frmTransFile::remetente_Ficheiro(int numero, int total)
{
    m_lbContaFicheiros->setText(u"Ficheiro %1 de %2"_s.arg(numero).arg(total));
    redesenha(m_lbContaFicheiros);
}

// A sender other than FTP reports over all its files: the bar and the rate
// follow that.
void frmTransFile::remetente_Progresso(qint64 enviados, qint64 total)
{
    myFtp_Progresso(total > 0 ? int(enviados * 100 / total) : 100);
    const qint64 ms = qMax<qint64>(1, m_desde.elapsed());
    myFtp_UploadRate(int(qMin<qint64>(enviados, INT_MAX)),
                     int(qMin<qint64>(enviados * 1000 / ms, INT_MAX)));
}

void frmTransFile::registo(const QString &texto)
{
    // The client's texts may hold line breaks (and end in one): each line
    // is an entry of its own, the first one stamped with the time.
    const QString hora = u'<' + formatDate(Clock::now(), u"hh:mm:ss"_s) + u"> "_s;
    QStringList partes = texto.split(QRegularExpression(u"\\r\\n|\\r|\\n"_s));
    while (partes.size() > 1 && partes.constLast().trimmed().isEmpty())
        partes.removeLast();
    for (qsizetype i = 0; i < partes.size(); ++i) {
        auto *item =
            new QListWidgetItem(i == 0 ? hora + partes.at(i) : u"    "_s + partes.at(i).trimmed());
        item->setToolTip(texto.trimmed());
        m_Lista->addItem(item);
    }
    m_Lista->setCurrentRow(m_Lista->count() - 1);
    m_Lista->scrollToItem(m_Lista->item(m_Lista->count() - 1));
    redesenha(m_Lista);
}

// The upload call does not return to the event loop until it ends: draw the
// control now and let pending paint events run, but take no input that could
// start something else (or close the window) meanwhile.
void frmTransFile::redesenha(QWidget *controlo)
{
    controlo->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmTransFile::myFtp_Aviso(const QString &mensagem)
{
    registo(u" Aviso "_s + mensagem);
}

void frmTransFile::myFtp_Erro(const QString &mensagem)
{
    registo(u"<<ERRO>> "_s + mensagem);
}

void frmTransFile::myFtp_Progresso(int pctDone)
{
    m_Pb->setRange(0, 100);
    m_Pb->setValue(qBound(0, pctDone, 100));
    redesenha(m_Pb);
}

void frmTransFile::myFtp_UploadRate(int Tamanho, int BytesPorSegundo)
{
    m_lbUploadRate->setText(
        u"Total enviado - "_s + formatNumberForDisplay(double(Tamanho), u"###,###"_s, m_locale) +
        u" bytes - Velocidade de envio "_s +
        formatNumberForDisplay(double(BytesPorSegundo), u"###,###,###,###"_s, m_locale) +
        u" bytes/s"_s);
    redesenha(m_lbUploadRate);
}

void frmTransFile::myFtp_UploadStart(const QString &mensagem)
{
    registo(mensagem);
}

void frmTransFile::myFtp_UploadEnd(const QString &mensagem)
{
    registo(mensagem);
}

void frmTransFile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dispoe();
}

void frmTransFile::dispoe()
{
    const int largura = Twips(width());
    const int altura = Twips(height());
    const int larguraFrame = largura - 240;
    const int alturaFrame = altura - 240;
    m_FrameTrans->setGeometry(emPixeis(120, 120, larguraFrame, alturaFrame));

    const int larguraControlos = larguraFrame - 240;
    const int topoContador = 300;
    m_lbContaFicheiros->setGeometry(emPixeis(120, topoContador, larguraControlos, kAlturaContador));
    const int topoPb = topoContador + kAlturaContador + 120;
    m_Pb->setGeometry(emPixeis(120, topoPb, larguraControlos, kAlturaPb));
    const int topoRate = topoPb + kAlturaPb + 120;
    m_lbUploadRate->setGeometry(emPixeis(120, topoRate, larguraControlos, kAlturaRate));
    const int topoLista = topoRate + kAlturaRate + 120;
    m_Lista->setGeometry(
        emPixeis(120, topoLista, larguraControlos, alturaFrame - (topoLista + 240)));
}

} // namespace zunedi::gui
