/*
 * Builds the demo on disk. createSchema runs the demo schema statements and then the program's own
 * setup statements on one connection. createDemo lays out the folders and builds the database
 * under a temporary name, where createSchema, generate and ANALYZE run in turn. It then moves the
 * finished file over the final path and writes a fresh configuration file that points at it. The
 * file-system helpers turn each failed folder creation, delete, rename or configuration write into
 * a std::runtime_error with a Portuguese message, so any failing step ends createDemo with an
 * exception.
 */
#include "core/demo/demodatabase.h"

#include "core/config/configuracao.h"
#include "core/demo/democatalog.h"
#include "core/demo/demoschema.h"
#include "core/platform/db.h"
#include "core/platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zunedi::demo {

using namespace Qt::StringLiterals;
using namespace catalog;

void createSchema(Db &db)
{
    // Both groups of statements share one transaction, committed only after the last statement
    // ran; an exception from exec skips the commit.
    Db::Transaction transaction(db);
    for (const QString &statement : schemaStatements())
        db.exec(statement);
    // The program's own tables (export journal, Torres Tir numbers), as
    // "zunedi-cli setup" makes them.
    for (const QString &statement : SqlDialect(db.engine()).sqlPreparacao(false))
        db.exec(statement);
    transaction.commit();
}

namespace {

// Being [[noreturn]], it can end an error branch on its own. toStdString converts to UTF-8, so the
// accented Portuguese text reaches what() intact.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

void makeFolder(const QString &path)
{
    // mkpath also creates missing parents and succeeds when the folder already exists, so running
    // the demo again on a prepared folder is not an error.
    if (!QDir().mkpath(path))
        fail(u"Não foi possível criar a pasta \""_s + QDir::toNativeSeparators(path) + u"\"."_s);
}

void removeFile(const QString &path)
{
    // A missing file counts as success; only a file that exists and cannot be removed stops the
    // build.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        fail(u"Não foi possível apagar o ficheiro \""_s + QDir::toNativeSeparators(path) +
             u"\"."_s);
}

// Turns the bool returned by each configuration writer into an exception naming the file, so the
// first failed write stops the remaining sections.
void check(bool written, const QString &file)
{
    if (!written)
        fail(u"Não foi possível gravar a configuração em \""_s + QDir::toNativeSeparators(file) +
             u"\"."_s);
}

