// zunEDI desktop program: start-up, then the main window's event loop.

#include "core/platform/clock.h"
#include "gui/app/arranque.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"
#include "gui/app/mensageirogui.h"
#include "gui/app/versao.h"
#include "gui/widgets/mensagem.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    zunedi::preparaHoraLocal();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvor"));
    QApplication::setApplicationName(QStringLiteral("zunEDI"));
    // No display name: the window manager would append it to the exact title.
    QApplication::setApplicationVersion(zunedi::gui::VersaoPrograma());
    QApplication::setWindowIcon(zunedi::gui::IconePrograma());
    // The menu entry the package installs: desktops match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("zunedi"));
    zunedi::gui::InstalaTraducoesQt();

    zunedi::instalaMensageiro(std::make_shared<zunedi::gui::MensageiroGui>());
    zunedi::gui::registaEcras();

    zunedi::gui::Arranque arranque(zunedi::gui::FicheiroConfiguracaoDosArgumentos(
        QCoreApplication::arguments(), QCoreApplication::applicationDirPath()));
    if (!arranque.executa())
        return 1;
    QObject::connect(arranque.janelaPrincipal(), &zunedi::gui::frmMain::terminado, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
