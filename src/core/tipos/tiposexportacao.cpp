#include "core/tipos/tiposexportacao.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/escritores.h"
#include "core/carriers/layoutsseparados.h"
#include "core/carriers/layouturbanos.h"
#include "core/config/configuracao.h"
#include "core/edi/escritordocumento.h"
#include "core/edi/layoutedi.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zunedi::exports {

const QList<TipoExportacao> &TiposExportacao()
{
    using namespace config;
    namespace L = carriers::layouts;
    // The parts file, whatever the type that writes it.
    const QList<FicheiroDoTipo> dovuzira{
        {u"*"_s, nullptr, [] { return &edi::dovuzira::ficheiro(); }}};
    using F = Familia;
    using E = Entrega;
    // Dachser has no layout of its own: it writes the Dovuzira shop file.
    static const QList<TipoExportacao> tipos = {
        {ZirazezizidErUvizeduv,
         u"Zirazezizid er Uvizeduv"_s,
         {u"edi"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullptr,
         &edi::criaEDI_FF,
         {{u"*"_s, nullptr, [] { return &edi::ff::ficheiro(); }}}},
        {Dodadovez,
         u"Dodadovez"_s,
         {u"dodadovez"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullptr,
         &edi::criaEdi_DovuziraRuvorevi,
         dovuzira},
        {DodadovezLoja,
         u"Dodadovez - Loja"_s,
         {u"dodadovez-loja"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullptr,
         &edi::criaEdi_DovuziraLoja,
         dovuzira},
        {Urbanos,
         u"Urbanos"_s,
         {u"urbanos"_s},
         sec::Urbanos,
         E::SFTP,
         F::Transportadora,
         u"frmUrbanos"_s,
         &carriers::criaEscritorDiaUrbanos,
         nullptr,
         {{u"*_DN_*"_s, nullptr, [] { return &carriers::urbanos::ficheiroDN(); }},
          {u"*_MM_*"_s, nullptr, [] { return &carriers::urbanos::ficheiroMM(); }},
          {u"Control_*.csv"_s, [] { return &L::controlo(); }, nullptr}},
         Capacidade::ReenviaUltima},
        {TorresTirProAlliance,
         u"Torres Tir"_s,
         {u"torres-tir"_s},
         sec::ProAlliance,
         E::FTP,
         F::Transportadora,
         u"frmProAlliance"_s,
         &carriers::criaEscritorDiaTorresTir,
         nullptr,
         {{u"recolha*.txt"_s, [] { return &L::torresTirSaidas(); }, nullptr},
          {u"edi*.txt"_s, [] { return &L::torresTirEntradas(); }, nullptr}},
         Capacidade::Anexos},
        {TAS,
         u"TAS"_s,
         {u"tas"_s},
         sec::Urbanos,
         E::Mail,
         F::Transportadora,
         u"frmUrbanos"_s,
         &carriers::criaEscritorDiaTAS,
         nullptr,
         {{u"Control_*.csv"_s, [] { return &L::controlo(); }, nullptr}},
         Capacidade::ReenviaUltima},
        {CARF,
         u"CARF"_s,
         {u"carf"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         &carriers::criaEscritorDiaCARF,
         nullptr,
         {{u"CARF_*.txt"_s, [] { return &L::carf(); }, nullptr}}},
        {CTT,
         u"CTT "_s,
         {u"ctt"_s},
         sec::CTT,
         E::Nenhuma,
         F::Transportadora,
         u"frmCTT"_s,
         &carriers::criaEscritorDiaCTT,
         nullptr,
         {{u"Ctt_*.txt"_s, [] { return &L::ctt(); }, nullptr}}},
        {Tape,
         u"Tape"_s,
         {u"tape"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmTape"_s,
         &carriers::criaEscritorDiaTape,
         nullptr,
         {{u"TAPE_*.txt"_s, [] { return &L::tape(); }, nullptr}}},
        {GoExpress,
         u"GoExpress"_s,
         {u"goexpress"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         &carriers::criaEscritorDiaGoExpress,
         nullptr,
         {{u"GOExpress_*.txt"_s, [] { return &L::carf(); }, nullptr}}},
        {CTM,
         u"CTM"_s,
         {u"ctm"_s},
         sec::RsContreras,
         E::Nenhuma,
         F::Transportadora,
         u"frmTape"_s,
         &carriers::criaEscritorDiaCTM,
         nullptr,
         {{u"CTM_*.txt"_s, [] { return &L::tape(); }, nullptr}}},
        {Zeradazaru,
         u"Zeradazaru"_s,
         {u"zeradazaru"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::MapaVendas,
         u"frmSal"_s,
         nullptr,
         nullptr},
        {TorrestirEdi,
         u"Torrestir"_s,
         {u"torrestir"_s},
         sec::TorresTir,
         E::Nenhuma,
         F::Transportadora,
         u"frmRsContreras"_s,
         &carriers::criaEscritorDiaTorrestir,
         nullptr,
         {{u"DEST.txt"_s, [] { return &L::torrestirDestinatarios(); }, nullptr},
          {u"EDI*.txt"_s, [] { return &L::torrestirEnvios(); }, nullptr}}},
        {Dachser,
         u"Dachser"_s,
         {u"dachser"_s},
         sec::Configuracao,
         E::Nenhuma,
         F::Documentos,
         u"frmProcessamento"_s,
         nullptr,
         &edi::criaEdi_DovuziraLoja,
         dovuzira},
    };
    return tipos;
}

const TipoExportacao *TipoPorNumero(int numero)
{
    for (const TipoExportacao &t : TiposExportacao())
        if (t.numero == numero)
            return &t;
    return nullptr;
}

const TipoExportacao *TipoPorNome(const QString &nomeOuNumero)
{
    bool ok = false;
    const int n = nomeOuNumero.trimmed().toInt(&ok);
    if (ok)
        return TipoPorNumero(n);
    const QString nome = nomeOuNumero.trimmed().toLower();
    for (const TipoExportacao &t : TiposExportacao())
        if (t.nomes.contains(nome))
            return &t;
    return nullptr;
}

QStringList ListaTiposExportacao()
{
    QStringList out;
    for (const TipoExportacao &t : TiposExportacao())
        out << t.texto;
    return out;
}

QString NomeTipoExportacao(int numero)
{
    const TipoExportacao *t = TipoPorNumero(numero);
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
    for (const TipoExportacao &t : TiposExportacao())
        if (t.entrega != Entrega::Nenhuma)
            out << t.numero;
    return out;
}

std::unique_ptr<carriers::ExportacaoDia> ExportacaoDoTipo(int tipo, QObject *parent)
{
    const TipoExportacao *t = TipoPorNumero(tipo);
    if (!t || !t->criaEscritorDia)
        return nullptr;
    return std::make_unique<carriers::ExportacaoDia>(t->criaEscritorDia(), tipo, t->seccao,
                                                     t->texto.trimmed(), parent);
}

std::unique_ptr<edi::EscritorDocumento> criaEscritorDocumento(int tipo)
{
    // The types that reach the processing screen without a writer of their
    // own write the shop's parts file.
    const TipoExportacao *t = TipoPorNumero(tipo);
    if (t && t->criaEscritorDocumento)
        return t->criaEscritorDocumento();
    return edi::criaEdi_DovuziraLoja();
}

std::unique_ptr<carriers::EscritorTransportadora> criaEscritorTransportadora(int tipo)
{
    const TipoExportacao *t = TipoPorNumero(tipo);
    if (!t || !t->criaEscritorDia)
        return nullptr;
    return carriers::escritorTransportadoraDe(t->criaEscritorDia());
}

} // namespace zunedi::exports
