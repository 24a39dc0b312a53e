/*
 * Holds the queries and the driver behind the processing screen. It answers the screen's lookups
 * (valid types, limits of a type/series/year, and lists of types, numbers and customers), builds
 * the document selection, and runs a writer over it in Processa. Processa selects the documents,
 * gets a writer from the factory, ties it to an ExecucaoExportacao and starts it with
 * LimpaFicheiro. It announces every key so the writer can read in batches, then sets each
 * document's key properties and calls Gera_Ficheiro, collecting failures. It ends with Conclui and
 * the run's conclusion. FalhaDocumento and ResultadoProcessamento turn those failures into text,
 * grouping them by cause for the summary.
 */
#include "core/edi/processamento.h"

#include "core/config/configuracao.h"
#include "core/edi/escritordocumento.h"
#include "core/exports/diario.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/sqldialect.h"

#include <QHash>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace zunedi::edi {

namespace {

// The documents of one type, series and year; shared by the two document lists.
const QString kDocumentosComCliente =
    u" FROM DOCGCCAB INNER JOIN CLIENTES ON DOCGCCAB.TERCEIRO = CLIENTES.CODIGO"
    " WHERE DOCGCCAB.TPDOC = ? AND DOCGCCAB.ANO = ? AND DOCGCCAB.SERIE = ?"_s;

// A NULL, such as MIN or MAX over no rows, reads as "0". Other values go through toLongLong, so a
// numeric 12.0 shows as "12".
QString textoNumero(const QVariant &v)
{
    return v.isNull() ? u"0"_s : QString::number(v.toLongLong());
}

} // namespace

// A blank code answers false without touching the database. Otherwise the code is valid only if a
// TpDoc row with it passes the fixed filters.
bool TipoDocumentoValido(Db &db, const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return false;
    return !db.query(u"SELECT CODIGO FROM TpDoc"
                     " WHERE AREAG = 4 AND TPOPER = 2 AND ENTIDADE = 2"
                     " AND (NATCONTA = 1 OR NATCONTA = 2) AND (SINALCT = 1 OR SINALCT = 2)"
                     " AND CODIGO = ?"_s,
                     {c})
                .isEmpty();
}

// An aggregate without GROUP BY still returns one row when no header matches, with every column
// NULL. Then the numbers become "0", and the dates and customers stay as Limites
// default-constructs them. Only headers with NVIAS > -1 count.
Limites CarregaLimites(Db &db, const QString &tipo, const QString &serie, int ano)
{
    const RecordSet rs = db.query(u"SELECT MIN(NNUMDOC), MAX(NNUMDOC), MIN(DATA), MAX(DATA),"
                                  " MIN(TERCEIRO), MAX(TERCEIRO)"
                                  " FROM DOCGCCAB"
                                  " WHERE TPDOC = ? AND ANO = ? AND SERIE = ? AND NVIAS > -1"_s,
                                  {tipo.trimmed(), ano, serie.trimmed()});
    Limites l;
    if (rs.isEmpty())
        return l;
    l.numeroInicial = textoNumero(rs.value(0, 0));
    l.numeroFinal = textoNumero(rs.value(0, 1));
    const QDateTime de = Db::readDateTime(rs.value(0, 2));
    const QDateTime ate = Db::readDateTime(rs.value(0, 3));
    if (de.isValid())
        l.dataInicial = de.date();
    if (ate.isValid())
        l.dataFinal = ate.date();
    if (!rs.value(0, 4).isNull())
        l.primeiroCliente = sTrataNulos(rs.value(0, 4));
    if (!rs.value(0, 5).isNull())
        l.ultimoCliente = sTrataNulos(rs.value(0, 5));
    return l;
}

RecordSet ListaTiposDocumento(Db &db)
{
    return db.query(
        u"SELECT CODIGO AS \"Código\", DESCR AS \"Descrição\" FROM TpDoc"
        " WHERE AREAG = 4 AND TPOPER = 2 AND ENTIDADE = 2"
        " AND (NATCONTA = 0 OR NATCONTA = 1 OR NATCONTA = 2) AND (SINALCT = 1 OR SINALCT = 2)"
        " ORDER BY CODIGO"_s);
}

