#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace zunedi::carriers {
class EscritorDia;
}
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

/// One export type, described once: everything that lists, names or
/// dispatches export types reads this table.
struct TipoExportacao {
    int numero = -1;   ///< the value of "Tipo de Exportacao"
    QString texto;     ///< the text of the export-type list ("CTT " keeps its blank)
    QStringList nomes; ///< command-line names, the usual one first
    QString seccao;    ///< configuration section of its parameters
    Entrega entrega = Entrega::Nenhuma;
    Familia familia = Familia::Documentos;
    QString ecra; ///< key under which the desktop program registers its screen
    /// The carrier writer, for the carrier family.
    std::unique_ptr<carriers::EscritorDia> (*criaEscritorDia)() = nullptr;
    /// The document writer, for the document family.
    std::unique_ptr<edi::EscritorDocumento> (*criaEscritorDocumento)() = nullptr;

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

} // namespace zunedi::exports
