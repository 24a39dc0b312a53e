/*
 * Runs the command line's list and export commands by dispatching on the export type's family
 * (carriers, documents, sales map), plus commands for run history, resending, recovery, table
 * creation and the SQL an export sends. Every failure leaves by exception: falha throws
 * std::runtime_error with a one-line reason, NadaAExportar marks an empty selection, and
 * ExportacaoIncompleta carries the files already written. Carrier commands get their ExportacaoDia
 * from exportacaoDoTipo, which attaches the console listener and then connects it. sqlDoTipo runs
 * a real export on a temporary demo while the Db records every statement it sends.
 */
#include "apps/zunedi-cli/faces.h"

#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"
#include "core/config/ligacaosql.h"
#include "core/demo/demodatabase.h"
#include "core/edi/processamento.h"
#include "core/edi/zeradazaru.h"
#include "core/exports/diario.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/sqldialect.h"
#include "core/platform/xlswriter.h"
#include "core/tipos/tiposexportacao.h"

#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace zunedi::cli {

namespace {

// Marked noreturn so callers can use it where a value would otherwise be returned, as the catch
// block of exportaMapaVendas does.
[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// A writer's notices go to stderr as they happen, one line each. A failure
// is left out: the command ends with it as its one-line reason.
void notaNaConsola(const Comunicado &c)
{
    // Errors are not printed here because the command ends with that same text as its reason, and
    // printing it twice would duplicate it.
    if (c.tipo == TipoMensagem::Erro)
        return;
    QString linha = c.texto;
    // "\r\n" is replaced before the lone characters, so a Windows line break becomes one space
    // rather than two.
    linha.replace(u"\r\n"_s, u" "_s);
    linha.replace(u'\r', u' ');
    linha.replace(u'\n', u' ');
    // Warnings get the "Aviso: " prefix; any other non-error notice is printed bare.
    const QString prefixo = c.tipo == TipoMensagem::Aviso ? u"Aviso: "_s : QString();
    std::fprintf(stderr, "%s%s\n", qPrintable(prefixo), linha.toLocal8Bit().constData());
}

std::unique_ptr<carriers::ExportacaoDia> exportacaoDoTipo(Db &db, const QString &cfg, int tipo)
{
    auto d = exports::ExportacaoDoTipo(tipo);
    if (!d)
        falha(u"tipo de exportação sem escritor"_s);
    // The listener is attached before liga, so notices given while connecting, if any, also reach
    // stderr.
    d->defineOuvinte(&notaNaConsola);
    d->liga(db, cfg);
    return d;
}

// --- carriers: a day's listing -------------------------------------------

std::unique_ptr<carriers::ExportacaoDia> exportacaoDia(Db &db, const QString &cfg,
                                                       const Argumentos &a)
{
    // Assumes the parsed arguments carry a type; a.tipo is dereferenced without a check.
    return exportacaoDoTipo(db, cfg, a.tipo->numero);
}

// Why the delivery failed, as the writer said it.
QString motivoEnvio(const carriers::ExportacaoDia &d)
{
    const QString motivo = d.errorString().trimmed();
    return motivo.isEmpty() ? u"sem motivo indicado"_s : motivo;
}

RecordSet listaDia(carriers::ExportacaoDia &d, const Argumentos &a)
{
    RecordSet rs;
    const bool incluir = a.sinais.contains(u"include-sent"_s);
    // With --data-de the listing covers a date range ending at --data-ate; otherwise it covers the
    // single --date day. The include-sent flag is passed to both.
    const bool ok = a.tem(u"data-de"_s)
                        ? d.listaIntervalo(a.data(u"data-de"_s), a.data(u"data-ate"_s), incluir, rs)
                        : d.lista(a.data(u"date"_s), incluir, rs);
    if (!ok)
        falha(d.errorString());
    return rs;
}

QStringList listaTransportadora(Db &db, const QString &cfg, const Argumentos &a)
{
    auto d = exportacaoDia(db, cfg, a);
    const RecordSet rs = listaDia(*d, a);
    QStringList colunas = d->escritor().colunasResumo();
    // Writers with no summary columns fall back to the listing's first three columns, or to fewer
    // if the listing has fewer.
    if (colunas.isEmpty())
        colunas = rs.columnNames().mid(0, 3);
    QStringList out;
    for (const int r : d->linhasEscolhidas(rs, -1)) {
        // Each output line is the document key followed by the summary columns, joined by tabs.
        QStringList campos{d->escritor().chave(rs, r)->texto()};
        for (const QString &c : std::as_const(colunas))
            campos << sTrataNulos(rs.value(r, c)).trimmed();
        out << campos.join(u'\t');
    }
    return out;
}

QStringList exportaTransportadora(Db &db, const QString &cfg, const Argumentos &a)
{
    auto d = exportacaoDia(db, cfg, a);
    // --resend skips listing and selection altogether and reports the writer's files.
    if (a.tem(u"resend"_s)) {
        if (!d->escritor().reenvia())
            falha(d->errorString());
        return d->ficheiros();
    }
    RecordSet rs = listaDia(*d, a);
    exports::FiltroDocumentos filtro(a.listas.value(u"only"_s));
    const QList<int> linhas = d->linhasEscolhidas(rs, -1, &filtro);
    // The --only filter reports its error only after the selection has been made, so the check
    // comes after linhasEscolhidas.
    if (!filtro.erro().isEmpty())
        falha(filtro.erro());

    carriers::OpcoesDia opcoes;
    opcoes.semEnvio = a.sinais.contains(u"no-send"_s);
    for (const QString &par : a.listas.value(u"pdf"_s)) {
        // Each --pdf value is split at its first '=': "K=/tmp/a.pdf" gives key "K" and path
        // "/tmp/a.pdf". With no '=', indexOf returns -1 and both key and path are the whole text.
        const qsizetype igual = par.indexOf(u'=');
        opcoes.anexos.insert(par.left(igual), par.mid(igual + 1));
    }
    // Each attachment must name a document among the selected rows. This is checked before any
    // export, so a bad --pdf writes nothing.
    for (auto it = opcoes.anexos.cbegin(); it != opcoes.anexos.cend(); ++it) {
        bool exportado = false;
        for (const int r : linhas)
            exportado = exportado || d->escritor().chave(rs, r)->texto() == it.key();
        if (!exportado)
            falha(u"--pdf de um documento que não é exportado: %1"_s.arg(it.key()));
    }
    // The empty check comes after the --pdf check, so a --pdf given on an empty day fails as "not
    // exported" rather than as nothing to export.
    if (linhas.isEmpty())
        throw NadaAExportar(u"nenhum documento a exportar neste dia"_s);

    if (!d->exporta(rs, linhas, opcoes)) {
        // When files were already written, the failure carries them so the caller knows what
        // exists; otherwise it is a plain failure.
        if (!d->ficheiros().isEmpty())
            throw ExportacaoIncompleta(d->errorString(), d->ficheiros());
        falha(d->errorString());
    }
    if (!opcoes.semEnvio && !d->entregue()) {
        // Only types able to resend their last run get the hint to use --resend last; the others
        // report just the delivery reason.
        if (a.tipo->capacidades.testFlag(exports::Capacidade::ReenviaUltima))
            throw ExportacaoIncompleta(
                u"os ficheiros foram escritos e os documentos marcados, mas o envio falhou (%1); "
                u"envie-os de novo com --resend last"_s.arg(motivoEnvio(*d)),
                d->ficheiros());
        throw ExportacaoIncompleta(motivoEnvio(*d), d->ficheiros());
    }
    return d->ficheiros();
}

// --- documents: the processing screen's selection --------------------------

edi::SeleccaoDocumentos seleccao(Db &db, const Argumentos &a)
{
    edi::SeleccaoDocumentos s;
    s.tipo = a.obrigatoria(u"tipodoc"_s).trimmed();
    // The series defaults to "1", as the screen's does.
    s.serie = a.valor(u"serie"_s).trimmed();
    if (s.serie.isEmpty())
        s.serie = u"1"_s;
    // Year, numbers and dates come from the Argumentos helpers; the number and date ranges are
    // read only when their --…-de option is present.
    s.ano = int(a.inteiro(u"ano"_s));
    s.clienteDe = a.obrigatoria(u"cliente-de"_s).trimmed();
    s.clienteAte = a.obrigatoria(u"cliente-ate"_s).trimmed();
    s.porNumero = a.tem(u"numero-de"_s);
    if (s.porNumero) {
        s.numeroDe = a.inteiro(u"numero-de"_s);
        s.numeroAte = a.inteiro(u"numero-ate"_s);
    }
    s.porData = a.tem(u"data-de"_s);
    if (s.porData) {
        s.dataDe = a.data(u"data-de"_s);
        s.dataAte = a.data(u"data-ate"_s);
    }
    // The type is validated against the database only after every argument has been read.
    if (!edi::TipoDocumentoValido(db, s.tipo))
        falha(u"tipo de documento não aceite: %1"_s.arg(s.tipo));
    return s;
}

QStringList listaDocumentos(Db &db, const Argumentos &a)
{
    const RecordSet rs = edi::SeleccionaDocumentos(db, seleccao(db, a));
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << edi::chaveDocumento(rs, r) + u'\t' +
                   Db::readDateTime(rs.value(r, 4)).date().toString(u"yyyy-MM-dd"_s);
    return out;
}

QStringList exportaDocumentos(Db &db, const QString &cfg, const Argumentos &a)
{
    const edi::SeleccaoDocumentos s = seleccao(db, a);
    edi::ProcessamentoDocumentos run(db, cfg, &exports::criaEscritorDocumento);
    const edi::ResultadoProcessamento r = run.Processa(a.tipo->numero, s);
    // No documents matched: reported as NadaAExportar rather than as a failure.
    if (r.semDocumentos)
        throw NadaAExportar(u"Não existem documentos para processar"_s);
    if (r.ok())
        return r.ficheiros;
    QStringList motivos;
    if (!r.erro.isEmpty())
        motivos << r.erro;
    if (!r.falhas.isEmpty()) {
        QStringList docs;
        for (const edi::FalhaDocumento &f : r.falhas)
            docs << f.texto();
        // Builds, for example, "2 de 5 documentos não processados: X; Y" after any general error,
        // joined with "; ".
        motivos << u"%1 de %2 documentos não processados: %3"_s.arg(r.falhas.size())
                       .arg(r.documentos)
                       .arg(docs.join(u"; "_s));
    }
    // What was written stays in place; the command still fails.
    throw ExportacaoIncompleta(motivos.join(u"; "_s), r.ficheiros);
}

// --- the sales map -----------------------------------------------------------

QStringList listaMapaVendas(Db &db, const Argumentos &a)
{
    const RecordSet rs = edi::Zeradazaru::GetRs(db, a.data(u"data-de"_s), a.data(u"data-ate"_s));
    // Column positions are looked up by name once, not on every row.
    const int cTipo = rs.columnIndex(u"TPDOCUM"_s), cSerie = rs.columnIndex(u"SERIE"_s),
              cNumero = rs.columnIndex(u"NNUMDOC"_s), cAno = rs.columnIndex(u"ANO"_s),
              cDia = rs.columnIndex(u"CALDAY"_s), cMaterial = rs.columnIndex(u"0MATERIAL"_s),
              cValor = rs.columnIndex(u"G_AVVPXB"_s);
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << sTrataNulos(rs.value(r, cTipo)) + u'/' + sTrataNulos(rs.value(r, cSerie)) + u'/' +
                   sTrataNulos(rs.value(r, cNumero)) + u'/' + sTrataNulos(rs.value(r, cAno)) +
                   u'\t' + sTrataNulos(rs.value(r, cDia)) + u'\t' +
                   sTrataNulos(rs.value(r, cMaterial)) + u'\t' +
                   cTrataNulos(rs.value(r, cValor)).toPlainString();
    return out;
}

QStringList exportaMapaVendas(Db &db, const QString &cfg, const Argumentos &a)
{
    QString caminho = a.valor(u"out"_s).trimmed();
    // An explicit --out wins. Otherwise the file goes in the configured directory, named by
    // caminhoMapaVendas for today's date.
    if (caminho.isEmpty()) {
        const QString pasta = config::LeDirectoria(cfg).trimmed();
        if (pasta.isEmpty())
            falha(u"A directoria de ficheiros não está configurada."_s);
        caminho = edi::caminhoMapaVendas(pasta, Clock::today());
    }
    // Describes the run for GravaFicheiroInteiro: the type, the configuration and a readable
    // selection text.
    exports::ContextoExecucao c;
    c.tipo = a.tipo->numero;
    c.configuracao = cfg;
    c.seleccao = u"vendas de %1 a %2"_s.arg(a.valor(u"data-de"_s), a.valor(u"data-ate"_s));
    // Captured by reference so the catch handlers can tell an empty map from a failed write.
    bool vazio = false;
    try {
        return exports::GravaFicheiroInteiro(
            db, c, caminho, [&](const QString &temporario, QString *erro) {
                // Row by row from the database into the file: a map of any size.
                XlsStreamWriter xls(temporario);
                // Empty means zero rows with no writer error. In that case nothing is committed,
                // and the callback returns false with the writer's (empty) error text.
                vazio = edi::Zeradazaru::escreveFolha(db, a.data(u"data-de"_s),
                                                      a.data(u"data-ate"_s), xls) == 0 &&
                        xls.errorString().isEmpty();
                if (!vazio && xls.commit())
                    return true;
                *erro = xls.errorString();
                return false;
            });
    } catch (const exports::ExportacaoPendente &e) {
        throw ExportacaoIncompleta(e.message(), e.ficheiros());
    } catch (const exports::ErroExportacao &e) {
        // When the callback gave up because the map was empty, the export error is reported as "no
        // sales in the range" instead.
        if (vazio)
            throw NadaAExportar(u"Não existem vendas entre %1 e %2"_s.arg(a.valor(u"data-de"_s),
                                                                          a.valor(u"data-ate"_s)));
        // falha never returns, so the function needs no return after the handlers.
        falha(e.message());
    }
}

} // namespace

QStringList lista(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a)
{
    switch (a.tipo->familia) {
    case exports::Familia::Transportadora:
        return listaTransportadora(db, ficheiroConfiguracao, a);
    case exports::Familia::Documentos:
        return listaDocumentos(db, a);
    case exports::Familia::MapaVendas:
        return listaMapaVendas(db, a);
    }
    // Reached only for a family value outside the three cases; nothing is listed.
    return {};
}

QStringList exporta(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a)
{
    switch (a.tipo->familia) {
    case exports::Familia::Transportadora:
        return exportaTransportadora(db, ficheiroConfiguracao, a);
    case exports::Familia::Documentos:
        return exportaDocumentos(db, ficheiroConfiguracao, a);
    case exports::Familia::MapaVendas:
        return exportaMapaVendas(db, ficheiroConfiguracao, a);
    }
    return {};
}

namespace {

void exigeDiario(Db &db)
{
    // The history and resend commands cannot run without the export journal, so they fail first
    // with its explanatory text.
    if (!exports::Diario::disponivel(db))
        falha(exports::Diario::textoSemDiario());
}

QString textoData(const QDateTime &d)
{
    // Missing times are shown as "-".
    return d.isValid() ? d.toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"-"_s;
}

} // namespace

QStringList recupera(Db &db, const QString &ficheiroConfiguracao, int *porConcluir)
{
    const exports::Diario::Recuperacao r =
        exports::Diario::recupera(db, exports::Diario::pastasDeSaida(ficheiroConfiguracao));
    // porConcluir is optional; nullptr skips it.
    if (porConcluir)
        *porConcluir = r.porConcluir;
    // An empty recovery gives an empty list rather than one empty line, which splitting an empty
    // text would produce.
    return r.vazia() ? QStringList() : r.texto().split(u'\n');
}

QStringList cria(Db &db)
{
    const QStringList criados = exports::Diario::cria(db);
    // When the tables and indexes all exist, the command still prints one line saying so.
    if (criados.isEmpty())
        return {u"nada a criar: as tabelas e os índices do zunEDI já existem"_s};
    QStringList out;
    for (const QString &nome : criados)
        out << u"criado: "_s + nome;
    return out;
}

QStringList sqlCriacao(const Argumentos &a)
{
    // Only an exact "sqlserver" selects SQL Server here. sqlDoTipo uses the opposite default: with
    // no --engine, this command gives SQLite and sqlDoTipo gives SQL Server.
    const bool sqlServer = a.valor(u"engine"_s) == u"sqlserver"_s;
    QStringList out;
    for (const QString &sql :
         SqlDialect(sqlServer ? Engine::SqlServer : Engine::SQLite).sqlPreparacao(true)) {
        // SQLite statements end with ';', and each SQL Server statement is followed by a GO line.
        out << sql + (sqlServer ? QString() : u";"_s);
        if (sqlServer)
            out << u"GO"_s;
    }
    return out;
}

QStringList sqlDoTipo(const Argumentos &a)
{
    // The type comes from the first positional argument and is used without a null check.
    const exports::TipoExportacao *tipo = exports::TipoPorNome(a.posicionais.constFirst());
    const bool sqlServer = a.valor(u"engine"_s) != u"sqlite"_s;

    // A demo company with documents of every kind on its day; the export
    // runs there as it would on the company's database, and what it sends
    // is kept. The demo is SQLite: the statements that differ on SQL Server
    // come from the same place (SqlDialect) in their SQL Server form.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        falha(u"não foi possível criar uma pasta temporária"_s);
    demo::Options o;
    // A fixed size, seed and date make the same demo on every call. The dates in the arguments
    // below fall on or before that demo day.
    o.documents = 300;
    o.seed = 7;
    o.date = QDate(2026, 12, 12);
    demo::createDemo(pasta.path(), o);
    const QString cfg = pasta.filePath(u"zunEdi.zun"_s);

    QStringList args{tipo->nome()};
    switch (tipo->familia) {
    case exports::Familia::Documentos:
        // A fixed FAC selection: series 1, year 2026, any client from "0" to "ZZZZ", numbers 13 to
        // 16.
        args << u"--tipodoc"_s << u"FAC"_s << u"--serie"_s << u"1"_s << u"--ano"_s << u"2026"_s
             << u"--cliente-de"_s << u"0"_s << u"--cliente-ate"_s << u"ZZZZ"_s << u"--numero-de"_s
             << u"13"_s << u"--numero-ate"_s << u"16"_s;
        break;
    case exports::Familia::MapaVendas:
        args << u"--data-de"_s << u"2026-12-01"_s << u"--data-ate"_s << u"2026-12-12"_s;
        break;
    case exports::Familia::Transportadora:
        args << u"--date"_s << u"2026-12-12"_s;
        // Carriers that deliver get --no-send, so running the export sends nothing.
        if (tipo->entrega != exports::Entrega::Nenhuma)
            args << u"--no-send"_s;
        break;
    }
    // Parsed exactly as the export command's own arguments would be.
    const Argumentos exportacao = leArgumentos(u"export"_s, args);

    QList<Db::Instrucao> enviadas;
    {
        // The Db lives only in this block, so it closes before the temporary folder is removed at
        // the end of the function.
        Db db;
        db.open(config::LigacaoSQL(config::LeConfiguracaoSQL(cfg)));
        // From here until it is set to nullptr, every statement the Db sends is appended to
        // enviadas.
        db.registaInstrucoes(&enviadas);
        try {
            // The export's result is ignored; only its statements matter. Exceptions other than
            // the two caught below propagate.
            exporta(db, cfg, exportacao);
        } catch (const NadaAExportar &) {
            // The demo's day always has documents; nothing else to do either way.
        } catch (const ExportacaoIncompleta &) {
            // A document refused or a delivery not made: its statements were sent all the same.
        }
        // What a carrier run asks when a run of its type committed after its
        // listing (here the one just made): which of its documents it took.
        if (tipo->familia == exports::Familia::Transportadora && exports::Diario::disponivel(db))
            exports::Diario::conflitos(db, tipo->numero, 0,
                                       {exports::ChaveDocumento{2026, u"FAC"_s, u"1"_s, 1}});
        db.registaInstrucoes(nullptr);
    }

    QStringList out;
    QSet<QString> vistas;
    // Statements are compared after conversion to SQL Server form, so repeats are dropped and the
    // first one's value count is printed. Each is emitted as a comment line, the statement, then
    // ";;".
    for (const Db::Instrucao &i : std::as_const(enviadas)) {
        const QString texto = sqlServer ? SqlDialect::emSqlServer(i.texto) : i.texto;
        if (vistas.contains(texto))
            continue;
        vistas.insert(texto);
        out << u"-- %1 valores"_s.arg(i.valores) << texto << u";;"_s;
    }
    return out;
}

QStringList historico(Db &db, const Argumentos &a)
{
    exigeDiario(db);
    QStringList out;
    // With an id as the second positional argument, the command prints one run in detail;
    // otherwise it prints a filtered list.
    if (a.posicionais.size() == 2) {
        const qint64 id = a.posicionais.at(1).toLongLong();
        const std::optional<exports::Execucao> e =
            exports::Diario::le(db, id, exports::TiposComEntrega());
        if (!e)
            falha(u"a exportação %1 não existe no histórico"_s.arg(id));
        // "ficheiros no lugar" shows the completion time, or the journal's pending text when the
        // run never completed.
        out << u"exportação\t%1"_s.arg(e->id)
            << u"tipo\t%1 (%2)"_s.arg(exports::NomeTipoExportacao(e->tipo)).arg(e->tipo)
            << u"início\t"_s + textoData(e->inicio) << u"fim\t"_s + textoData(e->fim)
            << u"ficheiros no lugar\t"_s + (e->concluida.isValid()
                                                ? textoData(e->concluida)
                                                : exports::Diario::porConcluir(*e))
            << u"utilizador\t"_s + e->utilizador << u"máquina\t"_s + e->maquina
            << u"configuração\t"_s + e->configuracao << u"selecção\t"_s + e->seleccao
            << u"envio\t"_s + exports::TextoEstadoEnvio(e->estado);
        for (const exports::ChaveDocumento &k : e->chaves)
            out << u"documento\t"_s + k.texto();
        for (const exports::FicheiroRegistado &f : e->ficheiros)
            out << u"%1\t%2\t%3\t%4"_s.arg(f.anexo ? u"anexo"_s : u"ficheiro"_s, f.caminho)
                       .arg(f.tamanho)
                       .arg(f.sha256);
        for (const exports::EnvioRegistado &v : e->envios)
            out << u"envio\t%1\t%2\t%3\t%4\t%5"_s.arg(textoData(v.momento), v.metodo, v.destino,
                                                      v.enviado ? u"enviado"_s : u"falhou"_s,
                                                      v.erro);
        return out;
    }
    // Each filter field is set only when its option is given. A --type name is looked up and
    // dereferenced without a check.
    exports::Diario::Filtro f;
    f.comEntrega = exports::TiposComEntrega();
    if (a.tem(u"type"_s))
        f.tipo = exports::TipoPorNome(a.valor(u"type"_s))->numero;
    if (a.tem(u"from"_s))
        f.de = a.data(u"from"_s);
    if (a.tem(u"to"_s))
        f.ate = a.data(u"to"_s);
    if (a.tem(u"limit"_s))
        f.limite = int(a.inteiro(u"limit"_s));
    for (const exports::Execucao &e : exports::Diario::lista(db, f)) {
        const exports::TipoExportacao *t = exports::TipoPorNumero(e.tipo);
        // One tab-separated line per run. Unknown type numbers print as the number, and runs
        // without completion get a trailing "incompleta".
        out << u"%1\t%2\t%3\t%4\t%5\t%6"_s.arg(e.id)
                       .arg(textoData(e.inicio), t ? t->nome() : QString::number(e.tipo))
                       .arg(e.documentos)
                       .arg(e.ficheirosEscritos)
                       .arg(exports::TextoEstadoEnvio(e.estado)) +
                   (e.concluida.isValid() ? QString() : u"\tincompleta"_s);
    }
    return out;
}

QStringList reenvia(Db &db, const QString &ficheiroConfiguracao, const Argumentos &a)
{
    exigeDiario(db);
    // toLongLong gives 0 for non-numeric text, so such an id is simply looked up as 0.
    const qint64 id = a.posicionais.first().toLongLong();
    const std::optional<exports::Execucao> e = exports::Diario::le(db, id);
    if (!e)
        falha(u"a exportação %1 não existe no histórico"_s.arg(id));
    const exports::TipoExportacao *t = exports::TipoPorNumero(e->tipo);
    // Runs whose type is unknown or has no delivery cannot be resent.
    if (!t || t->entrega == exports::Entrega::Nenhuma)
        falha(u"a exportação %1 (%2) não tem envio"_s.arg(id).arg(
            exports::NomeTipoExportacao(e->tipo)));
    QString problema;
    const QStringList ficheiros = exports::Diario::ficheirosParaReenvio(*e, &problema);
    // An empty file list fails with the problem the journal reported.
    if (ficheiros.isEmpty())
        falha(problema);
    // --dry-run only lists each file with its delivery kind and sends nothing.
    if (a.sinais.contains(u"dry-run"_s)) {
        QStringList out;
        for (const QString &f : ficheiros)
            out << f + u"\t"_s + exports::TextoEntrega(t->entrega);
        return out;
    }
    auto d = exportacaoDoTipo(db, ficheiroConfiguracao, e->tipo);
    // A failed resend carries no files, because the files were already in place from the original
    // run.
    if (!d->escritor().reenviaExecucao(id))
        throw ExportacaoIncompleta(u"o envio falhou: "_s + motivoEnvio(*d), {});
    return ficheiros;
}

} // namespace zunedi::cli
