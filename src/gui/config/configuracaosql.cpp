/*
 * Builds a modal dialog that reads the SQL connection section from the configuration file, shows
 * it in editable fields and writes it back when the operator saves. The constructor loads the
 * stored values once with LeConfiguracaoSQL and remembers any password-decryption error. valores()
 * turns the fields back into a config::ConfiguracaoSQL. testaLigacao and accept both start from
 * it, so a test always uses exactly what would be saved, unsaved edits included. actualizaMotor
 * switches the form between the server-based and the file-based engine each time the combo
 * changes. The dialog closes only when GravaOuAvisa reports that the write succeeded.
 */
#include "gui/config/configuracaosql.h"

#include "core/exports/empresa.h"
#include "core/platform/db.h"
#include "gui/config/dialogos.h"
#include "gui/widgets/mensagem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zunedi::gui {

using Motor = config::ConfiguracaoSQL::Motor;

ConfiguracaoSQL::ConfiguracaoSQL(const QString &ficheiroConfiguracao, Modo modo, QWidget *parent)
    : QDialog(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(QStringLiteral("ConfiguracaoSQL"));
    setWindowTitle(QStringLiteral("Ligação ao Servidor SQL"));

    const config::ConfiguracaoSQL c = config::LeConfiguracaoSQL(m_ficheiro);
    // Kept so that valores() can carry the stored error forward while the password field stays
    // empty.
    m_erroPassword = c.erroPassword;

    m_motor = new QComboBox(this);
    m_motor->setObjectName(QStringLiteral("cbMotor"));
    // Each entry's data holds the Motor value as an int, so the stored engine maps to its entry
    // whatever the order of the entries.
    m_motor->addItem(QStringLiteral("SQL Server"), int(Motor::SqlServer));
    m_motor->addItem(QStringLiteral("SQLite"), int(Motor::SQLite));
    // findData answers -1 for an engine the list has no entry for, which leaves no entry selected.
    m_motor->setCurrentIndex(m_motor->findData(int(c.motor)));

    m_servidor = CampoTexto(QStringLiteral("txtServidor"), this);
    m_servidor->setText(c.Servidor);
    m_servidor->setPlaceholderText(QStringLiteral("servidor\\instância ou servidor,porta"));
    m_baseDados = CampoTexto(QStringLiteral("txtBaseDados"), this);
    m_baseDados->setText(c.BaseDados);
    // Shown only for SQLite; actualizaMotor sets its visibility.
    m_procurar = new QPushButton(QStringLiteral("..."), this);
    m_procurar->setObjectName(QStringLiteral("btProcurar"));
    m_procurar->setToolTip(QStringLiteral("Escolher o ficheiro da base de dados"));
    m_utilizador = CampoTexto(QStringLiteral("txtUtilizador"), this);
    m_utilizador->setText(c.Utilizador);
    m_password = CampoPassword(QStringLiteral("txtPassword"), this);
    m_password->setText(c.Password);
    m_driver = CampoTexto(QStringLiteral("txtDriverODBC"), this);
    m_driver->setText(c.DriverODBC);
    m_atributos = CampoTexto(QStringLiteral("txtAtributosODBC"), this);
    m_atributos->setText(c.AtributosODBC);
    m_atributos->setPlaceholderText(QStringLiteral("Chave=Valor;Chave=Valor"));

    auto *linhaBase = new QHBoxLayout;
    linhaBase->addWidget(m_baseDados, 1);
    linhaBase->addWidget(m_procurar);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Motor:"), m_motor);
    form->addRow(QStringLiteral("Servidor:"), m_servidor);
    // Created without text; actualizaMotor names it after the selected engine.
    m_lblBaseDados = new QLabel(this);
    form->addRow(m_lblBaseDados, linhaBase);
    form->addRow(QStringLiteral("Utilizador:"), m_utilizador);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Controlador ODBC:"), m_driver);
    form->addRow(QStringLiteral("Atributos ODBC:"), m_atributos);

    auto *btTestar = new QPushButton(QStringLiteral("Testar ligação"), this);
    btTestar->setObjectName(QStringLiteral("btTestar"));
    // Keeps the test button from becoming the default button when it has the focus, so Return
    // keeps activating "Gravar", which BotoesGravarCancelar made the default.
    btTestar->setAutoDefault(false);

    auto *botoes = BotoesGravarCancelar(this);
    // ActionRole puts it in the box without wiring it to accept or reject the dialog.
    botoes->addButton(btTestar, QDialogButtonBox::ActionRole);
    connect(btTestar, &QPushButton::clicked, this, &ConfiguracaoSQL::testaLigacao);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    // AvisoPassword hides the label when no decryption error was stored.
    v->addWidget(AvisoPassword(m_erroPassword, this));
    // Only a dialog opened from the menu warns that the values apply at the next start.
    if (modo == Modo::Menu) {
        auto *nota = new QLabel(NotaProximoArranque(), this);
        nota->setObjectName(QStringLiteral("lbNota"));
        nota->setWordWrap(true);
        v->addWidget(nota);
    }
    v->addWidget(botoes);

    // Connected after the combo was filled, so the initial selection raised no call; the explicit
    // actualizaMotor call below brings the labels and enabled states in line once.
    connect(m_motor, &QComboBox::currentIndexChanged, this, &ConfiguracaoSQL::actualizaMotor);
    connect(m_procurar, &QPushButton::clicked, this, &ConfiguracaoSQL::escolheFicheiro);
    actualizaMotor();
    // Fixed width in pixels; the height is whatever the layout asks for.
    resize(520, sizeHint().height());
}

