#include "core/platform/sqldialect.h"

#include <QHash>
#include <QMutex>

#include <QRegularExpression>

#include <algorithm>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zunedi {

namespace {

// The sales lines of sales invoices that have an article; both engines.
const QString FromMapaFranca =
    u" FROM DOCGCLIN INNER JOIN DOCGCCAB ON DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC"
    " AND DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC AND DOCGCLIN.SERIE = DOCGCCAB.SERIE"
    " AND DOCGCLIN.ANO = DOCGCCAB.ANO"
    " LEFT OUTER JOIN U_ZUN_DOCGCLIN_STQ ON DOCGCLIN.TPDOCUM = U_ZUN_DOCGCLIN_STQ.TPDOCUM"
    " AND DOCGCLIN.NNUMDOC = U_ZUN_DOCGCLIN_STQ.NNUMDOC"
    " AND DOCGCLIN.NUMLINHA = U_ZUN_DOCGCLIN_STQ.NUMLINHA"
    " AND DOCGCLIN.SERIE = U_ZUN_DOCGCLIN_STQ.SERIE AND DOCGCLIN.ANO = U_ZUN_DOCGCLIN_STQ.ANO"
    " WHERE DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?"
    " AND DOCGCLIN.TPLINHA = 1 AND DOCGCLIN.ARTIGO > ''"
    " AND DOCGCCAB.AREAG = 4 AND DOCGCCAB.TPOPER = 2 AND DOCGCCAB.NATCONTA = 1"
    " AND DOCGCCAB.TPTERC = 2 AND DOCGCCAB.NVIAS > -1"_s;

// The columns after the customer, the same on both engines.
const QString ColunasFinaisMapaFranca =
    u", 'TO' AS G_UVVNET, 'TO' AS G_UVVPNT, DOCGCCAB.MOEDA AS CURRENCY,"
    " DOCGCLIN.VALOR * (ABS(DOCGCCAB.TPTERC - DOCGCCAB.SINALCT) * 2 - 1) AS G_AVVPXB,"
    " 0 AS G_AVVTRA, 0 AS G_AVVRPA, 0 AS G_AMRABA, 0 AS G_AVVPRO, 0 AS G_AVVRIS,"
    " 0 AS G_ABONUS, 0 AS G_AVVCPV, 0 AS G_AVVCCO, 0 AS G_AVVPB3, 0 AS G_AVVCPF,"
    " 0 AS G_AVVSTK,"
    " DOCGCLIN.TPDOCUM, DOCGCLIN.SERIE, DOCGCLIN.NNUMDOC, DOCGCLIN.ANO,"
    " DOCGCLIN.IVA AS [Taxa Iva], ABS(DOCGCCAB.TPTERC - DOCGCCAB.SINALCT) AS Fator,"
    " DOCGCLIN.QUANT AS Quant"_s;

// SQL Server: the sales map's own T-SQL. A blank market code compares equal
// to '' there, and so keeps the article code.
const QString SelectMapaFrancaSqlServer =
    u"SELECT CAST(YEAR(DOCGCCAB.DATA) AS nvarchar(4))"
    " + RIGHT('00' + CAST(MONTH(DOCGCCAB.DATA) AS nvarchar(2)), 2)"
    " + RIGHT('00' + CAST(DAY(DOCGCCAB.DATA) AS nvarchar(2)), 2) AS CALDAY,"
    " 'PT10' AS COMP_CODE, '01' AS DISTR_CHAN, DOCGCCAB.PAISDSG AS COUNTRY,"
    " CASE WHEN MONTH(DOCGCCAB.DATA) >= 7 AND MONTH(DOCGCCAB.DATA) <= 12"
    " THEN CAST(YEAR(DOCGCCAB.DATA) AS nvarchar(4)) + '0' + CAST(MONTH(DOCGCCAB.DATA) - 6 AS "
    "nvarchar(2))"
    " ELSE CAST(YEAR(DOCGCCAB.DATA) AS nvarchar(4)) + '0' + CAST(MONTH(DOCGCCAB.DATA) + 6 AS "
    "nvarchar(2))"
    " END AS FISCPER,"
    " 'K6' AS FISCVARNT,"
    " CASE WHEN MONTH(DOCGCCAB.DATA) >= 7 AND MONTH(DOCGCCAB.DATA) <= 12"
    " THEN YEAR(DOCGCCAB.DATA) + 1 ELSE YEAR(DOCGCCAB.DATA) END AS FISCYEAR,"
    " CASE COALESCE(U_ZUN_DOCGCLIN_STQ.MERCADO, '') WHEN '' THEN DOCGCLIN.ARTIGO"
    " ELSE REPLACE(DOCGCLIN.ARTIGO, 'L', U_ZUN_DOCGCLIN_STQ.MERCADO) END AS [0MATERIAL],"
    " RIGHT('0000' + DOCGCCAB.TERCEIRO, 4) + 'PT' AS [0CUSTOMER]"_s;

// SQLite: the same values. DATA is stored as 'yyyy-MM-dd HH:mm:ss' text,
// which strftime reads (%1 is its month); '||' yields NULL for a NULL
// customer as '+' does; RTRIM stands in for SQL Server's blank-insensitive
// comparison.
const QString SelectMapaFrancaSqlite =
    u"SELECT strftime('%Y%m%d', DOCGCCAB.DATA) AS CALDAY,"
    " 'PT10' AS COMP_CODE, '01' AS DISTR_CHAN, DOCGCCAB.PAISDSG AS COUNTRY,"
    " CASE WHEN %1 >= 7 AND %1 <= 12"
    " THEN strftime('%Y', DOCGCCAB.DATA) || '0' || (%1 - 6)"
    " ELSE strftime('%Y', DOCGCCAB.DATA) || '0' || (%1 + 6)"
    " END AS FISCPER,"
    " 'K6' AS FISCVARNT,"
    " CASE WHEN %1 >= 7 AND %1 <= 12"
    " THEN CAST(strftime('%Y', DOCGCCAB.DATA) AS INTEGER) + 1"
    " ELSE CAST(strftime('%Y', DOCGCCAB.DATA) AS INTEGER) END AS FISCYEAR,"
    " CASE WHEN RTRIM(COALESCE(U_ZUN_DOCGCLIN_STQ.MERCADO, '')) = '' THEN DOCGCLIN.ARTIGO"
    " ELSE REPLACE(DOCGCLIN.ARTIGO, 'L', U_ZUN_DOCGCLIN_STQ.MERCADO) END AS [0MATERIAL],"
    " substr('0000' || DOCGCCAB.TERCEIRO, -4) || 'PT' AS [0CUSTOMER]"_s;

} // namespace

