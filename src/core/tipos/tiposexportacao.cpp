/*
 * Holds the single table of export types and the lookups built on it. Each TipoExportacao entry
 * gives the type's number, shown text, lower-case names, configuration section, delivery, family,
 * screen name, an optional number, and a factory for a day writer or a document writer. It also
 * lists the file-name patterns with the layout or file description that reads each one, the
 * capabilities, and the parameter panels. Every lookup walks the table in its own order, so on a
 * duplicate number, name or matching pattern the first entry wins.
 */
#include "core/tipos/tiposexportacao.h"

#include "core/carriers/cl_ctm.h"
#include "core/carriers/cl_ctt.h"
#include "core/carriers/cl_rscontreras.h"
#include "core/carriers/cl_tape.h"
#include "core/carriers/cl_tas.h"
#include "core/carriers/cl_torrestir.h"
#include "core/carriers/escritordia.h"
#include "core/carriers/layoutsseparados.h"
#include "core/carriers/layouturbanos.h"
#include "core/carriers/proalliance.h"
#include "core/config/configuracao.h"
#include "core/edi/edi_dovuziraloja.h"
#include "core/edi/edi_dovuziraruvorevi.h"
#include "core/edi/edi_ff.h"
#include "core/edi/escritordocumento.h"
#include "core/edi/layoutedi.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zunedi::exports {

