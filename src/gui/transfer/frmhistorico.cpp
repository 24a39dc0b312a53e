/*
 * Lists export runs from the journal (exports::Diario), filtered by type, date range and delivery
 * state, one page of Pagina runs at a time, with "Mais" adding a page. Choosing a run reads it
 * again and fills three tabs with its documents, files and delivery attempts. Buttons resend its
 * files, open its folder or preview one file. Filter changes reset the page limit and call
 * actualiza: combo boxes at once, date edits after a 300 ms pause or on Enter. m_ocupado is true
 * only while a resend runs; it disables the controls and blocks closing. bd must be set before
 * Mostra, and without a journal only the explanation and "Fechar" are shown.
 */
#include "gui/transfer/frmhistorico.h"

#include "core/carriers/escritordia.h"
#include "core/platform/db.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/transfer/frmtransfile.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/mensagem.h"
#include "gui/widgets/previsaoficheiro.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

const QString FormatoData = u"dd-MM-yyyy"_s;
const QString FormatoMomento = u"dd-MM-yyyy HH:mm:ss"_s;
// Where a list row keeps its run number.
constexpr int PapelId = Qt::UserRole;

// Flat single-selection lists, with no tree decoration, whose last column takes the remaining
// width.
QTreeWidget *criaLista(QWidget *parent, const QString &nome, const QStringList &colunas)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(nome);
    l->setHeaderLabels(colunas);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAlternatingRowColors(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->header()->setStretchLastSection(true);
    return l;
}

// An invalid date-time becomes an empty cell.
QString momento(const QDateTime &d)
{
    return d.isValid() ? d.toString(FormatoMomento) : QString();
}

// Only the first character is raised, "abc" becomes "Abc"; an empty text is returned unchanged.
QString comMaiuscula(QString texto)
{
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toUpper();
    return texto;
}

// True only for a known type number whose delivery is not Nenhuma; an unknown number gives false.
bool temEntrega(int tipo)
{
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipo);
    return t && t->entrega != exports::Entrega::Nenhuma;
}

} // namespace