config::ConfiguracaoSQL ConfiguracaoSQL::valores() const
{
    config::ConfiguracaoSQL c;
    // The engine comes from the item data, not from the index, matching how the combo was filled.
    c.motor = Motor(m_motor->currentData().toInt());
    c.Servidor = m_servidor->text().trimmed();
    c.BaseDados = m_baseDados->text().trimmed();
    c.Utilizador = m_utilizador->text().trimmed();
    // Not trimmed: leading or trailing spaces may belong to the password.
    c.Password = m_password->text();
    c.DriverODBC = m_driver->text().trimmed();
    // An emptied driver field falls back to the driver of a default-constructed configuration
    // instead of being saved empty.
    if (c.DriverODBC.isEmpty())
        c.DriverODBC = config::ConfiguracaoSQL{}.DriverODBC;
    c.AtributosODBC = m_atributos->text().trimmed();
    // An unreadable stored password is kept unless a new one was typed.
    if (c.Password.isEmpty())
        c.erroPassword = m_erroPassword;
    return c;
}

void ConfiguracaoSQL::actualizaMotor()
{
    const bool sqlite = Motor(m_motor->currentData().toInt()) == Motor::SQLite;
    // Same label cell, two meanings: the database name for SQL Server, the file path for SQLite.
    m_lblBaseDados->setText(sqlite ? QStringLiteral("Ficheiro SQLite:")
                                   : QStringLiteral("Base de dados:"));
    m_procurar->setVisible(sqlite);
    // For SQLite these fields are only disabled and keep their text, so valores() still returns
    // them and switching back to SQL Server shows them unchanged.
    for (QWidget *w : {static_cast<QWidget *>(m_servidor), static_cast<QWidget *>(m_utilizador),
                       static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_driver),
                       static_cast<QWidget *>(m_atributos)})
        w->setEnabled(!sqlite);
}

void ConfiguracaoSQL::escolheFicheiro()
{
    // The picker opens beside the current path; an empty answer means cancelled, and the field
    // keeps its value.
    const QString escolhido = EscolheFicheiroSQLite(this, m_baseDados->text());
    if (!escolhido.isEmpty())
        m_baseDados->setText(escolhido);
}

void ConfiguracaoSQL::testaLigacao()
{
    QString erro;
    QString empresa;
    bool ok = false;
    {
        // The wait cursor covers only the connection attempt; it is restored inside the block,
        // before any message box appears.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Destroyed at the end of this block, so the test connection is gone before the result is
        // shown.
        Db teste; // a connection of its own, closed when the test ends
        ok = exports::AbreLigacaoVerificada(teste, valores(), &erro);
        if (ok) {
            // A failure while reading the company name does not turn a working connection into a
            // failed test; the name is only left out.
            try {
                empresa = exports::NomeEmpresa(teste).value_or(QString());
            } catch (const DbError &) {
            }
        }
        QGuiApplication::restoreOverrideCursor();
    }
    // With a working connection and no company name found, only the success line is shown.
    if (ok)
        Mensagem(QStringLiteral("Ligação estabelecida com sucesso.") +
                     (empresa.isEmpty() ? QString() : QStringLiteral("\nEmpresa: ") + empresa),
                 1);
    else
        Mensagem(QStringLiteral("Não foi possível ligar ao Servidor SQL.\n") + erro, 2);
}

void ConfiguracaoSQL::accept()
{
    // On a failed write GravaOuAvisa has already told the operator, and the dialog stays open with
    // the edits intact.
    const config::ConfiguracaoSQL c = valores();
    if (GravaOuAvisa(m_ficheiro, [&] { return config::GravaConfiguracaoSQL(m_ficheiro, c); }))
        QDialog::accept();
}

} // namespace zunedi::gui
