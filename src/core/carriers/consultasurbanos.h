#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zunedi {
class SqlDialect;
namespace config {
struct ConfiguracaoUrbanos;
}
} // namespace zunedi

/// The statements of the Urbanos and TAS export: the day's listing, and the
/// headers and lines of a batch of documents (joined through the batch table).
namespace zunedi::carriers::urbanos::consultas {

/// The batch table the header and line statements join: its name and columns
/// (the document's place in the batch, then its key).
const QString &tabelaLote();
const QStringList &colunasLote();

/// The day's documents of the shipping method, newest mark left out unless
/// `incluirEnviados`; `campoMarca` is the free field that holds the mark
/// ("CL20"), checked by the caller to be one of CL1 to CL99.
QString listagem(const QString &campoMarca, bool incluirEnviados);
/// The values of the listing's parameters, in order.
QVariantList parametrosListagem(const config::ConfiguracaoUrbanos &cfg, const QDate &dia);

/// What the header record and the control line need, for every document of
/// a batch found: header, customer, delivery address and the totals of the
/// qualifying lines (with their count, which decides whether the document is
/// written). Follows the batch table's WITH clause.
QString cabecalhos();
/// The item and material records of a batch's documents, bar code
/// included, document by document, each in line order; column "Qualificada"
/// marks the lines that are written. Follows the batch table's WITH clause.
QString linhas(const SqlDialect &dialecto);

} // namespace zunedi::carriers::urbanos::consultas
