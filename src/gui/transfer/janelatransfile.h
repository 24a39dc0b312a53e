#pragma once

#include "core/carriers/proalliance.h"

#include <QPointer>

class QWidget;

namespace zunedi::gui {

class frmTransFile;

/// The transfer window as the Torres Tir writer drives it: frmTransFile, a
/// window of its own owned by `dono` (the main window), closed when the
/// transfer ends. Used by every screen that makes that writer send.
class JanelaTransFile : public carriers::JanelaTransferencia
{
public:
    explicit JanelaTransFile(QWidget *dono);
    ~JanelaTransFile() override;

    void Start(const QString &ficheiroConfiguracao) override;
    void mostra() override;
    bool Ligacao_Abrir() override;
    void contaFicheiros(const QString &texto) override;
    bool LIgacao_enviar(const QString &ficheiro) override;
    bool Ligacao_Fechar() override;
    QString ultimoErro() const override;

private:
    QPointer<frmTransFile> m_janela;
};

} // namespace zunedi::gui
