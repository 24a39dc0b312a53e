/*
 * Adapts each carrier writer to the command-line export interface.
 * registaExportadoresTransportadoras registers one factory per carrier type. Each Exportador
 * subclass answers lista with one tab-separated line per listed document, starting with a document
 * key, and answers exporta by writing the files and returning the writer's file list. Both calls
 * build a new writer bound to the database and configuration file, then ask it for the requested
 * day's documents, so the request needs a valid date. Names given with --only are matched against
 * the same key that lista prints, and a name that matches no row is an error raised before the
 * writer writes.
 */
#include "exportadores.h"

#include "carriers/cl_ctt.h"
#include "carriers/cl_tas.h"
#include "carriers/cl_urbanos.h"
#include "carriers/escritores.h"
#include "carriers/proalliance.h"
#include "config/configuracao.h"
#include "exports/exportador.h"
#include "platform/conversions.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace zunedi::carriers {

namespace {

// Builds the key that lista prints and that --only is matched against. It joins TpDoc, Serie,
// NNUMDOC and Ano with "/", and sTrataNulos turns nulls into text. For example, type FT, series A,
// number 123 and year 24 give "FT/A/123/24", and a name given with --only must be spelled exactly
// like that to match.
QString chaveDocumento(const RecordSet &rs, int row)
{
    return sTrataNulos(rs.value(row, QStringLiteral("TpDoc"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("Serie"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("NNUMDOC"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("Ano")));
}

// Every listing goes through here, so both lista and exporta fail with this message when the
// request carries no valid date, including a default-constructed QDate.
QDate diaPedido(const exports::PedidoExportacao &p)
{
    if (!p.data.isValid())
        throw std::runtime_error("falta --date AAAA-MM-DD");
    return p.data;
}

// Unticks every row not named with --only; a name that is not listed is an error.
void aplicaApenas(RecordSet &rs, const QStringList &apenas)
{
    if (apenas.isEmpty())
        return;
    // The set drops duplicate names, and each match removes its entry, so whatever is left after
    // the loop is a name that no row carried.
    QSet<QString> pedidos(apenas.cbegin(), apenas.cend());
    const int sel = rs.columnIndex(QStringLiteral("Sel"));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString chave = chaveDocumento(rs, r);
        // remove reports true only for the first row with a given key, so a second row with the
        // same key ends up unticked.
        const bool escolhido = pedidos.remove(chave);
        // Rows are never removed here; only the Sel column changes. A row stays ticked only when
        // it was named and was already ticked, so --only cannot tick a row that the listing left
        // unticked.
        rs.setValue(r, sel, escolhido && rs.value(r, sel).toBool());
    }
    // All leftover names are reported together, separated by blanks, and the exception is raised
    // before any writer receives the record set.
    if (!pedidos.isEmpty())
        throw std::runtime_error(
            QStringLiteral("documento não listado neste dia: %1").arg(QStringList(pedidos.values()).join(u' '))
                .toStdString());
}

// Wraps cl_Ctt. lista reads the day through GetRs, and exporta hands the whole record set, with
// --only applied to the Sel column, to GerarTxt.
class ExportadorCtt : public exports::Exportador
{
public:
    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        const RecordSet rs = listagem(db, p);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            if (!rs.value(r, 0).toBool())
                continue; // the blank row of an empty day
            // Each line is the key, column 1 and the recipient name, separated by tabs.
            out << chaveDocumento(rs, r) + u'\t' + sTrataNulos(rs.value(r, 1)) + u'\t'
                       + sTrataNulos(rs.value(r, QStringLiteral("Nome do Destinatário")));
        }
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        // listagem creates its own cl_Ctt, so the listing and the writing are done by two separate
        // writer objects that are configured the same way.
        RecordSet rs = listagem(db, p);
        aplicaApenas(rs, p.apenas);
        cl_Ctt w;
        w.bd = &db;
        w.ficheiroConfiguracao = p.ficheiroConfiguracao;
        // A false return from GerarTxt becomes an exception carrying the writer's errorString. On
        // success, the list reported by ficheiros is returned.
        if (!w.GerarTxt(rs))
            throw std::runtime_error(w.errorString().toStdString());
        return w.ficheiros();
    }

private:
    static RecordSet listagem(Db &db, const exports::PedidoExportacao &p)
    {
        cl_Ctt w;
        w.bd = &db;
        w.ficheiroConfiguracao = p.ficheiroConfiguracao;
        RecordSet rs;
        if (!w.GetRs(diaPedido(p), p.incluirEnviados, rs))
            throw std::runtime_error(w.errorString().toStdString());
        return rs;
    }
};

// The listing-screen writers (Tape, CTM, CARF, GoExpress, Torrestir): every
// listed row is written; --only keeps the named documents and drops the rest.
class ExportadorEscritor : public exports::Exportador
{
public:
    // tipo is handed to criaEscritorTransportadora on every call. The registration loop constructs
    // this class only for types whose factory produced a writer.
    explicit ExportadorEscritor(int tipo) : m_tipo(tipo) {}

    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        const RecordSet rs = listagem(*w, p);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            // Each line starts with the key from the writer's own chave, followed by the first
            // three columns trimmed, or fewer when the set has fewer columns. With two columns,
            // for example, a line has three tab-separated parts.
            QStringList campos{w->chave(rs, r).texto()};
            for (int c = 0; c < std::min(3, rs.columnCount()); ++c)
                campos << sTrataNulos(rs.value(r, c)).trimmed();
            out << campos.join(u'\t');
        }
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        RecordSet rs = listagem(*w, p);
        if (!p.apenas.isEmpty()) {
            QSet<QString> pedidos(p.apenas.cbegin(), p.apenas.cend());
            // Walks backwards so that removeRow does not shift rows not yet visited. An unnamed
            // row is deleted from the record set, and so is a second row whose key was already
            // matched.
            for (int r = rs.RecordCount() - 1; r >= 0; --r)
                if (!pedidos.remove(w->chave(rs, r).texto()))
                    rs.removeRow(r);
            if (!pedidos.isEmpty())
                throw std::runtime_error(QStringLiteral("documento não listado neste dia: %1")
                                             .arg(QStringList(pedidos.values()).join(u' '))
                                             .toStdString());
        }
        // Reached both when the day has no documents and when --only removed every row.
        if (rs.isEmpty())
            throw std::runtime_error("nenhum documento a exportar neste dia");
        // Rewinds the cursor after the removals, before ExportaFicheiro reads the set.
        rs.MoveFirst();
        // The three steps run in order and stop at the first false, so Ficheiros_Fechar is not
        // called when opening or writing failed.
        if (!w->Ficheiros_Abrir() || !w->ExportaFicheiro(rs) || !w->Ficheiros_Fechar())
            throw std::runtime_error(w->errorString().toStdString());
        return w->ficheiros();
    }

