/*
 * The document processing screen: the operator gives a document type, series and year, may narrow
 * the run by number range, date range and customer range, and `btConf` exports the chosen
 * documents. Leaving the series field loads the ranges of that type, series and year from the
 * database into the fields. The type field is checked on Tab, Enter and focus loss, and the list
 * buttons open search lists that fill their fields. `ProcessaDocumentos` builds an
 * `edi::SeleccaoDocumentos` from the screen, runs `edi::ProcessamentoDocumentos` with a progress
 * bar and reports failures in one message. `m_aProcessar` blocks new runs, list opening, focus
 * checks and closing while a run is on the stack, and `m_aFechar` stops the focus checks once the
 * screen is closing.
 */
#include "gui/edi/frmprocessamento.h"

#include "core/config/configuracao.h"
#include "core/edi/processamento.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/widgets/listapesquisa.h"
#include "gui/widgets/mensagem.h"

#include "gui/widgets/controlos.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

// Object name of an array control, the index as a suffix: nome("campo", 3) gives "campo_3".
QString nome(const QString &controlo, int indice)
{
    return controlo + u'_' + QString::number(indice);
}

// Used by the focus-out checks so that opening a list or a message box does not validate or refill
// the field.
bool saidaDeCampo(Qt::FocusReason r)
{
    // Focus taken by another window (a list, a message box) is not leaving the field.
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

} // namespace

