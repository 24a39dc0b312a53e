/*
 * Builds and drives a day-listing screen. The constructor lays out the date, the optional
 * sent-documents box, the buttons and a hidden grid; a subclass then adds ticks or buttons and, in
 * its Mostra, calls criaExportacao and apresenta. Listar runs listaDia, which asks the
 * ExportacaoDia for the day's rows, passes them through preparaListagem, textoTotais and
 * FormataColunas and shows them. Exportar collects the chosen rows, asks confirmaExportacao and
 * has the export write them while the bar follows its Progresso signal. m_aExportar and
 * m_temListagem decide what actualizaBotoes enables; m_aExportar also stops closing through
 * ocupado().
 */
#include "gui/carriers/ecralistagem.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"
#include "core/platform/clock.h"
#include "core/platform/recordset.h"
#include "core/tipos/tiposexportacao.h"
#include "gui/transfer/frmtransfile.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/grelha.h"
#include "gui/widgets/mensagem.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

EcraListagem::EcraListagem(const FeitioListagem &feitio, QWidget *parent)
    : EcraDia(parent), m_feitio(feitio)
{
    // The default opener hands the file to the desktop; callers may replace the function, and
    // btConf_Click checks that it is set before using it.
    abreFicheiro = [](const QString &ficheiro) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(ficheiro));
    };
    setObjectName(feitio.nome);
    setWindowTitle(u"Processamento"_s);

    m_Titulo = criaTitulo(this, feitio.titulo);

    m_Frame = new QFrame(this);
    m_Frame->setObjectName(u"Frame"_s);
    m_Frame->setFrameShape(QFrame::StyledPanel);

    m_Data = new QLabel(u"Data"_s, m_Frame);
    m_Data->setObjectName(u"Data"_s);
    m_CampoData = new QDateEdit(m_Frame);
    m_CampoData->setObjectName(u"CampoData"_s);
    m_CampoData->setCalendarPopup(true);
    m_CampoData->setDisplayFormat(u"dd-MM-yyyy"_s);
    aceitaDiaEscrito(m_CampoData);
    m_CampoData->setDate(Clock::today());
    enterPassaAoSeguinte(m_CampoData);
    m_Data->setBuddy(m_CampoData);

    auto *filtros = new QHBoxLayout(m_Frame);
    filtros->addWidget(m_Data);
    filtros->addWidget(m_CampoData);
    // The box exists only where the feitio offers it, so every use of m_cbApagados checks it for
    // null.
    if (feitio.incluirEnviados) {
        m_cbApagados = new QCheckBox(u"Incluir documentos já enviados"_s, m_Frame);
        m_cbApagados->setObjectName(u"cbApagados"_s);
        enterPassaAoSeguinte(m_cbApagados);
        filtros->addSpacing(12);
        filtros->addWidget(m_cbApagados);
    }
    m_btExtrair = botaoComIcone(m_Frame, u"btExtrair"_s, QStyle::SP_FileDialogContentsView,
                                u"Listar"_s, u"Listar os documentos do dia"_s);
    filtros->addSpacing(12);
    filtros->addWidget(m_btExtrair);
    filtros->addStretch();

    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             feitio.dicaExportar);
    m_btSair = botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s,
                             feitio.ficaAberto ? u"Fechar"_s : u"Fechar sem exportar"_s);

    m_topo = new QHBoxLayout;
    m_topo->addWidget(m_Frame, 1);
    m_topo->addWidget(m_btConf);
    m_topo->addWidget(m_btSair);

    // The grid is hidden while nothing is listed; its place stays reserved so
    // the bottom row does not jump up.
    auto *areaGrelha = new QWidget(this);
    m_Grelha = new Grelha(areaGrelha);
    m_Grelha->setObjectName(u"Grelha"_s);
    m_Grelha->hide();
    auto *la = new QVBoxLayout(areaGrelha);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_Grelha);

    m_lbTotais = new QLabel(this);
    m_lbTotais->setObjectName(u"lbTotais"_s);
    m_Pb = new QProgressBar(this);
    m_Pb->setObjectName(u"Pb"_s);
    // Range 0..0 until preparaProgresso gives the real one just before an export; the bar stays
    // hidden until then.
    m_Pb->setRange(0, 0);
    m_Pb->setValue(0);
    m_Pb->hide();

    auto *fundo = new QHBoxLayout;
    fundo->addWidget(m_lbTotais);
    fundo->addWidget(m_Pb, 1);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addLayout(m_topo);
    principal->addWidget(areaGrelha, 1);
    principal->addLayout(fundo);

    ordenaTabulacao();
    setFocusProxy(m_CampoData);

    connect(m_btExtrair, &QPushButton::clicked, this, &EcraListagem::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &EcraListagem::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &EcraListagem::btSair_Click);

    // With no export yet, only Sair, the date and the sent-documents box are enabled.
    actualizaBotoes();
    resize(1000, 540);
}

