#include "gui/carriers/frmctt.h"

#include "core/carriers/cl_ctt.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/formats.h"
#include "core/platform/recordset.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/grelha.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

/// Column layout of the listing: caption (empty keeps the field name),
/// width in twips (0 keeps the default) and display format.
struct Coluna {
    QString campo;
    QString titulo;
    int largura = 0;
    QString formato;
};

} // namespace

frmCTT::frmCTT(QWidget *parent) : EcraDia(parent)
{
    setObjectName(u"frmCTT"_s);
    setWindowTitle(u"Processamento"_s);

    m_Titulo = criaTitulo(this, u"Expedição CTT"_s);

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

    m_cbApagados = new QCheckBox(u"Incluir documentos já enviados"_s, m_Frame);
    m_cbApagados->setObjectName(u"cbApagados"_s);

    m_btExtrair = botaoComIcone(m_Frame, u"btExtrair"_s, QStyle::SP_FileDialogContentsView,
                                u"Listar"_s, u"Listar os documentos do dia"_s);

    auto *filtros = new QHBoxLayout(m_Frame);
    filtros->addWidget(m_Data);
    filtros->addWidget(m_CampoData);
    filtros->addSpacing(12);
    filtros->addWidget(m_cbApagados);
    filtros->addSpacing(12);
    filtros->addWidget(m_btExtrair);
    filtros->addStretch();

    m_zunBotao = botaoComIcone(this, u"zunBotao"_s, QStyle::SP_BrowserReload, u"Inverter"_s,
                               u"Inverter a selecção de todas as linhas"_s);
    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             u"Gravar o ficheiro CTT com os documentos seleccionados"_s);
    m_btSair = botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s,
                             u"Fechar sem exportar"_s);

    auto *topo = new QHBoxLayout;
    topo->addWidget(m_Frame, 1);
    topo->addWidget(m_zunBotao);
    topo->addWidget(m_btConf);
    topo->addWidget(m_btSair);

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
    m_Pb->setRange(0, 0);
    m_Pb->setValue(0);
    m_Pb->hide();

    auto *fundo = new QHBoxLayout;
    fundo->addWidget(m_lbTotais);
    fundo->addStretch();
    fundo->addWidget(m_Pb, 1);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addLayout(topo);
    principal->addWidget(areaGrelha, 1);
    principal->addLayout(fundo);

    setTabOrder(m_CampoData, m_cbApagados);
    setTabOrder(m_cbApagados, m_btExtrair);
    setTabOrder(m_btExtrair, m_zunBotao);
    setTabOrder(m_zunBotao, m_btConf);
    setTabOrder(m_btConf, m_btSair);
    setFocusProxy(m_CampoData);

    connect(m_btExtrair, &QPushButton::clicked, this, &frmCTT::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &frmCTT::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmCTT::btSair_Click);
    connect(m_zunBotao, &QPushButton::clicked, this, &frmCTT::zunBotao_Click);

    actualizaBotoes();
    resize(900, 540);
}

frmCTT::~frmCTT() = default;

carriers::cl_Ctt *frmCTT::octt() const
{
    return m_exportacao ? qobject_cast<carriers::cl_Ctt *>(&m_exportacao->escritor().objecto())
                        : nullptr;
}

void frmCTT::Mostra()
{
    if (!m_exportacao) {
        m_exportacao = carriers::ExportacaoDia::doTipo(config::CTT, this).release();
        m_exportacao->escritor().objecto().setObjectName(u"octt"_s);
        m_exportacao->liga(*bd, ficheiroConfiguracao);
        connect(octt(), &carriers::cl_Ctt::Progresso, this, &frmCTT::octt_Progresso);
    }
    FormataGrelha();
    actualizaBotoes();
    show();
    m_CampoData->setFocus();
}

