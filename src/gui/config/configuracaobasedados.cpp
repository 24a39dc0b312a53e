/*
 * A dialog that edits the engine and the database name of the SQL settings in the given file. The
 * constructor reads the stored values and fills a combo box whose items carry the engine enum as
 * their data. actualizaMotor relabels the name field and shows the browse button only for SQLite.
 * accept reads the file again, overwrites just those two values and writes it back, closing only
 * when the write succeeds.
 */
#include "gui/config/configuracaobasedados.h"

#include "core/config/configuracao.h"
#include "gui/config/dialogos.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zunedi::gui {

using Motor = config::ConfiguracaoSQL::Motor;

ConfiguracaoBaseDados::ConfiguracaoBaseDados(const QString &ficheiroConfiguracao, QWidget *parent)
    : QDialog(parent), m_ficheiro(ficheiroConfiguracao)
{
    setObjectName(QStringLiteral("ConfiguracaoBaseDados"));
    setWindowTitle(QStringLiteral("Ligação a Base de Dados"));

    const config::ConfiguracaoSQL c = config::LeConfiguracaoSQL(m_ficheiro);

    m_motor = new QComboBox(this);
    m_motor->setObjectName(QStringLiteral("cbMotor"));
    m_motor->addItem(QStringLiteral("SQL Server"), int(Motor::SqlServer));
    m_motor->addItem(QStringLiteral("SQLite"), int(Motor::SQLite));
    // findData matches the stored engine against the items' int data to select the right entry.
    m_motor->setCurrentIndex(m_motor->findData(int(c.motor)));

    m_baseDados = CampoTexto(QStringLiteral("txtBaseDados"), this);
    m_baseDados->setText(c.BaseDados);
    m_procurar = new QPushButton(QStringLiteral("..."), this);
    m_procurar->setObjectName(QStringLiteral("btProcurar"));
    m_procurar->setToolTip(QStringLiteral("Escolher o ficheiro da base de dados"));

    auto *linhaBase = new QHBoxLayout;
    linhaBase->addWidget(m_baseDados, 1);
    linhaBase->addWidget(m_procurar);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Motor:"), m_motor);
    m_lblBaseDados = new QLabel(this);
    form->addRow(m_lblBaseDados, linhaBase);

    // The server is only displayed, because this dialog does not change it.
    auto *servidor =
        new QLabel(c.Servidor.isEmpty() ? QStringLiteral("(não indicado)") : c.Servidor, this);
    servidor->setObjectName(QStringLiteral("lbServidor"));
    form->addRow(QStringLiteral("Servidor:"), servidor);

    auto *nota = new QLabel(NotaProximoArranque(), this);
    nota->setObjectName(QStringLiteral("lbNota"));
    nota->setWordWrap(true);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(nota);
    v->addWidget(BotoesGravarCancelar(this));

    connect(m_motor, &QComboBox::currentIndexChanged, this, &ConfiguracaoBaseDados::actualizaMotor);
    connect(m_procurar, &QPushButton::clicked, this, &ConfiguracaoBaseDados::escolheFicheiro);
    // This direct call is needed because setCurrentIndex ran before the connect above, so the
    // label and the button would otherwise keep their initial state.
    actualizaMotor();
    resize(460, sizeHint().height());
}

void ConfiguracaoBaseDados::actualizaMotor()
{
    const bool sqlite = Motor(m_motor->currentData().toInt()) == Motor::SQLite;
    m_lblBaseDados->setText(sqlite ? QStringLiteral("Ficheiro SQLite:")
                                   : QStringLiteral("Base de dados:"));
    m_procurar->setVisible(sqlite);
}

void ConfiguracaoBaseDados::escolheFicheiro()
{
    const QString escolhido = EscolheFicheiroSQLite(this, m_baseDados->text());
    // An empty answer leaves the field unchanged.
    if (!escolhido.isEmpty())
        m_baseDados->setText(escolhido);
}

void ConfiguracaoBaseDados::accept()
{
    // Read again: only the two values of this dialog change.
    config::ConfiguracaoSQL c = config::LeConfiguracaoSQL(m_ficheiro);
    c.motor = Motor(m_motor->currentData().toInt());
    // The name is trimmed, so stray spaces around it are not stored.
    c.BaseDados = m_baseDados->text().trimmed();
    // GravaOuAvisa receives the write as a callback. When it reports failure, the dialog stays
    // open with the entered values kept.
    if (GravaOuAvisa(m_ficheiro, [&] { return config::GravaConfiguracaoSQL(m_ficheiro, c); }))
        QDialog::accept();
}

} // namespace zunedi::gui
