#include "gui/carriers/ecralistagem.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritortransportadora.h"
#include "core/config/configuracao.h"
#include "core/exports/tiposexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/mensagem.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

EcraListagem::EcraListagem(const QString &nome, QWidget *parent) : EcraDia(parent)
{
    setObjectName(nome);
    setWindowTitle(u"Processamento"_s);

    m_Titulo = criaTitulo(this, u"Expedição"_s);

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
    enterPassaAoSeguinte(m_cbApagados);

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

    m_btConf = botaoComIcone(this, u"btConf"_s, QStyle::SP_DialogSaveButton, u"Exportar"_s,
                             u"Gravar o ficheiro com todos os documentos listados"_s);
    m_btSair = botaoComIcone(this, u"btSair"_s, QStyle::SP_DialogCloseButton, u"Sair"_s,
                             u"Fechar sem exportar"_s);

    auto *topo = new QHBoxLayout;
    topo->addWidget(m_Frame, 1);
    topo->addWidget(m_btConf);
    topo->addWidget(m_btSair);

    // The grid is hidden while nothing is listed; its place stays reserved so
    // the progress bar does not jump up.
    auto *areaGrelha = new QWidget(this);
    m_Grelha = new Grelha(areaGrelha);
    m_Grelha->setObjectName(u"Grelha"_s);
    m_Grelha->hide();
    auto *la = new QVBoxLayout(areaGrelha);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(m_Grelha);

    m_Pb = new QProgressBar(this);
    m_Pb->setObjectName(u"Pb"_s);
    m_Pb->setRange(0, 0);
    m_Pb->setValue(0);
    m_Pb->hide();

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_Titulo);
    principal->addLayout(topo);
    principal->addWidget(areaGrelha, 1);
    principal->addWidget(m_Pb);

    setTabOrder(m_CampoData, m_cbApagados);
    setTabOrder(m_cbApagados, m_btExtrair);
    setTabOrder(m_btExtrair, m_btConf);
    setTabOrder(m_btConf, m_btSair);
    setFocusProxy(m_CampoData);

    connect(m_btExtrair, &QPushButton::clicked, this, &EcraListagem::btExtrair_Click);
    connect(m_btConf, &QPushButton::clicked, this, &EcraListagem::btConf_Click);
    connect(m_btSair, &QPushButton::clicked, this, &EcraListagem::btSair_Click);

    actualizaBotoes();
    resize(1000, 540);
}

EcraListagem::~EcraListagem() = default;

carriers::EscritorTransportadora *EcraListagem::escritor() const
{
    return m_exportacao ? qobject_cast<carriers::EscritorTransportadora *>(
                              &m_exportacao->escritor().objecto())
                        : nullptr;
}

bool EcraListagem::criaEscritor(int tipo)
{
    if (m_exportacao)
        return true;
    // Only the writers that share this screen's listing shape belong here.
    auto exportacao = carriers::ExportacaoDia::doTipo(tipo);
    if (!exportacao ||
        !qobject_cast<carriers::EscritorTransportadora *>(&exportacao->escritor().objecto())) {
        reportaIndisponivel(tipo);
        return false;
    }
    m_exportacao = std::move(exportacao);
    m_exportacao->liga(*bd, ficheiroConfiguracao);
    return true;
}

void EcraListagem::reportaIndisponivel(int tipo)
{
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

void EcraListagem::setTitulo(const QString &texto)
{
    m_Titulo->setText(texto);
}

void EcraListagem::FormataGrelha()
{
    formataGrelhaListagem(m_Grelha);
}

void EcraListagem::FormataColunas()
{
    // The document key travels with every row for the marking, out of sight.
    const RecordSet &rs = m_Grelha->recordSet();
    for (const QString &chave : m_exportacao->escritor().colunasEscondidas()) {
        const int i = rs.columnIndex(chave);
        if (i >= 0)
            m_Grelha->setHidden(i, true);
    }
}

void EcraListagem::actualizaBotoes()
{
    const bool livre = !m_aExportar;
    m_btExtrair->setEnabled(livre && m_exportacao);
    m_btConf->setEnabled(livre && m_temListagem);
    m_btSair->setEnabled(livre);
    m_CampoData->setEnabled(livre);
    m_cbApagados->setEnabled(livre);
}

void EcraListagem::btExtrair_Click()
{
    if (!m_exportacao || m_aExportar)
        return;
    m_Grelha->hide();

    RecordSet rs;
    const bool lida = m_exportacao->lista(m_CampoData->date(), m_cbApagados->isChecked(), rs);
    // A failed listing has been reported by the writer; it leaves nothing to export.
    if (lida && rs.RecordCount() > 0) {
        rs.MoveFirst();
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

void EcraListagem::btConf_Click()
{
    if (!m_exportacao || m_aExportar || !m_temListagem)
        return;
    m_aExportar = true;
    actualizaBotoes();

    m_ritmo.reinicia();
    preparaProgresso();
    // An edit still open in the grid must reach the listing before it is written.
    m_Grelha->commitPendingEdit();
    m_Grelha->setUpdatesEnabled(false);
    RecordSet &rs = m_Grelha->recordSet();
    // Every listed row is written.
    const bool gravado = m_exportacao->exporta(rs, m_exportacao->linhasEscolhidas(rs, -1));
    m_Grelha->setUpdatesEnabled(true);

    m_aExportar = false;
    if (gravado) {
        RitmoProgresso::termina(m_Pb);
        close();
        return;
    }
    // The writer said what went wrong and kept nothing: the listing stays, so
    // the operator can correct the cause and confirm again.
    m_Pb->hide();
    m_Grelha->refresh();
    actualizaBotoes();
}

void EcraListagem::btSair_Click()
{
    close();
}

void EcraListagem::preparaProgresso()
{
    m_Pb->setRange(0, m_Grelha->rowCount());
    m_Pb->setValue(0);
    m_Pb->show();
}

void EcraListagem::mostraProgresso(int atual, int total, int minimo)
{
    m_ritmo.avanca(m_Pb, atual, total, minimo);
}

} // namespace zunedi::gui
