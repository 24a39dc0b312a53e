/*
 * Shows the operator's messages and yes/no questions as modal Qt message boxes over the active
 * window. mostra, mostraComTitulo and mostraComDetalhes all end in mostraCaixa and differ only in
 * the title they pass (mostra and mostraComDetalhes use "EDI") and whether they give details.
 * pergunta builds its own box with Sim and Não buttons and answers whether Sim was clicked.
 */
#include "gui/app/mensageirogui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zunedi::gui {

namespace {

// Maps the message kind to the box's icon; a value outside the four cases falls through the switch
// and gets no icon, as Simples does.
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

namespace {

void mostraCaixa(const QString &texto, TipoMensagem tipo, const QString &titulo, QString detalhes)
{
    QString visivel = texto;
    const QStringList linhas = texto.split(u'\n');
    // A text of 30 lines shows its first 24 lines plus the ellipsis line, 25 in all; the whole
    // text then heads the details, before any details the caller gave.
    if (linhas.size() > MensageiroGui::kLinhasVisiveis) {
        // A message as long as the screen would push its button off it.
        visivel = QStringList(linhas.mid(0, MensageiroGui::kLinhasVisiveis - 1)).join(u'\n') +
                  QStringLiteral("\n… (o texto completo está nos detalhes)");
        detalhes = detalhes.isEmpty() ? texto : texto + QStringLiteral("\n\n") + detalhes;
    }
    QMessageBox box(icone(tipo), titulo, visivel, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("Mensagem"));
    if (!detalhes.isEmpty())
        box.setDetailedText(detalhes);
    box.exec();
}

} // namespace

void MensageiroGui::mostraComTitulo(const QString &texto, TipoMensagem tipo, const QString &titulo)
{
    mostraCaixa(texto, tipo, titulo, QString());
}

void MensageiroGui::mostraComDetalhes(const QString &texto, TipoMensagem tipo,
                                      const QString &detalhes)
{
    mostraCaixa(texto, tipo, QStringLiteral("EDI"), detalhes);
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
    // Escape and closing the box count as Não, so only a click on Sim answers true, whatever the
    // default button is.
    box.setDefaultButton(respostaPorOmissao ? sim : nao);
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

} // namespace zunedi::gui