RecordSet ListaNumerosDocumento(Db &db, const QString &tipo, const QString &serie, int ano)
{
    // Binds tipo, ano and serie in the order of kDocumentosComCliente's placeholders; both
    // document lists share that order.
    RecordSet rs = db.query(u"SELECT DOCGCCAB.NNUMDOC AS \"Número\", DOCGCCAB.DATA AS \"Data\","
                            " CLIENTES.NOME AS \"Cliente\""_s +
                                kDocumentosComCliente + u" ORDER BY DOCGCCAB.NNUMDOC"_s,
                            {tipo.trimmed(), ano, serie.trimmed()});
    // Shown as a date whatever the engine hands back.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // Invalid or unparsable dates become an empty cell rather than a bogus date.
        const QDateTime d = Db::readDateTime(rs.value(r, 1));
        rs.setValue(r, 1, d.isValid() ? QVariant(d.date()) : QVariant());
    }
    return rs;
}

RecordSet ListaClientes(Db &db, const QString &tipo, const QString &serie, int ano)
{
    // DISTINCT is over the code and name pair, ordered by customer code.
    return db.query(u"SELECT DISTINCT DOCGCCAB.TERCEIRO, CLIENTES.NOME"_s + kDocumentosComCliente +
                        u" ORDER BY DOCGCCAB.TERCEIRO"_s,
                    {tipo.trimmed(), ano, serie.trimmed()});
}

// The columns come out as TPDOC, NNUMDOC, SERIE, ANO, DATA. chaveDocumento, the listing and
// Processa all read them by those positions. Both customer ends are inclusive, as are the number
// ends.
RecordSet SeleccionaDocumentos(Db &db, const SeleccaoDocumentos &s)
{
    // With days to go by, the date index finds them: SQLite cannot weigh a
    // customer range (the whole range walks every header through the
    // customer index), so the customer stays out of its choice then.
    const QString terceiro =
        s.porData ? SqlDialect(db.engine()).semIndice(u"TERCEIRO"_s) : u"TERCEIRO"_s;
    QString sql = u"SELECT TPDOC, NNUMDOC, SERIE, ANO, DATA FROM DOCGCCAB"
                  " WHERE TPDOC = ? AND SERIE = ? AND ANO = ?"
                  " AND "_s +
                  terceiro + u" >= ? AND "_s + terceiro +
                  u" <= ?"
                  " AND NVIAS > -1"_s;
    // The bound values must follow the placeholders' order: the three key values, the customer
    // range, then the optional number and date ranges as appended.
    QVariantList p{s.tipo.trimmed(), s.serie.trimmed(), s.ano, s.clienteDe.trimmed(),
                   s.clienteAte.trimmed()};
    if (s.porNumero) {
        sql += u" AND NNUMDOC >= ? AND NNUMDOC <= ?"_s;
        p << s.numeroDe << s.numeroAte;
    }
    if (s.porData) {
        // Up to the day after the last one: the whole last day counts. Bound
        // as days, so that a date stored without its time ('2026-03-08')
        // falls on its own day on SQLite too.
        sql += u" AND DATA >= ? AND DATA < ?"_s;
        // For example, 2026-03-01 to 2026-03-08 binds DATA >= 2026-03-01 and DATA < 2026-03-09.
        p << s.dataDe << s.dataAte.addDays(1);
    }
    // This order is the run's order, which is also the order Processa announces to the writer.
    sql += u" ORDER BY TPDOC, SERIE, ANO, NNUMDOC"_s;
    return db.query(sql, p);
}

// Produces "tipo/série/número/ano" from columns 0, 2, 1 and 3, for example "FAC/1/123/2026". Only
// type and series are trimmed.
QString chaveDocumento(const RecordSet &rs, int row)
{
    return sTrataNulos(rs.value(row, 0)).trimmed() + u'/' +
           sTrataNulos(rs.value(row, 2)).trimmed() + u'/' + sTrataNulos(rs.value(row, 1)) + u'/' +
           sTrataNulos(rs.value(row, 3));
}

QString FalhaDocumento::texto() const
{
    // When the writer's message already names the document, it is shown as is, so the key is never
    // printed twice.
    return motivo.contains(documento) ? motivo : documento + u": "_s + motivo;
}

// Removing the document's key lets equal reasons from different documents fall into one group. A
// reason that is nothing but the key would leave an empty text, so the whole reason is used
// instead.
QString FalhaDocumento::causa() const
{
    QString c = motivo;
    c.remove(documento);
    c = c.simplified();
    // What is left of "FAC/1/2/2026: sem linhas" or "sem linhas (FAC/1/2/2026)".
    while (!c.isEmpty() && (c.front() == u':' || c.front() == u'-' || c.front() == u' '))
        c.remove(0, 1);
    c.replace(u"()"_s, QString());
    c = c.simplified();
    return c.isEmpty() ? motivo.simplified() : c;
}

