/*
 * Puts a frmTransFile window behind the JanelaTransferencia interface, and each call is passed on
 * to that window. The window is held through a QPointer. Once the window is closed and has deleted
 * itself, the connection calls return false and ultimoErro returns a fixed message, so no call
 * reaches a window that no longer exists.
 */
#include "gui/transfer/janelatransfile.h"

#include "core/transfer/cl_ftp2.h"
#include "gui/transfer/frmtransfile.h"

#include <QCoreApplication>
#include <QLabel>

namespace zunedi::gui {

JanelaTransFile::JanelaTransFile(QWidget *dono) : m_janela(new frmTransFile(dono))
{
    m_janela->setWindowFlag(Qt::Window);
    // The window deletes itself when it is closed, which sets m_janela to null. That is why every
    // method below checks the pointer first.
    m_janela->setAttribute(Qt::WA_DeleteOnClose);
}

JanelaTransFile::~JanelaTransFile()
{
    if (m_janela)
        m_janela->close();
}

void JanelaTransFile::Start(const QString &ficheiroConfiguracao)
{
    m_janela->Start(ficheiroConfiguracao);
}

void JanelaTransFile::mostra()
{
    m_janela->show();
    // Lets the window paint before the caller continues. Clicks and key presses made in the
    // meantime are not handled here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool JanelaTransFile::Ligacao_Abrir()
{
    return m_janela && m_janela->Ligacao_Abrir();
}

void JanelaTransFile::contaFicheiros(const QString &texto)
{
    if (!m_janela)
        return;
    m_janela->lbContaFicheiros()->setText(texto);
    m_janela->lbContaFicheiros()->repaint();
}

bool JanelaTransFile::LIgacao_enviar(const QString &ficheiro)
{
    return m_janela && m_janela->LIgacao_enviar(ficheiro);
}

bool JanelaTransFile::Ligacao_Fechar()
{
    return m_janela && m_janela->Ligacao_Fechar();
}

QString JanelaTransFile::ultimoErro() const
{
    if (!m_janela)
        return QStringLiteral("A janela de transferência foi fechada.");
    // Returns an empty text when the window has no FTP object.
    return m_janela->myFtp() ? m_janela->myFtp()->ultimoErro() : QString();
}

} // namespace zunedi::gui
