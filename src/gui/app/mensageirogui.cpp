#include "mensageirogui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zunedi::gui {

namespace {

QMessageBox::Icon icone(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Aviso:
        return QMessageBox::Warning;
    case TipoMensagem::Informacao:
        return QMessageBox::Information;
    case TipoMensagem::Erro:
        return QMessageBox::Critical;
    case TipoMensagem::Simples:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MensageiroGui::mostra(const QString &texto, TipoMensagem tipo)
{
    mostraComTitulo(texto, tipo, QStringLiteral("EDI"));
}

void MensageiroGui::mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo)
{
    QMessageBox box(icone(tipo), titulo, texto, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("Mensagem"));
    box.exec();
}

bool MensageiroGui::pergunta(const QString &texto, bool respostaPorOmissao)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("EDI"), texto, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("Pergunta"));
    QPushButton *sim = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *nao = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    sim->setObjectName(QStringLiteral("btSim"));
    nao->setObjectName(QStringLiteral("btNao"));
    box.setDefaultButton(respostaPorOmissao ? sim : nao);
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

} // namespace zunedi::gui