// No failures gives an empty text, and a single failure is shown in full. Otherwise the failures
// are grouped by causa().
QString ResultadoProcessamento::resumoFalhas() const
{
    if (falhas.isEmpty())
        return {};
    if (falhas.size() == 1)
        return u"Não foi possível processar 1 documento:\n"_s + falhas.first().texto();

    // Causes in the order first met, then the most frequent first.
    struct Grupo {
        QString causa;
        QStringList documentos;
    };
    QList<Grupo> grupos;
    QHash<QString, qsizetype> grupoDaCausa;
    for (const FalhaDocumento &f : falhas) {
        const QString c = f.causa();
        const auto it = grupoDaCausa.constFind(c);
        if (it == grupoDaCausa.constEnd()) {
            grupoDaCausa.insert(c, grupos.size());
            grupos.push_back({c, {f.documento}});
        } else {
            grupos[*it].documentos << f.documento;
        }
    }
    // A stable sort keeps the first-met order among causes with the same number of documents.
    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo &a, const Grupo &b) {
        return a.documentos.size() > b.documentos.size();
    });

    // For example, a cause with 7 documents lists 5 names followed by "e mais 2". A ninth cause
    // and beyond are only counted.
    constexpr int kCausas = 8;
    constexpr int kDocumentos = 5;
    QStringList linhas{u"Não foi possível processar %1 documentos:"_s.arg(falhas.size())};
    for (qsizetype i = 0; i < grupos.size() && i < kCausas; ++i) {
        const Grupo &g = grupos.at(i);
        QString nomes = QStringList(g.documentos.mid(0, kDocumentos)).join(u", "_s);
        if (g.documentos.size() > kDocumentos)
            nomes += u" e mais %1"_s.arg(g.documentos.size() - kDocumentos);
        linhas << (g.documentos.size() == 1 ? u"• %1 (1 documento: %2)"_s.arg(g.causa, nomes)
                                            : u"• %1 (%2 documentos: %3)"_s.arg(g.causa)
                                                  .arg(g.documentos.size())
                                                  .arg(nomes));
    }
    if (grupos.size() > kCausas)
        linhas << u"• e mais %1 outros motivos"_s.arg(grupos.size() - kCausas);
    // The pointer to the details is added only when some cause or some name was left out above.
    const bool todosNomeados =
        grupos.size() <= kCausas && std::all_of(grupos.cbegin(), grupos.cend(), [](const Grupo &g) {
            return g.documentos.size() <= kDocumentos;
        });
    if (!todosNomeados)
        linhas << u"A lista completa está nos detalhes."_s;
    return linhas.join(u'\n');
}

// Every failure is given in full, one per line, in the run's order.
QString ResultadoProcessamento::detalhesFalhas() const
{
    QStringList linhas;
    for (const FalhaDocumento &f : falhas)
        linhas << f.texto();
    return linhas.join(u'\n');
}

ProcessamentoDocumentos::ProcessamentoDocumentos(Db &db, const QString &ficheiroConfiguracao,
                                                 FabricaEscritorDocumento fabrica, QObject *parent)
    : QObject(parent), m_db(db), m_ficheiroConfiguracao(ficheiroConfiguracao), m_fabrica(fabrica)
{
}

