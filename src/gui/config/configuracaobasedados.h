#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zunedi::gui {

/// Which database the program works on: the engine and the catalogue name
/// (or the SQLite file). The rest of section "SQL" (server, account, ODBC)
/// is the SQL connection dialog's and is kept as stored.
class ConfiguracaoBaseDados : public QDialog
{
    Q_OBJECT
public:
    explicit ConfiguracaoBaseDados(const QString &ficheiroConfiguracao, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    void actualizaMotor();
    void escolheFicheiro();

    QString m_ficheiro;
    QComboBox *m_motor = nullptr;
    QLineEdit *m_baseDados = nullptr;
    QPushButton *m_procurar = nullptr;
    QLabel *m_lblBaseDados = nullptr;
};

} // namespace zunedi::gui
