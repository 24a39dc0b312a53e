#pragma once

// Small hand-made Sage databases for writer tests: the demo schema, empty,
// and helpers that insert rows column by column (every value bound).

#include "core/demo/demodatabase.h"
#include "core/platform/db.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zunedi::testes {

using Valores = QMap<QString, QVariant>;

inline void insere(Db &db, const QString &tabela, const Valores &valores)
{
    QStringList cols, marks;
    QVariantList params;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.exec(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") +
                cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                marks.join(QStringLiteral(", ")) + u')',
            params);
}

/// A sales document header with the attributes of a sale, merged with `extra`.
inline void insereDocumento(Db &db, const QString &tpdoc, const QString &serie, int numero, int ano,
                            const QDateTime &data, const Valores &extra = {})
{
    Valores v{{QStringLiteral("TPDOC"), tpdoc},    {QStringLiteral("SERIE"), serie},
              {QStringLiteral("NNUMDOC"), numero}, {QStringLiteral("ANO"), ano},
              {QStringLiteral("DATA"), data},      {QStringLiteral("AREAG"), 4},
              {QStringLiteral("TPOPER"), 2},       {QStringLiteral("NATCONTA"), 1},
              {QStringLiteral("SINALCT"), 1},      {QStringLiteral("NVIAS"), 0}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insere(db, QStringLiteral("DOCGCCAB"), v);
}

/// The customer data stored with a document.
inline void insereTerceiro(Db &db, const QString &tpdoc, const QString &serie, int numero, int ano,
                           const Valores &extra)
{
    Valores v{{QStringLiteral("TPDOC"), tpdoc},
              {QStringLiteral("SERIE"), serie},
              {QStringLiteral("NUMDOC"), numero},
              {QStringLiteral("ANO"), ano}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insere(db, QStringLiteral("TERCVDI"), v);
}

inline void insereLinha(Db &db, const QString &tpdoc, const QString &serie, int numero, int ano,
                        int linha, const Valores &extra)
{
    Valores v{{QStringLiteral("TPDOCUM"), tpdoc},  {QStringLiteral("SERIE"), serie},
              {QStringLiteral("NNUMDOC"), numero}, {QStringLiteral("ANO"), ano},
              {QStringLiteral("NUMLINHA"), linha}, {QStringLiteral("TPLINHA"), 1}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        v.insert(it.key(), it.value());
    insere(db, QStringLiteral("DOCGCLIN"), v);
}

/// The rows a query gives on the SQLite database `ficheiro`, read on a
/// connection of its own (as another program would see it), each row's
/// columns joined by a tab; empty when the database or the query fails.
inline QStringList linhasDaBase(const QString &ficheiro, const QString &sql)
{
    const QString nome = QStringLiteral("linhasDaBase");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(ficheiro);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList campos;
                    for (int c = 0; c < q.record().count(); ++c)
                        campos << q.value(c).toString();
                    out << campos.join(u'\t');
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return out;
}

} // namespace zunedi::testes
