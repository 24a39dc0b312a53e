/*
 * Small helpers for building screens: a button with a style icon, the common look of listing
 * grids, a bold title label, a key filter that lets date fields take a typed day, and centring a
 * screen inside its MDI area. The only object left behind is the date filter, which the date field
 * owns and which goes with it.
 */
#include "gui/widgets/controlos.h"

#include "gui/widgets/grelha.h"

#include <QDateEdit>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

QPushButton *botaoComIcone(QWidget *parent, const QString &nome, QStyle::StandardPixmap icone,
                           const QString &texto, const QString &dica)
{
    // parent must not be null. Its style supplies the icon, and it becomes the button's parent.
    auto *b = new QPushButton(parent->style()->standardIcon(icone), texto, parent);
    b->setObjectName(nome);
    b->setToolTip(dica);
    return b;
}

void formataGrelhaListagem(Grelha *grelha)
{
    grelha->setGroupPrompt(u"Arraste para esta zona as colunas pelas quais pretende agrupar"_s);
    grelha->setFont(QFont(u"Verdana"_s, 8));
}

QLabel *criaTitulo(QWidget *parent, const QString &texto)
{
    auto *titulo = new QLabel(texto, parent);
    titulo->setObjectName(u"Titulo"_s);
    QFont grande = titulo->font();
    grande.setBold(true);
    // Example: an 8 pt font becomes 10.4 pt.
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    titulo->setFont(grande);
    return titulo;
}

namespace {

// Without it, a digit typed over the whole text, or at a cursor placed by a
// click, makes a text the field refuses, and the key is lost.
class DiaEscrito : public QObject
{
public:
    // Parented to the field, so the filter is deleted along with it.
    explicit DiaEscrito(QDateEdit *campo) : QObject(campo), m_campo(campo) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_campo && event->type() == QEvent::KeyPress) {
            const QString texto = static_cast<const QKeyEvent *>(event)->text();
            // The date edit's inner line edit holds the text, cursor and selection that the checks
            // below read.
            const QLineEdit *linha = m_campo->findChild<const QLineEdit *>();
            if (linha && texto.size() == 1 && texto.at(0).isDigit()) {
                if (linha->hasSelectedText()) {
                    // Only a selection covering the whole text is moved to the first section. A
                    // partial selection is left to the field.
                    if (linha->selectedText() == linha->text())
                        m_campo->setSelectedSection(m_campo->sectionAt(0));
                } else {
                    // Only where the digit would be refused: the second digit
                    // of a day goes on where the first one went.
                    QString novo = linha->text();
                    int posicao = linha->cursorPosition();
                    // Inserts the digit and moves the position past it, the way the text and
                    // cursor would look after typing. That is what validate is given.
                    novo.insert(posicao++, texto);
                    const QValidator *v = linha->validator();
                    // Selecting the current section makes the digit replace that section rather
                    // than being inserted and refused.
                    if (v && v->validate(novo, posicao) == QValidator::Invalid)
                        m_campo->setSelectedSection(m_campo->currentSection());
                }
            }
        }
        // Always returns false, so the field still handles the key itself once the section has
        // been selected.
        return false;
    }

private:
    QDateEdit *m_campo;
};

} // namespace

void aceitaDiaEscrito(QDateEdit *campo)
{
    campo->installEventFilter(new DiaEscrito(campo));
}

void centraNaArea(QWidget *ecra)
{
    QWidget *janela = ecra;
    // A screen inside an MDI subwindow is moved through that subwindow. A QMdiSubWindow passed in
    // directly is moved itself.
    if (!qobject_cast<QMdiSubWindow *>(ecra) && qobject_cast<QMdiSubWindow *>(ecra->parentWidget()))
        janela = ecra->parentWidget();
    if (janela->isWindow() || !janela->parentWidget())
        return;
    const QWidget *area = janela->parentWidget();
    // Example: an area 800 px wide and a window 1000 px wide give (800 - 1000) / 2 = -100, which
    // is clamped to 0, so the left edge stays visible.
    janela->move(std::max(0, (area->width() - janela->width()) / 2),
                 std::max(0, (area->height() - janela->height()) / 2));
}

} // namespace zunedi::gui