frmHistorico::frmHistorico(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"frmHistorico"_s);
    setWindowTitle(u"Histórico de exportações"_s);

    m_Titulo = criaTitulo(this, u"Histórico de exportações"_s);
    m_lbSemDiario = new QLabel(this);
    m_lbSemDiario->setObjectName(u"lbSemDiario"_s);
    m_lbSemDiario->setWordWrap(true);
    m_lbSemDiario->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lbSemDiario->hide();

    m_Frame = new QFrame(this);
    m_Frame->setObjectName(u"Frame"_s);
    m_Frame->setFrameShape(QFrame::StyledPanel);
    m_cbTipo = new QComboBox(m_Frame);
    m_cbTipo->setObjectName(u"cbTipo"_s);
    // Item data -1 stands for all types; filtro passes the data straight into f.tipo.
    m_cbTipo->addItem(u"Todos"_s, -1);
    for (const exports::TipoExportacao &t : exports::TiposExportacao())
        m_cbTipo->addItem(exports::NomeTipoExportacao(t.numero), t.numero);
    const QDate hoje = QDate::currentDate(); // the journal stamps runs with the machine's time
    // The default range covers the last 30 days up to today.
    m_dtDe = new QDateEdit(hoje.addDays(-30), m_Frame);
    m_dtDe->setObjectName(u"dtDe"_s);
    m_dtAte = new QDateEdit(hoje, m_Frame);
    m_dtAte->setObjectName(u"dtAte"_s);
    for (QDateEdit *d : {m_dtDe, m_dtAte}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(FormatoData);
        aceitaDiaEscrito(d);
    }
    m_cbEstado = new QComboBox(m_Frame);
    m_cbEstado->setObjectName(u"cbEstado"_s);
    // Here -1 means any state; filtro sets f.estado only for values of 0 or more.
    m_cbEstado->addItem(u"Todos"_s, -1);
    for (const exports::EstadoEnvio e :
         {exports::EstadoEnvio::PorEnviar, exports::EstadoEnvio::Falhou,
          exports::EstadoEnvio::Enviado, exports::EstadoEnvio::SemEntrega})
        m_cbEstado->addItem(comMaiuscula(exports::TextoEstadoEnvio(e)), int(e));

    auto *filtros = new QHBoxLayout(m_Frame);
    // Each label is made in the frame, and its mnemonic, such as "&Tipo", moves the focus to its
    // field.
    const auto rotulo = [this](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, m_Frame);
        l->setBuddy(campo);
        return l;
    };
    filtros->addWidget(rotulo(u"&Tipo"_s, m_cbTipo));
    filtros->addWidget(m_cbTipo);
    filtros->addSpacing(12);
    filtros->addWidget(rotulo(u"&De"_s, m_dtDe));
    filtros->addWidget(m_dtDe);
    filtros->addWidget(rotulo(u"&Até"_s, m_dtAte));
    filtros->addWidget(m_dtAte);
    filtros->addSpacing(12);
    filtros->addWidget(rotulo(u"&Envio"_s, m_cbEstado));
    filtros->addWidget(m_cbEstado);
    filtros->addStretch();

    m_lvExecucoes = criaLista(this, u"lvExecucoes"_s,
                              {u"Nº"_s, u"Início"_s, u"Tipo"_s, u"Documentos"_s, u"Ficheiros"_s,
                               u"Envio"_s, u"Utilizador"_s, u"Máquina"_s});
    // Each click reads Pagina more runs; the tooltip shows that count.
    m_btMais = botaoComIcone(this, u"btMais"_s, QStyle::SP_ArrowDown, u"Mais"_s,
                             u"Ler mais %1 exportações"_s.arg(Pagina));
    auto *areaLista = new QWidget(this);
    auto *la = new QVBoxLayout(areaLista);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_lvExecucoes, 1);
    auto *linhaMais = new QHBoxLayout;
    linhaMais->addStretch();
    linhaMais->addWidget(m_btMais);
    la->addLayout(linhaMais);

    m_tabDetalhe = new QTabWidget(this);
    m_tabDetalhe->setObjectName(u"tabDetalhe"_s);
    m_lvDocumentos =
        criaLista(m_tabDetalhe, u"lvDocumentos"_s, {u"Tipo"_s, u"Série"_s, u"Número"_s, u"Ano"_s});
    m_lvFicheiros =
        criaLista(m_tabDetalhe, u"lvFicheiros"_s, {u"Ficheiro"_s, u"Tamanho"_s, u"Anexo"_s});
    m_lvEnvios = criaLista(m_tabDetalhe, u"lvEnvios"_s,
                           {u"Momento"_s, u"Método"_s, u"Destino"_s, u"Resultado"_s, u"Erro"_s});
    m_tabDetalhe->addTab(m_lvDocumentos, u"Documentos"_s);
    m_tabDetalhe->addTab(m_lvFicheiros, u"Ficheiros"_s);
    m_tabDetalhe->addTab(m_lvEnvios, u"Envios"_s);

    // The runs list sits over the detail tabs at a 3:2 stretch, and neither pane can be collapsed
    // away.
    m_divisao = new QSplitter(Qt::Vertical, this);
    m_divisao->setObjectName(u"divisao"_s);
    m_divisao->setChildrenCollapsible(false);
    m_divisao->addWidget(areaLista);
    m_divisao->addWidget(m_tabDetalhe);
    m_divisao->setStretchFactor(0, 3);
    m_divisao->setStretchFactor(1, 2);

    m_btReenviar = botaoComIcone(this, u"btReenviar"_s, QStyle::SP_ArrowUp, u"Reenviar"_s,
                                 u"Enviar de novo os ficheiros da exportação escolhida"_s);
    m_btAbrirPasta =
        botaoComIcone(this, u"btAbrirPasta"_s, QStyle::SP_DirOpenIcon, u"Abrir pasta"_s,
                      u"Abrir a pasta dos ficheiros da exportação escolhida"_s);
    m_btPrevisualizar = botaoComIcone(this, u"btPrevisualizar"_s, QStyle::SP_FileDialogContentsView,
                                      u"Pré-visualizar"_s,
                                      u"Ver o ficheiro escolhido (ou o primeiro) da exportação"_s);
    m_btFechar =
        botaoComIcone(this, u"btFechar"_s, QStyle::SP_DialogCloseButton, u"Fechar"_s, u"Fechar"_s);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btReenviar);
    botoes->addWidget(m_btAbrirPasta);
    botoes->addWidget(m_btPrevisualizar);
    botoes->addWidget(m_btFechar);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addWidget(m_lbSemDiario);
    principal->addWidget(m_Frame);
    principal->addWidget(m_divisao, 1);
    principal->addLayout(botoes);

    setTabOrder(m_cbTipo, m_dtDe);
    setTabOrder(m_dtDe, m_dtAte);
    setTabOrder(m_dtAte, m_cbEstado);
    setTabOrder(m_cbEstado, m_lvExecucoes);
    setTabOrder(m_lvExecucoes, m_btMais);
    setTabOrder(m_btMais, m_tabDetalhe);
    setTabOrder(m_tabDetalhe, m_btReenviar);
    setTabOrder(m_btReenviar, m_btAbrirPasta);
    setTabOrder(m_btAbrirPasta, m_btPrevisualizar);
    setTabOrder(m_btPrevisualizar, m_btFechar);

    // Typing a date changes it a digit at a time: read once the typing stops.
    m_atraso = new QTimer(this);
    m_atraso->setSingleShot(true);
    // Each date change restarts the timer through filtroMudou, so only the value left once typing
    // pauses for 300 ms reaches actualiza.
    m_atraso->setInterval(300);
    connect(m_atraso, &QTimer::timeout, this, &frmHistorico::actualiza);
    connect(m_dtDe, &QDateEdit::dateChanged, this, [this] { filtroMudou(); });
    connect(m_dtAte, &QDateEdit::dateChanged, this, [this] { filtroMudou(); });
    // A combo choice cancels any pending date refresh, goes back to one page and reads the runs at
    // once.
    connect(m_cbTipo, &QComboBox::currentIndexChanged, this, [this] {
        m_atraso->stop();
        m_limite = Pagina;
        actualiza();
    });
    connect(m_cbEstado, &QComboBox::currentIndexChanged, this, [this] {
        m_atraso->stop();
        m_limite = Pagina;
        actualiza();
    });
    // The filter catches Enter in either date edit, see eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(m_dtDe), static_cast<QWidget *>(m_dtAte)})
        w->installEventFilter(this);

    // The run number kept under PapelId selects the detail; a null item, as when the list empties,
    // clears it.
    connect(m_lvExecucoes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *actual) {
        if (actual)
            mostraExecucao(actual->data(0, PapelId).toLongLong());
        else
            limpaDetalhe();
    });
    connect(m_btMais, &QPushButton::clicked, this, &frmHistorico::btMais_Click);
    connect(m_btReenviar, &QPushButton::clicked, this, &frmHistorico::btReenviar_Click);
    connect(m_btAbrirPasta, &QPushButton::clicked, this, &frmHistorico::btAbrirPasta_Click);
    connect(m_btPrevisualizar, &QPushButton::clicked, this, &frmHistorico::btPrevisualizar_Click);
    connect(m_btFechar, &QPushButton::clicked, this, &frmHistorico::btFechar_Click);

    // The folder and file buttons open through these members; an empty function or a false return
    // is reported as a failure.
    abrePasta = [](const QString &pasta) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
    };
    abreFicheiro = [](const QString &ficheiro) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ficheiro));
    };

    actualizaBotoes();
    resize(960, 620);
}