frmProcessamento::frmProcessamento(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"frmProcessamento"_s);
    setWindowTitle(u"Processamento"_s);

    m_Frame1 = new QFrame(this);
    m_Frame1->setObjectName(u"Frame1"_s);
    m_Frame1->setFrameShape(QFrame::StyledPanel);
    // Index 1 is the number filter and index 0 the date filter, as `Ck_Click` reads them; the loop
    // below only names and connects these boxes.
    m_Ck[1] = new QCheckBox(u"Por Número"_s, m_Frame1);
    m_Ck[0] = new QCheckBox(u"Por Data"_s, m_Frame1);
    auto *filtros = new QHBoxLayout(m_Frame1);
    filtros->addWidget(m_Ck[1]);
    filtros->addWidget(m_Ck[0]);
    filtros->addStretch();

    m_Frame2 = new QFrame(this);
    m_Frame2->setObjectName(u"Frame2"_s);
    m_Frame2->setFrameShape(QFrame::StyledPanel);

    static const char16_t *const legendas[] = {
        u"Documento",        u"Série",          u"Data Inicial",
        u"Data Final",       u"Número Inicial", u"Número Final",
        u"Primeiro Cliente", u"Último Cliente", u"Ano"};
    for (int i = 0; i < int(m_Label1.size()); ++i) {
        // Legend i goes to label i; labels are tied to their fields by `buddy` below, not by index
        // (label 4, "Número Inicial", belongs to field 2).
        m_Label1[i] = new QLabel(QString::fromUtf16(legendas[i]), m_Frame2);
        m_Label1[i]->setObjectName(nome(u"Label1"_s, i));
    }
    for (int i = 0; i < int(m_campo.size()); ++i) {
        m_campo[i] = new QLineEdit(m_Frame2);
        m_campo[i]->setObjectName(nome(u"campo"_s, i));
        // The filter gives these fields Enter, Esc and F4 handling and the focus-out checks of the
        // type and series.
        m_campo[i]->installEventFilter(this);
    }
    // Widths of the Sage columns behind each field.
    m_campo[0]->setMaxLength(3);
    m_campo[1]->setMaxLength(10);
    m_campo[4]->setMaxLength(15);
    m_campo[5]->setMaxLength(15);
    m_campo[6]->setMaxLength(4);
    // Up to nine digits, or nothing, for the number fields 2 and 3 and the year field 6; the
    // year's own length limit of 4 stops it before the pattern does.
    const QRegularExpression algarismos(u"[0-9]{0,9}"_s);
    for (int i : {2, 3, 6})
        m_campo[i]->setValidator(new QRegularExpressionValidator(algarismos, m_campo[i]));
    m_campo[0]->setToolTip(u"F4: lista de documentos"_s);

    for (int i = 0; i < int(m_DTCampo.size()); ++i) {
        m_DTCampo[i] = new QDateEdit(m_Frame2);
        m_DTCampo[i]->setObjectName(nome(u"DTCampo"_s, i));
        m_DTCampo[i]->setCalendarPopup(true);
        m_DTCampo[i]->setDisplayFormat(u"dd/MM/yyyy"_s);
        aceitaDiaEscrito(m_DTCampo[i]);
        m_DTCampo[i]->installEventFilter(this);
    }
    for (int i = 0; i < int(m_btLista.size()); ++i) {
        m_btLista[i] = botaoComIcone(m_Frame2, nome(u"btLista"_s, i),
                                     QStyle::SP_FileDialogContentsView, QString(), u"Lista"_s);
        // The lists are opened by mouse (or F4 on the type): Enter and Tab
        // go from field to field.
        m_btLista[i]->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value, so each button opens its own list: 0 the types, 1 and 2
        // the numbers, 3 and 4 the customers.
        connect(m_btLista[i], &QPushButton::clicked, this, [this, i] { btLista_Click(i); });
    }
    for (int i = 0; i < int(m_Ck.size()); ++i) {
        m_Ck[i]->setObjectName(nome(u"Ck"_s, i));
        m_Ck[i]->installEventFilter(this);
        connect(m_Ck[i], &QCheckBox::toggled, this, [this, i] { Ck_Click(i); });
    }

    const auto buddy = [this](int label, QWidget *w) { m_Label1[label]->setBuddy(w); };
    buddy(0, m_campo[0]);
    buddy(1, m_campo[1]);
    buddy(8, m_campo[6]);
    buddy(4, m_campo[2]);
    buddy(5, m_campo[3]);
    buddy(2, m_DTCampo[0]);
    buddy(3, m_DTCampo[1]);
    buddy(6, m_campo[4]);
    buddy(7, m_campo[5]);

    // Field with its list button, side by side.
    const auto comLista = [](QWidget *campo, QPushButton *lista) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(campo, 1);
        if (lista)
            h->addWidget(lista);
        return h;
    };
    // Rows: type, series and year; the number range; the date range; the customer range.
    auto *g = new QGridLayout(m_Frame2);
    g->addWidget(m_Label1[0], 0, 0);
    g->addLayout(comLista(m_campo[0], m_btLista[0]), 0, 1);
    g->addWidget(m_Label1[1], 0, 2);
    g->addWidget(m_campo[1], 0, 3);
    g->addWidget(m_Label1[8], 0, 4);
    g->addWidget(m_campo[6], 0, 5);
    g->addWidget(m_Label1[4], 1, 0);
    g->addLayout(comLista(m_campo[2], m_btLista[1]), 1, 1);
    g->addWidget(m_Label1[5], 1, 2);
    g->addLayout(comLista(m_campo[3], m_btLista[2]), 1, 3);
    g->addWidget(m_Label1[2], 2, 0);
    g->addWidget(m_DTCampo[0], 2, 1);
    g->addWidget(m_Label1[3], 2, 2);
    g->addWidget(m_DTCampo[1], 2, 3);
    g->addWidget(m_Label1[6], 3, 0);
    g->addLayout(comLista(m_campo[4], m_btLista[3]), 3, 1);
    g->addWidget(m_Label1[7], 3, 2);
    g->addLayout(comLista(m_campo[5], m_btLista[4]), 3, 3);

    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogApplyButton, u"Processar"_s,
                             u"Processar os documentos seleccionados"_s);
    m_btSair = botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s,
                             u"Fechar sem processar"_s);
    m_Pb = new QProgressBar(this);
    m_Pb->setObjectName(u"Pb"_s);
    m_Pb->hide();

    auto *fundo = new QHBoxLayout;
    fundo->addWidget(m_Pb, 1);
    fundo->addStretch();
    fundo->addWidget(m_btConf);
    fundo->addWidget(m_btSair);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Frame1);
    principal->addWidget(m_Frame2);
    principal->addStretch();
    principal->addLayout(fundo);

    // The tab order follows the rows of the grid; `vizinho` walks the focus chain this order sets.
    const QList<QWidget *> ordem = {m_campo[0], m_campo[1], m_campo[6],   m_Ck[1],      m_campo[2],
                                    m_campo[3], m_Ck[0],    m_DTCampo[0], m_DTCampo[1], m_campo[4],
                                    m_campo[5], m_btConf,   m_btSair};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem.at(i - 1), ordem.at(i));
    // Focusing the screen itself lands on the type field.
    setFocusProxy(m_campo[0]);

    connect(m_btConf, &QPushButton::clicked, this, &frmProcessamento::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmProcessamento::btSair_Click);

    // Filters start off: every document of the type, series, year and customers.
    Ck_Click(0);
    Ck_Click(1);
    PreparaEcran();
    // Not smaller than 560 by 240 pixels, even when the layout's hint is smaller.
    resize(sizeHint().expandedTo(QSize(560, 240)));
}