private:
    // Creates a new writer per call, bound to the database and configuration file. A null from the
    // factory becomes an exception.
    std::unique_ptr<EscritorTransportadora> escritor(Db &db, const exports::PedidoExportacao &p) const
    {
        auto w = criaEscritorTransportadora(m_tipo);
        if (!w)
            throw std::runtime_error("tipo de exportação sem escritor");
        w->bd = &db;
        w->ficheiroConfiguracao = p.ficheiroConfiguracao;
        return w;
    }

    static RecordSet listagem(EscritorTransportadora &w, const exports::PedidoExportacao &p)
    {
        RecordSet rs;
        if (!w.ListaDocumentos(diaPedido(p), p.incluirEnviados, rs))
            throw std::runtime_error(w.errorString().toStdString());
        return rs;
    }

    int m_tipo;
};

// Torres Tir: every listed document (or those named with --only) is
// numbered and written; --pdf TYPE/SERIE/NUM/ANO=FILE attaches a PDF (the
// option repeats, one "DOC=FILE" per line of opcoes["pdf"]); --no-send
// writes without the FTP transfer.
class ExportadorProAlliance : public exports::Exportador
{
public:
    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        Listagem l = listagem(db, p);
        QStringList out;
        for (int r = 0; r < l.rs.RecordCount(); ++r)
            out << chave(l.rs, r) + u'\t' + sTrataNulos(l.rs.value(r, QStringLiteral("Nome"))) + u'\t'
                       + sTrataNulos(l.rs.value(r, QStringLiteral("Processo")));
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        Listagem l = listagem(db, p);
        QMap<QString, QString> pdfs;
        // Each "DOC=FILE" pair sits on its own line of opcoes["pdf"]. Empty lines are skipped, and
        // an absent option yields no pairs.
        for (const QString &par : p.opcoes.value(QStringLiteral("pdf")).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype igual = par.indexOf(u'=');
            // indexOf gives -1 when there is no "=" and 0 when the document part is empty, and
            // both cases are rejected. For "FT/A/123/24=guia.pdf", the key is "FT/A/123/24" and
            // the file is "guia.pdf".
            if (igual <= 0)
                throw std::runtime_error(QStringLiteral("--pdf precisa de DOC=FICHEIRO: %1").arg(par).toStdString());
            const QString ficheiro = par.mid(igual + 1);
            if (!QFileInfo(ficheiro).isFile())
                throw std::runtime_error(QStringLiteral("ficheiro PDF não encontrado: %1").arg(ficheiro).toStdString());
            // The file must already exist as a regular file. If a key is given twice, the later
            // file replaces the earlier one in the map.
            pdfs.insert(par.left(igual), ficheiro);
        }
        QSet<QString> pedidos(p.apenas.cbegin(), p.apenas.cend());
        QList<int> linhas;
        for (int r = 0; r < l.rs.RecordCount(); ++r) {
            const QString k = chave(l.rs, r);
            // Without --only, every row is kept. Otherwise, only the first row matching each name
            // is kept.
            if (p.apenas.isEmpty() || pedidos.remove(k))
                linhas << r;
        }
        if (!pedidos.isEmpty())
            throw std::runtime_error(QStringLiteral("documento não listado neste dia: %1")
                                         .arg(QStringList(pedidos.values()).join(u' '))
                                         .toStdString());
        // Every PDF key must belong to a row chosen for export. This check, the --only check and
        // the empty check all run before Ficheiros_Abrir, so a bad request writes nothing.
        for (auto it = pdfs.cbegin(); it != pdfs.cend(); ++it) {
            bool exportado = false;
            for (int r : linhas)
                exportado = exportado || chave(l.rs, r) == it.key();
            if (!exportado)
                throw std::runtime_error(
                    QStringLiteral("--pdf de um documento que não é exportado: %1").arg(it.key()).toStdString());
        }
        if (linhas.isEmpty())
            throw std::runtime_error("nenhum documento a exportar neste dia");

