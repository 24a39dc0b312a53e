#include "gui/carriers/frmproalliance.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/mensagem.h"
#include "core/platform/recordset.h"
#include "gui/transfer/janelatransfile.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/grelha.h"
#include "gui/widgets/twips.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmProAlliance::frmProAlliance(QWidget *parent) : EcraDia(parent)
{
    setObjectName(u"frmProAlliance"_s);
    setWindowTitle(u"Processamento"_s);

    m_Titulo = criaTitulo(this, u"Expedição Torres Tir"_s);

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
    m_Data->setBuddy(m_CampoData);
    m_btExtrair = botaoComIcone(m_Frame, u"btExtrair"_s, QStyle::SP_FileDialogContentsView,
                                u"Listar"_s, u"Listar os documentos do dia"_s);
    auto *filtros = new QHBoxLayout(m_Frame);
    filtros->addWidget(m_Data);
    filtros->addWidget(m_CampoData);
    filtros->addSpacing(12);
    filtros->addWidget(m_btExtrair);
    filtros->addStretch();

    m_btMarcar = botaoComIcone(this, u"btMarcar"_s, QStyle::SP_BrowserReload, u"Inverter"_s,
                               u"Inverter a selecção de todas as linhas"_s);
    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             u"Numerar, gravar e enviar os documentos seleccionados"_s);
    m_btReenviar = botaoComIcone(
        this, u"btReenviar"_s, QStyle::SP_ArrowUp, u"Reenviar"_s,
        u"Enviar de novo os ficheiros da última exportação que não chegou ao destino"_s);
    m_btSair =
        botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s, u"Fechar"_s);
    auto *topo = new QHBoxLayout;
    topo->addWidget(m_Frame, 1);
    topo->addWidget(m_btMarcar);
    topo->addWidget(m_btConf);
    topo->addWidget(m_btReenviar);
    topo->addWidget(m_btSair);

    auto *areaGrelha = new QWidget(this);
    m_Grelha = new Grelha(areaGrelha);
    m_Grelha->setObjectName(u"Grelha"_s);
    m_Grelha->hide();
    auto *la = new QVBoxLayout(areaGrelha);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_Grelha);
    // Documents that already have a carrier number are drawn in red.
    m_Grelha->setRowColour([this](int row) { return corLinha(row); });

    m_Pb = new QProgressBar(this);
    m_Pb->setObjectName(u"Pb"_s);
    m_Pb->hide();

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addLayout(topo);
    principal->addWidget(areaGrelha, 1);
    principal->addWidget(m_Pb);

    escolhePdf = [](QWidget *dono) {
        return QFileDialog::getOpenFileName(dono, u"Open"_s, QString(), u"Ficheiros PDF (*.PDF)"_s);
    };

    connect(m_btExtrair, &QPushButton::clicked, this, &frmProAlliance::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &frmProAlliance::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmProAlliance::btSair_Click);
    connect(m_btMarcar, &QPushButton::clicked, this, &frmProAlliance::btMarcar_Click);
    connect(m_btReenviar, &QPushButton::clicked, this, &frmProAlliance::btReenviar_Click);
    connect(m_Grelha->view(), &QTreeView::clicked, this, &frmProAlliance::Grelha_Click);

    actualizaBotoes();
    resize(18000 / TwipsPorPixel, 7410 / TwipsPorPixel);
}

frmProAlliance::~frmProAlliance() = default;

carriers::ProAlliance *frmProAlliance::writer() const
{
    return m_exportacao ? qobject_cast<carriers::ProAlliance *>(&m_exportacao->escritor().objecto())
                        : nullptr;
}

void frmProAlliance::Mostra()
{
    if (!m_exportacao) {
        m_exportacao =
            carriers::ExportacaoDia::doTipo(config::TorresTirProAlliance, this).release();
        m_exportacao->escritor().objecto().setObjectName(u"ProAlliance"_s);
        m_exportacao->liga(*bd, ficheiroConfiguracao);
        writer()->criaJanelaTransferencia = [this] {
            return std::make_unique<JanelaTransFile>(window());
        };
        connect(m_exportacao, &carriers::ExportacaoDia::Progresso, this,
                [this](int atual, int total) { m_ritmo.avanca(m_Pb, atual, total); });
    }
    FormataGrelha();
    actualizaBotoes();
    show();
    m_CampoData->setFocus();
}

void frmProAlliance::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void frmProAlliance::FormataColunas()
{
    const RecordSet &rs = m_Grelha->recordSet();
    const std::pair<QString, int> larguras[] = {
        {u"Sel"_s, 500},   {u"Tipo"_s, 650},      {u"Número"_s, 900}, {u"Código"_s, 1500},
        {u"Nome"_s, 4500}, {u"Processo"_s, 1500}, {u"PDF"_s, 6000},   {u"Total"_s, 1750},
    };
    for (const auto &[campo, largura] : larguras)
        if (const int i = rs.columnIndex(campo); i >= 0)
            m_Grelha->setColumnWidthTwips(i, largura);
    m_Grelha->setFormat(rs.columnIndex(u"Total"_s), u"###,###.##"_s);
    for (const QString &campo : {u"Serie"_s, u"Ano"_s})
        if (const int i = rs.columnIndex(campo); i >= 0)
            m_Grelha->setHidden(i, true);
}

