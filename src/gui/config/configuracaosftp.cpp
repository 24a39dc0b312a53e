/*
 * A dialog that edits the SFTP settings in the given file and manages the accepted server key
 * fingerprint. The fingerprint is tied to the host and port it was accepted for: m_impressao,
 * m_hostDaImpressao and m_portaDaImpressao hold that triple, and chaveValeParaEndereco checks it
 * against the fields. Both the read-only field and the saved value carry the fingerprint only
 * while both still match. obtemChave fetches the server's current key, reports when it equals the
 * accepted one, warns when it differs, and replaces the triple on a yes.
 */
#include "gui/config/configuracaosftp.h"

#include "core/transfer/sftphostkey.h"
#include "gui/config/dialogos.h"
#include "gui/widgets/mensagem.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zunedi::gui {

ConfiguracaoSFTP::ConfiguracaoSFTP(const QString &ficheiroConfiguracao, QWidget *parent)
    : QDialog(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(QStringLiteral("ConfiguracaoSFTP"));
    setWindowTitle(QStringLiteral("Servidor SFTP"));

    const config::ConfiguracaoSFTP c = config::LeConfiguracaoSFTP(m_ficheiro);
    m_erroPassword = c.erroPassword;
    m_impressao = c.ImpressaoDigital;
    // The host is trimmed here the same way as in the comparison, so spaces around the stored name
    // do not hide a stored key.
    m_hostDaImpressao = c.Servidor.trimmed();
    m_portaDaImpressao = c.Porta;

    m_servidor = CampoTexto(QStringLiteral("txtServidor"), this);
    m_servidor->setText(c.Servidor);
    m_porta = new QSpinBox(this);
    m_porta->setObjectName(QStringLiteral("txtPorta"));
    // The port is limited to the valid TCP port range.
    m_porta->setRange(1, 65535);
    m_porta->setValue(c.Porta);
    m_utilizador = CampoTexto(QStringLiteral("txtUtilizador"), this);
    m_utilizador->setText(c.Utilizador);
    m_password = CampoPassword(QStringLiteral("txtPassword"), this);
    m_password->setText(c.Password);
    m_chavePrivada = CampoTexto(QStringLiteral("txtChavePrivada"), this);
    m_chavePrivada->setText(c.ChavePrivada);
    m_chavePrivada->setPlaceholderText(QStringLiteral("vazio: entrar com a password"));
    auto *btChave = new QPushButton(QStringLiteral("..."), this);
    btChave->setObjectName(QStringLiteral("btChavePrivada"));
    btChave->setToolTip(QStringLiteral("Escolher o ficheiro da chave privada"));
    m_directoria = CampoTexto(QStringLiteral("txtDirectoria"), this);
    m_directoria->setText(c.Directoria);
    m_impressaoDigital = CampoTexto(QStringLiteral("txtImpressaoDigital"), this);
    // The field is read-only because the fingerprint changes only through obtemChave.
    m_impressaoDigital->setReadOnly(true);
    m_impressaoDigital->setPlaceholderText(QStringLiteral("nenhuma chave aceite"));

    auto *linhaChave = new QHBoxLayout;
    linhaChave->addWidget(m_chavePrivada, 1);
    linhaChave->addWidget(btChave);

    auto *btTestar = new QPushButton(QStringLiteral("Testar / obter chave"), this);
    btTestar->setObjectName(QStringLiteral("btTestar"));
    btTestar->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor:"), m_servidor);
    form->addRow(QStringLiteral("Porta:"), m_porta);
    form->addRow(QStringLiteral("Utilizador:"), m_utilizador);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Chave privada:"), linhaChave);
    form->addRow(QStringLiteral("Directoria remota:"), m_directoria);
    form->addRow(QStringLiteral("Chave do servidor:"), m_impressaoDigital);

    auto *botoes = BotoesGravarCancelar(this);
    botoes->addButton(btTestar, QDialogButtonBox::ActionRole);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(AvisoPassword(m_erroPassword, this));
    v->addWidget(botoes);

    connect(btTestar, &QPushButton::clicked, this, &ConfiguracaoSFTP::obtemChave);
    connect(btChave, &QPushButton::clicked, this, &ConfiguracaoSFTP::escolheChavePrivada);
    // Every edit of the host or port re-checks the pairing, so changing the host hides the key and
    // changing it back shows it again.
    connect(m_servidor, &QLineEdit::textChanged, this, &ConfiguracaoSFTP::actualizaImpressao);
    connect(m_porta, &QSpinBox::valueChanged, this, &ConfiguracaoSFTP::actualizaImpressao);
    // This direct call is needed because the fields were filled before the connects, so no signal
    // ran for the loaded values.
    actualizaImpressao();
    resize(560, sizeHint().height());
}

