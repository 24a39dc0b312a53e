#pragma once

#include "core/platform/currency.h"

#include <QString>
#include <QVariant>

namespace zunedi {

// Null-safe readers of database values, as every writer uses them.

/// NULL (or a value that cannot be shown as text) gives ""; otherwise the text.
QString sTrataNulos(const QVariant &v);
/// NULL or empty gives ""; otherwise the value as text.
QString ValorTextoVazio(const QVariant &v);
/// NULL or non-numeric gives 0; otherwise the amount (4 decimals).
Currency cTrataNulos(const QVariant &v);
/// NULL or non-numeric gives 0; otherwise the value rounded half to even to a
/// 32-bit integer (0 when out of range), as an amount.
Currency ValorLongo(const QVariant &v);
/// NULL or non-numeric gives 0; otherwise the value rounded half to even to a
/// 16-bit integer; out of range gives 0.
qint16 ValorInteiro(const QVariant &v);

} // namespace zunedi