QColor frmProAlliance::corLinha(int row) const
{
    const RecordSet &rs = m_Grelha->recordSet();
    const int processo = rs.columnIndex(u"Processo"_s);
    if (row < 0 || row >= rs.RecordCount() || processo < 0)
        return {};
    return sTrataNulos(rs.value(row, processo)).isEmpty() ? QColor() : QColor(Qt::red);
}

void frmProAlliance::actualizaBotoes()
{
    const bool livre = !m_aExportar;
    m_btExtrair->setEnabled(livre && m_exportacao);
    m_btConf->setEnabled(livre && m_temListagem);
    m_btMarcar->setEnabled(livre && m_temListagem);
    m_btReenviar->setEnabled(livre && m_exportacao);
    m_btSair->setEnabled(livre);
    m_CampoData->setEnabled(livre);
}

void frmProAlliance::btExtrair_Click()
{
    if (!m_exportacao || m_aExportar)
        return;
    m_Grelha->hide();
    RecordSet rs;
    const bool lida = m_exportacao->lista(m_CampoData->date(), false, rs);
    if (lida && rs.RecordCount() > 0) {
        m_Grelha->setRecordSet(std::move(rs));
        FormataColunas();
        m_Grelha->show();
        m_temListagem = true;
    } else {
        m_Grelha->setRecordSet(RecordSet());
        m_temListagem = false;
    }
    actualizaBotoes();
}

void frmProAlliance::btMarcar_Click()
{
    if (!m_temListagem || m_aExportar)
        return;
    m_Grelha->commitPendingEdit();
    RecordSet &rs = m_Grelha->recordSet();
    const int sel = rs.columnIndex(u"Sel"_s);
    for (int r = 0; sel >= 0 && r < rs.RecordCount(); ++r)
        rs.setValue(r, sel, !rs.value(r, sel).toBool());
    m_Grelha->refresh();
}

void frmProAlliance::Grelha_Click(const QModelIndex &index)
{
    const int row = m_Grelha->recordSetRow(index);
    if (row >= 0 && index.column() == m_Grelha->recordSet().columnIndex(u"PDF"_s))
        escolhePdfDaLinha(row);
}

void frmProAlliance::escolhePdfDaLinha(int row)
{
    if (m_aExportar || !escolhePdf)
        return;
    const QString ficheiro = escolhePdf(this);
    m_Grelha->recordSet().setValue(row, u"PDF"_s, ficheiro);
    m_Grelha->refresh();
}

void frmProAlliance::btConf_Click()
{
    if (!m_exportacao || m_aExportar || !m_temListagem)
        return;
    m_Grelha->commitPendingEdit();
    m_aExportar = true;
    actualizaBotoes();

    RecordSet &rs = m_Grelha->recordSet();
    const QList<int> linhas = m_exportacao->linhasEscolhidas(rs, rs.columnIndex(u"Sel"_s));
    m_Pb->setRange(0, std::max<int>(1, int(linhas.size())));
    m_Pb->setValue(0);
    m_Pb->show();
    m_ritmo.reinicia();
    // A failure has been reported by the writer; nothing of the export is kept.
    const bool exportado = m_exportacao->exporta(rs, linhas);
    if (exportado)
        RitmoProgresso::termina(m_Pb);

    m_Pb->hide();
    m_aExportar = false;
    actualizaBotoes();
    // A failure, or nothing chosen, has been told by the writer.
    if (!exportado || linhas.isEmpty())
        return;
    if (m_exportacao->entregue())
        Mensagem(u"Exportação terminada !"_s, 1);
    else
        avisaEnvioFalhado(); // files kept, sending did not finish
}

void frmProAlliance::btReenviar_Click()
{
    if (!m_exportacao || m_aExportar || !bd)
        return;
    std::optional<qint64> id;
    try {
        if (!exports::Diario::disponivel(*bd)) {
            Mensagem(exports::Diario::textoSemDiario(), 1);
            return;
        }
        id = exports::Diario::ultimaPorEnviar(*bd, config::TorresTirProAlliance);
        if (!id) {
            Mensagem(u"Não há nenhuma exportação Torres Tir por enviar."_s, 1);
            return;
        }
        // Checked here so that a changed or missing file is told once, in the
        // journal's words; what fails after this is the transfer.
        const std::optional<exports::Execucao> e = exports::Diario::le(*bd, *id);
        QString problema;
        if (!e)
            problema = u"A exportação %1 não existe no histórico."_s.arg(*id);
        else
            exports::Diario::ficheirosParaReenvio(*e, &problema);
        if (!problema.isEmpty()) {
            Mensagem(problema, 0);
            return;
        }
    } catch (const DbError &e) {
        Mensagem(e.message(), 2);
        return;
    }
    m_aExportar = true;
    actualizaBotoes();
    const bool enviado = m_exportacao->escritor().reenviaExecucao(*id);
    m_aExportar = false;
    actualizaBotoes();
    if (enviado)
        Mensagem(u"Os ficheiros da exportação %1 foram enviados."_s.arg(*id), 1);
    else
        avisaEnvioFalhado();
}

void frmProAlliance::avisaEnvioFalhado()
{
    // The transfer's own story when it was the transfer that failed.
    const QString aviso = writer() ? writer()->avisoEntregaFalhada() : QString();
    if (!aviso.isEmpty())
        Mensagem(aviso, 2);
    else if (!m_exportacao->errorString().isEmpty())
        Mensagem(m_exportacao->errorString(), 2);
}

void frmProAlliance::btSair_Click()
{
    close();
}

} // namespace zunedi::gui