frmHistorico::~frmHistorico() = default;

void frmHistorico::Mostra()
{
    QString semDiario;
    // Without a connection only the explanation is set; the journal is never queried.
    if (!bd) {
        semDiario = u"Não há ligação à base de dados."_s;
    } else {
        try {
            // A database error while checking counts as having no journal, and its message is
            // shown instead.
            m_temDiario = exports::Diario::disponivel(*bd);
            if (!m_temDiario)
                semDiario = exports::Diario::textoSemDiario();
        } catch (const DbError &e) {
            m_temDiario = false;
            semDiario = e.message();
        }
    }
    // Without the journal there is nothing to list, filter or send: the
    // explanation and "Fechar" are all the screen offers.
    m_lbSemDiario->setText(semDiario);
    m_lbSemDiario->setVisible(!m_temDiario);
    m_Frame->setVisible(m_temDiario);
    m_divisao->setVisible(m_temDiario);
    m_btReenviar->setVisible(m_temDiario);
    m_btAbrirPasta->setVisible(m_temDiario);
    m_btPrevisualizar->setVisible(m_temDiario);
    if (m_temDiario)
        actualiza();
    actualizaBotoes();
    show();
    if (m_temDiario)
        m_lvExecucoes->setFocus();
    else
        m_btFechar->setFocus();
}