EcraListagem::~EcraListagem() = default;

bool EcraListagem::criaExportacao(int tipo, const QString &ecra, const QString &nome)
{
    // A second call keeps the first export and answers true, so Mostra may run again without
    // rebuilding it.
    if (m_exportacao)
        return true;
    // Only the types the table gives to this screen belong here.
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipo);
    // An unknown number, or a type the table gives to another screen, leaves exportacao null and
    // is reported below.
    auto exportacao = t && t->ecra == ecra ? exports::ExportacaoDoTipo(tipo) : nullptr;
    if (!exportacao) {
        reportaIndisponivel(tipo);
        return false;
    }
    m_exportacao = std::move(exportacao);
    if (!nome.isEmpty())
        m_exportacao->escritor().objecto().setObjectName(nome);
    // The writer's notices are shown as they happen, as message boxes.
    m_exportacao->defineOuvinte(&Comunica);
    // Dereferences bd, so the caller must have set it before Mostra reaches here.
    m_exportacao->liga(*bd, ficheiroConfiguracao);
    ligaProgresso();
    // An FTP delivery is shown in the transfer window while it runs.
    frmTransFile::mostraEnviosFtp(*m_exportacao, window());
    return true;
}

void EcraListagem::reportaIndisponivel(int tipo)
{
    // Known types are named in quotes; a number missing from the table, such as 99, is shown as
    // 99.
    const QString nome = exports::TipoPorNumero(tipo)
                             ? u'"' + exports::NomeTipoExportacao(tipo) + u'"'
                             : QString::number(tipo);
    Mensagem(u"A exportação do tipo %1 não está disponível nesta versão."_s.arg(nome), 1);
}

void EcraListagem::apresenta()
{
    FormataGrelha();
    actualizaBotoes();
    show();
    m_CampoData->setFocus();
}

void EcraListagem::usaMarcas(const QString &coluna, const QString &nomeBotao, const QString &dica)
{
    m_colunaMarca = coluna;
    if (!m_btInverter) {
        m_btInverter =
            botaoComIcone(this, nomeBotao, QStyle::SP_BrowserReload, u"Inverter"_s, dica);
        // Placed just before Exportar; a second call only changes the tick column, as the button
        // already exists.
        m_topo->insertWidget(m_topo->indexOf(m_btConf), m_btInverter);
        connect(m_btInverter, &QPushButton::clicked, this, &EcraListagem::inverteMarcas);
    }
    ordenaTabulacao();
    actualizaBotoes();
}

QPushButton *EcraListagem::acrescentaBotao(const QString &nome, QStyle::StandardPixmap icone,
                                           const QString &texto, const QString &dica)
{
    auto *botao = botaoComIcone(this, nome, icone, texto, dica);
    // Extras go just before Sair, after any earlier extra, and are enabled like Listar once the
    // export exists.
    m_topo->insertWidget(m_topo->indexOf(m_btSair), botao);
    m_extras << botao;
    ordenaTabulacao();
    actualizaBotoes();
    return botao;
}