frmProcessamento::~frmProcessamento() = default;

void frmProcessamento::Mostra()
{
    show();
    m_campo[0]->setFocus();
}

void frmProcessamento::PreparaEcran()
{
    // Both dates start on today and the year on the current year; the range fields keep whatever
    // they hold.
    const QDate hoje = Clock::today();
    m_DTCampo[0]->setDate(hoje);
    m_DTCampo[1]->setDate(hoje);
    m_campo[6]->setText(QString::number(hoje.year()));
}

void frmProcessamento::CarregaLimites()
{
    // Does nothing when `bd` is null.
    if (!bd)
        return;
    try {
        // A year that is not a number reaches the query as 0, since `toInt` answers 0 on failure.
        const edi::Limites l = edi::CarregaLimites(*bd, m_campo[0]->text(), m_campo[1]->text(),
                                                   m_campo[6]->text().toInt());
        m_campo[2]->setText(l.numeroInicial);
        m_campo[3]->setText(l.numeroFinal);
        m_DTCampo[0]->setDate(l.dataInicial);
        m_DTCampo[1]->setDate(l.dataFinal);
        m_campo[4]->setText(l.primeiroCliente);
        m_campo[5]->setText(l.ultimoCliente);
    } catch (const DbError &e) {
        // A database error is shown and leaves the fields as they were.
        Mensagem(e.message(), 2);
    }
}

bool frmProcessamento::campo0Valido()
{
    // An empty type, or a null `bd`, is refused without a message; only database errors are
    // reported.
    if (m_campo[0]->text().trimmed().isEmpty() || !bd)
        return false;
    try {
        return edi::TipoDocumentoValido(*bd, m_campo[0]->text());
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        return false;
    }
}

void frmProcessamento::validaSerie()
{
    // An empty series becomes "1", so leaving the series always reloads the ranges, overwriting
    // any typed range.
    if (m_campo[1]->text().trimmed().isEmpty())
        m_campo[1]->setText(u"1"_s);
    CarregaLimites();
}

void frmProcessamento::Ck_Click(int indice)
{
    // Checked box enables its controls, unchecked disables them: the number fields with their list
    // buttons and labels, or the two dates with their labels.
    const QList<QWidget *> controlos =
        indice == 1 ? QList<QWidget *>{m_campo[2],   m_campo[3],  m_btLista[1],
                                       m_btLista[2], m_Label1[4], m_Label1[5]}
                    : QList<QWidget *>{m_DTCampo[0], m_DTCampo[1], m_Label1[2], m_Label1[3]};
    for (QWidget *w : controlos)
        w->setEnabled(m_Ck[indice]->isChecked());
}

void frmProcessamento::btLista_Click(int indice)
{
    // Lists are not opened during a run.
    if (!bd || m_aProcessar)
        return;
    // The number and customer lists depend on the type and series, so an empty one of those takes
    // the focus instead.
    if (indice >= 1) {
        for (int i : {0, 1}) {
            if (m_campo[i]->text().trimmed().isEmpty()) {
                m_campo[i]->setFocus();
                return;
            }
        }
    }
    const QString tipo = m_campo[0]->text();
    const QString serie = m_campo[1]->text();
    const int ano = m_campo[6]->text().toInt();
    QString titulo;
    RecordSet rs;
    try {
        if (indice == 0) {
            titulo = u"Lista de Documentos"_s;
            rs = edi::ListaTiposDocumento(*bd);
        } else if (indice <= 2) {
            titulo = u"Lista de Números de Documento"_s;
            rs = edi::ListaNumerosDocumento(*bd, tipo, serie, ano);
        } else {
            titulo = u"Lista de Clientes"_s;
            rs = edi::ListaClientes(*bd, tipo, serie, ano);
        }
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        return;
    }

    const QString escolha = ListaPesquisa::Escolhe(titulo, std::move(rs), this);
    // List index to field: 0 fills field 0, 1 to 4 fill fields 2 to 5 (index + 1).
    QLineEdit *alvo = indice == 0 ? m_campo[0] : m_campo[indice + 1];
    // An empty choice is a cancelled list; the field keeps its text.
    if (escolha.isEmpty()) {
        alvo->setFocus();
        return;
    }
    alvo->setText(escolha);
    alvo->selectAll();
    alvo->setFocus();
    // On to the next field, as Enter would go; a type that is not accepted stays.
    if (alvo == m_campo[0] && !campo0Valido())
        return;
    if (QWidget *seguinte = vizinho(alvo, true))
        seguinte->setFocus(Qt::TabFocusReason);
}