bool SqlDialect::tableExists(Db &db, const QString &name) const
{
    const QString sql = forma(
        QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER(?)"),
        QStringLiteral(
            "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE UPPER(TABLE_NAME) = UPPER(?)"));
    return db.scalar(sql, {name}).toInt() > 0;
}

void SqlDialect::dropTableIfExists(Db &db, const QString &name) const
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!identifier.match(name).hasMatch())
        throw std::invalid_argument("not a table name: " + name.toStdString());
    // The name is a checked identifier, so it can stand in the text.
    db.exec(forma(u"DROP TABLE IF EXISTS "_s + name,
                  u"IF OBJECT_ID(N'dbo.%1', N'U') IS NOT NULL DROP TABLE [dbo].[%1]"_s.arg(name)));
}

void SqlDialect::fillMapaFranca(Db &db, const QDate &from, const QDate &until) const
{
    // SQL Server: dbo, as the drop names it; a login with another default
    // schema would otherwise fill a second table the drop never finds.
    db.exec(
        forma(u"CREATE TABLE MapaFranca AS "_s +
                  SelectMapaFrancaSqlite.arg(u"CAST(strftime('%m', DOCGCCAB.DATA) AS INTEGER)"_s) +
                  ColunasFinaisMapaFranca + FromMapaFranca,
              SelectMapaFrancaSqlServer + ColunasFinaisMapaFranca + u" INTO dbo.MapaFranca"_s +
                  FromMapaFranca),
        {from, until});
}

