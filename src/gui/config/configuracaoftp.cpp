/*
 * A dialog that edits the FTP settings in the given file and can test them before saving. The
 * constructor loads the stored settings into the fields, and valores builds a fresh settings value
 * from them. The test button and accept both go through valores, so the test uses exactly what
 * would be saved. Yes/no settings stored as text use the strings "1" and "0", and a password read
 * error is kept and handed back while the password field is empty.
 */
#include "gui/config/configuracaoftp.h"

#include "gui/config/dialogos.h"

#include "core/transfer/cl_ftp2.h"
#include "gui/widgets/mensagem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zunedi::gui {

namespace {
// Passive mode and binary mode are stored as these two strings.
const QString kSim = QStringLiteral("1");
const QString kNao = QStringLiteral("0");
} // namespace

ConfiguracaoFTP::ConfiguracaoFTP(const QString &ficheiroConfiguracao, QWidget *parent)
    : QDialog(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(QStringLiteral("ConfiguracaoFTP"));
    setWindowTitle(QStringLiteral("Servidor FTP"));

    const config::ConfiguracaoFTP c = config::LeConfiguracaoFTP(m_ficheiro);
    // The read error is kept so that saving with an empty password field carries it forward;
    // AvisoPassword also shows it in the dialog.
    m_erroPassword = c.erroPassword;

    m_servidor = CampoTexto(QStringLiteral("txtServidor"), this);
    m_servidor->setText(c.Servidor);
    m_utilizador = CampoTexto(QStringLiteral("txtUserName"), this);
    m_utilizador->setText(c.UserName);
    m_password = CampoPassword(QStringLiteral("txtPassword"), this);
    m_password->setText(c.Password);
    m_directoria = CampoTexto(QStringLiteral("txtDirectoria"), this);
    m_directoria->setText(c.Directoria);
    m_directoria->setPlaceholderText(QStringLiteral("vazio: a pasta inicial do utilizador"));

    m_passivo = new QCheckBox(QStringLiteral("Ligação passiva"), this);
    m_passivo->setObjectName(QStringLiteral("ckPassivo"));
    // passivo() reads the stored connection type as a yes/no value.
    m_passivo->setChecked(c.passivo());

    // "1" is binary, anything else ASCII. The partner files are CR LF text whose
    // size is checked after the upload, so binary is what keeps them byte for byte.
    auto *modo = new QGroupBox(QStringLiteral("Modo de transferência"), this);
    m_binario = new QRadioButton(QStringLiteral("Binário"), modo);
    m_binario->setObjectName(QStringLiteral("opBinario"));
    m_ascii = new QRadioButton(QStringLiteral("ASCII"), modo);
    m_ascii->setObjectName(QStringLiteral("opAscii"));
    auto *grupo = new QButtonGroup(modo);
    grupo->addButton(m_binario);
    grupo->addButton(m_ascii);
    (c.ModoTransferencia == kSim ? m_binario : m_ascii)->setChecked(true);
    auto *h = new QHBoxLayout(modo);
    h->addWidget(m_binario);
    h->addWidget(m_ascii);
    h->addStretch();

    // Explicit FTPS: the server's certificate is always verified; the CA
    // file is for a server whose certificate the system does not know.
    m_tls = new QCheckBox(QStringLiteral("Usar TLS (FTPS)"), this);
    m_tls->setObjectName(QStringLiteral("ckTLS"));
    m_tls->setChecked(c.TLS);
    m_ficheiroCA = CampoTexto(QStringLiteral("txtCertificadosCA"), this);
    m_ficheiroCA->setText(c.FicheiroCA);
    m_ficheiroCA->setPlaceholderText(QStringLiteral("vazio: os certificados do sistema"));
    m_ficheiroCA->setEnabled(c.TLS);
    // The CA field is enabled only while TLS is ticked, but its text is saved either way.
    connect(m_tls, &QCheckBox::toggled, m_ficheiroCA, &QWidget::setEnabled);

    // For servers that cannot rename: the file is written where the partner
    // collects it while it is still arriving.
    m_envioDirecto =
        new QCheckBox(QStringLiteral("Enviar com o nome final (sem nome temporário)"), this);
    m_envioDirecto->setObjectName(QStringLiteral("ckEnvioDirecto"));
    m_envioDirecto->setChecked(c.EnvioDirecto);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor:"), m_servidor);
    form->addRow(QStringLiteral("Utilizador:"), m_utilizador);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Directoria remota:"), m_directoria);
    form->addRow(QString(), m_passivo);
    form->addRow(QString(), m_tls);
    form->addRow(QStringLiteral("Certificados CA:"), m_ficheiroCA);
    form->addRow(QString(), m_envioDirecto);

    QDialogButtonBox *botoes = BotoesGravarCancelar(this);
    auto *btTestar = new QPushButton(QStringLiteral("Testar ligação"), this);
    btTestar->setObjectName(QStringLiteral("btTestar"));
    // With auto-default off, pressing Enter does not run the test.
    btTestar->setAutoDefault(false);
    botoes->addButton(btTestar, QDialogButtonBox::ActionRole);
    connect(btTestar, &QPushButton::clicked, this, &ConfiguracaoFTP::testaLigacao);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(modo);
    v->addWidget(AvisoPassword(m_erroPassword, this));
    v->addWidget(botoes);
    resize(420, sizeHint().height());
}

config::ConfiguracaoFTP ConfiguracaoFTP::valores() const
{
    config::ConfiguracaoFTP c;
    // The free-text fields are trimmed, but the password is not, because spaces may be part of it.
    c.Servidor = m_servidor->text().trimmed();
    c.UserName = m_utilizador->text().trimmed();
    c.Password = m_password->text();
    c.Directoria = m_directoria->text().trimmed();
    c.TipoLigacao = m_passivo->isChecked() ? kSim : kNao;
    c.ModoTransferencia = m_binario->isChecked() ? kSim : kNao;
    c.TLS = m_tls->isChecked();
    c.FicheiroCA = m_ficheiroCA->text().trimmed();
    c.EnvioDirecto = m_envioDirecto->isChecked();
    // With an empty password and no read error, erroPassword keeps its default.
    if (c.Password.isEmpty())
        c.erroPassword = m_erroPassword;
    return c;
}

void ConfiguracaoFTP::testaLigacao()
{
    const config::ConfiguracaoFTP c = valores();
    // A local client is built just for the test; nothing is saved by it.
    transfer::cl_ftp2 ftp;
    ftp.defineConfiguracao(c);
    // The wait cursor covers only the blocking check and is restored before any message box
    // appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString erro = ftp.verificaConfiguracao();
    QGuiApplication::restoreOverrideCursor();
    // An empty error string means the connection was made.
    if (erro.isEmpty())
        Mensagem(QStringLiteral("Ligação ao servidor FTP estabelecida com sucesso."), 1);
    else
        Mensagem(QStringLiteral("Não foi possível ligar ao servidor FTP.\n") + erro, 2);
}

void ConfiguracaoFTP::accept()
{
    const config::ConfiguracaoFTP c = valores();
    // The dialog closes only when GravaOuAvisa reports that the write succeeded.
    if (GravaOuAvisa(m_ficheiro, [&] { return config::GravaConfiguracaoFTP(m_ficheiro, c); }))
        QDialog::accept();
}

} // namespace zunedi::gui
