/*
 * Fills a new demo-schema database with two shipping codes, three clients and eight documents, and
 * builds the CTT configuration that picks among them. preencheBase must run on an empty Db,
 * because createSchema comes first and every later insert relies on its tables. Each document is
 * keyed by type, series, number and year, so every insereTerceiro, insereLinha and CLDOCGC row
 * must repeat the exact key of its insereDocumento. configuracaoBase never touches the database
 * but names the same types, series and shipping codes, so changing either side changes which
 * documents are listed.
 */
#pragma once

// The CTT case: a day of documents in a small Sage database, and the
// configuration that lists them. The writer's reference files (tests/data/ctt)
// and the CTT screen's test are both made from it.
//
// On Dia the configuration lists FAC/1/1, FAC/2/7, GT/1/3 and GT/O'1/9, in
// that order; GR/1/4 was sent on 01-12-2026 and is listed only with the
// documents already sent; FAC/1/5 (next day), FAC/1/6 (cancelled) and FAC/3/8
// (series not configured) are never listed.

#include "core/config/configuracao.h"
#include "core/platform/db.h"
#include "support/basedadosteste.h"

#include <QDate>
#include <QDateTime>

namespace zunedi::testes::ctt {

// Every document is dated from Dia, including the one built with Dia.addDays(1), so moving Dia
// moves the whole case together.
inline const QDate Dia(2026, 12, 12);

// Seconds are always zero; em(Dia, 23, 30) gives the latest time used, to check that a late
// document still counts for Dia.
inline QDateTime em(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}

inline void preencheBase(Db &db)
{
    // The schema must exist before any insere call below.
    demo::createSchema(db);
    insere(db, QStringLiteral("EXPEDIR"),
           {{QStringLiteral("CODIGO"), QStringLiteral("C02")},
            {QStringLiteral("DESCR"), QStringLiteral("CTT Cobrança")}});
    insere(db, QStringLiteral("EXPEDIR"),
           {{QStringLiteral("CODIGO"), QStringLiteral("C04")},
            {QStringLiteral("DESCR"), QStringLiteral("CTT Cheque")}});
    // A null pointer stands for an absent value; C1 keeps dots and spaces in its numbers, C2 mixes
    // plain and dotted digits, and C3 has nothing at all.
    const struct {
        const char *cod;
        const char *telef;
        const char *telex;
        const char *email;
    } clientes[] = {
        {"C1", "91 234.56 78", "96 123 45 6", "a@x.pt"},
        {"C2", "812345678", "912.345.678", nullptr},
        {"C3", nullptr, nullptr, nullptr},
    };
    // A null field becomes an invalid QVariant() rather than an empty QString, which keeps absent
    // values apart from blank ones.
    for (const auto &c : clientes)
        insere(
            db, QStringLiteral("CLIENTES"),
            {{QStringLiteral("CODIGO"), QString::fromLatin1(c.cod)},
             {QStringLiteral("TELEF"), c.telef ? QVariant(QString::fromUtf8(c.telef)) : QVariant()},
             {QStringLiteral("TELEX"), c.telex ? QVariant(QString::fromUtf8(c.telex)) : QVariant()},
             {QStringLiteral("EMAIL"),
              c.email ? QVariant(QString::fromUtf8(c.email)) : QVariant()}});

    // 1: delivery address of its own, collection mode in two lists, late in the day.
    insereDocumento(db, QStringLiteral("FAC"), QStringLiteral("1"), 1, 2026, em(Dia, 23, 30),
                    {{QStringLiteral("TERCEIRO"), QStringLiteral("C1")},
                     {QStringLiteral("EXPEDIR"), QStringLiteral("C02")},
                     {QStringLiteral("MBORI"), 123.45},
                     {QStringLiteral("PESOTOT"), 12.5},
                     {QStringLiteral("PESOLIQ"), 10},
                     {QStringLiteral("VOLTOT"), 0},
                     {QStringLiteral("OBSERV"),
                      QStringLiteral("Frágil; manusear com cuidado e não virar ao contrário")},
                     {QStringLiteral("MORADADSG"), QStringLiteral("Rua da Entrega, 1")},
                     {QStringLiteral("LOCALDSG"), QStringLiteral("Lisboa")},
                     {QStringLiteral("CDPOSTDSG"), QStringLiteral("1000-001")}});
    // The key must match the insereDocumento call above, or the document has no third-party row.
    insereTerceiro(db, QStringLiteral("FAC"), QStringLiteral("1"), 1, 2026,
                   {{QStringLiteral("NOME"), QStringLiteral("Oficina Conceição & Filhos, Lda.")},
                    {QStringLiteral("MORADA"), QStringLiteral("Rua Sede")},
                    {QStringLiteral("LOCALIDA"), QStringLiteral("Porto")},
                    {QStringLiteral("CODPOST"), QStringLiteral("4000-123")}});
    insereLinha(db, QStringLiteral("FAC"), QStringLiteral("1"), 1, 2026, 1,
                {{QStringLiteral("QTDORIG"), 2}});
    insereLinha(db, QStringLiteral("FAC"), QStringLiteral("1"), 1, 2026, 2,
                {{QStringLiteral("QTDORIG"), 3}});
    // This line differs from the first two by TPLINHA = 2 and a much larger quantity, so a sum of
    // QTDORIG that wrongly includes it gives 2 + 3 + 99 = 104 instead of 5.
    insereLinha(db, QStringLiteral("FAC"), QStringLiteral("1"), 1, 2026, 3,
                {{QStringLiteral("QTDORIG"), 99}, {QStringLiteral("TPLINHA"), 2}});

    // 7: blank delivery address, cheque collection, invalid phone, a name
    // Windows-1252 cannot hold entirely.
    insereDocumento(db, QStringLiteral("FAC"), QStringLiteral("2"), 7, 2026, em(Dia, 0, 0),
                    {{QStringLiteral("TERCEIRO"), QStringLiteral("C2")},
                     {QStringLiteral("EXPEDIR"), QStringLiteral("C04")},
                     {QStringLiteral("MBORI"), 40000},
                     {QStringLiteral("PESOTOT"), 1.25},
                     {QStringLiteral("VOLTOT"), 3},
                     {QStringLiteral("MORADADSG"), QStringLiteral("   ")},
                     {QStringLiteral("LOCALDSG"), QString()},
                     {QStringLiteral("CDPOSTDSG"), QStringLiteral("9999-999")}});
    insereTerceiro(db, QStringLiteral("FAC"), QStringLiteral("2"), 7, 2026,
                   {{QStringLiteral("NOME"), QStringLiteral("Łukasz Dvořák")},
                    {QStringLiteral("MORADA"), QStringLiteral("Av. da Liberdade, 200")},
                    {QStringLiteral("LOCALIDA"), QStringLiteral("Lisboa")},
                    {QStringLiteral("CODPOST"), QStringLiteral("1250-096")}});
    insereLinha(db, QStringLiteral("FAC"), QStringLiteral("2"), 7, 2026, 1,
                {{QStringLiteral("QTDORIG"), 1}});

    // 3: every nullable column NULL, no lines at all.
    insereDocumento(db, QStringLiteral("GT"), QStringLiteral("1"), 3, 2026, em(Dia, 9, 0),
                    {{QStringLiteral("TERCEIRO"), QStringLiteral("C3")}});
    // An empty map inserts only the key, so every other column of the third-party row keeps its
    // default.
    insereTerceiro(db, QStringLiteral("GT"), QStringLiteral("1"), 3, 2026, {});

    // 4: already exported, with another user field that must survive.
    insereDocumento(
        db, QStringLiteral("GR"), QStringLiteral("1"), 4, 2026, em(Dia, 10, 0),
        {{QStringLiteral("TERCEIRO"), QStringLiteral("C1")}, {QStringLiteral("PESOTOT"), 2}});
    insereTerceiro(db, QStringLiteral("GR"), QStringLiteral("1"), 4, 2026,
                   {{QStringLiteral("NOME"), QStringLiteral("Cliente Um")}});
    // The key columns repeat GR/1/4 exactly; CL20 carries the mark that puts it among the
    // documents already sent, and CL05 is the value that must come through unchanged.
    insere(db, QStringLiteral("CLDOCGC"),
           {{QStringLiteral("TIPODOC"), QStringLiteral("GR")},
            {QStringLiteral("SERIE"), QStringLiteral("1")},
            {QStringLiteral("NDOC"), 4},
            {QStringLiteral("ANO"), 2026},
            {QStringLiteral("CL20"), QStringLiteral("01-12-2026")},
            {QStringLiteral("CL05"), 7}});

    // 9: a series with a quote in it; a CLDOCGC row without a mark.
    insereDocumento(
        db, QStringLiteral("GT"), QStringLiteral("O'1"), 9, 2026, em(Dia, 11, 0),
        {{QStringLiteral("TERCEIRO"), QStringLiteral("C3")}, {QStringLiteral("PESOTOT"), 0.5}});
    insereTerceiro(db, QStringLiteral("GT"), QStringLiteral("O'1"), 9, 2026,
                   {{QStringLiteral("NOME"), QStringLiteral("O'Neil")}});
    // CL20 is given as a null QString, so the row exists but carries no mark, and GT/O'1/9 is
    // still listed.
    insere(db, QStringLiteral("CLDOCGC"),
           {{QStringLiteral("TIPODOC"), QStringLiteral("GT")},
            {QStringLiteral("SERIE"), QStringLiteral("O'1")},
            {QStringLiteral("NDOC"), 9},
            {QStringLiteral("ANO"), 2026},
            {QStringLiteral("CL20"), QString()}});

    // Never listed: another day, cancelled (negative NVIAS), a series not configured.
    insereDocumento(db, QStringLiteral("FAC"), QStringLiteral("1"), 5, 2026,
                    em(Dia.addDays(1), 0, 0), {{QStringLiteral("TERCEIRO"), QStringLiteral("C1")}});
    insereTerceiro(db, QStringLiteral("FAC"), QStringLiteral("1"), 5, 2026, {});
    // Same day and configured series as document 1; only NVIAS keeps it out.
    insereDocumento(
        db, QStringLiteral("FAC"), QStringLiteral("1"), 6, 2026, em(Dia, 12, 0),
        {{QStringLiteral("TERCEIRO"), QStringLiteral("C1")}, {QStringLiteral("NVIAS"), -1}});
    insereTerceiro(db, QStringLiteral("FAC"), QStringLiteral("1"), 6, 2026, {});
    // Series "3" appears in neither SerieFatura1 nor SerieFatura2 below.
    insereDocumento(db, QStringLiteral("FAC"), QStringLiteral("3"), 8, 2026, em(Dia, 12, 0),
                    {{QStringLiteral("TERCEIRO"), QStringLiteral("C1")}});
    insereTerceiro(db, QStringLiteral("FAC"), QStringLiteral("3"), 8, 2026, {});
}

// Five type and series pairs are configured: FAC with 1 and 2, GT with 1 and O'1, and GR with 1.
// Those are exactly the keys of the documents that can be listed.
inline config::ConfiguracaoCTT configuracaoBase()
{
    config::ConfiguracaoCTT c;
    c.Fatura = QStringLiteral("FAC");
    c.SerieFatura1 = QStringLiteral("1");
    c.Fatura2 = QStringLiteral("FAC");
    c.SerieFatura2 = QStringLiteral("2");
    c.GuiaTransporte = QStringLiteral("GT");
    c.SerieGuiaTransporte = QStringLiteral("1");
    c.GuiaTransporte2 = QStringLiteral("GT");
    c.SerieGuiaTransporte2 = QStringLiteral("O'1");
    c.GuiaRemessa = QStringLiteral("GR");
    c.SerieGuiaRemessa = QStringLiteral("1");
    // The lists are comma-separated, one with a space after the comma and one without. C02 appears
    // in two lists, while C05 and C03 match no EXPEDIR row.
    c.CobrancaPostalObjectos = QStringLiteral("C02, C05");
    c.CobrancaContraReembolso = QStringLiteral("C02,C03");
    c.CobrancaChequeNominativo = QStringLiteral("C04");
    c.CodigoMinuta = QStringLiteral("MIN");
    c.Back = 1;
    c.Fragil = 1;
    c.Assinado = 1;
    c.Impressora = QStringLiteral("HP LaserJet");
    c.Etiquetadora = QStringLiteral("Zebra");
    c.CodigoAT = QStringLiteral("AT1");
    c.Telefone = QStringLiteral("229999999");
    return c;
}

} // namespace zunedi::testes::ctt