        // Reuses the writer that produced the listing, because Ficheiros_Abrir takes the dog and
        // cple values that its ListaDocumentos filled in.
        ProAlliance &w = *l.w;
        w.enviar = !p.semEnvio;
        if (!w.Ficheiros_Abrir(l.dog, l.cple))
            throw std::runtime_error(w.errorString().toStdString());
        for (int r : linhas) {
            const QString tipo = sTrataNulos(l.rs.value(r, QStringLiteral("Tipo")));
            // The last argument is true when the row's Tipo equals the taDoc value from the
            // listing.
            if (!w.SincDoc(tipo, sTrataNulos(l.rs.value(r, QStringLiteral("Número"))),
                           sTrataNulos(l.rs.value(r, QStringLiteral("Serie"))),
                           sTrataNulos(l.rs.value(r, QStringLiteral("Ano"))), tipo == l.taDoc))
                throw std::runtime_error(w.errorString().toStdString());
            // Called for every exported row. Rows without a PDF pass the empty string that
            // QMap::value returns for a missing key.
            w.AdicionaFicheiro(pdfs.value(chave(l.rs, r)));
        }
        // When closing fails but files were already produced, ExportacaoIncompleta carries their
        // names together with the error. When there are no files, a plain runtime_error is raised.
        if (!w.Ficheiros_Fechar(true)) {
            if (!w.ficheiros().isEmpty())
                throw exports::ExportacaoIncompleta(w.errorString(), w.ficheiros());
            throw std::runtime_error(w.errorString().toStdString());
        }
        return w.ficheiros();
    }