void EcraListagem::ordenaTabulacao()
{
    // With the sent box, ticks and one extra, Tab goes date, box, Listar, Inverter, Exportar,
    // extra, Sair; only the QPushButtons in m_topo are taken, so the frame is skipped.
    QList<QWidget *> ordem{m_CampoData};
    if (m_cbApagados)
        ordem << m_cbApagados;
    ordem << m_btExtrair;
    for (int i = 0; i < m_topo->count(); ++i)
        if (auto *botao = qobject_cast<QPushButton *>(m_topo->itemAt(i)->widget()))
            ordem << botao;
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem.at(i - 1), ordem.at(i));
}

void EcraListagem::setTitulo(const QString &texto)
{
    m_Titulo->setText(texto);
}

void EcraListagem::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void EcraListagem::aplicaColunas(std::initializer_list<Coluna> colunas)
{
    const RecordSet &rs = m_Grelha->recordSet();
    for (const Coluna &c : colunas) {
        const int i = rs.columnIndex(c.campo);
        if (i < 0)
            continue;
        if (!c.titulo.isEmpty())
            m_Grelha->setCaption(i, c.titulo);
        if (c.largura > 0)
            m_Grelha->setColumnWidthTwips(i, c.largura);
        if (!c.formato.isEmpty())
            m_Grelha->setFormat(i, c.formato);
    }
}

void EcraListagem::FormataColunas()
{
    // The document key travels with every row for the marking, out of sight.
    const RecordSet &rs = m_Grelha->recordSet();
    // Needs m_exportacao; in this file it is called only from listaDia, which runs only once an
    // export exists.
    for (const QString &chave : m_exportacao->escritor().colunasEscondidas()) {
        const int i = rs.columnIndex(chave);
        if (i >= 0)
            m_Grelha->setHidden(i, true);
    }
}

RecordSet EcraListagem::preparaListagem(RecordSet lista)
{
    return lista;
}

QString EcraListagem::textoTotais(const RecordSet &) const
{
    return {};
}

void EcraListagem::actualizaBotoes()
{
    // Every control but the grid is off while exporting; Exportar and Inverter also need a
    // listing, while Listar and the extras need an export.
    const bool livre = !m_aExportar;
    m_btExtrair->setEnabled(livre && m_exportacao);
    m_btConf->setEnabled(livre && m_temListagem);
    if (m_btInverter)
        m_btInverter->setEnabled(livre && m_temListagem);
    for (QPushButton *botao : std::as_const(m_extras))
        botao->setEnabled(livre && m_exportacao);
    m_btSair->setEnabled(livre);
    m_CampoData->setEnabled(livre);
    if (m_cbApagados)
        m_cbApagados->setEnabled(livre);
}

void EcraListagem::defineOcupado(bool ocupado)
{
    m_aExportar = ocupado;
    actualizaBotoes();
}

void EcraListagem::btExtrair_Click()
{
    if (!m_exportacao || m_aExportar)
        return;
    listaDia();
}

void EcraListagem::listaDia()
{
    m_Grelha->hide();

    RecordSet lista;
    // Screens with listaEnviados always list sent documents; the others do so only when the box
    // exists and is ticked.
    const bool incluirEnviados =
        m_feitio.listaEnviados || (m_cbApagados && m_cbApagados->isChecked());
    const bool lida = m_exportacao->lista(m_CampoData->date(), incluirEnviados, lista);
    // A failed listing has been reported by the writer; it leaves nothing to export.
    m_temListagem = lida && lista.RecordCount() > 0;
    if (m_temListagem) {
        RecordSet rs = preparaListagem(std::move(lista));
        // The cursor is put on the first row after the hook, so textoTotais sees the prepared
        // rows, including any the screen added.
        rs.MoveFirst();
        m_lbTotais->setText(textoTotais(rs));
        m_Grelha->setRecordSet(std::move(rs));
        FormataColunas();
        m_Grelha->show();
    } else {
        // An empty record set replaces the old listing so no stale rows can be exported, and the
        // grid stays hidden.
        m_Grelha->setRecordSet(RecordSet());
        m_lbTotais->clear();
    }
    actualizaBotoes();
}