// The table is a function-local static built on the first call. The locals above it are rebuilt on
// every call but are only read that first time, and the returned reference stays valid for the
// whole program.
const QList<TipoExportacao> &TiposExportacao()
{
    using namespace config;
    namespace L = carriers::layouts;
    // The parts file, whatever the type that writes it.
    const QList<FicheiroDoTipo> dovuzira{
        {u"*"_s, nullptr, [] { return &edi::dovuzira::ficheiro(); }}};
    using F = Familia;
    using E = Entrega;
    using C = Capacidade;
    using P = Painel;
    using std::nullopt;
    // What every carrier's listing can do.
    const Capacidades dia = C::IntervaloDias | C::IncluiEnviados;
    // The parameters screen: what choosing a type shows and hides, and the
    // window size it calls for in twips (0 keeps it). Each type shows the
    // output folder or, for CARF and GoExpress, the warehouses in its place;
    // then its own panel.
    const auto muda = [](Paineis mostra, Paineis esconde = {}, int largura = 0, int altura = 0) {
        // Arguments in order: panels to show, panels to hide, window width and height in twips,
        // with 0 keeping the current size.
        return MudancaPaineis{mostra, esconde, largura, altura};
    };
    // Shared by Zirazezizid er Uvizeduv and Dachser; their second change is empty.
    const PainelParametros paineisEdi{muda(P::Pasta | P::EAN, P::Armazens | P::Urbanos | P::SMTP),
                                      {}};
    // Shared by both Dodadovez types.
    const PainelParametros paineisDodadovez{
        muda(P::Pasta, P::Armazens | P::EAN | P::Urbanos | P::ProAlliance | P::SMTP),
        muda({}, P::EAN)};
    // Used only by Urbanos. TAS builds its own, which also shows SMTP, since it delivers by mail.
    const PainelParametros paineisUrbanos{
        muda(P::Pasta | P::Urbanos, P::Armazens | P::ProAlliance | P::EAN | P::SMTP),
        muda(P::Urbanos)};
    // Used by CARF and GoExpress, which show the warehouses instead of the output folder.
    const PainelParametros paineisArmazens{
        muda(P::Armazens | P::RsContreras, P::Pasta | P::Urbanos | P::EAN | P::SMTP), {}};
    // Used by Tape and CTM: the output folder together with the RsContreras panel.
    const PainelParametros paineisRsContreras{
        muda(P::Pasta | P::RsContreras, P::Armazens | P::Urbanos | P::EAN | P::SMTP), {}};
    // Dachser has no layout of its own: it writes the Dovuzira shop file.
    static const QList<TipoExportacao> tipos = {
        {ZirazezizidErUvizeduv,
         u"Zirazezizid er Uvizeduv"_s,
         {u"edi"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullopt,
         nullptr,
         &edi::criaEDI_FF,
         {{u"*"_s, nullptr, [] { return &edi::ff::ficheiro(); }}},
         {},
         paineisEdi},
        {Dodadovez,
         u"Dodadovez"_s,
         {u"dodadovez"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullopt,
         nullptr,
         &edi::criaEdi_DovuziraRuvorevi,
         dovuzira,
         {},
         paineisDodadovez},
        {DodadovezLoja,
         u"Dodadovez - Loja"_s,
         {u"dodadovez-loja"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullopt,
         nullptr,
         &edi::criaEdi_DovuziraLoja,
         dovuzira,
         {},
         paineisDodadovez},
        {Urbanos,
         u"Urbanos"_s,
         {u"urbanos"_s},
         sec::Urbanos,
         E::SFTP,
         F::Transportadora,
         u"frmUrbanos"_s,
         0, // Tas = False
         &carriers::criaEscritorDiaUrbanos,
         nullptr,
         {{u"*_DN_*"_s, nullptr, [] { return &carriers::urbanos::ficheiroDN(); }},
          {u"*_MM_*"_s, nullptr, [] { return &carriers::urbanos::ficheiroMM(); }},
          {u"Control_*.csv"_s, [] { return &L::controlo(); }, nullptr}},
         dia | C::ReenviaUltima,
         paineisUrbanos},
        {TorresTirProAlliance,
         u"Torres Tir"_s,
         {u"torres-tir"_s},
         sec::ProAlliance,
         E::FTP,
         F::Transportadora,
         u"frmProAlliance"_s,
         nullopt,
         &carriers::criaEscritorDiaTorresTir,
         nullptr,
         {{u"recolha*.txt"_s, [] { return &L::torresTirSaidas(); }, nullptr},
          {u"edi*.txt"_s, [] { return &L::torresTirEntradas(); }, nullptr}},
         dia | C::Anexos,
         {muda(P::Pasta | P::ProAlliance, P::Armazens | P::Urbanos | P::EAN | P::SMTP),
          muda(P::ProAlliance)}},
        {TAS,
         u"TAS"_s,
         {u"tas"_s},
         sec::Urbanos,
         E::Mail,
         F::Transportadora,
         u"frmUrbanos"_s,
         1, // Tas = True
         &carriers::criaEscritorDiaTAS,
         nullptr,
         {{u"Control_*.csv"_s, [] { return &L::controlo(); }, nullptr}},
         dia | C::ReenviaUltima,
         {muda(P::Pasta | P::Urbanos | P::SMTP, P::Armazens | P::ProAlliance | P::EAN),
          muda(P::Urbanos)}},
        {CARF,
         u"CARF"_s,
         {u"carf"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         CARF,
         &carriers::criaEscritorDiaCARF,
         nullptr,
         {{u"CARF_*.txt"_s, [] { return &L::carf(); }, nullptr}},
         dia,
         paineisArmazens},
        {CTT,
         u"CTT "_s,
         {u"ctt"_s},
         sec::CTT,
         E::Nenhuma,
         F::Transportadora,
         u"frmCTT"_s,
         nullopt,
         &carriers::criaEscritorDiaCTT,
         nullptr,
         {{u"Ctt_*.txt"_s, [] { return &L::ctt(); }, nullptr}},
         dia,
         {muda(P::Pasta | P::CTT, P::Armazens | P::Urbanos, 0, 9250), {}}},
        {Tape,
         u"Tape"_s,
         {u"tape"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmTape"_s,
         Tape,
         &carriers::criaEscritorDiaTape,
         nullptr,
         {{u"TAPE_*.txt"_s, [] { return &L::tape(); }, nullptr}},
         dia,
         paineisRsContreras},
        {GoExpress,
         u"GoExpress"_s,
         {u"goexpress"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         GoExpress,
         &carriers::criaEscritorDiaGoExpress,
         nullptr,
         {{u"GOExpress_*.txt"_s, [] { return &L::carf(); }, nullptr}},
         dia,
         paineisArmazens},
        {CTM,
         u"CTM"_s,
         {u"ctm"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmTape"_s,
         CTM,
         &carriers::criaEscritorDiaCTM,
         nullptr,
         {{u"CTM_*.txt"_s, [] { return &L::tape(); }, nullptr}},
         dia,
         paineisRsContreras},
        {Zeradazaru,
         u"Zeradazaru"_s,
         {u"zeradazaru"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::MapaVendas,
         u"frmSal"_s,
         nullopt,
         nullptr,
         nullptr,
         {},
         {},
         // A small window of its own: only the type and the output folder.
         {muda(P::Pasta, P::Armazens | P::EAN),
          muda({}, P::SMTP | P::Urbanos | P::ProAlliance | P::CTT | P::RsContreras | P::EAN, 6075,
               3030)}},
        {TorrestirEdi,
         u"Torrestir"_s,
         {u"torrestir"_s},
         sec::TorresTir,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         TorrestirEdi,
         &carriers::criaEscritorDiaTorrestir,
         nullptr,
         {{u"DEST.txt"_s, [] { return &L::torrestirDestinatarios(); }, nullptr},
          {u"EDI*.txt"_s, [] { return &L::torrestirEnvios(); }, nullptr}},
         dia,
         {muda(P::Pasta | P::Torrestir, P::Armazens | P::EAN, 0, 6500), muda({}, P::EAN)}},
        {Dachser,
         u"Dachser"_s,
         {u"dachser"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullopt,
         nullptr,
         &edi::criaEdi_DovuziraLoja,
         dovuzira,
         {},
         paineisEdi},
    };
    // Several types share pieces: GoExpress files are read with the CARF layout and CTM files with
    // the Tape one. Dodadovez - Loja and Dachser share the same document writer, and all three
    // Dovuzira-based types share one catch-all "*" file.
    return tipos;
}

const TipoExportacao *TipoPorNumero(int numero)
{
    // A linear search in table order; the pointer stays valid because the table is static.
    for (const TipoExportacao &t : TiposExportacao())
        if (t.numero == numero)
            return &t;
    return nullptr;
}

const TipoExportacao *TipoPorNome(const QString &nomeOuNumero)
{
    bool ok = false;
    // Text that reads as a number is looked up only by number: " 7 " trims to 7, and an unknown
    // number gives null without trying the names.
    const int n = nomeOuNumero.trimmed().toInt(&ok);
    if (ok)
        return TipoPorNumero(n);
    // Names are compared after lower-casing and trimming, so "Tape" and " TAPE" both find the
    // entry named "tape"; the table's names are all stored in lower case.
    const QString nome = nomeOuNumero.trimmed().toLower();
    for (const TipoExportacao &t : TiposExportacao())
        if (t.nomes.contains(nome))
            return &t;
    return nullptr;
}

QStringList ListaTiposExportacao()
{
    QStringList out;
    // The texts come untrimmed and in table order, so "CTT " keeps its trailing space here;
    // NomeTipoExportacao trims it.
    for (const TipoExportacao &t : TiposExportacao())
        out << t.texto;
    return out;
}

QString NomeTipoExportacao(int numero)
{
    const TipoExportacao *t = TipoPorNumero(numero);
    // An unknown number still gets a label: its digits.
    return t ? t->texto.trimmed() : QString::number(numero);
}

QString TextoEntrega(Entrega e)
{
    switch (e) {
    case Entrega::FTP:
        return u"FTP"_s;
    case Entrega::SFTP:
        return u"SFTP"_s;
    case Entrega::Mail:
        return u"mail"_s;
    case Entrega::Nenhuma:
        // Nenhuma falls through to the final return, which also answers for any value outside the
        // enumeration.
        break;
    }
    return u"nenhuma"_s;
}

const FicheiroDoTipo *FicheiroPorNome(int tipo, const QString &nomeFicheiro)
{
    const TipoExportacao *t = TipoPorNumero(tipo);
    if (!t)
        return nullptr;
    // The writers' own names, compared without regard to case as the
    // operators' Windows folders do.
    const QString nome = QFileInfo(nomeFicheiro).fileName();
    for (const FicheiroDoTipo &f : t->ficheiros) {
        // Each pattern must match the whole name. "*" matches every name, and patterns are tried
        // in the order listed, so for Urbanos a name matching both "*_DN_*" and "Control_*.csv"
        // resolves to the DN entry.
        const QRegularExpression padrao(QRegularExpression::wildcardToRegularExpression(f.nomes),
                                        QRegularExpression::CaseInsensitiveOption);
        if (padrao.match(nome).hasMatch())
            return &f;
    }
    return nullptr;
}

QList<int> TiposComEntrega()
{
    QList<int> out;
    // In this table that is Urbanos (SFTP), Torres Tir (FTP) and TAS (mail).
    for (const TipoExportacao &t : TiposExportacao())
        if (t.entrega != Entrega::Nenhuma)
            out << t.numero;
    return out;
}

QStringList NomesComCapacidade(Capacidade c)
{
    QStringList out;
    for (const TipoExportacao &t : TiposExportacao())
        if (t.capacidades.testFlag(c))
            out << t.nome();
    return out;
}

QStringList NomesDaFamilia(Familia f)
{
    QStringList out;
    for (const TipoExportacao &t : TiposExportacao())
        if (t.familia == f)
            out << t.nome();
    return out;
}

std::unique_ptr<carriers::ExportacaoDia> ExportacaoDoTipo(int tipo, QObject *parent)
{
    const TipoExportacao *t = TipoPorNumero(tipo);
    // Types without a day writer (the document types and Zeradazaru) and unknown numbers give
    // null.
    if (!t || !t->criaEscritorDia)
        return nullptr;
    // A new day writer is made for each call, with the section and trimmed text of its type.
    return std::make_unique<carriers::ExportacaoDia>(t->criaEscritorDia(), tipo, t->seccao,
                                                     t->texto.trimmed(), parent);
}

std::unique_ptr<edi::EscritorDocumento> criaEscritorDocumento(int tipo)
{
    // The types that reach the processing screen without a writer of their
    // own write the shop's parts file.
    const TipoExportacao *t = TipoPorNumero(tipo);
    // Unknown numbers, and types with no document writer such as the carriers and Zeradazaru, fall
    // through to the shop writer below.
    if (t && t->criaEscritorDocumento)
        return t->criaEscritorDocumento();
    return edi::criaEdi_DovuziraLoja();
}

std::unique_ptr<carriers::EscritorTransportadora> criaEscritorTransportadora(int tipo)
{
    const TipoExportacao *t = TipoPorNumero(tipo);
    if (!t || !t->criaEscritorDia)
        return nullptr;
    // Null for the same types as ExportacaoDoTipo; otherwise a fresh day writer is passed to
    // escritorTransportadoraDe.
    return carriers::escritorTransportadoraDe(t->criaEscritorDia());
}

} // namespace zunedi::exports