private:
    // Keeps the writer together with the record set and the strings its ListaDocumentos filled, so
    // exporta opens its files with that same writer.
    struct Listagem {
        std::unique_ptr<ProAlliance> w;
        RecordSet rs;
        QString dog, cple, grDoc, taDoc;
    };

    // Uses the same TYPE/SERIE/NUM/ANO order as chaveDocumento, read here from the Tipo, Serie,
    // Número and Ano columns.
    static QString chave(const RecordSet &rs, int r)
    {
        return sTrataNulos(rs.value(r, QStringLiteral("Tipo"))) + u'/' + sTrataNulos(rs.value(r, QStringLiteral("Serie")))
               + u'/' + sTrataNulos(rs.value(r, QStringLiteral("Número"))) + u'/'
               + sTrataNulos(rs.value(r, QStringLiteral("Ano")));
    }

    static Listagem listagem(Db &db, const exports::PedidoExportacao &p)
    {
        Listagem l;
        l.w = std::make_unique<ProAlliance>();
        l.w->bd = &db;
        l.w->ficheiroConfiguracao = p.ficheiroConfiguracao;
        if (!l.w->ListaDocumentos(diaPedido(p), l.dog, l.cple, l.grDoc, l.taDoc, l.rs))
            throw std::runtime_error(l.w->errorString().toStdString());
        return l;
    }
};

// Urbanos and TAS: every listed row (or those named with --only) is handed
// to the writer document by document, as their screen does; --resend sends
// the files of the last export again instead.
class ExportadorUrbanos : public exports::Exportador
{
public:
    // In escritor, true selects cl_TAS and false selects cl_urbanos.
    explicit ExportadorUrbanos(bool tas) : m_tas(tas) {}

    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        const RecordSet rs = listagem(*w, p);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << chave(rs, r) + u'\t' + sTrataNulos(rs.value(r, 2)).trimmed() + u'\t'
                       + sTrataNulos(rs.value(r, 3)).trimmed();
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        // The resend branch never lists documents, so it does not need --date. Any value other
        // than "last" is rejected.
        if (p.opcoes.contains(QStringLiteral("resend"))) {
            if (p.opcoes.value(QStringLiteral("resend")) != QStringLiteral("last"))
                throw std::runtime_error("use --resend last");
            if (!w->reenvia())
                throw std::runtime_error(w->errorString().toStdString());
            return w->ficheiros();
        }
        const RecordSet rs = listagem(*w, p);
        QSet<QString> pedidos(p.apenas.cbegin(), p.apenas.cend());
        QVector<int> linhas;
        // Without --only, every row is kept. Otherwise, only the first row matching each name is
        // kept, and leftover names are reported below.
        for (int r = 0; r < rs.RecordCount(); ++r)
            if (p.apenas.isEmpty() || pedidos.remove(chave(rs, r)))
                linhas << r;
        if (!pedidos.isEmpty())
            throw std::runtime_error(QStringLiteral("documento não listado neste dia: %1")
                                         .arg(QStringList(pedidos.values()).join(u' '))
                                         .toStdString());
        if (linhas.isEmpty())
            throw std::runtime_error("nenhum documento a exportar neste dia");
        if (!w->Ficheiros_Abrir())
            throw std::runtime_error(w->errorString().toStdString());
        for (const int r : std::as_const(linhas)) {
            // The writer receives columns 0, 1, 5 and 6 in that order, while chave joins them as
            // 0, 5, 1, 6.
            if (!w->SincDoc(sTrataNulos(rs.value(r, 0)), sTrataNulos(rs.value(r, 1)), sTrataNulos(rs.value(r, 5)),
                            sTrataNulos(rs.value(r, 6))))
                throw std::runtime_error(w->errorString().toStdString());
        }
        if (!w->Ficheiros_Fechar(true))
            throw std::runtime_error(w->errorString().toStdString());
        // With --no-send, the delivery check is skipped. Otherwise, a failed delivery still
        // returns the written files' names through ExportacaoIncompleta instead of a plain error.
        if (!p.semEnvio && !w->entregue())
            throw exports::ExportacaoIncompleta(
                QStringLiteral("os ficheiros foram escritos e os documentos marcados, mas o envio falhou (%1); "
                               "envie-os de novo com --resend last")
                    .arg(w->errorString()),
                w->ficheiros());
        return w->ficheiros();
    }