void EcraListagem::inverteMarcas()
{
    if (!m_temListagem || m_aExportar)
        return;
    m_Grelha->commitPendingEdit();
    RecordSet &rs = m_Grelha->recordSet();
    // A missing tick column gives -1 and the loop does nothing; each row's value is flipped, not
    // set, so pressing Inverter twice restores the ticks.
    const int marca = rs.columnIndex(m_colunaMarca);
    for (int r = 0; marca >= 0 && r < rs.RecordCount(); ++r)
        rs.setValue(r, marca, !rs.value(r, marca).toBool());
    m_Grelha->refresh();
}

void EcraListagem::btConf_Click()
{
    if (!m_exportacao || m_aExportar || !m_temListagem)
        return;
    // A tick or value still being edited must reach the listing before it is written.
    m_Grelha->commitPendingEdit();

    RecordSet &rs = m_Grelha->recordSet();
    // The ticked rows, or every row when the screen has no ticks. With none
    // ticked, the writers that always wrote an empty file still do.
    const int marca = m_colunaMarca.isEmpty() ? -1 : rs.columnIndex(m_colunaMarca);
    const QList<int> linhas = m_exportacao->linhasEscolhidas(rs, marca);
    // A refusal returns before the busy flag is set, so nothing on the screen changes.
    if (!confirmaExportacao(rs, linhas))
        return;
    // From here the buttons are off and ocupado() is true, so the screen refuses to close while
    // exporta runs.
    defineOcupado(true);
    m_ritmo.reinicia();
    preparaProgresso(int(linhas.size()));
    // Grid repaints are suspended while the writer updates the rows, and resumed before anything
    // is shown.
    m_Grelha->setUpdatesEnabled(false);
    const bool exportado = m_exportacao->exporta(rs, linhas);
    m_Grelha->setUpdatesEnabled(true);
    // Only a good export fills the bar; after a failure the bar is just hidden at the end.
    if (exportado)
        RitmoProgresso::termina(m_Pb);

    // Cleared directly, without actualizaBotoes, so the close() below is allowed; the buttons are
    // set again only on the paths that stay open.
    m_aExportar = false;
    // Only a good export that names a file, with an opener set, opens that file, before the screen
    // may close.
    if (const QString f = exportado ? m_exportacao->ficheiroParaAbrir() : QString();
        !f.isEmpty() && abreFicheiro)
        abreFicheiro(f);
    // Screens without ficaAberto close here on success, skipping the messages and the new listing.
    if (exportado && !m_feitio.ficaAberto) {
        close();
        return;
    }
    // After a failure the writer said what went wrong and kept nothing: the
    // listing stays, so the operator can correct the cause and confirm again.
    m_Grelha->refresh();
    actualizaBotoes();
    // With no rows chosen, nothing is said and the listing is not refreshed.
    if (exportado && !linhas.isEmpty()) {
        if (m_exportacao->entregue())
            Mensagem(u"Exportação terminada !"_s, 1);
        else
            avisaEnvioFalhado(); // files kept, the delivery did not finish
        // The exported rows must not stay ticked for a second «Exportar»:
        // listed again they are gone, or shown as sent and unticked. The
        // messages come first, as they read what the export left behind.
        listaDia();
    }
    m_Pb->hide();
}

bool EcraListagem::confirmaExportacao(const RecordSet &, const QList<int> &)
{
    return true;
}

void EcraListagem::btSair_Click()
{
    close();
}

void EcraListagem::ligaProgresso()
{
    // Called from criaExportacao once m_exportacao is set; a subclass override replaces this
    // connection.
    connect(m_exportacao.get(), &carriers::ExportacaoDia::Progresso, this,
            [this](int atual, int total) { mostraProgresso(atual, total); });
}

void EcraListagem::preparaProgresso(int linhas)
{
    // At least 1, so an export of 0 rows gets the range 0..1 rather than 0..0.
    m_Pb->setRange(0, std::max(1, linhas));
    m_Pb->setValue(0);
    m_Pb->show();
}

void EcraListagem::mostraProgresso(int atual, int total, int minimo)
{
    // m_ritmo, reset in btConf_Click before each export, decides how often the bar and the window
    // are updated.
    m_ritmo.avanca(m_Pb, atual, total, minimo);
}

} // namespace zunedi::gui
