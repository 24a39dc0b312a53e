/*
 * Drives the desktop start-up. The free functions prepare Qt's translations, the settings path and
 * the status text. Arranque::executa shows the splash and loops in LigaServidorSQL until a
 * verified connection opens or the operator quits. It then recovers interrupted exports, and only
 * after that hands the connection to the main window and shows it. Ampulheta is the shared wait
 * cursor: it is switched off before every dialog or message and on again for work that follows.
 * The main window is created after the first successful connection and destroyed before the
 * connection.
 */
#include "gui/app/arranque.h"

#include "core/config/configuracao.h"
#include "core/config/ligacaosql.h"
#include "core/exports/diario.h"
#include "core/exports/empresa.h"
#include "core/platform/db.h"
#include "core/platform/folders.h"
#include "gui/app/frmmain.h"
#include "gui/app/frmsplash.h"
#include "gui/config/configuracaosql.h"
#include "gui/widgets/mensagem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace zunedi::gui {

int InstalaTraducoesQt()
{
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int instaladas = 0;
    // The one installed last is asked first.
    for (const char *nome : {"qtbase_pt_BR", "qt_pt_PT"}) {
        // Each translator is parented to the application so it lives as long as the application.
        // One that fails to load or install is deleted and not counted, so the answer is 0, 1 or
        // 2.
        auto *t = new QTranslator(QCoreApplication::instance());
        if (t->load(QString::fromLatin1(nome), pasta) && QCoreApplication::installTranslator(t))
            ++instaladas;
        else
            delete t;
    }
    return instaladas;
}

QString FicheiroConfiguracaoDosArgumentos(const QStringList &argumentos,
                                          const QString &pastaPrograma)
{
    // The whole command-line text: a path with blanks arrives in pieces when
    // the shortcut does not quote it, and with its quotes when it does.
    QString caminho = argumentos.mid(1).join(u' ');
    const QString semBrancos = caminho.trimmed();
    // For example, the pieces "\"C:\\A" and "B\\x.zun\"" join to a quoted path whose outer quotes
    // are removed. A lone quote, or a quote at only one end, is kept as given.
    if (semBrancos.size() >= 2 && semBrancos.startsWith(u'"') && semBrancos.endsWith(u'"'))
        caminho = semBrancos.mid(1, semBrancos.size() - 2);
    return CaminhoConfiguracao(caminho, pastaPrograma);
}

QString TextoServidorSQL(const QString &servidor)
{
    return QStringLiteral("Servidor SQL: ") + servidor + QStringLiteral("     ");
}

/// The hourglass of the start-up. It is lifted while the operator has to act
/// (settings dialog, messages) and put back for the work that follows.
class Arranque::Ampulheta
{
public:
    // The splash is not owned and must outlive the hourglass; executa declares the hourglass after
    // the splash, so the hourglass is destroyed first.
    explicit Ampulheta(QWidget *splash) : m_splash(splash) {}
    // Restores the cursor on any way out of executa, including the early return.
    ~Ampulheta() { desliga(); }
    void liga()
    {
        // setOverrideCursor stacks, so the flag pairs each push with exactly one restore however
        // often liga or desliga are called.
        if (m_ligada)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_splash->setCursor(Qt::WaitCursor);
        m_ligada = true;
    }
    void desliga()
    {
        if (!m_ligada)
            return;
        QGuiApplication::restoreOverrideCursor();
        m_splash->unsetCursor();
        m_ligada = false;
    }

private:
    QWidget *m_splash;
    bool m_ligada = false;
};

Arranque::Arranque(QString ficheiroConfiguracao)
    : m_ficheiro(std::move(ficheiroConfiguracao)), m_db(std::make_unique<Db>())
{
}

Arranque::~Arranque()
{
    // The window goes first: it holds a reference to the connection.
    m_main.reset();
    m_db.reset();
}

bool Arranque::executa()
{
    frmSplash splash;
    splash.show();
    // Lets the splash be laid out and painted before the blocking connection work starts.
    QCoreApplication::processEvents();
    splash.repaint();

    Ampulheta ampulheta(&splash);
    ampulheta.liga();
    splash.repaint();

    splash.setAFazer(QStringLiteral("Ligar ao Servidor SQL"));
    if (!LigaServidorSQL(splash, ampulheta)) {
        m_main.reset();
        m_db->close();
        return false;
    }
    splash.setAFazer(QStringLiteral("Verificar exportações interrompidas"));
    // Recovery runs before the window receives the connection and is shown.
    const bool semDiario = recuperaExportacoes(ampulheta);
    ampulheta.desliga();

    // LigaServidorSQL creates m_main on success, so it is non-null here.
    m_main->setMybd(*m_db);
    m_main->ofereceCriarHistorico(semDiario);
    m_main->show();
    m_main->getNomeEmpresa();
    splash.close();
    return true;
}