namespace {

// The Torres Tir number table: one text for both engines (SQLite takes SQL
// Server's types as they are).
const QString TabelaTorresTir =
    u"CREATE TABLE zun_TorresTirCodigo (TPDOC nvarchar(3) NOT NULL, NNUMDOC int NOT NULL,"
    " SERIE nvarchar(10) NOT NULL, ANO smallint NOT NULL, TorresTirNUM int NULL,"
    " CONSTRAINT PK_zun_TorresTirCodigo PRIMARY KEY (TPDOC, NNUMDOC, SERIE, ANO))"_s;

const QString IndiceTorresTir = u"IX_zun_TorresTirCodigo_NUM"_s;

// "CREATE TABLE x" / "CREATE [UNIQUE] INDEX x" guarded so that it runs only
// when x is missing.
QString guardada(Engine engine, const QString &sql, const QString &nome,
                 const QString &tabelaDoIndice)
{
    if (engine == Engine::SQLite) {
        QString texto = sql;
        const QString objecto = tabelaDoIndice.isEmpty() ? u"TABLE "_s : u"INDEX "_s;
        return texto.replace(texto.indexOf(objecto), objecto.size(), objecto + u"IF NOT EXISTS "_s);
    }
    if (!tabelaDoIndice.isEmpty())
        return u"IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'%1' AND object_id = "
               u"OBJECT_ID(N'dbo.%2'))"
               " %3"_s.arg(nome, tabelaDoIndice, sql);
    return u"IF OBJECT_ID(N'dbo.%1', N'U') IS NULL %2"_s.arg(nome, sql);
}

} // namespace

void SqlDialect::criaTabelaTorresTirCodigo(Db &db) const
{
    db.exec(forma(guardada(Engine::SQLite, TabelaTorresTir, u"zun_TorresTirCodigo"_s, {}),
                  guardada(Engine::SqlServer, TabelaTorresTir, u"zun_TorresTirCodigo"_s, {})));
}

bool SqlDialect::indiceExiste(Db &db, const QString &nome) const
{
    const QString sql = forma(
        u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND UPPER(name) = UPPER(?)"_s,
        u"SELECT COUNT(*) FROM sys.indexes WHERE name = ?"_s);
    return db.scalar(sql, {nome}).toInt() > 0;
}

QString SqlDialect::indiceTorresTir()
{
    return IndiceTorresTir;
}

namespace {

// The documents of a batch "k" that have no Torres Tir number yet, each once,
// with its number: the highest of its type + its rank among them. The
// comparisons against the number table are exact, as its key is.
QString numerosNovosTorresTir(const QString &hint)
{
    return u"SELECT n.TPDOC, n.NNUMDOC, n.SERIE, n.ANO,"
           " (SELECT COALESCE(MAX(t.TorresTirNUM), 0) FROM zun_TorresTirCodigo t"_s +
           hint +
           u" WHERE t.TPDOC = n.TPDOC) + ROW_NUMBER() OVER (PARTITION BY n.TPDOC ORDER BY n.O) AS N"
           " FROM (SELECT k.TPDOC, k.NNUMDOC, k.SERIE, k.ANO, MIN(k.O) AS O FROM k"
           " WHERE NOT EXISTS (SELECT 1 FROM zun_TorresTirCodigo t"_s +
           hint +
           u" WHERE t.TPDOC = k.TPDOC AND t.NNUMDOC = k.NNUMDOC AND t.SERIE = k.SERIE AND t.ANO = "
           u"k.ANO)"
           " GROUP BY k.TPDOC, k.NNUMDOC, k.SERIE, k.ANO) n"_s;
}

const QStringList ColunasTorresTir = {u"O"_s, u"TPDOC"_s, u"NNUMDOC"_s, u"SERIE"_s, u"ANO"_s};

} // namespace

QString SqlDialect::sqlNumeraTorresTir(int documentos) const
{
    // SQL Server: UPDLOCK + HOLDLOCK keep the types' ranges locked until the
    // export commits, so a second export waits instead of reading the same
    // maximum. SQLite: the INSERT takes the database's write lock before it
    // reads, which serialises writers the same way.
    const auto texto = [](const QString &hint) -> QString {
        return u"INSERT INTO zun_TorresTirCodigo (TPDOC, NNUMDOC, SERIE, ANO, TorresTirNUM)"
               " SELECT v.TPDOC, v.NNUMDOC, v.SERIE, v.ANO, v.N FROM ("_s +
               numerosNovosTorresTir(hint) + u") v"_s;
    };
    return comTabela(u"k"_s, ColunasTorresTir, documentos) +
           forma(texto(QString()), texto(u" WITH (UPDLOCK, HOLDLOCK)"_s));
}

