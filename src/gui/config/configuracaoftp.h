#pragma once

#include "core/config/configuracao.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zunedi::gui {

/// The FTP account the transfer client uses (section "FTP"): server, user,
/// password (stored encrypted), remote folder, passive mode ("Tipo Ligacao"
/// "1"), the transfer type ("Modo Transferencia": "1" binary, "0" ASCII),
/// explicit FTPS ("TLS") with an optional CA file, and a connection test.
class ConfiguracaoFTP : public QDialog
{
    Q_OBJECT
public:
    explicit ConfiguracaoFTP(const QString &ficheiroConfiguracao, QWidget *parent = nullptr);

    /// The values as the fields hold them.
    config::ConfiguracaoFTP valores() const;

public slots:
    void accept() override;

private slots:
    void testaLigacao();

private:
    QString m_ficheiro;
    QString m_erroPassword;
    QLineEdit *m_servidor = nullptr;
    QLineEdit *m_utilizador = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_directoria = nullptr;
    QCheckBox *m_passivo = nullptr;
    QRadioButton *m_binario = nullptr;
    QRadioButton *m_ascii = nullptr;
    QCheckBox *m_tls = nullptr;
    QCheckBox *m_envioDirecto = nullptr;
    QLineEdit *m_ficheiroCA = nullptr;
};

} // namespace zunedi::gui
