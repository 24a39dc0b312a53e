#pragma once

// The fixture of the carrier writer and screen tests: each case in a numbered
// folder of its own, with out/ for the files (and, when asked, a folder per
// warehouse beside it), a configuration that names it and a new SQLite
// database; the test fills the database, writes its section and makes its
// writer (or opens its screen).

#include "core/config/configuracao.h"
#include "core/platform/comunicado.h"
#include "core/platform/db.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zunedi::testes {

/// What a case needs besides out/.
struct OpcoesCaso {
    /// Folders made beside out/, in this order: the warehouse folders of
    /// CARF and GoExpress, which write a file per warehouse and not in out/.
    QStringList armazens;
};

template <class Escritor> struct CasoTransportadora {
    QString raiz;         ///< the case's own folder
    QString pasta;        ///< where the writer puts its files (the "Directoria")
    QStringList armazens; ///< the warehouse folders asked for, as full paths
    QString config;       ///< the case's configuration file
    std::unique_ptr<Db> db;
    std::unique_ptr<Escritor> w;

    /// Points the writer at the case's database and configuration, its
    /// notices at `ouvinte`.
    void liga(OuvinteComunicados ouvinte = {})
    {
        w->bd = db.get();
        w->ficheiroConfiguracao = config;
        w->defineOuvinte(std::move(ouvinte));
    }
};

/// Case number `++n` under `raiz`.
template <class Escritor>
CasoTransportadora<Escritor> novoCaso(const QTemporaryDir &raiz, int &n,
                                      const OpcoesCaso &opcoes = {})
{
    CasoTransportadora<Escritor> k;
    k.raiz = raiz.filePath(QString::number(++n));
    k.pasta = k.raiz + QStringLiteral("/out");
    QDir().mkpath(k.pasta);
    for (const QString &nome : opcoes.armazens) {
        k.armazens << k.raiz + u'/' + nome;
        QDir().mkpath(k.armazens.constLast());
    }
    k.config = k.raiz + QStringLiteral("/zunEdi.zun");
    config::GravaDirectoria(k.config, k.pasta);
    k.db = std::make_unique<Db>();
    k.db->openSqlite(k.raiz + QStringLiteral("/t.db"), true);
    return k;
}

} // namespace zunedi::testes