bool ConfiguracaoSFTP::chaveValeParaEndereco() const
{
    // Example: a key accepted for host A on port 22 stops matching when the port is edited to
    // 2222, so it is neither shown nor saved; setting 22 back restores it.
    return !m_impressao.isEmpty() && m_servidor->text().trimmed() == m_hostDaImpressao &&
           m_porta->value() == m_portaDaImpressao;
}

void ConfiguracaoSFTP::actualizaImpressao()
{
    m_impressaoDigital->setText(chaveValeParaEndereco() ? m_impressao : QString());
}

config::ConfiguracaoSFTP ConfiguracaoSFTP::valores() const
{
    config::ConfiguracaoSFTP c;
    c.Servidor = m_servidor->text().trimmed();
    c.Porta = m_porta->value();
    c.Utilizador = m_utilizador->text().trimmed();
    c.Password = m_password->text();
    c.ChavePrivada = m_chavePrivada->text().trimmed();
    c.Directoria = m_directoria->text().trimmed();
    // A fingerprint accepted for a different address is saved as empty.
    c.ImpressaoDigital = chaveValeParaEndereco() ? m_impressao : QString();
    if (c.Password.isEmpty())
        c.erroPassword = m_erroPassword;
    return c;
}

void ConfiguracaoSFTP::obtemChave()
{
    const QString host = m_servidor->text().trimmed();
    const int porta = m_porta->value();
    // The trimmed host must not be empty; otherwise the dialog shows a level 0 message and stops.
    if (host.isEmpty()) {
        Mensagem(QStringLiteral("Indique o servidor SFTP."), 0);
        return;
    }
    QString erro;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> impressao = transfer::obtemImpressaoDigital(host, porta, &erro);
    QGuiApplication::restoreOverrideCursor();
    // On failure, the error text filled in by obtemImpressaoDigital is shown and nothing changes.
    if (!impressao) {
        Mensagem(erro, 2);
        return;
    }
    const QString endereco = host + u':' + QString::number(porta);
    // For the same address with a matching fingerprint, the dialog only informs the user and asks
    // nothing.
    if (chaveValeParaEndereco() && transfer::impressaoDigitalConfere(m_impressao, *impressao)) {
        Mensagem(QStringLiteral("O servidor %1 apresentou a chave já aceite:\n%2")
                     .arg(endereco, *impressao),
                 1);
        return;
    }
    QString texto =
        QStringLiteral("O servidor %1 apresentou a chave\n%2\n").arg(endereco, *impressao);
    // A different key for the same address adds a warning, while a new address has no earlier key
    // to compare against.
    if (chaveValeParaEndereco())
        texto += QStringLiteral("\nATENÇÃO: é diferente da chave aceite antes:\n%1\n"
                                "Aceite-a só se souber que a chave do servidor mudou.\n")
                     .arg(m_impressao);
    texto += QStringLiteral("\nAceita esta chave?");
    // Declining leaves the accepted key and its address unchanged.
    if (!Pergunta(texto, false))
        return;
    m_impressao = *impressao;
    m_hostDaImpressao = host;
    m_portaDaImpressao = porta;
    // The new key shows at once in the read-only field, but it is written only when the dialog is
    // accepted.
    actualizaImpressao();
}

void ConfiguracaoSFTP::escolheChavePrivada()
{
    // The file dialog starts in the .ssh folder under the user's home directory.
    const QString escolhido = QFileDialog::getOpenFileName(
        this, QStringLiteral("Chave privada"), QDir::homePath() + QStringLiteral("/.ssh"));
    if (!escolhido.isEmpty())
        m_chavePrivada->setText(QDir::toNativeSeparators(escolhido));
}

void ConfiguracaoSFTP::accept()
{
    const config::ConfiguracaoSFTP c = valores();
    // The dialog closes only when the write succeeds.
    if (GravaOuAvisa(m_ficheiro, [&] { return config::GravaConfiguracaoSFTP(m_ficheiro, c); }))
        QDialog::accept();
}

} // namespace zunedi::gui
