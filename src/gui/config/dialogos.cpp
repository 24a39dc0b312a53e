/*
 * Provides the small building blocks the configuration dialogs share: the save/cancel button box,
 * named line edits, the masked password field, the warning for an unreadable stored password, a
 * guarded save and a SQLite file picker. Each widget is created with a parent, so Qt deletes it
 * together with the dialog. GravaOuAvisa wraps any of the configuration write routines and turns a
 * false result or a std::runtime_error into one message naming the file.
 */
#include "gui/config/dialogos.h"

#include "gui/widgets/mensagem.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace zunedi::gui {

QDialogButtonBox *BotoesGravarCancelar(QDialog *dialogo)
{
    auto *botoes = new QDialogButtonBox(dialogo);
    // Through AcceptRole, "Gravar" calls the dialog's accept(), which the dialogs override so that
    // they save before closing.
    QPushButton *gravar = botoes->addButton(QStringLiteral("Gravar"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelar =
        botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    gravar->setObjectName(QStringLiteral("btConf"));
    cancelar->setObjectName(QStringLiteral("btSair"));
    // Makes Return in a field activate "Gravar".
    gravar->setDefault(true);
    QObject::connect(botoes, &QDialogButtonBox::accepted, dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    return botoes;
}

QLineEdit *CampoTexto(const QString &nome, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    return e;
}

QLineEdit *CampoPassword(const QString &nome, QWidget *parent)
{
    QLineEdit *e = CampoTexto(nome, parent);
    e->setEchoMode(QLineEdit::Password);
    // These hints ask input methods not to show, remember or predict what is typed.
    e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return e;
}

QLabel *AvisoPassword(const QString &texto, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(QStringLiteral("lbErroPassword"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Created even without text, so a caller can set the text and show it later.
    l->setVisible(!texto.isEmpty());
    return l;
}

bool GravaOuAvisa(const QString &ficheiro, const std::function<bool()> &grava)
{
    QString motivo;
    try {
        // A false result and a std::runtime_error both lead to the message below; any other
        // exception propagates to the caller.
        if (grava())
            return true;
    } catch (const std::runtime_error &e) {
        // The password key file could not be read or created.
        motivo = u'\n' + QString::fromUtf8(e.what());
    }
    Mensagem(QStringLiteral("Não foi possível gravar o ficheiro de configuração\n") + ficheiro +
                 motivo,
             2);
    return false;
}

QString NotaProximoArranque()
{
    return QStringLiteral("Os novos valores são usados no próximo arranque do programa.");
}

QString EscolheFicheiroSQLite(QWidget *parent, const QString &actual)
{
    // With no current path the dialog starts in its default folder; otherwise it starts in the
    // folder of the current file.
    const QString inicial = actual.isEmpty() ? QString() : QFileInfo(actual).absolutePath();
    const QString escolhido = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Base de dados SQLite"), inicial,
        QStringLiteral("Bases de dados SQLite (*.db *.sqlite *.sqlite3);;Todos os ficheiros (*)"));
    // Converted to the platform's separators, backslashes on Windows, so the field shows the form
    // the operator expects.
    return escolhido.isEmpty() ? QString() : QDir::toNativeSeparators(escolhido);
}

} // namespace zunedi::gui
