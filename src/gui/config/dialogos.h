#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace zunedi::gui {

/// The settings dialogs' buttons: `btConf` "Gravar" (accepted) and
/// `btSair` "Cancelar" (rejected, which closes the dialog).
QDialogButtonBox *BotoesGravarCancelar(QDialog *dialogo);

/// A one-line field named `nome`.
QLineEdit *CampoTexto(const QString &nome, QWidget *parent);
/// A masked field for a password: never shown, never copied out.
QLineEdit *CampoPassword(const QString &nome, QWidget *parent);

/// The warning shown when the stored password could not be decrypted
/// (hidden when `texto` is empty).
QLabel *AvisoPassword(const QString &texto, QWidget *parent);

/// Runs one of the configuration write routines and tells the operator when
/// the file could not be written (or the password key is unusable).
/// Answers whether the values were saved.
bool GravaOuAvisa(const QString &ficheiro, const std::function<bool()> &grava);

/// Lets the operator pick a SQLite database file, starting beside `actual`.
/// Answers the chosen path (native separators) or "" when cancelled.
QString EscolheFicheiroSQLite(QWidget *parent, const QString &actual);

/// The note of the connection dialogs opened from the menu.
QString NotaProximoArranque();

} // namespace zunedi::gui
