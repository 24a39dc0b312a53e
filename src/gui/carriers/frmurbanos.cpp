/*
 * A listing screen serving two export types, chosen by the Tas flag before Mostra. preparaListagem
 * copies each listed row into a new record set headed by a Boolean "CheckBox" column, with every
 * row set to false. An event filter on the grid's viewport toggles that column when a left click
 * is released anywhere in its cell. The resend button asks the export's writer to send the last
 * files again.
 */
#include "gui/carriers/frmurbanos.h"

#include "core/carriers/cl_urbanos.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/platform/recordset.h"
#include "gui/widgets/grelha.h"
#include "gui/widgets/mensagem.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

namespace {

// usaMarcas, preparaListagem and FormataColunas all share this column name, so they must agree on
// it.
const QString ColunaMarca = u"CheckBox"_s;

} // namespace

frmUrbanos::frmUrbanos(QWidget *parent)
    : EcraListagem({u"frmUrbanos"_s, u"Expedição Urbanos"_s, u"Exportar os documentos marcados"_s,
                    true, true},
                   parent)
{
    usaMarcas(ColunaMarca, u"btMarcar"_s, u"Inverter a marca de todas as linhas"_s);
    QPushButton *reenviar = acrescentaBotao(u"btReenviar"_s, QStyle::SP_ArrowUp, u"Reenviar"_s,
                                            u"Enviar de novo os ficheiros da última exportação"_s);
    connect(reenviar, &QPushButton::clicked, this, &frmUrbanos::btReenviar_Click);
    // The filter goes on the viewport because the cells' mouse events arrive there, not at the
    // view itself.
    grelha()->view()->viewport()->installEventFilter(this);
    resize(900, 540);
}

void frmUrbanos::Mostra()
{
    // Tas picks both the configured type and the name given to the export object.
    const bool criado = Tas ? criaExportacao(config::TAS, u"frmUrbanos"_s, u"oTas"_s)
                            : criaExportacao(config::Urbanos, u"frmUrbanos"_s, u"oUrbanos"_s);
    if (!criado)
        return;
    setTitulo(Tas ? u"Expedição TAS"_s : u"Expedição Urbanos"_s);
    apresenta();
}

RecordSet frmUrbanos::preparaListagem(RecordSet lista)
{
    // The listing with a first Boolean column, every row unticked.
    QVector<ColumnDef> cols{{ColunaMarca, ColumnType::Boolean, 0}};
    for (const QString &n : lista.columnNames())
        cols.push_back({n, ColumnType::Variant, 0});
    RecordSet rs(cols);
    for (int r = 0; r < lista.RecordCount(); ++r) {
        const int novo = rs.AddNew();
        // Example: a listing of two columns and three rows becomes a set of three columns and
        // three rows, each row starting with false.
        rs.setValue(novo, 0, false);
        for (int c = 0; c < lista.columnCount(); ++c)
            rs.setValue(novo, c + 1, lista.value(r, c));
    }
    return rs;
}

void frmUrbanos::FormataColunas()
{
    EcraListagem::FormataColunas();
    aplicaColunas({
        {ColunaMarca, u" "_s, 505, {}},
        {u"Tipo"_s, {}, 500, {}},
        {u"Número"_s, {}, 1000, {}},
        {u"Código"_s, {}, 1000, {}},
        {u"Cliente"_s, {}, 6000, {}},
        {u"Total"_s, {}, 1500, u"###,###.##"_s},
    });
}

void frmUrbanos::btReenviar_Click()
{
    if (!exportacao() || ocupado())
        return;
    defineOcupado(true);
    const bool enviado = exportacao()->escritor().reenvia();
    defineOcupado(false);
    // A failed resend shows nothing here, and under Tas a successful one shows nothing either.
    if (enviado && !Tas) // the mail says so itself
        Mensagem(u"Os ficheiros foram enviados."_s, 1);
}

bool frmUrbanos::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere in the mark's cell inverts it, not only on the box itself.
    QTreeView *vista = grelha()->view();
    // Only a button release on the viewport, while the screen is idle, is considered.
    if (watched == vista->viewport() && event->type() == QEvent::MouseButtonRelease && !ocupado()) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex i = vista->indexAt(me->position().toPoint());
        // A click outside column 0, or on empty space, gives -1 and passes through to the base
        // filter.
        const int linha = i.isValid() && i.column() == 0 ? grelha()->recordSetRow(i) : -1;
        if (me->button() == Qt::LeftButton && linha >= 0) {
            RecordSet &rs = grelha()->recordSet();
            rs.setValue(linha, 0, !rs.value(linha, 0).toBool());
            grelha()->refresh();
            // Returning true consumes the release, so the view does not handle it too.
            return true;
        }
    }
    return EcraListagem::eventFilter(watched, event);
}

} // namespace zunedi::gui