QString SqlDialect::sqlProcessoTorresTir(int documentos) const
{
    // The numbers sqlNumeraTorresTir() takes next, under the same locks, and
    // only for documents that have none: PROCESSO changes when the number is
    // created and never again, without asking how many rows anything changed.
    const auto texto = [](const QString &hint) -> QString {
        return u"UPDATE DOCGCCAB SET PROCESSO = CAST(v.N AS nvarchar(25)) FROM ("_s +
               numerosNovosTorresTir(hint) +
               u") v WHERE DOCGCCAB.TPDOC = v.TPDOC AND DOCGCCAB.NNUMDOC = v.NNUMDOC"
               " AND DOCGCCAB.SERIE = v.SERIE AND DOCGCCAB.ANO = v.ANO"_s;
    };
    return comTabela(u"k"_s, ColunasTorresTir, documentos) +
           forma(texto(QString()), texto(u" WITH (UPDLOCK, HOLDLOCK)"_s));
}

QString SqlDialect::comTabela(const QString &nome, const QStringList &colunas, int linhas) const
{
    const QString lista = colunas.join(u", "_s);
    const QString linha = u'(' + QStringList(colunas.size(), u"?"_s).join(u", "_s) + u')';
    const QString valores = u"VALUES "_s + QStringList(std::max(1, linhas), linha).join(u", "_s);
    // SQLite takes VALUES as a table on its own; SQL Server only in a FROM.
    return fragmento(
        u"WITH %1 (%2) AS (%3) "_s.arg(nome, lista, valores),
        u"WITH %1 (%2) AS (SELECT * FROM (%3) AS v (%2)) "_s.arg(nome, lista, valores));
}

namespace {
const QStringList ColunasLote = {u"ANO"_s, u"TIPODOC"_s, u"SERIE"_s, u"NDOC"_s, u"V"_s};
const QString MesmaChave =
    u"CLDOCGC.ANO = k.ANO AND CLDOCGC.TIPODOC = k.TIPODOC AND CLDOCGC.SERIE = k.SERIE"
    " AND CLDOCGC.NDOC = k.NDOC"_s;
} // namespace

QString SqlDialect::sqlMarcaLoteCLDOCGC(const QString &campo, int documentos) const
{
    // UPDATE … FROM: both engines walk the batch and find each row by its key.
    return comTabela(u"k"_s, ColunasLote, documentos) + u"UPDATE CLDOCGC SET "_s + campo +
           u" = k.V FROM k WHERE "_s + MesmaChave;
}

QString SqlDialect::sqlCriaLinhasCLDOCGC(const QString &campo, int documentos) const
{
    // SQL Server: the keys stay locked from the test to the insert, so two
    // exports marking the same new document cannot both insert its row.
    const auto texto = [&](const QString &hint) -> QString {
        return u"INSERT INTO CLDOCGC (ANO, TIPODOC, SERIE, NDOC, "_s + campo +
               u") SELECT k.ANO, k.TIPODOC, k.SERIE, k.NDOC, k.V FROM k"
               " WHERE NOT EXISTS (SELECT 1 FROM CLDOCGC"_s +
               hint + u" WHERE "_s + MesmaChave + u')';
    };
    return comTabela(u"k"_s, ColunasLote, documentos) +
           forma(texto(QString()), texto(u" WITH (UPDLOCK, HOLDLOCK)"_s));
}

