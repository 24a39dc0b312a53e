/*
 * Builds the sales-map screen: two date edits and an extract button in a frame, export and close
 * buttons, a grid hidden until an extraction yields rows, and a totals label. Mostra creates the
 * Zeradazaru query object with the connection once and sets the range from the first of the
 * current month to today. btExtrair asks that object for a compact table over the range and hands
 * it to the grid, enabling export only when rows came back. btConf saves the grid through
 * GravaFicheiroInteiro to a path built from the configured folder and today's date, and reports a
 * pending or failed export by message.
 */
#include "gui/edi/frmsal.h"

#include "gui/app/versao.h"

#include "core/config/configuracao.h"
#include "core/edi/zeradazaru.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/db.h"
#include "core/platform/recordset.h"
#include "core/platform/tabelacompacta.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/grelha.h"
#include "gui/widgets/mensagem.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

// Object name of one element of a control array: nome("Titulo", 1) gives "Titulo_1".
QString nome(const QString &controlo, int indice)
{
    return controlo + u'_' + QString::number(indice);
}

/// The wait cursor while the database works.
class CursorEspera
{
public:
    // The constructor pushes the wait cursor and the destructor pops it. A query that throws
    // inside a try block therefore still restores the cursor as the block unwinds. Copying is
    // deleted so that each push is popped exactly once.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace

frmSal::frmSal(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"frmSal"_s);
    setWindowTitle(u"Processamento"_s);

    m_Frame = new QFrame(this);
    m_Frame->setObjectName(u"Frame"_s);
    m_Frame->setFrameShape(QFrame::StyledPanel);
    const QString titulos[] = {u"Data Inicial"_s, u"Data Final"_s};
    auto *datas = new QGridLayout(m_Frame);
    // Column i holds title i above date edit i; the buddy lets the title's mnemonic move the focus
    // to its date.
    for (int i = 0; i < 2; ++i) {
        m_Titulo[i] = new QLabel(titulos[i], m_Frame);
        m_Titulo[i]->setObjectName(nome(u"Titulo"_s, i));
        m_CampoData[i] = new QDateEdit(m_Frame);
        m_CampoData[i]->setObjectName(nome(u"CampoData"_s, i));
        m_CampoData[i]->setCalendarPopup(true);
        m_CampoData[i]->setDisplayFormat(u"dd-MM-yyyy"_s);
        aceitaDiaEscrito(m_CampoData[i]);
        m_Titulo[i]->setBuddy(m_CampoData[i]);
        datas->addWidget(m_Titulo[i], 0, i);
        datas->addWidget(m_CampoData[i], 1, i);
    }
    m_btExtrair = botaoComIcone(m_Frame, u"btExtrair"_s, QStyle::SP_FileDialogContentsView,
                                u"Extrair"_s, u"Extrair o mapa de vendas do período"_s);
    // The extract button sits in row 1 beside the dates, and the stretch on column 3 keeps the
    // three columns packed to the left.
    datas->addWidget(m_btExtrair, 1, 2);
    datas->setColumnStretch(3, 1);

    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             u"Gravar a grelha numa folha de cálculo"_s);
    m_btSair =
        botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s, u"Fechar"_s);

    auto *topo = new QHBoxLayout;
    topo->addWidget(m_Frame, 1);
    topo->addWidget(m_btConf, 0, Qt::AlignBottom);
    topo->addWidget(m_btSair, 0, Qt::AlignBottom);

    // The grid is hidden while nothing is extracted; its place stays reserved.
    auto *areaGrelha = new QWidget(this);
    m_Grelha = new Grelha(areaGrelha);
    m_Grelha->setObjectName(u"Grelha"_s);
    m_Grelha->hide();
    auto *la = new QVBoxLayout(areaGrelha);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_Grelha);

    m_lbTotais = new QLabel(this);
    m_lbTotais->setObjectName(u"lbTotais"_s);

    auto *principal = new QVBoxLayout(this);
    principal->addLayout(topo);
    principal->addWidget(areaGrelha, 1);
    principal->addWidget(m_lbTotais);

    // Tab runs dates, extract, export, close; the focus proxy sends focus given to the screen to
    // the first date.
    setTabOrder(m_CampoData[0], m_CampoData[1]);
    setTabOrder(m_CampoData[1], m_btExtrair);
    setTabOrder(m_btExtrair, m_btConf);
    setTabOrder(m_btConf, m_btSair);
    setFocusProxy(m_CampoData[0]);

    connect(m_btExtrair, &QPushButton::clicked, this, &frmSal::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &frmSal::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmSal::btSair_Click);

    // Export stays disabled until an extraction returns at least one row.
    m_btConf->setEnabled(false);
    m_lbTotais->clear();
    resize(1000, 540);
}