void frmProcessamento::btConf_Click()
{
    if (m_aProcessar)
        return;
    // The type is checked again here: a mouse click on the button does not
    // wait for the field's own check.
    if (!campo0Valido()) {
        m_campo[0]->setFocus();
        return;
    }
    ProcessaDocumentos();
    // After the run the dates and year go back to today.
    PreparaEcran();
    m_campo[0]->setFocus();
}

void frmProcessamento::btSair_Click()
{
    close();
}

void frmProcessamento::ProcessaDocumentos()
{
    if (!bd || m_aProcessar)
        return;

    edi::SeleccaoDocumentos s;
    s.tipo = m_campo[0]->text();
    s.serie = m_campo[1]->text();
    bool anoOk = false;
    // Unlike `CarregaLimites`, the run refuses a year that does not parse.
    s.ano = m_campo[6]->text().toInt(&anoOk);
    if (!anoOk) {
        Mensagem(u"Indique o ano dos documentos."_s, 0);
        m_campo[6]->setFocus();
        return;
    }
    s.clienteDe = m_campo[4]->text();
    s.clienteAte = m_campo[5]->text();
    s.porNumero = m_Ck[1]->isChecked();
    if (s.porNumero) {
        bool deOk = false, ateOk = false;
        // Both ends must be numbers only when filtering by number; the focus goes to the first bad
        // end (field 2, else field 3).
        s.numeroDe = m_campo[2]->text().toLongLong(&deOk);
        s.numeroAte = m_campo[3]->text().toLongLong(&ateOk);
        if (!deOk || !ateOk) {
            Mensagem(u"Indique o número inicial e o número final."_s, 0);
            m_campo[deOk ? 3 : 2]->setFocus();
            return;
        }
    }
    s.porData = m_Ck[0]->isChecked();
    // Dates are copied always; `porData` tells the run whether to use them.
    s.dataDe = m_DTCampo[0]->date();
    s.dataAte = m_DTCampo[1]->date();

    // Set before disabling the screen: disabling moves the focus, and the focus-out checks must
    // not run then.
    m_aProcessar = true;
    setEnabled(false);
    // Whatever happens in the run, the screen comes back usable.
    struct Reactiva {
        frmProcessamento *ecra;
        ~Reactiva()
        {
            ecra->m_Pb->hide();
            ecra->setEnabled(true);
            ecra->m_aProcessar = false;
        }
    };
    edi::ResultadoProcessamento r;
    {
        Reactiva reactiva{this};
        try {
            // The export type is read from the configuration file on each run.
            const int tipo = config::LeTipoExportacao(ficheiroConfiguracao);
            edi::ProcessamentoDocumentos run(*bd, ficheiroConfiguracao,
                                             &exports::criaEscritorDocumento);
            // The run object lives only in this block, so its progress connection ends with it.
            connect(&run, &edi::ProcessamentoDocumentos::Progresso, this,
                    &frmProcessamento::processaProgresso);
            m_ritmo.reinicia();
            r = run.Processa(tipo, s);
            // The bar counts one step past the documents: the files closed.
            if (r.erro.isEmpty() && !r.semDocumentos)
                RitmoProgresso::termina(m_Pb);
        } catch (const std::exception &e) {
            // A `DbError` gives its own message, any other exception its `what()` text.
            const auto *dbe = dynamic_cast<const DbError *>(&e);
            r.erro = dbe ? dbe->message() : QString::fromUtf8(e.what());
        }
    }

    // No documents gives only this message; errors and failures are not reported then.
    if (r.semDocumentos) {
        mensageiro().mostraComTitulo(u"Não existem documentos para processar"_s, TipoMensagem::Erro,
                                     u"zun_EDI"_s);
        return;
    }
    // One message for the whole run: the failures grouped by cause, every
    // document left out in its details.
    QStringList partes;
    if (!r.erro.isEmpty())
        partes << r.erro;
    if (!r.falhas.isEmpty())
        partes << r.resumoFalhas();
    if (!partes.isEmpty())
        mensageiro().mostraComDetalhes(partes.join(u"\n\n"_s), TipoMensagem::Erro,
                                       r.falhas.size() > 1 ? r.detalhesFalhas() : QString());
}

