#pragma once

#include "core/config/configuracao.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zunedi::gui {

/// Settings of the connection to the Sage database (section "SQL"): engine,
/// server, database or SQLite file, user, password, ODBC driver and extra
/// attributes, with a connection test.
class ConfiguracaoSQL : public QDialog
{
    Q_OBJECT
public:
    /// At start-up the values are used at once; from the menu they apply at
    /// the next start, and the dialog says so.
    enum class Modo { Arranque, Menu };

    ConfiguracaoSQL(const QString &ficheiroConfiguracao, Modo modo, QWidget *parent = nullptr);

    /// The values as the fields hold them.
    config::ConfiguracaoSQL valores() const;

public slots:
    void accept() override;
    /// Opens a temporary connection with the values of the fields and reports.
    void testaLigacao();

private:
    void actualizaMotor();
    void escolheFicheiro();

    QString m_ficheiro;
    QString m_erroPassword;
    QComboBox *m_motor = nullptr;
    QLineEdit *m_servidor = nullptr;
    QLineEdit *m_baseDados = nullptr;
    QPushButton *m_procurar = nullptr;
    QLineEdit *m_utilizador = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_driver = nullptr;
    QLineEdit *m_atributos = nullptr;
    QLabel *m_lblBaseDados = nullptr;
};

} // namespace zunedi::gui