bool Arranque::LigaServidorSQL(frmSplash &splash, Ampulheta &ampulheta)
{
    using config::ConfiguracaoSQL;
    ConfiguracaoSQL c = config::LeConfiguracaoSQL(m_ficheiro);
    // For the SqlServer engine, a password decryption error forces the dialog even when completa()
    // holds, after the error has been shown once.
    const bool semPassword =
        c.motor == ConfiguracaoSQL::Motor::SqlServer && !c.erroPassword.isEmpty();
    bool mostraDialogo = !c.completa() || semPassword;
    if (semPassword) {
        ampulheta.desliga();
        Mensagem(c.erroPassword, 0);
    }
    // Each failed attempt shows the driver's text and either returns false or reopens the dialog
    // on the next pass. Settings are re-read from the file after the dialog, so a cancelled dialog
    // retries with the same values.
    for (;;) {
        if (mostraDialogo) {
            ampulheta.desliga();
            gui::ConfiguracaoSQL dialogo(m_ficheiro, gui::ConfiguracaoSQL::Modo::Arranque, &splash);
            dialogo.exec();
            // What the dialog stored, or what was there when it was cancelled.
            c = config::LeConfiguracaoSQL(m_ficheiro);
            ampulheta.liga();
            splash.repaint();
        }
        QString erro;
        if (exports::AbreLigacaoVerificada(*m_db, c, &erro))
            break;
        ampulheta.desliga();
        if (!perguntaAlterarConfiguracao(&splash, erro))
            return false;
        mostraDialogo = true;
    }
    // Created only on the first success; later calls keep the same window.
    if (!m_main)
        m_main = std::make_unique<frmMain>(m_ficheiro);
    m_main->painel(4)->setText(TextoServidorSQL(config::LigacaoSQL(c).displayServer));
    return true;
}

bool Arranque::recuperaExportacoes(Ampulheta &ampulheta)
{
    // Stays false when disponivel itself throws, so a failed check does not make the window offer
    // to create the journal.
    bool semDiario = false;
    try {
        semDiario = !exports::Diario::disponivel(*m_db);
        // Without the journal only the abandoned temporary files are removed.
        const exports::Diario::Recuperacao r =
            exports::Diario::recupera(*m_db, exports::Diario::pastasDeSaida(m_ficheiro));
        // The cursor is lifted before any message so the operator can act on it. Each message
        // appears only when there is something to report.
        ampulheta.desliga();
        if (semDiario)
            Mensagem(exports::Diario::textoSemDiario(), 1);
        if (!r.vazia())
            Mensagem(r.texto(), 1);
    } catch (const DbError &e) {
        // The program still starts: exports work, and the next start tries again.
        ampulheta.desliga();
        Mensagem(QStringLiteral("Não foi possível verificar as exportações interrompidas.\n\n") +
                     e.message(),
                 0);
    }
    return semDiario;
}

bool Arranque::perguntaAlterarConfiguracao(QWidget *parent, const QString &erro)
{
    // The custom buttons make "Alterar a configuração" the default and "Sair" the escape, so Enter
    // retries and Esc or closing the box quits.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("EDI"),
                    QStringLiteral("Não foi possível ligar ao Servidor SQL.\n\n") + erro,
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("FalhaLigacao"));
    QPushButton *alterar =
        box.addButton(QStringLiteral("Alterar a configuração"), QMessageBox::AcceptRole);
    QPushButton *sair = box.addButton(QStringLiteral("Sair"), QMessageBox::RejectRole);
    alterar->setObjectName(QStringLiteral("btAlterar"));
    sair->setObjectName(QStringLiteral("btSair"));
    box.setDefaultButton(alterar);
    box.setEscapeButton(sair);
    box.exec();
    // Any outcome other than clicking "Alterar a configuração", including closing the box, means
    // quit.
    return box.clickedButton() == alterar;
}

} // namespace zunedi::gui