exports::Diario::Filtro frmHistorico::filtro() const
{
    exports::Diario::Filtro f;
    f.comEntrega = exports::TiposComEntrega();
    f.tipo = m_cbTipo->currentData().toInt();
    f.de = m_dtDe->date();
    f.ate = m_dtAte->date();
    if (const int e = m_cbEstado->currentData().toInt(); e >= 0)
        f.estado = exports::EstadoEnvio(e);
    f.limite = m_limite;
    return f;
}

void frmHistorico::filtroMudou()
{
    // Any filter change starts again from one page; start() on the running single-shot timer
    // restarts its 300 ms.
    m_limite = Pagina;
    m_atraso->start();
}

void frmHistorico::actualiza()
{
    // Stopped first, so a pending timeout cannot read the runs a second time.
    m_atraso->stop();
    if (!m_temDiario || !bd)
        return;
    QList<exports::Execucao> execucoes;
    try {
        // On a database error the message is shown and the list keeps its previous rows.
        execucoes = exports::Diario::lista(*bd, filtro());
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        return;
    }
    // The chosen run's number, or 0 when none is chosen, which escolhe rejects.
    const qint64 antes = m_escolhida ? m_escolhida->id : 0;
    const QLocale local;
    {
        // Signals are blocked so clearing and refilling do not fire currentItemChanged for every
        // row; the selection is settled once, below.
        const QSignalBlocker calado(m_lvExecucoes);
        m_lvExecucoes->clear();
        for (const exports::Execucao &e : std::as_const(execucoes)) {
            auto *item = new QTreeWidgetItem(
                m_lvExecucoes,
                {QString::number(e.id), momento(e.inicio), exports::NomeTipoExportacao(e.tipo),
                 local.toString(e.documentos), local.toString(e.ficheirosEscritos),
                 exports::TextoEstadoEnvio(e.estado), e.utilizador, e.maquina});
            item->setData(0, PapelId, e.id);
            // Right-aligns the numeric columns Nº, Documentos and Ficheiros.
            for (const int c : {0, 3, 4})
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // Column 5 is "Envio".
            if (e.estado == exports::EstadoEnvio::Falhou)
                item->setForeground(5, QColor(Qt::red));
            if (!e.concluida.isValid()) {
                // Committed, but its files are not all in place yet.
                item->setText(5, item->text(5) + u" (incompleta)"_s);
                item->setForeground(5, QColor(Qt::red));
            }
        }
    }
    // Every column but the last is sized to its contents; the last one stretches.
    for (int c = 0; c < m_lvExecucoes->columnCount() - 1; ++c)
        m_lvExecucoes->resizeColumnToContents(c);
    // A full page means there may be more: with a limit of 100, 100 rows enable "Mais" and 73 rows
    // disable it.
    m_haMais = execucoes.size() >= m_limite;
    // The run chosen before stays chosen (its details read again: a resend
    // adds an attempt); otherwise the newest.
    if (!escolhe(antes)) {
        if (m_lvExecucoes->topLevelItemCount() > 0)
            m_lvExecucoes->setCurrentItem(m_lvExecucoes->topLevelItem(0));
        else
            limpaDetalhe();
    }
    actualizaBotoes();
}