void frmCTT::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void frmCTT::FormataColunas()
{
    const RecordSet &rs = m_Grelha->recordSet();
    static const Coluna colunas[] = {
        {u"Sel"_s, {}, 500, {}},
        {u"Referência do Cliente"_s, u"Cliente"_s, 1500, {}},
        {u"Quantidade"_s, u"Qtd"_s, 1000, u"#####"_s},
        {u"Peso"_s, u"Peso"_s, 1000, u"##0.00"_s},
        {u"Valor a Cobrar"_s, u"Valor"_s, 1000, u"##0.00"_s},
        {u"Código Documento em Anexo"_s, u"Documento"_s, 0, {}},
    };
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
    // The document key travels with every row for the marking, out of sight.
    for (const QString &chave : {u"Ano"_s, u"TpDoc"_s, u"Serie"_s, u"NNUMDOC"_s}) {
        const int i = rs.columnIndex(chave);
        if (i >= 0)
            m_Grelha->setHidden(i, true);
    }
}

QString frmCTT::textoTotais(const RecordSet &rs)
{
    const int peso = rs.columnIndex(u"Peso"_s);
    Currency total;
    for (int r = 0; peso >= 0 && r < rs.RecordCount(); ++r)
        total += cTrataNulos(rs.value(r, peso));
    return u"Número linhas ="_s + QString::number(rs.RecordCount()) + u"      Total Peso: "_s +
           formatNumberForDisplay(total, u"###,###.##"_s, QLocale::system());
}

void frmCTT::actualizaBotoes()
{
    const bool livre = !m_aExportar;
    m_btExtrair->setEnabled(livre && m_exportacao);
    m_btConf->setEnabled(livre && m_temListagem);
    m_zunBotao->setEnabled(livre && m_temListagem);
    m_btSair->setEnabled(livre);
    m_CampoData->setEnabled(livre);
    m_cbApagados->setEnabled(livre);
}

void frmCTT::btExtrair_Click()
{
    if (!m_exportacao || m_aExportar)
        return;
    m_Grelha->hide();

    RecordSet rs;
    const bool lida = m_exportacao->lista(m_CampoData->date(), m_cbApagados->isChecked(), rs);
    // A failed listing has been reported by the writer; it leaves nothing to export.
    if (lida && rs.RecordCount() > 0) {
        rs.MoveFirst();
        m_lbTotais->setText(textoTotais(rs));
        m_Grelha->setRecordSet(std::move(rs));
        FormataColunas();
        m_Grelha->show();
        m_temListagem = true;
    } else {
        m_Grelha->setRecordSet(RecordSet());
        m_lbTotais->clear();
        m_temListagem = false;
    }
    actualizaBotoes();
}

void frmCTT::btConf_Click()
{
    if (!m_exportacao || m_aExportar || !m_temListagem)
        return;
    m_aExportar = true;
    actualizaBotoes();

    m_Pb->setRange(0, m_Grelha->rowCount());
    m_Pb->setValue(0);
    m_Pb->show();

    // A tick still being edited must reach the listing before it is written.
    m_Grelha->commitPendingEdit();
    m_Grelha->setUpdatesEnabled(false);
    RecordSet &rs = m_Grelha->recordSet();
    m_Pb->setMaximum(rs.RecordCount());
    m_ritmo.reinicia();
    // The ticked rows are written.
    const bool gravado =
        m_exportacao->exporta(rs, m_exportacao->linhasEscolhidas(rs, rs.columnIndex(u"Sel"_s)));
    m_Grelha->setUpdatesEnabled(true);

    m_aExportar = false;
    if (gravado) {
        RitmoProgresso::termina(m_Pb);
        close();
        return;
    }
    m_Pb->hide();
    // The writer said what went wrong and kept nothing: the listing stays, so
    // the operator can correct the cause and confirm again.
    m_Grelha->refresh();
    actualizaBotoes();
}

void frmCTT::btSair_Click()
{
    close();
}

void frmCTT::zunBotao_Click()
{
    if (!m_temListagem || m_aExportar)
        return;
    m_Grelha->commitPendingEdit();
    m_Grelha->setUpdatesEnabled(false);
    RecordSet &rs = m_Grelha->recordSet();
    const int sel = rs.columnIndex(u"Sel"_s);
    for (int r = 0; sel >= 0 && r < rs.RecordCount(); ++r)
        rs.setValue(r, sel, !rs.value(r, sel).toBool());
    m_Grelha->setUpdatesEnabled(true);
    m_Grelha->refresh();
}

void frmCTT::octt_Progresso(int atual, int total)
{
    m_ritmo.avanca(m_Pb, atual, total);
}

} // namespace zunedi::gui