/// Every section filled, so that any export type can be chosen on the
/// parameters screen and works on the demo data at once.
void writeConfiguration(const QString &file, const QString &database, const QString &out,
                        const QString &warehouse1, const QString &warehouse2)
{
    using namespace zunedi::config;
    // Converted once and reused by every section: s1 as the main series of each document type, s2
    // for the second invoice and transport guide slots.
    const QString s1 = Serie1.toString(), s2 = Serie2.toString();

    // Paths go into the file with native separators, so on Windows they are stored with
    // backslashes.
    check(GravaDirectoria(file, QDir::toNativeSeparators(out)), file);
    check(GravaEAN(file, u"5607310999991"_s), file);
    // The export type that is active when the demo is first opened.
    check(GravaTipoExportacao(file, TipoExportacao::CTT), file);

    // Points at the final database path that createDemo has just renamed into place, never at the
    // temporary build file.
    ConfiguracaoSQL sql;
    sql.motor = ConfiguracaoSQL::Motor::SQLite;
    sql.BaseDados = QDir::toNativeSeparators(database);
    check(GravaConfiguracaoSQL(file, sql), file);

    ConfiguracaoUrbanos urbanos;
    urbanos.Fatura = Fatura.toString();
    urbanos.SerieFatura = s1;
    urbanos.VendaDinheiro = VendaDinheiro.toString();
    urbanos.SerieVendaDinheiro = s1;
    urbanos.GuiaRemessa = GuiaRemessa.toString();
    urbanos.SerieGuiaRemessa = s1;
    urbanos.GuiaTransporte = GuiaTransporte.toString();
    urbanos.SerieGuiaTransporte = s1;
    urbanos.Expedicao = UrbanosExpedicao.toString();
    urbanos.UnidadePeso = u"KG"_s;
    urbanos.UnidadeVolume = u"DM3"_s;
    // The catalog value is numeric; the configuration stores it as text.
    urbanos.CampoLivre = QString::number(CampoLivreUrbanos);
    urbanos.NomeEmpresa = NomeCurtoEmpresa.toString();
    check(GravaConfiguracaoUrbanos(file, urbanos), file);

    ConfiguracaoProAlliance pro;
    pro.Remessa = GuiaRemessa.toString();
    pro.SerieRemessa = s1;
    pro.Expedicao = TorresTirExpedicao.toString();
    pro.TransferenciaArmazem = TransferenciaArmazem.toString();
    pro.SerieTransferenciaArmazem = s1;
    pro.DelegacaoOrigem = u"01"_s;
    pro.CodigoPostalLocalExpedicao = u"4470"_s;
    pro.ModoPagamento = ModoPagamentoCobranca.toString();
    check(GravaConfiguracaoProAlliance(file, pro), file);

    // Local placeholders only: nothing is sent anywhere until an operator
    // enters a real server and password.
    ConfiguracaoSMTP smtp;
    smtp.Servidor = u"127.0.0.1"_s;
    smtp.Username = u"demo"_s;
    smtp.DeNome = NomeEmpresa.toString();
    smtp.DeEmail = u"expedicao@talvor.example"_s;
    smtp.Para = u"entregas@tas.example"_s;
    smtp.Assunto = u"Entregas TAS"_s;
    check(GravaConfiguracaoSMTP(file, smtp), file);

    ConfiguracaoFTP ftp;
    ftp.Servidor = u"127.0.0.1"_s;
    ftp.UserName = u"demo"_s;
    ftp.TipoLigacao = u"1"_s;
    ftp.ModoTransferencia = u"1"_s;
    check(GravaConfiguracaoFTP(file, ftp), file);

    ConfiguracaoSFTP sftp;
    sftp.Servidor = u"127.0.0.1"_s;
    sftp.Utilizador = u"demo"_s;
    sftp.Directoria = u"entrada"_s;
    check(GravaConfiguracaoSFTP(file, sftp), file);

    ConfiguracaoRsContreras rs;
    rs.Fatura = Fatura.toString();
    rs.SerieFatura1 = s1;
    rs.SerieFatura2 = s2;
    rs.GuiaRemessa = GuiaRemessa.toString();
    rs.SerieGuiaRemessa = s1;
    rs.GuiaTransporte = GuiaTransporte.toString();
    rs.SerieGuiaTransporte = s1;
    rs.Armazem1 = Armazem1.toString();
    // These are the two folders createDemo created under out, so each warehouse's exports land in
    // a folder that already exists.
    rs.Percurso1 = QDir::toNativeSeparators(warehouse1);
    rs.Armazem2 = Armazem2.toString();
    rs.Percurso2 = QDir::toNativeSeparators(warehouse2);
    check(GravaConfiguracaoRsContreras(file, rs), file);

    ConfiguracaoCTT ctt;
    ctt.Fatura = Fatura.toString();
    ctt.SerieFatura1 = s1;
    // The second invoice and transport guide slots reuse the same document types, paired with
    // series s2.
    ctt.Fatura2 = Fatura.toString();
    ctt.SerieFatura2 = s2;
    ctt.GuiaRemessa = GuiaRemessa.toString();
    ctt.SerieGuiaRemessa = s1;
    ctt.GuiaTransporte = GuiaTransporte.toString();
    ctt.SerieGuiaTransporte = s1;
    ctt.GuiaTransporte2 = GuiaTransporte.toString();
    ctt.SerieGuiaTransporte2 = s2;
    ctt.CobrancaPostalObjectos = CttCobrancaPostal.toString();
    ctt.CobrancaContraReembolso = CttContraReembolso.toString();
    ctt.CobrancaChequeNominativo = CttChequeNominativo.toString();
    ctt.CodigoMinuta = u"MIN01"_s;
    ctt.Impressora = u"Impressora A4"_s;
    ctt.Etiquetadora = u"Zebra GK420d"_s;
    ctt.CodigoAT = u"AT-DEMO"_s;
    ctt.Seleccao = CttSeleccao.toString();
    ctt.Telefone = u"229440100"_s;
    check(GravaConfiguracaoCTT(file, ctt), file);

    ConfiguracaoTorresTir tt;
    tt.Fatura = Fatura.toString();
    tt.SerieFatura1 = s1;
    tt.Fatura2 = Fatura.toString();
    tt.SerieFatura2 = s2;
    tt.GuiaRemessa = GuiaRemessa.toString();
    tt.SerieGuiaRemessa = s1;
    tt.GuiaTransporte = GuiaTransporte.toString();
    tt.SerieGuiaTransporte = s1;
    tt.GuiaTransporte2 = GuiaTransporte.toString();
    tt.SerieGuiaTransporte2 = s2;
    tt.Expedicao = TorrestirExpedicao.toString();
    tt.CodCliente = u"12345"_s;
    tt.Modopagamento = ModoPagamentoCobranca.toString();
    check(GravaConfiguracaoTorresTir(file, tt), file);
}

} // namespace

void createDemo(const QString &dir, const Options &o)
{
    // Every path hangs off the absolute form of dir, so a relative dir is resolved once against
    // the current directory.
    const QString root = QDir(dir).absolutePath();
    const QString database = root + u"/demo.db"_s;
    const QString building = root + u"/demo.db.tmp"_s;
    const QString out = root + u"/out"_s;
    const QString warehouse1 = out + u"/armazem1"_s;
    const QString warehouse2 = out + u"/armazem2"_s;
    const QString config = root + u"/zunEdi.zun"_s;

    makeFolder(root);
    // Creating the warehouse folders also creates out, because mkpath makes the missing parents.
    makeFolder(warehouse1);
    makeFolder(warehouse2);

    // Built beside the old database and moved over it only when complete, so
    // a failed build never leaves half a database behind.
    removeFile(building);
    // Any exception from opening, schema creation, generation or ANALYZE deletes the partial
    // temporary file and is rethrown unchanged, so a DbError still reaches the caller as itself.
    try {
        Db db;
        db.openSqlite(building, true);
        createSchema(db);
        generate(db, o);
        // Table statistics, so SQLite picks the date index for a day's listing
        // instead of scanning every document of the configured types.
        db.exec(u"ANALYZE"_s);
        // Closed before the rename, so no open handle on the file stands in the way of moving it.
        db.close();
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // The old database is deleted only once the new one is complete. Between this delete and the
    // rename, no database exists at the final path.
    removeFile(database);
    // If the rename fails, the finished build is deleted as well and the call ends in an
    // exception.
    if (!QFile::rename(building, database)) {
        QFile::remove(building);
        fail(u"Não foi possível criar a base de dados \""_s + QDir::toNativeSeparators(database) +
             u"\"."_s);
    }

    // A fresh file: keys of an earlier configuration must not linger.
    removeFile(config);
    // Written last, once the database it names exists at its final path.
    writeConfiguration(config, database, out, warehouse1, warehouse2);
}

} // namespace zunedi::demo