private:
    // Joins columns 0, 5, 1 and 6 with "/", giving the same four-part key layout printed by the
    // other exporters.
    static QString chave(const RecordSet &rs, int r)
    {
        return sTrataNulos(rs.value(r, 0)) + u'/' + sTrataNulos(rs.value(r, 5)) + u'/'
               + sTrataNulos(rs.value(r, 1)) + u'/' + sTrataNulos(rs.value(r, 6));
    }

    std::unique_ptr<cl_urbanos> escritor(Db &db, const exports::PedidoExportacao &p) const
    {
        // unique_ptr<cl_TAS> converts to unique_ptr<cl_urbanos> in the conditional, so both
        // branches yield the base type and the rest of the class works on cl_urbanos alone.
        std::unique_ptr<cl_urbanos> w = m_tas ? std::make_unique<cl_TAS>() : std::make_unique<cl_urbanos>();
        w->bd = &db;
        w->ficheiroConfiguracao = p.ficheiroConfiguracao;
        // The flag is given to the writer here and is also checked in exporta before entregue is
        // consulted.
        w->semEnvio = p.semEnvio;
        return w;
    }

    static RecordSet listagem(cl_urbanos &w, const exports::PedidoExportacao &p)
    {
        RecordSet rs;
        if (!w.ListaDocumentos(diaPedido(p), p.incluirEnviados, rs))
            throw std::runtime_error(w.errorString().toStdString());
        return rs;
    }

    bool m_tas;
};

} // namespace

// Maps each carrier type to a factory that makes a new exporter on every use. Urbanos and TAS
// share one class and differ only in its flag.
void registaExportadoresTransportadoras()
{
    exports::registaExportador(config::TorresTir, [] { return std::make_unique<ExportadorProAlliance>(); });
    exports::registaExportador(config::CTT, [] { return std::make_unique<ExportadorCtt>(); });
    exports::registaExportador(config::Urbanos, [] { return std::make_unique<ExportadorUrbanos>(false); });
    exports::registaExportador(config::TAS, [] { return std::make_unique<ExportadorUrbanos>(true); });
    // Each listed type is probed by creating a writer and discarding it, and types the factory
    // does not know are left unregistered. The lambda captures tipo by value, so each factory
    // keeps its own type.
    for (const int tipo : {config::CARF, config::Tape, config::GoExpress, config::CTM, config::Torrestir}) {
        if (criaEscritorTransportadora(tipo))
            exports::registaExportador(tipo, [tipo] { return std::make_unique<ExportadorEscritor>(tipo); });
    }
}

} // namespace zunedi::carriers
