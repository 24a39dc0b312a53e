#pragma once

#include "core/config/configuracao.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace zunedi::gui {

/// The SFTP account the delivery-note files go to (section "SFTP"): host,
/// port, user, password or private key, remote folder and the server's host
/// key fingerprint that the operator accepted.
///
/// The fingerprint belongs to one host and port: editing either hides it, and
/// it is stored only while the host and port are those it was accepted for.
/// "Testar / obter chave" fetches the server's key and asks the operator to
/// accept it; nothing else ever fills that field.
class ConfiguracaoSFTP : public QDialog
{
    Q_OBJECT
public:
    explicit ConfiguracaoSFTP(const QString &ficheiroConfiguracao, QWidget *parent = nullptr);

    /// The values as the fields hold them.
    config::ConfiguracaoSFTP valores() const;

public slots:
    void accept() override;
    /// Fetches the host key fingerprint of the server in the fields and asks
    /// the operator whether to accept it.
    void obtemChave();

private:
    bool chaveValeParaEndereco() const;
    void actualizaImpressao();
    void escolheChavePrivada();

    QString m_ficheiro;
    QString m_erroPassword;
    // The accepted fingerprint and the address it was accepted for.
    QString m_impressao;
    QString m_hostDaImpressao;
    int m_portaDaImpressao = 0;

    QLineEdit *m_servidor = nullptr;
    QSpinBox *m_porta = nullptr;
    QLineEdit *m_utilizador = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_chavePrivada = nullptr;
    QLineEdit *m_directoria = nullptr;
    QLineEdit *m_impressaoDigital = nullptr;
};

} // namespace zunedi::gui
