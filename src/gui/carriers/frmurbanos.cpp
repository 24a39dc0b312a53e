#include "gui/carriers/frmurbanos.h"

#include "core/carriers/cl_tas.h"
#include "core/carriers/cl_urbanos.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/mensagem.h"
#include "core/platform/recordset.h"
#include "gui/widgets/controlos.h"
#include "gui/widgets/grelha.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

const QString ColunaMarca = u"CheckBox"_s;

// The listing with a first Boolean column, every row unticked.
RecordSet comMarcas(const RecordSet &lista)
{
    QVector<ColumnDef> cols{{ColunaMarca, ColumnType::Boolean, 0}};
    for (const QString &n : lista.columnNames())
        cols.push_back({n, ColumnType::Variant, 0});
    RecordSet rs(cols);
    for (int r = 0; r < lista.RecordCount(); ++r) {
        const int novo = rs.AddNew();
        rs.setValue(novo, 0, false);
        for (int c = 0; c < lista.columnCount(); ++c)
            rs.setValue(novo, c + 1, lista.value(r, c));
    }
    rs.MoveFirst();
    return rs;
}

} // namespace

frmUrbanos::frmUrbanos(QWidget *parent) : EcraDia(parent)
{
    setObjectName(u"frmUrbanos"_s);
    setWindowTitle(u"Processamento"_s);

    m_Titulo = criaTitulo(this, u"Expedição Urbanos"_s);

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

    m_btMarcar = botaoComIcone(this, u"btMarcar"_s, QStyle::SP_BrowserReload, u"Inverter"_s,
                               u"Inverter a marca de todas as linhas"_s);
    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             u"Exportar os documentos marcados"_s);
    m_btReenviar = botaoComIcone(this, u"btReenviar"_s, QStyle::SP_ArrowUp, u"Reenviar"_s,
                                 u"Enviar de novo os ficheiros da última exportação"_s);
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
    m_Grelha->view()->viewport()->installEventFilter(this);
    auto *la = new QVBoxLayout(areaGrelha);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_Grelha);

    m_Pb = new QProgressBar(this);
    m_Pb->setObjectName(u"Pb"_s);
    m_Pb->hide();

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addLayout(topo);
    principal->addWidget(areaGrelha, 1);
    principal->addWidget(m_Pb);

    connect(m_btExtrair, &QPushButton::clicked, this, &frmUrbanos::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &frmUrbanos::btConf_Click);
    connect(m_btMarcar, &QPushButton::clicked, this, &frmUrbanos::btMarcar_Click);
    connect(m_btReenviar, &QPushButton::clicked, this, &frmUrbanos::btReenviar_Click);
    connect(m_btSair, &QPushButton::clicked, this, &frmUrbanos::btSair_Click);

    actualizaBotoes();
    resize(900, 540);
}

frmUrbanos::~frmUrbanos() = default;

carriers::cl_urbanos *frmUrbanos::escritor() const
{
    return m_exportacao ? qobject_cast<carriers::cl_urbanos *>(&m_exportacao->escritor().objecto())
                        : nullptr;
}

void frmUrbanos::Mostra()
{
    if (!m_exportacao) {
        m_exportacao =
            carriers::ExportacaoDia::doTipo(Tas ? config::TAS : config::Urbanos, this).release();
        m_exportacao->escritor().objecto().setObjectName(Tas ? u"oTas"_s : u"oUrbanos"_s);
        m_exportacao->liga(*bd, ficheiroConfiguracao);
        connect(m_exportacao, &carriers::ExportacaoDia::Progresso, this,
                [this](int atual, int total) { m_ritmo.avanca(m_Pb, atual, total); });
        m_Titulo->setText(Tas ? u"Expedição TAS"_s : u"Expedição Urbanos"_s);
    }
    FormataGrelha();
    actualizaBotoes();
    show();
    m_CampoData->setFocus();
}

void frmUrbanos::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void frmUrbanos::actualizaBotoes()
{
    const bool livre = !m_ocupado;
    m_btExtrair->setEnabled(livre && m_exportacao);
    m_btConf->setEnabled(livre && m_temListagem);
    m_btMarcar->setEnabled(livre && m_temListagem);
    m_btReenviar->setEnabled(livre && m_exportacao);
    m_btSair->setEnabled(livre);
    m_CampoData->setEnabled(livre);
    m_cbApagados->setEnabled(livre);
}

