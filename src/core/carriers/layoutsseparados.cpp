#include "core/carriers/layoutsseparados.h"

#include "core/config/configuracao.h"

#include <QFileInfo>

namespace zunedi::carriers::layouts {

using Fecho = LayoutSeparado::Fecho;

const LayoutSeparado &ctt()
{
    // The CTT record has 32 fields, each closed by "+". The order of the names is the order of the
    // fields on a line, so inserting or moving a name shifts every later CTT field and the column
    // names a preview shows. Concurrent first calls still construct the static only once, as the
    // language guarantees.
    static const LayoutSeparado l(QStringLiteral("CTT"), u'+', Fecho::CadaCampo,
                                  {
                                      u"Referencia",
                                      u"Quantidade",
                                      u"Peso",
                                      u"ValorCobrar", // followed by "ue"
                                      u"NomeDestinatario",
                                      u"Titulo",
                                      u"NomePessoa",
                                      u"Morada",
                                      u"Localidade",
                                      u"CodigoPostal4",
                                      u"CodigoPostal3",
                                      u"Reservado1",
                                      u"Observacoes",
                                      u"Back",
                                      u"DocumentoAnexo",
                                      u"Telefone",
                                      u"Sabado",
                                      u"Email",
                                      u"Pais",
                                      u"Fragil",
                                      u"Reservado2",
                                      u"DocumentoCobranca",
                                      u"CodigoMinuta",
                                      u"Telemovel",
                                      u"SegundaEntrega",
                                      u"DataEntregaAgendada",
                                      u"DocumentoAssinado",
                                      u"SMS",
                                      u"Reservado3",
                                      u"Impressora",
                                      u"Etiquetadora",
                                      u"CodigoAT",
                                  });
    return l;
}

const LayoutSeparado &tape()
{
    // The Tape record has 15 fields, each closed by ";". The three reserved fields at the end
    // count toward that total, so a Tape line keeps fifteen separators even when they are empty.
    static const LayoutSeparado l(QStringLiteral("Tape"), u';', Fecho::CadaCampo,
                                  {
                                      u"Codigo",
                                      u"Contribuinte",
                                      u"Nome",
                                      u"Morada",
                                      u"CodigoPostal",
                                      u"Localidade",
                                      u"Tipo",
                                      u"Quantidade",
                                      u"Peso",
                                      u"Valor",
                                      u"Observacoes",
                                      u"ReferenciaInterna",
                                      // Written empty.
                                      u"Reservado1",
                                      u"Reservado2",
                                      u"Reservado3",
                                  });
    return l;
}

const LayoutSeparado &carf()
{
    // The CARF record has 17 fields with ";" only between them, so a line holds 16 separators and
    // no trailing one. Indicador, CodigoFixo and Fragil carry the fixed values noted beside them,
    // and ReferenciaCobranca combines the reference with the customer's CL01 as its comment says.
    static const LayoutSeparado l(
        QStringLiteral("CARF"), u';', Fecho::EntreCampos,
        {
            u"Codigo", u"Contribuinte", u"Nome", u"Morada", u"CodigoPostal", u"Localidade", u"Pais",
            u"Referencia",
            u"Indicador", // always "N"
            u"ValorCobrar",
            u"CodigoFixo", // always "6"
            u"Servico", u"Peso", u"Quantidade",
            u"ReferenciaCobranca", // the reference, plus the customer's CL01 when collected
            u"Mercadoria",
            u"Fragil", // always "Não"
        });
    return l;
}

const LayoutSeparado &torrestirEnvios()
{
    // The Torrestir shipment record has 55 fields, each closed by ";". The Livre and Palgest
    // fields count toward the position of every field after them. CodigoAT is the 55th field, and
    // removing any earlier name would move it.
    static const LayoutSeparado l(QStringLiteral("Torrestir EDI"), u';', Fecho::CadaCampo,
                                  {
                                      u"Conta",
                                      u"NumeroExterno",
                                      u"Data",
                                      u"NomeDestinatario",
                                      u"MoradaEntrega",
                                      u"CodigoPostalEntrega",
                                      u"Volumes",
                                      u"PesoVolumes",
                                      u"Observacoes",
                                      u"ValorReembolso",
                                      u"TipoPagamento",
                                      u"TaxaIva",
                                      u"ValorFatura",
                                      u"Pagador",
                                      u"TransGran",
                                      u"Livre1",
                                      u"CodigoPostalDestino",
                                      u"Livre2",
                                      u"LocalidadeEntrega",
                                      u"Paletes",
                                      u"PesoPaletes",
                                      u"InstrucoesExpedicao",
                                      u"Livre3",
                                      u"Marcas1",
                                      u"Marcas2",
                                      u"Natureza1",
                                      u"Natureza2",
                                      u"UnidadeVolumes",
                                      u"UnidadePaletes",
                                      u"CodigoDestinatario",
                                      u"ValorExtra",
                                      u"Livre4",
                                      u"Email",
                                      u"ContribuinteDestinatario",
                                      u"CodigoMercadoria",
                                      u"Comprovativo",
                                      u"NumeroUtilizador",
                                      u"NomeExpedidor",
                                      u"MoradaExpedidor",
                                      u"CodigoPostalExpedidor",
                                      u"LocalidadeExpedidor",
                                      u"Palgest1",
                                      u"Palgest2",
                                      u"Palgest3",
                                      u"Palgest4",
                                      u"Palgest5",
                                      u"Matricula",
                                      u"Reboque",
                                      u"ModoReembolso",
                                      u"DataEntrega",
                                      u"NumeroExterno2",
                                      u"Contacto",
                                      u"PaisDestino",
                                      u"TipoServico",
                                      u"CodigoAT",
                                  });
    return l;
}

const LayoutSeparado &torrestirDestinatarios()
{
    // The Torrestir consignee record has 12 fields, each closed by ";". CodigoDestinatario comes
    // first here, while it is the 30th field of the shipment record.
    static const LayoutSeparado l(QStringLiteral("Torrestir DEST"), u';', Fecho::CadaCampo,
                                  {
                                      u"CodigoDestinatario",
                                      u"Nome",
                                      u"Morada",
                                      u"Localidade",
                                      u"CodigoPostal",
                                      u"Contacto",
                                      u"Contribuinte",
                                      u"Conta",
                                      u"InstrucoesExpedicao1",
                                      u"InstrucoesExpedicao2",
                                      u"Email",
                                      u"Pais",
                                  });
    return l;
}

const LayoutSeparado &torresTirEntradas()
{
    // The Torres Tir entry record has 10 fields with ";" only between them, starting with
    // Processo, the same column name the ProAlliance exporter prints in its listing.
    static const LayoutSeparado l(QStringLiteral("Torres Tir entradas"), u';', Fecho::EntreCampos,
                                  {
                                      u"Processo",
                                      u"Artigo",
                                      u"Volumes",
                                      u"Unidades",
                                      u"Lote",
                                      u"DataValidade",
                                      u"CodigoTransporte",
                                      u"CodigoMercadoria",
                                      u"Observacoes1",
                                      u"Observacoes2",
                                  });
    return l;
}

const LayoutSeparado &torresTirSaidas()
{
    // The Torres Tir shipment record has 20 fields with ";" only between them. The names are laid
    // out two per source line, and the field order reads left to right, line by line, so Documento
    // is first, GuiaRemetente second and Observacoes2 last.
    static const LayoutSeparado l(QStringLiteral("Torres Tir saídas"), u';', Fecho::EntreCampos,
                                  {
                                      u"Documento",    u"GuiaRemetente",
                                      u"Nome",         u"Morada",
                                      u"CodigoPostal", u"Localidade",
                                      u"Pais",         u"Telefone",
                                      u"Contribuinte", u"CodigoTransporte",
                                      u"Artigo",       u"Volumes",
                                      u"Unidades",     u"Lote",
                                      u"DataValidade", u"CodigoMercadoria",
                                      u"ValorCobrar",  u"DataExpedicao",
                                      u"Observacoes1", u"Observacoes2",
                                  });
    return l;
}

const LayoutSeparado &controlo()
{
    // The control record has 9 fields with ";" only between them, plus the title line passed as
    // the last argument. The title's captions are not derived from the field names; they differ in
    // accents and spacing, so renaming a field leaves the title untouched, and adding a field
    // means editing both lists.
    static const LayoutSeparado l(
        QStringLiteral("Controlo"), u';', Fecho::EntreCampos,
        {
            u"Documento",
            u"Codigo",
            u"Cliente",
            u"Valor",
            u"Morada",
            u"CodigoPostal",
            u"Localidade",
            u"Pacotes",
            u"Observacoes",
        },
        // The title line the file starts with ("Valor " keeps its blank).
        QStringLiteral(
            "Documento;Código;Cliente;Valor ;Morada;Código Postal;Localidade;Pacotes;Observações"));
    return l;
}

QList<const LayoutSeparado *> todos()
{
    return {&ctt(),
            &tape(),
            &carf(),
            &torrestirEnvios(),
            &torrestirDestinatarios(),
            &torresTirEntradas(),
            &torresTirSaidas(),
            &controlo()};
}

} // namespace zunedi::carriers::layouts
