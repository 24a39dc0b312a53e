#pragma once

#include <QString>
#include <QStyle>

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace zunedi::gui {

class Grelha;

/// A screen button: the style's icon, a short text and a tooltip; its object
/// name is the control's own name ("btConf").
QPushButton *botaoComIcone(QWidget *parent, const QString &nome, QStyle::StandardPixmap icone,
                           const QString &texto, const QString &dica);

/// The look every listing grid shares: the group-by prompt and Verdana 8.
void formataGrelhaListagem(Grelha *grelha);

/// The heading label of a selection screen ("Titulo"), bold and a little larger.
QLabel *criaTitulo(QWidget *parent, const QString &texto);

/// A day field takes a day typed over its text: a digit typed with the whole
/// text selected goes to the day, and one that the text could not take where
/// the cursor is (after a click, nothing is selected) replaces the part under
/// the cursor. The arrows and the calendar work as ever.
void aceitaDiaEscrito(QDateEdit *campo);

/// Centres a screen in the MDI area that holds it: its MDI window (or the
/// MDI window given) moves to the middle of the area, never above or left of
/// it. A screen that is a window of its own stays where it is.
void centraNaArea(QWidget *ecra);

} // namespace zunedi::gui
