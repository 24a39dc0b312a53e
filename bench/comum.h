#pragma once

// What the benchmarks share: integer options and the demo's busiest day.

#include "core/platform/db.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QMap>
#include <QStringList>

#include <cstdio>

namespace zunedi::bench {

/// The whole number after `nome` in `args`, or `omissao`.
inline int argumento(const QStringList &args, const QString &nome, int omissao)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : omissao;
}

/// The day with the most documents, and how many it has.
inline std::pair<QDate, int> diaMaisCheio(Db &db)
{
    QMap<QDate, int> porDia;
    const RecordSet datas = db.query(QStringLiteral("SELECT DATA FROM DOCGCCAB"));
    for (int r = 0; r < datas.RecordCount(); ++r)
        ++porDia[Db::readDateTime(datas.value(r, 0)).date()];
    QDate dia;
    for (auto it = porDia.cbegin(); it != porDia.cend(); ++it)
        if (!dia.isValid() || it.value() > porDia.value(dia))
            dia = it.key();
    return {dia, porDia.value(dia)};
}

} // namespace zunedi::bench