namespace {

// Table or index name, and the statement that creates it. One text serves
// both engines: SQLite takes SQL Server's types as they are.
struct ObjectoPrograma {
    QString nome;
    QString tabela; // for an index: its table; empty for a table
    QString sql;
};

const QList<ObjectoPrograma> &objectosPrograma()
{
    static const QList<ObjectoPrograma> o = {
        {u"zun_Exportacao"_s,
         {},
         u"CREATE TABLE zun_Exportacao (ID INT NOT NULL PRIMARY KEY, Chave VARCHAR(36) NOT NULL,"
         " Inicio DATETIME NOT NULL, Fim DATETIME NOT NULL, Concluida DATETIME NULL,"
         " TipoExportacao INT NOT NULL, Utilizador NVARCHAR(128) NULL, Maquina NVARCHAR(128) NULL,"
         " Configuracao NVARCHAR(1024) NULL, Seleccao NVARCHAR(4000) NULL, Documentos INT NOT NULL)"_s},
        {u"IX_zun_Exportacao_Chave"_s, u"zun_Exportacao"_s,
         u"CREATE UNIQUE INDEX IX_zun_Exportacao_Chave ON zun_Exportacao (Chave)"_s},
        {u"IX_zun_Exportacao_Tipo"_s, u"zun_Exportacao"_s,
         u"CREATE INDEX IX_zun_Exportacao_Tipo ON zun_Exportacao (TipoExportacao, ID)"_s},
        {u"zun_ExportacaoDocumento"_s,
         {},
         u"CREATE TABLE zun_ExportacaoDocumento (ExportacaoID INT NOT NULL, Ano INT NOT NULL,"
         " TipoDoc NVARCHAR(10) NOT NULL, Serie NVARCHAR(10) NOT NULL, NDoc BIGINT NOT NULL)"_s},
        {u"IX_zun_ExportacaoDocumento"_s, u"zun_ExportacaoDocumento"_s,
         u"CREATE INDEX IX_zun_ExportacaoDocumento ON zun_ExportacaoDocumento (ExportacaoID)"_s},
        {u"zun_ExportacaoFicheiro"_s,
         {},
         u"CREATE TABLE zun_ExportacaoFicheiro (ExportacaoID INT NOT NULL, Ordem INT NOT NULL,"
         " Caminho NVARCHAR(1024) NOT NULL, Temporario NVARCHAR(1024) NULL, Tamanho BIGINT NOT "
         "NULL,"
         " SHA256 VARCHAR(64) NOT NULL, Anexo INT NOT NULL)"_s},
        {u"IX_zun_ExportacaoFicheiro"_s, u"zun_ExportacaoFicheiro"_s,
         u"CREATE INDEX IX_zun_ExportacaoFicheiro ON zun_ExportacaoFicheiro (ExportacaoID)"_s},
        {u"zun_ExportacaoEnvio"_s,
         {},
         u"CREATE TABLE zun_ExportacaoEnvio (ExportacaoID INT NOT NULL, Momento DATETIME NOT NULL,"
         " Metodo NVARCHAR(10) NOT NULL, Destino NVARCHAR(1024) NULL, Enviado INT NOT NULL,"
         " Erro NVARCHAR(4000) NULL)"_s},
        {u"IX_zun_ExportacaoEnvio"_s, u"zun_ExportacaoEnvio"_s,
         u"CREATE INDEX IX_zun_ExportacaoEnvio ON zun_ExportacaoEnvio (ExportacaoID)"_s},
        {u"zun_TorresTirCodigo"_s, {}, TabelaTorresTir},
        {IndiceTorresTir, u"zun_TorresTirCodigo"_s,
         u"CREATE INDEX "_s + IndiceTorresTir + u" ON zun_TorresTirCodigo (TPDOC, TorresTirNUM)"_s},
    };
    return o;
}

} // namespace

QList<SqlDialect::Objecto> SqlDialect::objectosPreparacao(bool seFaltar) const
{
    QList<Objecto> out;
    for (const ObjectoPrograma &o : objectosPrograma())
        out << Objecto{o.nome, !o.tabela.isEmpty(),
                       seFaltar ? guardada(m_engine, o.sql, o.nome, o.tabela) : o.sql};
    return out;
}

QStringList SqlDialect::sqlPreparacao(bool seFaltar) const
{
    QStringList out;
    for (const Objecto &o : objectosPreparacao(seFaltar))
        out << o.sql;
    return out;
}

QString SqlDialect::sqlNovaExportacao() const
{
    const QString texto =
        u"INSERT INTO zun_Exportacao (ID, Chave, Inicio, Fim, TipoExportacao, Utilizador, Maquina,"
        " Configuracao, Seleccao, Documentos)"
        " SELECT COALESCE(MAX(ID), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM zun_Exportacao"_s;
    return forma(texto, texto + u" WITH (UPDLOCK, HOLDLOCK)"_s);
}