void frmProcessamento::processaProgresso(int atual, int total)
{
    // The bar runs from 0 to total + 1: with 10 documents its maximum is 11, the last step given
    // by `termina` once the files are closed.
    m_ritmo.avanca(m_Pb, atual, total, 0, total + 1);
}

// Walks the focus chain from `de`, forwards or backwards, to the first widget inside this screen
// that takes Tab focus, is enabled, visible and has no focus proxy; a full loop back to `de`
// without one answers null.
QWidget *frmProcessamento::vizinho(QWidget *de, bool next) const
{
    QWidget *w = de;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this) && !w->focusProxy())
            return w;
    } while (w != de);
    return nullptr;
}

bool frmProcessamento::focusNextPrevChild(bool next)
{
    // The application's focus may be in another window, such as a list; then this screen's own
    // focus child is used.
    QWidget *atual = QApplication::focusWidget();
    if (!atual || !isAncestorOf(atual))
        atual = focusWidget();
    if (!atual)
        return QWidget::focusNextPrevChild(next);
    // An empty or refused document type keeps the focus.
    if (atual == m_campo[0] && !campo0Valido())
        return true;
    // Round the screen's own controls, in their tab order.
    if (QWidget *w = vizinho(atual, next))
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool frmProcessamento::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        // Only fields, check boxes and date edits get the key handling; buttons keep their own.
        const bool campo = std::find(m_campo.cbegin(), m_campo.cend(), watched) != m_campo.cend();
        const bool navegavel =
            campo || std::find(m_Ck.cbegin(), m_Ck.cend(), watched) != m_Ck.cend() ||
            std::find(m_DTCampo.cbegin(), m_DTCampo.cend(), watched) != m_DTCampo.cend();
        // Keys with modifiers, such as Shift+Tab, pass through untouched.
        if (navegavel && tecla->modifiers() == Qt::NoModifier) {
            switch (tecla->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                focusNextPrevChild(true);
                return true;
            case Qt::Key_Escape:
                // Esc on the year field closes the screen; anywhere else it goes back one field,
                // as Shift+Tab.
                if (watched == m_campo[6])
                    close();
                else
                    focusNextPrevChild(false);
                return true;
            case Qt::Key_F4:
                if (watched == m_campo[0]) {
                    btLista_Click(0);
                    return true;
                }
                break;
            default:
                break;
            }
        }
    } else if (event->type() == QEvent::FocusOut && !m_aProcessar && !m_aFechar) {
        const auto *foco = static_cast<QFocusEvent *>(event);
        // The series is checked on any real exit, Tab and Enter included, which reloads the
        // ranges.
        if (watched == m_campo[1] && saidaDeCampo(foco->reason())) {
            validaSerie();
        } else if (watched == m_campo[0] && saidaDeCampo(foco->reason()) &&
                   foco->reason() != Qt::TabFocusReason &&
                   foco->reason() != Qt::BacktabFocusReason &&
                   QApplication::focusWidget() != m_btSair && !campo0Valido()) {
            // Left by a click elsewhere: back to the field (Tab and Enter never leave it).
            QTimer::singleShot(0, m_campo[0], [this] {
                // The state is checked again when the deferred call runs, since the screen may
                // have closed or started a run meanwhile.
                if (!m_aFechar && !m_aProcessar && isVisible())
                    m_campo[0]->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmProcessamento::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred only on the first show; later shows keep the place the operator left it at.
    if (!m_centrado) {
        m_centrado = true;
        // After the MDI window has taken its final size.
        QTimer::singleShot(0, this, [this] { centraNaArea(this); });
    }
}

void frmProcessamento::closeEvent(QCloseEvent *event)
{
    // The run is on the stack of btConf: the screen must outlive it.
    if (m_aProcessar) {
        // Closing is refused while a run is on the stack.
        event->ignore();
        return;
    }
    // Set before closing so the focus losses that closing causes skip the type and series checks.
    m_aFechar = true;
    QWidget::closeEvent(event);
}

} // namespace zunedi::gui