// Returns whether a row with this run number is listed. When that row is already current,
// setCurrentItem would emit nothing, so the detail is read directly.
bool frmHistorico::escolhe(qint64 id)
{
    if (id <= 0)
        return false;
    for (int i = 0; i < m_lvExecucoes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_lvExecucoes->topLevelItem(i);
        if (item->data(0, PapelId).toLongLong() != id)
            continue;
        if (m_lvExecucoes->currentItem() == item)
            mostraExecucao(id);
        else
            m_lvExecucoes->setCurrentItem(item);
        m_lvExecucoes->scrollToItem(item);
        return true;
    }
    return false;
}

void frmHistorico::limpaDetalhe()
{
    // Dropping the chosen run also disables the buttons that depend on it, through
    // actualizaBotoes.
    m_escolhida.reset();
    m_lvDocumentos->clear();
    m_lvFicheiros->clear();
    m_lvEnvios->clear();
    m_tabDetalhe->setTabText(0, u"Documentos"_s);
    m_tabDetalhe->setTabText(1, u"Ficheiros"_s);
    m_tabDetalhe->setTabText(2, u"Envios"_s);
    actualizaBotoes();
}

void frmHistorico::mostraExecucao(qint64 id)
{
    // Each run is read again from the journal, with the delivery types, rather than taken from the
    // list row.
    std::optional<exports::Execucao> e;
    try {
        e = exports::Diario::le(*bd, id, exports::TiposComEntrega());
    } catch (const DbError &erro) {
        // A read error clears the detail before reporting; a run no longer found clears it
        // silently.
        limpaDetalhe();
        Mensagem(erro.message(), 2);
        return;
    }
    limpaDetalhe();
    if (!e)
        return;
    m_escolhida = std::move(e);
    // Why an incomplete run is so: the files that wait, and where.
    const QString porConcluir = exports::Diario::porConcluir(*m_escolhida);
    m_tabDetalhe->setTabToolTip(1, porConcluir);
    const QLocale local;
    for (const exports::ChaveDocumento &k : std::as_const(m_escolhida->chaves))
        new QTreeWidgetItem(m_lvDocumentos,
                            {k.tipo, k.serie, QString::number(k.numero), QString::number(k.ano)});
    for (const exports::FicheiroRegistado &f : std::as_const(m_escolhida->ficheiros)) {
        auto *item = new QTreeWidgetItem(m_lvFicheiros, {QDir::toNativeSeparators(f.caminho),
                                                         local.toString(f.tamanho),
                                                         f.anexo ? u"Sim"_s : QString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The file's SHA-256 as recorded in the journal.
        item->setToolTip(0, u"SHA-256 %1"_s.arg(f.sha256));
    }
    for (const exports::EnvioRegistado &v : std::as_const(m_escolhida->envios)) {
        auto *item =
            new QTreeWidgetItem(m_lvEnvios, {momento(v.momento), v.metodo, v.destino,
                                             v.enviado ? u"enviado"_s : u"falhou"_s, v.erro});
        // The full error text as a tooltip, since the last column may cut it short.
        item->setToolTip(4, v.erro);
        if (!v.enviado)
            item->setForeground(3, QColor(Qt::red));
    }
    for (QTreeWidget *l : {m_lvDocumentos, m_lvFicheiros, m_lvEnvios})
        for (int c = 0; c < l->columnCount() - 1; ++c)
            l->resizeColumnToContents(c);
    // Tab titles carry counts, for example "Ficheiros (3, incompleta)" when some files are still
    // waiting.
    m_tabDetalhe->setTabText(0, u"Documentos (%1)"_s.arg(m_escolhida->chaves.size()));
    m_tabDetalhe->setTabText(1, u"Ficheiros (%1%2)"_s.arg(m_escolhida->ficheiros.size())
                                    .arg(porConcluir.isEmpty() ? QString() : u", incompleta"_s));
    m_tabDetalhe->setTabText(2, u"Envios (%1)"_s.arg(m_escolhida->envios.size()));
    actualizaBotoes();
}

void frmHistorico::actualizaBotoes()
{
    // While a resend runs, every control here is disabled, "Fechar" included.
    const bool livre = !m_ocupado;
    const bool escolhida = m_temDiario && m_escolhida.has_value();
    m_Frame->setEnabled(livre);
    m_lvExecucoes->setEnabled(livre);
    m_btMais->setEnabled(livre && m_temDiario && m_haMais);
    // Resending needs a chosen run of a type with delivery; an unknown type keeps the button
    // disabled.
    m_btReenviar->setEnabled(livre && escolhida && temEntrega(m_escolhida->tipo));
    // Opening the folder and previewing both need at least one registered file.
    m_btAbrirPasta->setEnabled(livre && escolhida && !m_escolhida->ficheiros.isEmpty());
    m_btPrevisualizar->setEnabled(livre && escolhida && !m_escolhida->ficheiros.isEmpty());
    m_btFechar->setEnabled(livre);
}

void frmHistorico::btMais_Click()
{
    // Grows the limit by one page and reads again; actualiza keeps the chosen run chosen.
    if (m_ocupado || !m_haMais)
        return;
    m_limite += Pagina;
    actualiza();
}

void frmHistorico::btReenviar_Click()
{
    if (m_ocupado || !m_escolhida || !bd)
        return;
    const qint64 id = m_escolhida->id;
    const exports::TipoExportacao *tipo = exports::TipoPorNumero(m_escolhida->tipo);
    // Types without delivery have nothing to resend.
    if (!tipo || tipo->entrega == exports::Entrega::Nenhuma)
        return;

    // The files are checked here, against the journal as it is now, so that
    // a changed or missing file is told once and in the journal's words.
    std::optional<exports::Execucao> e;
    try {
        e = exports::Diario::le(*bd, id, exports::TiposComEntrega());
    } catch (const DbError &erro) {
        Mensagem(erro.message(), 2);
        return;
    }
    if (!e) {
        // The run was removed since it was listed: the user is told and the list is read again.
        Mensagem(u"A exportação %1 já não existe no histórico."_s.arg(id), 0);
        actualiza();
        return;
    }
    QString problema;
    // An empty list of files to resend means a file is missing or changed, and problema says
    // which.
    if (exports::Diario::ficheirosParaReenvio(*e, &problema).isEmpty()) {
        Mensagem(problema, 0);
        return;
    }
    std::unique_ptr<carriers::ExportacaoDia> exportacao = exports::ExportacaoDoTipo(e->tipo);
    if (!exportacao) {
        Mensagem(u"O tipo de exportação %1 não tem escritor nesta versão."_s.arg(
                     exports::NomeTipoExportacao(e->tipo)),
                 0);
        return;
    }
    // The writer gets the screen's listener, the connection and the configuration file, and FTP
    // transfers show their progress over the main window.
    exportacao->defineOuvinte(&Comunica);
    exportacao->liga(*bd, ficheiroConfiguracao);
    frmTransFile::mostraEnviosFtp(*exportacao, window());

    // The resend runs synchronously between these two flags; meanwhile the controls are disabled
    // and closeEvent refuses to close.
    m_ocupado = true;
    actualizaBotoes();
    // A failed delivery is told once, by the writer or here for an FTP
    // transfer; the refreshed list shows the attempt and its error.
    const bool enviado = exportacao->escritor().reenviaExecucao(id);
    m_ocupado = false;
    actualizaBotoes();
    // Success is announced here for every delivery method except mail.
    if (enviado && tipo->entrega != exports::Entrega::Mail) // the mail says so itself
        Mensagem(u"Os ficheiros da exportação %1 foram enviados."_s.arg(id), 1);
    // The writer's warning is shown only after a failed delivery, and only when it has one.
    if (const QString aviso = exportacao->avisoEntregaFalhada(); !enviado && !aviso.isEmpty())
        Mensagem(aviso, 2);
    // Reads the runs again so the new attempt appears under "Envios".
    actualiza();
}

void frmHistorico::btAbrirPasta_Click()
{
    if (m_ocupado || !m_escolhida || m_escolhida->ficheiros.isEmpty())
        return;
    // The folder of the first registered file is the one opened.
    const QString pasta = QFileInfo(m_escolhida->ficheiros.constFirst().caminho).absolutePath();
    if (!QFileInfo(pasta).isDir()) {
        Mensagem(u"A pasta %1 já não existe."_s.arg(QDir::toNativeSeparators(pasta)), 0);
        return;
    }
    if (!abrePasta || !abrePasta(pasta))
        Mensagem(u"Não foi possível abrir a pasta %1."_s.arg(QDir::toNativeSeparators(pasta)), 0);
}

void frmHistorico::btPrevisualizar_Click()
{
    if (m_ocupado || !m_escolhida || m_escolhida->ficheiros.isEmpty())
        return;
    // With no current file, indexOfTopLevelItem gives -1, which becomes row 0; value() falls back
    // to the first file for a row out of range.
    const int linha = std::max(0, m_lvFicheiros->indexOfTopLevelItem(m_lvFicheiros->currentItem()));
    const QString ficheiro =
        m_escolhida->ficheiros.value(linha, m_escolhida->ficheiros.constFirst()).caminho;
    if (!QFileInfo(ficheiro).isFile()) {
        Mensagem(u"O ficheiro %1 já não existe."_s.arg(QDir::toNativeSeparators(ficheiro)), 0);
        return;
    }
    // A workbook and a PDF open in the desktop's own program.
    const QString sufixo = QFileInfo(ficheiro).suffix().toLower();
    // The suffix is compared lower-cased, so "REPORT.PDF" also opens in the desktop program.
    if (sufixo == u"xls"_s || sufixo == u"pdf"_s) {
        if (!abreFicheiro || !abreFicheiro(ficheiro))
            Mensagem(u"Não foi possível abrir %1."_s.arg(QDir::toNativeSeparators(ficheiro)), 0);
        return;
    }
    // The dialog belongs to the screen and deletes itself when closed, so several previews can
    // stay open together.
    auto *janela = new QDialog(this);
    janela->setObjectName(u"dlgPrevisao"_s);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowTitle(QDir::toNativeSeparators(ficheiro));
    auto *previsao = new PrevisaoFicheiro(janela);
    previsao->setObjectName(u"Previsao"_s);
    // A fixed-width file with a description of its records shows them under
    // the cursor; a separated file is shown as a table of its fields.
    const QString nome = QFileInfo(ficheiro).fileName();
    // The file's description is looked up by type and file name, and a fixed-width layout is tried
    // before a separated one; with no match the file is shown without a layout.
    if (const exports::FicheiroDoTipo *f = exports::FicheiroPorNome(m_escolhida->tipo, nome)) {
        if (f->fixo)
            previsao->defineLayout(f->fixo());
        else if (f->separado)
            previsao->defineLayoutSeparado(f->separado());
    }
    previsao->abre(ficheiro);
    auto *l = new QVBoxLayout(janela);
    l->addWidget(previsao);
    janela->resize(900, 500);
    janela->show();
}

void frmHistorico::btFechar_Click()
{
    close();
}

void frmHistorico::keyPressEvent(QKeyEvent *event)
{
    // Escape without modifiers closes the screen; closeEvent still refuses while a resend runs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmHistorico::closeEvent(QCloseEvent *event)
{
    // A resend runs on the stack of btReenviar; the screen must outlive it.
    if (m_ocupado) {
        // Ignoring the event keeps the screen open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool frmHistorico::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a date reads the runs at once rather than after the pause.
    if ((watched == m_dtDe || watched == m_dtAte) && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            actualiza();
            // Returning true consumes Enter so the date edit does not also handle it; actualiza
            // stops the pending timer.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zunedi::gui