frmSal::~frmSal() = default;

void frmSal::Mostra()
{
    // Created only on the first call, so later calls keep the connection that bd held then; bd
    // must be set before this.
    if (!m_zeradazaru)
        m_zeradazaru = std::make_unique<edi::Zeradazaru>(bd);
    FormataGrelha();
    const QDate hoje = Clock::today();
    // Today the 17th of a month gives a range from the 1st to the 17th of that month.
    m_CampoData[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
    m_CampoData[1]->setDate(hoje);
    show();
    m_CampoData[0]->setFocus();
}

void frmSal::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void frmSal::btExtrair_Click()
{
    // Before Mostra there is no query object and the button does nothing.
    if (!m_zeradazaru)
        return;
    // Hidden first, so a failed or empty extraction never leaves the previous map on view.
    m_Grelha->hide();
    // The map goes to a compact table out of memory: a year of sales is
    // hundreds of thousands of rows.
    std::shared_ptr<TabelaCompacta> tabela;
    // A DbError shows its own message and any other std::exception its what() text, both as type
    // 2, and the table is dropped so the branch below empties the grid.
    try {
        CursorEspera espera;
        tabela = m_zeradazaru->extraiTabela(m_CampoData[0]->date(), m_CampoData[1]->date());
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        tabela.reset();
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 2);
        tabela.reset();
    }
    // An empty result is handled like a failure: the grid gets an empty RecordSet, export is
    // disabled and the totals are cleared.
    if (tabela && tabela->rowCount() > 0) {
        m_Grelha->setTabela(std::move(tabela));
        m_Grelha->show();
        m_btConf->setEnabled(true);
    } else {
        m_Grelha->setRecordSet(RecordSet());
        m_btConf->setEnabled(false);
        m_lbTotais->clear();
    }
}

void frmSal::btConf_Click()
{
    // Nothing to save without rows or without a connection.
    if (m_Grelha->rowCount() == 0 || !bd)
        return;
    // A folder setting that is blank or only spaces counts as not configured.
    const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
    if (pasta.isEmpty()) {
        Mensagem(u"A directoria de ficheiros não está configurada."_s, 2);
        return;
    }
    const QString caminho = edi::caminhoMapaVendas(pasta, Clock::today());
    // Describes the run for the journal: the export type, the configuration file and a selection
    // text of the form "vendas de yyyy-MM-dd a yyyy-MM-dd".
    exports::ContextoExecucao c;
    c.tipo = config::Zeradazaru;
    c.configuracao = ficheiroConfiguracao;
    c.seleccao = u"vendas de %1 a %2"_s.arg(m_CampoData[0]->date().toString(u"yyyy-MM-dd"_s),
                                            m_CampoData[1]->date().toString(u"yyyy-MM-dd"_s));
    try {
        CursorEspera espera;
        // The file goes into place after its journal entry, as every export's.
        exports::GravaFicheiroInteiro(*bd, c, caminho,
                                      [this](const QString &temporario, QString *erro) {
                                          // The grid is written as a workbook to the temporary
                                          // path that GravaFicheiroInteiro supplies; false with
                                          // the error text reports a failure.
                                          return m_Grelha->exportXls(temporario, erro);
                                      });
    } catch (const exports::ExportacaoPendente &x) {
        Mensagem(x.message(), 0);
        return;
    } catch (const exports::ErroExportacao &x) {
        Mensagem(u"Não foi possível exportar a grelha para "_s + caminho + u".\n"_s + x.message(),
                 2);
        return;
    }
    // Titled with the program's name, as its other notices of a finished export.
    mensageiro().mostraComTitulo(u"Exportação concluida !"_s, TipoMensagem::Informacao,
                                 TituloAplicacao());
}

void frmSal::btSair_Click()
{
    close();
}

void frmSal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_centrado limits the centring to the first show; the zero-delay timer runs it once the
    // event loop resumes.
    if (!m_centrado) {
        m_centrado = true;
        // After the MDI window has taken its final size.
        QTimer::singleShot(0, this, [this] { centraNaArea(this); });
    }
}

} // namespace zunedi::gui
