/*
 * Keeps the journal of export runs in the zun_Exportacao tables. regista writes a run with its
 * document keys and files, marcaConcluida gives it its completion time, and registaEnvio adds each
 * delivery attempt; lista and le read runs back, with a send state derived from those attempts. At
 * start, recupera finishes this machine's runs that have no completion time by moving their
 * verified temporary files into place, then removes abandoned temporaries from the output folders.
 * conflitos and textoConflito report documents that a later run of the same type exported since a
 * listing, and disponivel remembers in the connection whether the journal exists.
 */
#include "core/exports/diario.h"

#include "core/config/configuracao.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/partnerfile.h"
#include "core/platform/sqldialect.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace zunedi::exports {

namespace {

// Key under which disponivel and cria remember, in the connection's memory, whether the journal
// tables exist, so the catalogue is asked at most once per connection.
const QString MemoriaDiario = u"zun_Exportacao"_s;

// Rows per multi-row INSERT: SQL Server takes 2,100 parameters a statement.
constexpr int LinhasPorInsert = 250;

// Inserts `linhas` rows of `colunas` values with as few statements as the
// parameter limit allows.
void insereLinhas(Db &db, const QString &cabeca, int colunas, const QVariantList &valores)
{
    // Assumes `valores` holds whole rows of `colunas` values each; an empty list gives zero rows,
    // and no statement is sent.
    const int linhas = int(valores.size()) / colunas;
    // One placeholder group per row, e.g. "(?, ?, ?)" for 3 columns.
    const QString uma = u'(' + QStringList(colunas, u"?"_s).join(u", "_s) + u')';
    const auto sql = [&](int n) -> QString {
        return cabeca + u" VALUES "_s + QStringList(n, uma).join(u", "_s);
    };
    // Full batches share one prepared statement; the rest goes in one more.
    const int cheios = linhas / LinhasPorInsert;
    // Example: 600 rows give cheios 2, which runs the prepared 250-row statement twice, and resto
    // 100, sent as one more statement. With 7 columns a full batch binds 1,750 values, which stays
    // under the parameter limit.
    if (cheios > 0) {
        Db::Statement lote = db.prepare(sql(LinhasPorInsert));
        for (int i = 0; i < cheios; ++i)
            lote.exec(valores.mid(qsizetype(i) * LinhasPorInsert * colunas,
                                  qsizetype(LinhasPorInsert) * colunas));
    }
    // Always below LinhasPorInsert, so the last statement never needs more parameters than a full
    // batch.
    const int resto = linhas - cheios * LinhasPorInsert;
    if (resto > 0)
        db.exec(sql(resto), valores.mid(qsizetype(cheios) * LinhasPorInsert * colunas));
}

// Column Anexo: 0 a file the run wrote, 1 an attachment it sent, 2 a file
// it wrote under a name every run of its type writes anew.
constexpr int AnexoSim = 1;
constexpr int AnexoSubstituivel = 2;

// An attachment gets 1 even when it is also replaceable; a file with neither flag gets 0. le
// decodes the code back into the two flags by comparing it with these constants.
int codigoAnexo(const FicheiroRegistado &f)
{
    return f.anexo ? AnexoSim : f.substituivel ? AnexoSubstituivel : 0;
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// Order of precedence: any successful attempt means sent, and otherwise any attempt means failed.
// Only a run with no attempts is split, by whether its type is in comEntrega. Example: 3 attempts
// with none sent gives Falhou, whatever the type.
EstadoEnvio estadoDe(int tipo, int tentativas, bool algumEnviado, const QList<int> &comEntrega)
{
    if (algumEnviado)
        return EstadoEnvio::Enviado;
    if (tentativas > 0)
        return EstadoEnvio::Falhou;
    return comEntrega.contains(tipo) ? EstadoEnvio::PorEnviar : EstadoEnvio::SemEntrega;
}

// Ficheiros counts only rows whose Anexo is not 1, that is, the files written and not the
// attachments sent. Tentativas and Enviados feed estadoDe. execucaoDe reads these columns by
// position, so their order is fixed.
const QString ColunasExecucao =
    u"e.ID, e.Chave, e.Inicio, e.Fim, e.Concluida, e.TipoExportacao, e.Utilizador, e.Maquina,"
    " e.Configuracao, e.Seleccao, e.Documentos,"
    " (SELECT COUNT(*) FROM zun_ExportacaoFicheiro f WHERE f.ExportacaoID = e.ID AND f.Anexo <> 1) "
    "AS Ficheiros,"
    " (SELECT COUNT(*) FROM zun_ExportacaoEnvio v WHERE v.ExportacaoID = e.ID) AS Tentativas,"
    " (SELECT COUNT(*) FROM zun_ExportacaoEnvio v WHERE v.ExportacaoID = e.ID AND v.Enviado = 1) AS Enviados"_s;

// Reads by column position in ColunasExecucao order. chaves, ficheiros and envios stay empty here;
// only le fills them.
Execucao execucaoDe(const RecordSet &rs, int r, const QList<int> &comEntrega)
{
    Execucao e;
    e.id = ValorLongo(rs.value(r, 0)).toIntegerHalfEven();
    e.chave = sTrataNulos(rs.value(r, 1));
    e.inicio = Db::readDateTime(rs.value(r, 2));
    e.fim = Db::readDateTime(rs.value(r, 3));
    e.concluida = Db::readDateTime(rs.value(r, 4));
    e.tipo = ValorInteiro(rs.value(r, 5));
    e.utilizador = sTrataNulos(rs.value(r, 6));
    e.maquina = sTrataNulos(rs.value(r, 7));
    e.configuracao = sTrataNulos(rs.value(r, 8));
    e.seleccao = sTrataNulos(rs.value(r, 9));
    e.documentos = ValorInteiro(rs.value(r, 10));
    e.ficheirosEscritos = ValorInteiro(rs.value(r, 11));
    e.estado = estadoDe(e.tipo, ValorInteiro(rs.value(r, 12)), ValorInteiro(rs.value(r, 13)) > 0,
                        comEntrega);
    return e;
}

} // namespace

// Operator text of a send state; the final return is reached only for a value outside the four
// enumerators.
QString TextoEstadoEnvio(EstadoEnvio e)
{
    switch (e) {
    case EstadoEnvio::SemEntrega:
        return u"sem envio"_s;
    case EstadoEnvio::PorEnviar:
        return u"por enviar"_s;
    case EstadoEnvio::Falhou:
        return u"falhou"_s;
    case EstadoEnvio::Enviado:
        return u"enviado"_s;
    }
    return {};
}

// Hex SHA-256 of the file's whole contents, read straight from the device; a file that cannot be
// opened gives an empty string.
QString Diario::hashFicheiro(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// The configured directory first, then the two paths of the configuration. Each is trimmed, blank
// ones are dropped and repeats are kept only once, in the order they were first seen.
QStringList Diario::pastasDeSaida(const QString &ficheiroConfiguracao)
{
    const config::ConfiguracaoRsContreras r =
        config::LeConfiguracaoRsContreras(ficheiroConfiguracao);
    QStringList out;
    for (const QString &p : {config::LeDirectoria(ficheiroConfiguracao), r.Percurso1, r.Percurso2})
        if (!p.trimmed().isEmpty() && !out.contains(p.trimmed()))
            out << p.trimmed();
    return out;
}

QString Diario::maquina()
{
    return QSysInfo::machineHostName();
}

// The first non-empty of USER, LOGNAME and USERNAME. On Unix, the account name of the real user id
// follows; otherwise the result is empty.
QString Diario::utilizador()
{
    for (const char *variavel : {"USER", "LOGNAME", "USERNAME"}) {
        const QString u = qEnvironmentVariable(variavel);
        if (!u.isEmpty())
            return u;
    }
#ifdef Q_OS_UNIX
    // A service started without a login environment still has an account.
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return {};
}

// Looks only for zun_ExportacaoEnvio. The answer is stored in the connection's memory, so later
// calls skip the catalogue query; cria stores true.
bool Diario::disponivel(Db &db)
{
    const QVariant lembrado = db.memoria(MemoriaDiario);
    if (lembrado.isValid())
        return lembrado.toBool();
    const bool existe = SqlDialect(db.engine()).tableExists(db, u"zun_ExportacaoEnvio"_s);
    db.defineMemoria(MemoriaDiario, existe);
    return existe;
}

QString Diario::textoSemDiario()
{
    return u"A base de dados não tem o histórico de exportações (tabelas zun_Exportacao…). As "
           u"exportações "
           "funcionam, mas o histórico, o reenvio e a recuperação de exportações interrompidas "
           "precisam "
           "dele: crie-o com \"zunedi-cli setup\" ou peça ao administrador que corra "
           "\"zunedi-cli sql setup --engine sqlserver\"."_s;
}

// Executes each preparation statement of the dialect, whether its object existed or not. The list
// it answers names only the objects missing before their statement ran.
QStringList Diario::cria(Db &db)
{
    const SqlDialect d(db.engine());
    QStringList criados;
    for (const SqlDialect::Objecto &o : d.objectosPreparacao(true)) {
        if (!(o.indice ? d.indiceExiste(db, o.nome) : d.tableExists(db, o.nome)))
            criados << o.nome;
        db.exec(o.sql);
    }
    db.defineMemoria(MemoriaDiario, true);
    return criados;
}

// Uses the run's own key, or a new UUID when it has none, to insert the header, then reads the new
// ID back by that key. Documentos records the number of document keys. The document and file rows
// are then inserted in batches under that ID.
qint64 Diario::regista(Db &db, const Execucao &e)
{
    const QString chave =
        e.chave.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : e.chave;
    db.exec(SqlDialect(db.engine()).sqlNovaExportacao(),
            {chave, e.inicio, e.fim, e.tipo, e.utilizador, e.maquina, e.configuracao, e.seleccao,
             int(e.chaves.size())});
    const qint64 id =
        ValorLongo(db.scalar(u"SELECT ID FROM zun_Exportacao WHERE Chave = ?"_s, {chave}))
            .toIntegerHalfEven();
    QVariantList docs;
    for (const ChaveDocumento &k : e.chaves)
        docs << id << k.ano << k.tipo << k.serie << k.numero;
    insereLinhas(db,
                 u"INSERT INTO zun_ExportacaoDocumento (ExportacaoID, Ano, TipoDoc, Serie, NDoc)"_s,
                 5, docs);
    QVariantList ficheiros;
    // Pre-incremented, so the first file has Ordem 1; le restores the files in this order.
    int ordem = 0;
    for (const FicheiroRegistado &f : e.ficheiros)
        ficheiros << id << ++ordem << f.caminho << f.temporario << f.tamanho << f.sha256
                  << codigoAnexo(f);
    insereLinhas(db,
                 u"INSERT INTO zun_ExportacaoFicheiro (ExportacaoID, Ordem, Caminho, Temporario, "
                 u"Tamanho, SHA256,"
                 " Anexo)"_s,
                 7, ficheiros);
    return id;
}

// The completion time is the local clock at the moment of the call.
void Diario::marcaConcluida(Db &db, qint64 id)
{
    db.exec(u"UPDATE zun_Exportacao SET Concluida = ? WHERE ID = ?"_s,
            {QDateTime::currentDateTime(), id});
}

// An attempt without a valid moment is stamped now. The error text is cut to its first 4000
// characters.
void Diario::registaEnvio(Db &db, qint64 id, const EnvioRegistado &envio)
{
    db.exec(
        u"INSERT INTO zun_ExportacaoEnvio (ExportacaoID, Momento, Metodo, Destino, Enviado, Erro)"
        " VALUES (?, ?, ?, ?, ?, ?)"_s,
        {id, envio.momento.isValid() ? envio.momento : QDateTime::currentDateTime(), envio.metodo,
         envio.destino, envio.enviado ? 1 : 0, envio.erro.left(4000)});
}

// Adds a condition only for each filter field that is set, appending each bound value in the same
// order as its marker. A negative tipo means any type. ate is inclusive: with ate 10 March the
// bound is 11 March 00:00, so every run started on the 10th is kept.
QList<Execucao> Diario::lista(Db &db, const Filtro &f)
{
    QString sql = u"SELECT "_s + ColunasExecucao + u" FROM zun_Exportacao e WHERE 1 = 1"_s;
    QVariantList p;
    if (f.tipo >= 0) {
        sql += u" AND e.TipoExportacao = ?"_s;
        p << f.tipo;
    }
    if (f.de.isValid()) {
        sql += u" AND e.Inicio >= ?"_s;
        p << f.de;
    }
    if (f.ate.isValid()) {
        sql += u" AND e.Inicio < ?"_s;
        p << f.ate.addDays(1);
    }
    if (f.estado) {
        const QString algum =
            u"EXISTS (SELECT 1 FROM zun_ExportacaoEnvio v WHERE v.ExportacaoID = e.ID)"_s;
        const QString enviado =
            u"EXISTS (SELECT 1 FROM zun_ExportacaoEnvio v WHERE v.ExportacaoID = e.ID AND v.Enviado = 1)"_s;
        // The types that deliver, as bound values, for the two states that ask.
        const auto entrega = [&p, &f]() -> QString {
            if (f.comEntrega.isEmpty())
                return u"1 = 0"_s;
            QStringList marcas;
            for (const int t : f.comEntrega) {
                marcas << u"?"_s;
                p << t;
            }
            return u"e.TipoExportacao IN ("_s + marcas.join(u", "_s) + u')';
        };
        // Each case restates estadoDe in SQL, so a filtered list and the state shown for each row
        // agree.
        switch (*f.estado) {
        case EstadoEnvio::Enviado:
            sql += u" AND "_s + enviado;
            break;
        case EstadoEnvio::Falhou:
            sql += u" AND "_s + algum + u" AND NOT "_s + enviado;
            break;
        case EstadoEnvio::PorEnviar:
            sql += u" AND NOT "_s + algum + u" AND "_s + entrega();
            break;
        case EstadoEnvio::SemEntrega:
            sql += u" AND NOT "_s + algum + u" AND NOT "_s + entrega();
            break;
        }
    }
    sql += u" ORDER BY e.ID DESC"_s;
    // Newest runs first, limited by the dialect to f.limite rows.
    const RecordSet rs = db.query(SqlDialect(db.engine()).primeiros(sql, f.limite), p);
    QList<Execucao> out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << execucaoDe(rs, r, f.comEntrega);
    return out;
}

// Empty when no run has this ID. Otherwise the header comes first, then the document keys, the
// files in Ordem order and the attempts by moment.
std::optional<Execucao> Diario::le(Db &db, qint64 id, const QList<int> &comEntrega)
{
    const RecordSet rs =
        db.query(u"SELECT "_s + ColunasExecucao + u" FROM zun_Exportacao e WHERE e.ID = ?"_s, {id});
    if (rs.isEmpty())
        return std::nullopt;
    Execucao e = execucaoDe(rs, 0, comEntrega);
    const RecordSet docs = db.query(
        u"SELECT Ano, TipoDoc, Serie, NDoc FROM zun_ExportacaoDocumento WHERE ExportacaoID = ?"
        " ORDER BY TipoDoc, Serie, Ano, NDoc"_s,
        {id});
    for (int r = 0; r < docs.RecordCount(); ++r)
        e.chaves << ChaveDocumento{ValorInteiro(docs.value(r, 0)), sTrataNulos(docs.value(r, 1)),
                                   sTrataNulos(docs.value(r, 2)),
                                   ValorLongo(docs.value(r, 3)).toIntegerHalfEven()};
    const RecordSet fs =
        db.query(u"SELECT Caminho, Temporario, Tamanho, SHA256, Anexo FROM zun_ExportacaoFicheiro"
                 " WHERE ExportacaoID = ? ORDER BY Ordem"_s,
                 {id});
    for (int r = 0; r < fs.RecordCount(); ++r) {
        // Decodes the Anexo column back into the two flags that codigoAnexo combined.
        const int anexo = ValorInteiro(fs.value(r, 4));
        e.ficheiros << FicheiroRegistado{sTrataNulos(fs.value(r, 0)),
                                         sTrataNulos(fs.value(r, 1)),
                                         ValorLongo(fs.value(r, 2)).toIntegerHalfEven(),
                                         sTrataNulos(fs.value(r, 3)),
                                         anexo == AnexoSim,
                                         anexo == AnexoSubstituivel};
    }
    const RecordSet vs =
        db.query(u"SELECT Momento, Metodo, Destino, Enviado, Erro FROM zun_ExportacaoEnvio"
                 " WHERE ExportacaoID = ? ORDER BY Momento"_s,
                 {id});
    for (int r = 0; r < vs.RecordCount(); ++r)
        e.envios << EnvioRegistado{Db::readDateTime(vs.value(r, 0)), sTrataNulos(vs.value(r, 1)),
                                   sTrataNulos(vs.value(r, 2)), ValorInteiro(vs.value(r, 3)) != 0,
                                   sTrataNulos(vs.value(r, 4))};
    return e;
}

// Every recorded file, attachments included, must exist with its recorded size and SHA-256. On any
// problem, the result is empty and *erro (when given) lists them all in one sentence. On success,
// the written files come first and the attachments after, each group in recorded order.
QStringList Diario::ficheirosParaReenvio(const Execucao &e, QString *erro)
{
    QStringList escritos, anexos, problemas;
    for (const FicheiroRegistado &f : e.ficheiros) {
        const QFileInfo info(f.caminho);
        if (!info.isFile())
            problemas << u"%1 não existe"_s.arg(QDir::toNativeSeparators(f.caminho));
        else if (info.size() != f.tamanho || hashFicheiro(f.caminho) != f.sha256)
            problemas << u"%1 foi alterado depois da exportação"_s.arg(
                QDir::toNativeSeparators(f.caminho));
        (f.anexo ? anexos : escritos) << f.caminho;
    }
    // A run with only attachments, or with no files at all, counts as having nothing to resend.
    if (escritos.isEmpty() && problemas.isEmpty())
        problemas << u"a exportação %1 não tem ficheiros"_s.arg(e.id);
    if (!problemas.isEmpty()) {
        if (erro)
            *erro = u"Nada foi enviado: "_s + problemas.join(u"; "_s) + u'.';
        return {};
    }
    return escritos + anexos;
}

// One (path, recorded SHA-256) pair per file, attachments included, in recorded order.
QList<std::pair<QString, QString>> Diario::somasRegistadas(const Execucao &e)
{
    QList<std::pair<QString, QString>> somas;
    for (const FicheiroRegistado &f : e.ficheiros)
        somas.append({f.caminho, f.sha256});
    return somas;
}

// Newest completed run of the type that has at least one document and no successful attempt;
// failed attempts do not exclude it. MAX over no rows gives NULL, hence the empty answer.
std::optional<qint64> Diario::ultimaPorEnviar(Db &db, int tipo)
{
    // A run that exported nothing (files with only their first and last
    // lines) was never meant to go anywhere.
    const QVariant v = db.scalar(
        u"SELECT MAX(e.ID) FROM zun_Exportacao e WHERE e.TipoExportacao = ? AND e.Documentos > 0"
        " AND e.Concluida IS NOT NULL AND NOT EXISTS (SELECT 1 FROM zun_ExportacaoEnvio v"
        " WHERE v.ExportacaoID = e.ID AND v.Enviado = 1)"_s,
        {tipo});
    if (v.isNull())
        return std::nullopt;
    return ValorLongo(v).toIntegerHalfEven();
}

// The files placed, then the temporaries removed, then each problem, one per line; empty when
// nothing happened.
QString Diario::Recuperacao::texto() const
{
    QStringList partes;
    if (!postos.isEmpty())
        partes << u"Foram colocados os ficheiros de uma exportação interrompida: %1."_s.arg(
            postos.join(u", "_s));
    if (!removidos.isEmpty())
        partes << u"Foram apagados ficheiros temporários que nenhuma exportação concluiu: %1."_s
                      .arg(removidos.join(u", "_s));
    partes << problemas;
    return partes.join(u'\n');
}

// Two phases. Each of this machine's runs without a completion time is finished where possible,
// oldest first. Then every folder in `procurar` is swept for abandoned temporaries.
Diario::Recuperacao Diario::recupera(Db &db, const QStringList &pastas)
{
    Recuperacao r;
    // Cleaned, trimmed folders to sweep; recuperaExecucao adds the folder of each written file it
    // looks at.
    QSet<QString> procurar;
    for (const QString &p : pastas)
        if (!p.trimmed().isEmpty())
            procurar.insert(QDir::cleanPath(p.trimmed()));
    // Temporary files that a committed run names: its only copy of a file.
    QSet<QString> guardar;

    // Without the journal tables, only the sweep of the given folders runs.
    if (disponivel(db)) {
        const RecordSet rs = db.query(
            u"SELECT ID FROM zun_Exportacao WHERE Concluida IS NULL AND Maquina = ? ORDER BY ID"_s,
            {maquina()});
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const qint64 id = ValorLongo(rs.value(i, 0)).toIntegerHalfEven();
            // A run whose header no longer reads back is skipped.
            const std::optional<Execucao> e = le(db, id);
            if (!e)
                continue;
            // Collected before the in-progress test, so a run that is still being written also
            // keeps its temporaries out of the sweep.
            for (const FicheiroRegistado &f : e->ficheiros)
                if (!f.temporario.isEmpty())
                    guardar.insert(QFileInfo(f.temporario).absoluteFilePath());
            // A run whose writer still runs (another program of this machine,
            // between its commit and its renames) finishes by itself.
            bool emCurso = false;
            // The run counts as still being written when any of its temporaries exists, has a
            // temporary name for PartnerFile and is not judged abandoned.
            for (const FicheiroRegistado &f : e->ficheiros)
                emCurso =
                    emCurso || (!f.temporario.isEmpty() && QFileInfo::exists(f.temporario) &&
                                PartnerFile::nomeTemporario(QFileInfo(f.temporario).fileName()) &&
                                !PartnerFile::temporarioAbandonado(f.temporario));
            if (emCurso)
                continue;
            // The snapshot lets a generic message be added only when recuperaExecucao reported
            // nothing more specific.
            const QStringList antes = r.problemas;
            const bool inteira = recuperaExecucao(db, *e, r, procurar);
            // Once every written file is in place, each folder that received one is synchronised
            // and the run gets its completion time. Otherwise it counts in porConcluir and stays
            // open for the next start.
            if (inteira) {
                QSet<QString> pastasDaExecucao;
                for (const FicheiroRegistado &f : e->ficheiros)
                    if (!f.anexo)
                        pastasDaExecucao.insert(QFileInfo(f.caminho).absolutePath());
                for (const QString &p : std::as_const(pastasDaExecucao))
                    PartnerFile::sincronizaEntradas(p);
                marcaConcluida(db, id);
            } else {
                ++r.porConcluir;
                if (r.problemas == antes)
                    r.problemas << u"A exportação %1 continua por concluir."_s.arg(id);
            }
        }
    }
    // Every file in each folder, hidden and system ones included, that PartnerFile judges an
    // abandoned temporary is removed, unless an open run names it. Only removals that succeed are
    // reported.
    for (const QString &pasta : std::as_const(procurar)) {
        const QDir dir(pasta);
        for (const QString &nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString caminho = dir.filePath(nome);
            if (guardar.contains(QFileInfo(caminho).absoluteFilePath()))
                continue;
            if (PartnerFile::temporarioAbandonado(caminho) && QFile::remove(caminho))
                r.removidos << nativo(caminho);
        }
    }
    return r;
}

// Skips attachments. A written file already in place with its recorded SHA-256 needs nothing.
// Otherwise its temporary must exist and match that sum before it is moved. A file left unplaced
// makes the answer false, but the remaining files are still tried.
bool Diario::recuperaExecucao(Db &db, const Execucao &e, Recuperacao &r, QSet<QString> &procurar)
{
    bool inteira = true;
    for (const FicheiroRegistado &f : e.ficheiros) {
        if (f.anexo)
            continue;
        procurar.insert(QFileInfo(f.caminho).absolutePath());
        const bool temporarioExiste = !f.temporario.isEmpty() && QFileInfo::exists(f.temporario);
        // In place is judged by the SHA-256 alone, not by size.
        const bool noLugar = QFileInfo(f.caminho).isFile() && hashFicheiro(f.caminho) == f.sha256;
        if (noLugar) {
            // Already placed (the rename happened, the entry was not marked).
            continue;
        }
        if (!temporarioExiste) {
            r.problemas << u"O ficheiro %1 da exportação %2 falta ou foi alterado."_s
                               .arg(nativo(f.caminho))
                               .arg(e.id);
            inteira = false;
            continue;
        }
        if (hashFicheiro(f.temporario) != f.sha256) {
            r.problemas << u"O ficheiro temporário %1 da exportação %2 não é o que foi registado."_s
                               .arg(nativo(f.temporario))
                               .arg(e.id);
            inteira = false;
            continue;
        }
        QString erro;
        bool posto = false;
        // A replaceable file whose target already exists is overwritten only when no later run of
        // the same type recorded that path. Example: run 12 was interrupted and run 15 wrote the
        // same path, so depois is 15 and the file stays in its temporary.
        if (f.substituivel && QFileInfo::exists(f.caminho)) {
            // Over its predecessor, unless a later run of the type wrote it.
            const QVariant depois = db.scalar(
                u"SELECT MAX(e.ID) FROM zun_ExportacaoFicheiro f INNER JOIN zun_Exportacao e"
                " ON e.ID = f.ExportacaoID WHERE f.Caminho = ? AND e.ID > ?"
                " AND e.TipoExportacao = ?"_s,
                {f.caminho, e.id, e.tipo});
            if (!depois.isNull()) {
                erro = u"a exportação %1, posterior, já escreveu esse ficheiro"_s.arg(
                    ValorLongo(depois).toIntegerHalfEven());
            } else {
                // A type's lock held too long by another run: the file waits
                // for the next attempt rather than stopping the start.
                try {
                    // The rename happens while the type's lock is taken in this transaction. A
                    // DbError raised while locking or committing becomes the file's error, and the
                    // run stays open.
                    Db::Transaction tx(db);
                    bloqueiaTipo(db, e.tipo);
                    posto = PartnerFile::renomeiaPorCima(f.temporario, f.caminho, &erro);
                    tx.commit();
                } catch (const DbError &x) {
                    erro = x.message();
                }
            }
        } else {
            // Not replaceable, or nothing there yet: the rename must not overwrite an existing
            // file.
            posto = PartnerFile::renomeiaSemSubstituir(f.temporario, f.caminho, &erro);
        }
        if (posto) {
            r.postos << nativo(f.caminho);
        } else {
            r.problemas
                << u"Não foi possível colocar %1 (exportação %2; o texto espera em %3): %4"_s
                       .arg(nativo(f.caminho))
                       .arg(e.id)
                       .arg(nativo(f.temporario), erro);
            inteira = false;
        }
    }
    return inteira;
}

// Empty without the journal, 0 when the type has no run, and its highest ID otherwise, so callers
// can compare it with the ID seen at a listing.
std::optional<qint64> Diario::ultimaDoTipo(Db &db, int tipo)
{
    if (!disponivel(db))
        return std::nullopt;
    const QVariant v =
        db.scalar(u"SELECT MAX(ID) FROM zun_Exportacao WHERE TipoExportacao = ?"_s, {tipo});
    return v.isNull() ? 0 : ValorLongo(v).toIntegerHalfEven();
}

// One lock name per export type. The wait is the query time limit in milliseconds, e.g. 30 s gives
// 30000; a limit of zero or less passes -1.
void Diario::bloqueiaTipo(Db &db, int tipo)
{
    const int segundos = db.settings().tempoLimiteConsulta;
    db.exec(SqlDialect(db.engine()).sqlBloqueiaTipo(),
            {u"zunEDI.exportacao.%1"_s.arg(tipo), segundos > 0 ? segundos * 1000 : -1});
}

// The cheap test comes first. Then the keys go in batches of LoteDocumentos, each batch as a table
// of bound values joined to the documents of runs of the type after `desde`. A run that meets keys
// in several batches is merged into one entry with the counts added, and the result is sorted by
// ID.
QList<Diario::Conflito> Diario::conflitos(Db &db, int tipo, qint64 desde,
                                          const QList<ChaveDocumento> &chaves)
{
    // The usual answer costs one statement: no run of the type since the listing.
    if (chaves.isEmpty() || ultimaDoTipo(db, tipo).value_or(0) <= desde)
        return {};
    const SqlDialect d(db.engine());
    const QStringList colunas{u"ANO"_s, u"TIPODOC"_s, u"SERIE"_s, u"NDOC"_s};
    QList<Conflito> out;
    for (qsizetype i = 0; i < chaves.size(); i += SqlDialect::LoteDocumentos) {
        const QList<ChaveDocumento> lote = chaves.mid(i, SqlDialect::LoteDocumentos);
        QVariantList v;
        for (const ChaveDocumento &k : lote)
            v << k.ano << k.tipo << k.serie << k.numero;
        // Bound after the key values because their markers follow the key table in the statement.
        v << tipo << desde;
        const RecordSet rs = db.query(
            d.comTabela(u"k"_s, colunas, int(lote.size())) +
                u"SELECT e.ID, e.Utilizador, e.Maquina, e.Fim, COUNT(*) AS N FROM k"
                " INNER JOIN zun_ExportacaoDocumento x ON x.Ano = k.ANO AND x.TipoDoc = k.TIPODOC"
                " AND x.Serie = k.SERIE AND x.NDoc = k.NDOC"
                " INNER JOIN zun_Exportacao e ON e.ID = x.ExportacaoID"
                " WHERE e.TipoExportacao = ? AND e.ID > ?"
                " GROUP BY e.ID, e.Utilizador, e.Maquina, e.Fim ORDER BY e.ID"_s,
            v);
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const qint64 id = ValorLongo(rs.value(r, 0)).toIntegerHalfEven();
            const auto it = std::find_if(out.begin(), out.end(),
                                         [id](const Conflito &c) { return c.id == id; });
            // Reuses the entry of a run already met in an earlier batch; otherwise a new entry is
            // appended.
            Conflito &c = it != out.end() ? *it : out.emplace_back();
            c.id = id;
            c.utilizador = sTrataNulos(rs.value(r, 1));
            c.maquina = sTrataNulos(rs.value(r, 2));
            c.fim = Db::readDateTime(rs.value(r, 3));
            c.documentos += ValorInteiro(rs.value(r, 4));
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Conflito &a, const Conflito &b) { return a.id < b.id; });
    return out;
}

