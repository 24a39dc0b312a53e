/*
 * The CTT screen: a day-listing with a Sel tick column and its invert button, bound to the export
 * of type config::CTT with its writer named octt. Its grid gets CTT captions, widths and formats,
 * and a totals line with the row count and the weight.
 */
#include "gui/carriers/frmctt.h"

#include "core/carriers/cl_ctt.h"
#include "core/config/configuracao.h"
#include "core/platform/conversions.h"
#include "core/platform/formats.h"
#include "core/platform/recordset.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace zunedi::gui {

frmCTT::frmCTT(QWidget *parent)
    : EcraListagem({u"frmCTT"_s, u"Expedição CTT"_s,
                    u"Gravar o ficheiro CTT com os documentos seleccionados"_s},
                   parent)
{
    usaMarcas(u"Sel"_s, u"zunBotao"_s, u"Inverter a selecção de todas as linhas"_s);
    resize(900, 540);
}

void frmCTT::Mostra()
{
    // A type the table does not give to frmCTT is reported by criaExportacao, and the screen is
    // not shown.
    if (criaExportacao(config::CTT, u"frmCTT"_s, u"octt"_s))
        apresenta();
}

void frmCTT::FormataColunas()
{
    EcraListagem::FormataColunas();
    aplicaColunas({
        {u"Sel"_s, {}, 500, {}},
        {u"Referência do Cliente"_s, u"Cliente"_s, 1500, {}},
        {u"Quantidade"_s, u"Qtd"_s, 1000, u"#####"_s},
        {u"Peso"_s, u"Peso"_s, 1000, u"##0.00"_s},
        {u"Valor a Cobrar"_s, u"Valor"_s, 1000, u"##0.00"_s},
        {u"Código Documento em Anexo"_s, u"Documento"_s, 0, {}},
    });
}

QString frmCTT::textoTotais(const RecordSet &rs) const
{
    const int peso = rs.columnIndex(u"Peso"_s);
    Currency total;
    // Each weight goes through cTrataNulos before it is summed; a listing without a Peso column
    // skips the loop and leaves total as Currency's default.
    for (int r = 0; peso >= 0 && r < rs.RecordCount(); ++r)
        total += cTrataNulos(rs.value(r, peso));
    return u"Número linhas ="_s + QString::number(rs.RecordCount()) + u"      Total Peso: "_s +
           formatNumberForDisplay(total, u"###,###.##"_s, QLocale::system());
}

} // namespace zunedi::gui
