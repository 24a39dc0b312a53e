#pragma once

// The fixture of the carrier writer tests: each case in a numbered folder of
// its own, with out/ for the files, a configuration that names it and a new
// SQLite database; the test fills the database, writes its section and
// makes its writer.

#include "core/config/configuracao.h"
#include "core/platform/db.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace zunedi::testes {

template <class Escritor> struct CasoTransportadora {
    QString pasta;  ///< where the writer puts its files (the "Directoria")
    QString config; ///< the case's configuration file
    std::unique_ptr<Db> db;
    std::unique_ptr<Escritor> w;

    /// Points the writer at the case's database and configuration.
    void liga()
    {
        w->bd = db.get();
        w->ficheiroConfiguracao = config;
    }
};

/// Case number `++n` under `raiz`.
template <class Escritor> CasoTransportadora<Escritor> novoCaso(const QTemporaryDir &raiz, int &n)
{
    CasoTransportadora<Escritor> k;
    const QString base = raiz.filePath(QString::number(++n));
    k.pasta = base + QStringLiteral("/out");
    QDir().mkpath(k.pasta);
    k.config = base + QStringLiteral("/zunEdi.zun");
    config::GravaDirectoria(k.config, k.pasta);
    k.db = std::make_unique<Db>();
    k.db->openSqlite(base + QStringLiteral("/t.db"), true);
    return k;
}

} // namespace zunedi::testes