QString SqlDialect::sqlBloqueiaTipo() const
{
    // SQLite: a write that changes nothing still takes the write lock, and
    // holds it until the transaction ends; the busy time-out is the wait.
    // The values are bound on both engines so both forms take the same.
    return forma(u"UPDATE zun_Exportacao SET Chave = Chave WHERE Chave = ? AND ID = ? AND 1 = 0"_s,
                 u"DECLARE @r INT; EXECUTE @r = sp_getapplock @Resource = ?, @LockMode = "
                 u"N'Exclusive', @LockOwner = N'Transaction', @LockTimeout = ?; IF @r < 0 "
                 u"RAISERROR(N'Outra exportação do mesmo tipo está a gravar e não terminou a "
                 u"tempo.', 16, 1)"_s);
}

QString SqlDialect::primeiros(const QString &select, int n) const
{
    const int linhas = std::max(1, n);
    return forma(select + u" LIMIT %1"_s.arg(linhas),
                 u"SELECT TOP (%1) "_s.arg(linhas) + select.mid(select.indexOf(u' ') + 1));
}

QString SqlDialect::selectComMarca(const QString &marca, const QString &colunas,
                                   const QString &origem, const QString &condicao,
                                   const QString &ordem) const
{
    // The condition moves from one place to the other: with a value in it the
    // two forms would take their values in different orders.
    if (condicao.contains(u'?'))
        throw std::invalid_argument("selectComMarca: a condition with values");
    return forma(u"SELECT CASE WHEN "_s + condicao + u" THEN 1 ELSE 0 END AS "_s + marca + u", "_s +
                     colunas + u" FROM "_s + origem + u" ORDER BY "_s + ordem,
                 u"SELECT 1 AS "_s + marca + u", "_s + colunas + u" FROM "_s + origem +
                     u" WHERE "_s + condicao + u" ORDER BY "_s + ordem);
}

QString SqlDialect::semIndice(const QString &coluna) const
{
    return fragmento(u"+"_s + coluna, coluna);
}

QString SqlDialect::condicaoComLote(const QString &condicao, const QString &colunaDoLote) const
{
    return fragmento(u"("_s + condicao + u" OR "_s + colunaDoLote + u" IS NULL)"_s,
                     u"("_s + condicao + u')');
}

namespace {
QHash<QString, QString> &formasSqlServer()
{
    static QHash<QString, QString> formas;
    return formas;
}
QHash<QString, QString> &fragmentosSqlServer()
{
    static QHash<QString, QString> fragmentos;
    return fragmentos;
}
QMutex &mutexFormas()
{
    static QMutex m;
    return m;
}
} // namespace

void SqlDialect::registaFormas(const QString &sqlite, const QString &sqlServer)
{
    if (sqlite == sqlServer)
        return;
    const QMutexLocker trava(&mutexFormas());
    formasSqlServer().insert(sqlite, sqlServer);
}

QString SqlDialect::fragmento(const QString &sqlite, const QString &sqlServer) const
{
    if (sqlite != sqlServer) {
        const QMutexLocker trava(&mutexFormas());
        fragmentosSqlServer().insert(sqlite, sqlServer);
    }
    return m_engine == Engine::SQLite ? sqlite : sqlServer;
}

QString SqlDialect::emSqlServer(const QString &textoSqlite)
{
    const QMutexLocker trava(&mutexFormas());
    QString texto = textoSqlite;
    // The parts first (a statement made of a part and a whole), longest first.
    QStringList partes = fragmentosSqlServer().keys();
    std::sort(partes.begin(), partes.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &p : std::as_const(partes))
        if (texto.contains(p))
            texto.replace(p, fragmentosSqlServer().value(p));
    const auto inteira = formasSqlServer().constFind(texto);
    if (inteira != formasSqlServer().cend())
        return *inteira;
    // A whole statement whose SQLite form follows a part.
    for (auto it = formasSqlServer().cbegin(); it != formasSqlServer().cend(); ++it)
        if (texto.endsWith(it.key()))
            return texto.left(texto.size() - it.key().size()) + it.value();
    return texto;
}

} // namespace zunedi