// Example: runs 40 and 41 with 3 and 2 documents give "5 documentos foram exportados entretanto
// pelas exportações 40 (…) e 41 (…)". Only the last two names are joined by " e ", and each run
// shows the hour and minute it ended.
QString Diario::textoConflito(const QList<Conflito> &conflitos)
{
    int documentos = 0;
    QStringList execucoes;
    for (const Conflito &c : conflitos) {
        documentos += c.documentos;
        execucoes << u"%1 (%2@%3, %4)"_s.arg(c.id).arg(c.utilizador, c.maquina,
                                                       c.fim.toString(u"HH:mm"_s));
    }
    QString quem = execucoes.value(0);
    if (execucoes.size() > 1)
        quem = execucoes.mid(0, execucoes.size() - 1).join(u", "_s) + u" e "_s + execucoes.last();
    const QString quantos = documentos == 1 ? u"1 documento foi exportado"_s
                                            : u"%1 documentos foram exportados"_s.arg(documentos);
    const QString pela = execucoes.size() == 1 ? u"pela exportação"_s : u"pelas exportações"_s;
    return quantos + u" entretanto "_s + pela + u' ' + quem +
           u". Nada foi guardado: liste de novo."_s;
}

// Asks on a second connection opened with the same settings, so the check runs outside whatever
// transaction the caller's connection is in. Empty when that connection or its query raises
// DbError, meaning unknown rather than absent.
std::optional<bool> Diario::gravada(const Db &ligacao, const QString &chave)
{
    try {
        Db outra;
        outra.open(ligacao.settings());
        const QVariant v =
            outra.scalar(u"SELECT COUNT(*) FROM zun_Exportacao WHERE Chave = ?"_s, {chave});
        return ValorInteiro(v) > 0;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// Empty for a completed run. Otherwise it names each written file not in place with its recorded
// sum, saying whether its temporary still waits. When none is missing, only the completion record
// is lacking.
QString Diario::porConcluir(const Execucao &e)
{
    if (e.concluida.isValid())
        return {};
    QStringList faltam;
    for (const FicheiroRegistado &f : e.ficheiros) {
        if (f.anexo)
            continue;
        if (QFileInfo(f.caminho).isFile() && hashFicheiro(f.caminho) == f.sha256)
            continue;
        if (!f.temporario.isEmpty() && QFileInfo::exists(f.temporario))
            faltam << u"%1 espera em %2"_s.arg(nativo(f.caminho), nativo(f.temporario));
        else
            faltam << u"%1 falta"_s.arg(nativo(f.caminho));
    }
    if (faltam.isEmpty())
        return u"incompleta: os ficheiros estão no lugar, falta registá-lo"_s;
    return u"incompleta: "_s + faltam.join(u"; "_s);
}

} // namespace zunedi::exports
