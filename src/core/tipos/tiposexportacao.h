#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QObject;

namespace zunedi {
class LayoutFicheiro;
class LayoutSeparado;
} // namespace zunedi

namespace zunedi::carriers {
class EscritorDia;
class EscritorTransportadora;
class ExportacaoDia;
} // namespace zunedi::carriers
namespace zunedi::edi {
class EscritorDocumento;
}

namespace zunedi::exports {

/// How an export type's files reach the partner after they are written.
enum class Entrega { Nenhuma, FTP, SFTP, Mail };

/// Which run drives an export type, and so which selection it takes.
enum class Familia {
    Documentos,     ///< the processing screen's selection, one document at a time
    MapaVendas,     ///< the sales map: a date range into a spreadsheet
    Transportadora, ///< a carrier's day listing, the operator's choice exported as one run
};

/// What an export type can do besides writing its files.
enum class Capacidade {
    Nenhuma = 0,
    ReenviaUltima = 1, ///< send the last export's files again ("--resend last", «Reenviar»)
    Anexos = 2,        ///< files sent with a document (the Torres Tir PDFs, "--pdf")
    /// A range of days exported as one run ("--data-de"/"--data-ate" in place of "--date").
    IntervaloDias = 4,
    /// Lists the documents already exported too ("--include-sent", «Incluir
    /// documentos já enviados»).
    IncluiEnviados = 8,
};
Q_DECLARE_FLAGS(Capacidades, Capacidade)
Q_DECLARE_OPERATORS_FOR_FLAGS(Capacidades)

/// The panels of the parameters screen that depend on the export type.
enum class Painel {
    Nenhum = 0,
    Pasta = 0x1,        ///< the output folder ("frame1")
    Armazens = 0x2,     ///< the warehouses' folders, in the output folder's place ("FrameRs")
    EAN = 0x4,          ///< the EAN code's label and field
    Urbanos = 0x8,      ///< "Frame"
    ProAlliance = 0x10, ///< "FrameProAlliance"
    SMTP = 0x20,        ///< "frameSMTP", beside the output folder: the window widens to it
    RsContreras = 0x40, ///< "frameRsContreras"
    CTT = 0x80,         ///< "FrameCTT"
    Torrestir = 0x100,  ///< "fr_Torrestir"
};
Q_DECLARE_FLAGS(Paineis, Painel)
Q_DECLARE_OPERATORS_FOR_FLAGS(Paineis)

/// What a type does to the parameters screen: the panels it shows, those it
/// hides, and the window size it calls for. Panels it names in neither keep
/// their visibility, so what a type leaves shown depends on the type before.
struct MudancaPaineis {
    Paineis mostra;
    Paineis esconde;
    int largura = 0; ///< twips; 0 keeps the current width
    int altura = 0;  ///< twips; 0 keeps the current height
};

/// The parameters screen of a type.
struct PainelParametros {
    MudancaPaineis escolha;  ///< whenever the type is chosen in the list
    MudancaPaineis abertura; ///< besides, when the screen opens on the stored type
};

/// A file an export type writes, as the history's preview reads it: the
/// names it is written under and the description of its records.
struct FicheiroDoTipo {
    QString nomes; ///< wildcard pattern of its names, any case ("Ctt_*.txt")
    /// Its records, separated ("+" or ";") or fixed-width; neither for a file
    /// shown as plain text.
    const LayoutSeparado *(*separado)() = nullptr;
    const LayoutFicheiro *(*fixo)() = nullptr;
};

/// One export type, described once: everything that lists, names or
/// dispatches export types reads this table. It stands above the writers
/// (their factories are in it) and below the faces.
struct TipoExportacao {
    int numero = -1;   ///< the value of "Tipo de Exportacao"
    QString texto;     ///< the text of the export-type list ("CTT " keeps its blank)
    QStringList nomes; ///< command-line names, the usual one first
    QString seccao;    ///< configuration section of its parameters
    Entrega entrega = Entrega::Nenhuma;
    Familia familia = Familia::Documentos;
    QString ecra; ///< key under which the desktop program registers its screen
    /// The value its screen takes before it is shown (frmUrbanos's `Tas`,
    /// frmTape's `TipoExportacao`, frmRsContreras's `TipoDeJanela`); none
    /// for a screen that takes nothing.
    std::optional<int> argumentoEcra;
    /// The carrier writer, for the carrier family.
    std::unique_ptr<carriers::EscritorDia> (*criaEscritorDia)() = nullptr;
    /// The document writer, for the document family.
    std::unique_ptr<edi::EscritorDocumento> (*criaEscritorDocumento)() = nullptr;
    /// The files it writes that the preview can lay out, the first that
    /// matches a name deciding.
    QList<FicheiroDoTipo> ficheiros;
    Capacidades capacidades;
    PainelParametros parametros;

    /// The command-line name ("ctt").
    QString nome() const { return nomes.value(0); }
};

/// Every export type, in the order of the list (index = number).
const QList<TipoExportacao> &TiposExportacao();
/// The type of a number; nullptr when there is none.
const TipoExportacao *TipoPorNumero(int numero);
/// The type of a command-line name (any case) or number; nullptr when unknown.
const TipoExportacao *TipoPorNome(const QString &nomeOuNumero);
/// The texts of the export-type list, in order.
QStringList ListaTiposExportacao();
/// The list text of a type, trimmed, or its number when it has none.
QString NomeTipoExportacao(int numero);
/// "nenhuma", "FTP", "SFTP", "mail".
QString TextoEntrega(Entrega e);
/// What a file written by a run of `tipo` is, told by its name (a path is
/// fine); nullptr for a file the type does not describe (a PDF, the sales
/// map's spreadsheet).
const FicheiroDoTipo *FicheiroPorNome(int tipo, const QString &nomeFicheiro);
/// The numbers of the types whose files are delivered (FTP, SFTP, mail).
QList<int> TiposComEntrega();
/// The command-line names of the types that can do `c`, or of family `f`.
QStringList NomesComCapacidade(Capacidade c);
QStringList NomesDaFamilia(Familia f);

/// The day's export of a carrier type; nullptr for any other type.
std::unique_ptr<carriers::ExportacaoDia> ExportacaoDoTipo(int tipo, QObject *parent = nullptr);
/// The writer of a processing-screen type: its own, or the shop's parts file
/// for the types that reach the processing screen without one.
std::unique_ptr<edi::EscritorDocumento> criaEscritorDocumento(int tipo);
/// The writer of a listing-screen carrier type (Tape, CTM, CARF, GoExpress,
/// Torrestir), with its `TipoDeExportacao` set; nullptr for any other type.
std::unique_ptr<carriers::EscritorTransportadora> criaEscritorTransportadora(int tipo);

} // namespace zunedi::exports