namespace {

// A DbError's own message is preferred to what(), which is used for any other exception.
QString textoExcepcao(const std::exception &e)
{
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

// What the journal keeps of a run's selection.
QString textoSeleccao(const SeleccaoDocumentos &s)
{
    // This is the journal text. The number and date ranges appear only when they were applied,
    // with dates in ISO form.
    QStringList seleccao{u"tipo %1, série %2, ano %3"_s.arg(s.tipo, s.serie).arg(s.ano),
                         u"clientes %1 a %2"_s.arg(s.clienteDe, s.clienteAte)};
    if (s.porNumero)
        seleccao << u"números %1 a %2"_s.arg(s.numeroDe).arg(s.numeroAte);
    if (s.porData)
        seleccao << u"datas %1 a %2"_s.arg(s.dataDe.toString(u"yyyy-MM-dd"_s),
                                           s.dataAte.toString(u"yyyy-MM-dd"_s));
    return seleccao.join(u"; "_s);
}

// A writer that says no without saying why still gets a reason on the list.
QString motivoDe(const EscritorDocumento &w)
{
    // An empty errorString would leave the failure without a reason, so a fixed text stands in for
    // it.
    return w.errorString().isEmpty() ? u"houve erro"_s : w.errorString();
}

} // namespace

// Failing to select fills only erro, and an empty selection only sets semDocumentos; no writer or
// journal entry exists yet. r.documentos counts the selection before anything is written.
ResultadoProcessamento ProcessamentoDocumentos::Processa(int tipoExportacao,
                                                         const SeleccaoDocumentos &s)
{
    ResultadoProcessamento r;
    RecordSet docs;
    try {
        docs = SeleccionaDocumentos(m_db, s);
    } catch (const std::exception &e) {
        r.erro = textoExcepcao(e);
        return r;
    }
    r.documentos = docs.RecordCount();
    if (docs.isEmpty()) {
        r.semDocumentos = true;
        return r;
    }

    // With no factory, or a type it does not know, the run stops here, before the journal entry is
    // created.
    std::unique_ptr<EscritorDocumento> w = m_fabrica ? m_fabrica(tipoExportacao) : nullptr;
    if (!w) {
        r.erro = u"O tipo de exportação %1 não tem escritor de documentos."_s.arg(tipoExportacao);
        return r;
    }
    // The run's files go into place after its journal entry, all together
    // when the run ends: none is in its folder without the entry.
    exports::ExecucaoExportacao execucao(
        m_db, tipoExportacao, {tipoExportacao, textoSeleccao(s), m_ficheiroConfiguracao});
    // The writer opens its files inside this run until the pointer is cleared below.
    w->execucao = &execucao;
    // The folder is the same for the whole run: read once, given with every document.
    const QString pasta = config::LeDirectoria(m_ficheiroConfiguracao);
    try {
        w->LigacaoDados = &m_db;
        w->ficheiroConfiguracao = m_ficheiroConfiguracao;
        w->Ficheiros_Destino = pasta;
        // A start that answers false or throws ends the run before any document, with
        // r.processados still 0.
        if (!w->LimpaFicheiro()) {
            r.erro = motivoDe(*w);
            return r;
        }
    } catch (const std::exception &e) {
        r.erro = textoExcepcao(e);
        return r;
    }

    const int total = docs.RecordCount();
    // The writer reads the documents a batch at a time, with the values it
    // will be given below.
    QList<exports::ChaveDocumento> anunciados;
    anunciados.reserve(total);
    // The keys are built from the same sTrataNulos text later given to the properties, with type
    // and series untrimmed. The year and number are trimmed and converted. This lets the writer's
    // exact-key lookup find each document in its batch.
    for (int i = 0; i < total; ++i)
        anunciados.append({sTrataNulos(docs.value(i, 3)).trimmed().toInt(),
                           sTrataNulos(docs.value(i, 0)), sTrataNulos(docs.value(i, 2)),
                           sTrataNulos(docs.value(i, 1)).trimmed().toLongLong()});
    w->AnunciaDocumentos(anunciados);
    for (int i = 0; i < total; ++i) {
        // Progress is 1-based and emitted before each document is written.
        emit Progresso(i + 1, total);
        const QString documento = chaveDocumento(docs, i);
        w->Tipodoc = sTrataNulos(docs.value(i, 0));
        w->NumeroDocumento = sTrataNulos(docs.value(i, 1));
        w->Serie = sTrataNulos(docs.value(i, 2));
        w->Ano = sTrataNulos(docs.value(i, 3));
        // The folder is set again for every document, so each one starts from the run's folder
        // whatever the previous call left.
        w->Ficheiros_Destino = pasta;
        QString motivo;
        try {
            if (w->Gera_Ficheiro()) {
                ++r.processados;
                // Only documents written successfully are registered with the run, with the number
                // rounded half-even from its long value.
                execucao.registaDocumento({ValorInteiro(docs.value(i, 3)),
                                           sTrataNulos(docs.value(i, 0)),
                                           sTrataNulos(docs.value(i, 2)),
                                           ValorLongo(docs.value(i, 1)).toIntegerHalfEven()});
            } else {
                motivo = motivoDe(*w);
            }
        } catch (const std::exception &e) {
            motivo = textoExcepcao(e);
        }
        // A false answer and an exception are both recorded against the document, and the loop
        // goes on to the next one.
        if (!motivo.isEmpty())
            r.falhas.push_back({documento, motivo});
    }

    try {
        // The run's files are put in place only if Conclui succeeds and the writer reports files.
        // An ExportacaoPendente keeps its message and the files it names.
        if (!w->Conclui())
            r.erro = motivoDe(*w);
        else if (!w->ficheiros().isEmpty())
            r.ficheiros = execucao.conclui();
    } catch (const exports::ExportacaoPendente &e) {
        r.erro = e.message();
        r.ficheiros = e.ficheiros();
    } catch (const std::exception &e) {
        r.erro = textoExcepcao(e);
    }
    // The run object is local to this call, so the writer must not keep pointing at it once it
    // returns.
    w->execucao = nullptr;
    return r;
}

} // namespace zunedi::edi