void frmUrbanos::btExtrair_Click()
{
    if (!m_exportacao || m_ocupado)
        return;
    m_Grelha->hide();
    RecordSet lista;
    const bool lida = m_exportacao->lista(m_CampoData->date(), m_cbApagados->isChecked(), lista);
    m_temListagem = lida && lista.RecordCount() > 0;
    if (m_temListagem) {
        m_Grelha->setRecordSet(comMarcas(lista));
        const RecordSet &rs = m_Grelha->recordSet();
        m_Grelha->setCaption(0, u" "_s);
        m_Grelha->setColumnWidthTwips(0, 505);
        const struct {
            QString campo;
            int largura;
        } larguras[] = {{u"Tipo"_s, 500},
                        {u"Número"_s, 1000},
                        {u"Código"_s, 1000},
                        {u"Cliente"_s, 6000},
                        {u"Total"_s, 1500}};
        for (const auto &l : larguras)
            m_Grelha->setColumnWidthTwips(rs.columnIndex(l.campo), l.largura);
        m_Grelha->setFormat(rs.columnIndex(u"Total"_s), u"###,###.##"_s);
        m_Grelha->setHidden(rs.columnIndex(u"Serie"_s), true);
        m_Grelha->setHidden(rs.columnIndex(u"Ano"_s), true);
        m_Grelha->show();
    } else {
        m_Grelha->setRecordSet(RecordSet());
    }
    actualizaBotoes();
}

void frmUrbanos::btMarcar_Click()
{
    if (!m_temListagem || m_ocupado)
        return;
    m_Grelha->commitPendingEdit();
    RecordSet &rs = m_Grelha->recordSet();
    for (int r = 0; r < rs.RecordCount(); ++r)
        rs.setValue(r, 0, !rs.value(r, 0).toBool());
    m_Grelha->refresh();
}

void frmUrbanos::btConf_Click()
{
    if (!m_exportacao || m_ocupado || !m_temListagem)
        return;
    m_Grelha->commitPendingEdit();
    m_ocupado = true;
    actualizaBotoes();

    RecordSet &rs = m_Grelha->recordSet();
    // The ticked rows; with none ticked the files still get their first and last lines.
    const QList<int> linhas = m_exportacao->linhasEscolhidas(rs, 0);
    m_Pb->setRange(0, std::max<int>(1, int(linhas.size())));
    m_Pb->setValue(0);
    m_Pb->show();
    m_ritmo.reinicia();
    const bool exportado = m_exportacao->exporta(rs, linhas);
    if (exportado)
        RitmoProgresso::termina(m_Pb);
    m_ocupado = false;
    actualizaBotoes();
    // A failed delivery has said everything in its own message.
    if (exportado && !linhas.isEmpty() && m_exportacao->entregue())
        Mensagem(u"Exportação terminada !"_s, 1);
    m_Pb->hide();
}

void frmUrbanos::btReenviar_Click()
{
    if (!m_exportacao || m_ocupado)
        return;
    m_ocupado = true;
    actualizaBotoes();
    const bool enviado = m_exportacao->escritor().reenvia();
    m_ocupado = false;
    actualizaBotoes();
    if (enviado && !Tas) // the mail says so itself
        Mensagem(u"Os ficheiros foram enviados."_s, 1);
}

bool frmUrbanos::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere in the mark's cell inverts it, not only on the box itself.
    if (watched == m_Grelha->view()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        !m_ocupado) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_Grelha->view()->indexAt(me->position().toPoint());
        const int linha = i.isValid() && i.column() == 0 ? m_Grelha->recordSetRow(i) : -1;
        if (me->button() == Qt::LeftButton && linha >= 0) {
            RecordSet &rs = m_Grelha->recordSet();
            rs.setValue(linha, 0, !rs.value(linha, 0).toBool());
            m_Grelha->refresh();
            return true;
        }
    }
    return EcraDia::eventFilter(watched, event);
}

void frmUrbanos::btSair_Click()
{
    close();
}

} // namespace zunedi::gui
