#include "core/carriers/proalliance.h"

#include "core/carriers/escritordia.h"
#include "core/carriers/layoutsseparados.h"
#include "core/exports/diario.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/sqldialect.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

const QString Modulo = u"ProAlliance"_s;

// Listing: the carrier's delivery notes of the day plus the day's warehouse
// transfers (whatever their shipping method). Exported documents stay listed:
// a document can be sent again with the number it already has.
const QString SqlLista =
    u"SELECT DOCGCCAB.TPDOC AS Tipo, DOCGCCAB.NNUMDOC AS Numero, DOCGCCAB.TERCEIRO AS Codigo,"
    " TERCVDI.NOME AS Cliente, DOCGCCAB.PROCESSO AS Processo, DOCGCCAB.MBORI AS Total,"
    " DOCGCCAB.SERIE AS Serie, DOCGCCAB.ANO AS Ano"
    " FROM DOCGCCAB INNER JOIN TERCVDI ON DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC = "
    "TERCVDI.TPDOC"
    " AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC AND DOCGCCAB.SERIE = TERCVDI.SERIE"
    " WHERE DOCGCCAB.TPDOC = ? AND DOCGCCAB.EXPEDIR = ? AND DOCGCCAB.SERIE = ?"
    " AND DOCGCCAB.NVIAS > -1 AND DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?"
    " UNION"
    " SELECT DOCGCCAB.TPDOC AS Tipo, DOCGCCAB.NNUMDOC AS Numero, DOCGCCAB.TERCEIRO AS Codigo,"
    " ARMAZENS.NOME AS Cliente, DOCGCCAB.PROCESSO AS Processo, DOCGCCAB.MBORI AS Total,"
    " DOCGCCAB.SERIE AS Serie, DOCGCCAB.ANO AS Ano"
    " FROM DOCGCCAB LEFT OUTER JOIN ARMAZENS ON DOCGCCAB.TERCEIRO = ARMAZENS.CODIGO"
    " WHERE DOCGCCAB.TPDOC = ? AND DOCGCCAB.SERIE = ?"
    " AND DOCGCCAB.NVIAS > -1 AND DOCGCCAB.DATA >= ? AND DOCGCCAB.DATA < ?"
    " ORDER BY Tipo, Serie, Ano, Numero"_s;

// The documents a batch of SincDoc reads at once: a row of the lines' table
// carries six values (place, key, transfer flag), so fewer than the five-value
// batches fit under SQL Server's limit of bound values.
constexpr int LoteTorresTir = SqlDialect::LoteDocumentos * 5 / 6;

// A delivery note's addressee and a warehouse transfer's: the column, the
// transfer's value, the delivery note's value.
struct Destino {
    const char *coluna, *transferencia, *remessa;
};
constexpr Destino Destinos[] = {
    {"ExpDesDes", "ARMAZENS.NOME", "TERCVDI.NOME"},
    {"ExpDesDom", "ARMAZENS.MORADA", "TERCVDI.MORADA"},
    {"ExpDespos", "ARMAZENS.CODPOST", "TERCVDI.CODPOST"},
    {"ExpDesPob", "ARMAZENS.LOCALIDA", "TERCVDI.LOCALIDA"},
    {"Pais", "'PT'", "CLIENTES.PAIS"},
    {"ExpdesTe", "ARMAZENS.TELEFONE", "CLIENTES.TELEF"},
    {"ExpDesNIF", "''", "CLIENTES.NCONTRIB"},
    {"TotalDoc", "0", "DOCGCCAB.DOCORI"},
    {"MeioPagamento", "''", "DOCGCCAB.MODOPGT"},
};

// One query gives both kinds of record of the documents of a batch (table
// "k": place O, key, T = 1 for a warehouse transfer): one row per article
// line, or per serial number of a line that has them, the documents in their
// places. The delivery address (MORADAS) comes along in the same row, so a
// batch costs one query whatever its number of lines; the last column is the
// document's place.
QString sqlLinhas(const SqlDialect &dialecto, int documentos)
{
    static const QStringList colunas{u"O"_s,     u"TPDOC"_s, u"NNUMDOC"_s,
                                     u"SERIE"_s, u"ANO"_s,   u"T"_s};
    QString destino;
    for (const Destino &d : Destinos)
        destino += u" CASE WHEN k.T = 1 THEN %1 ELSE %2 END AS %3,"_s.arg(
            QLatin1StringView(d.transferencia), QLatin1StringView(d.remessa),
            QLatin1StringView(d.coluna));
    return dialecto.comTabela(u"k"_s, colunas, documentos) +
           u"SELECT DOCGCCAB.PROCESSO AS Processo,"
           " CONCAT(DOCGCCAB.TPDOC, '/', CAST(DOCGCCAB.NNUMDOC AS nvarchar(6))) AS ExpAlbOrd,"_s +
           destino +
           u" DOCGCLIN.ARTIGO AS AlArtCod, DOCGCLIN.QTDORIG AS AlRlmUni, DOCGCCAB.DATA AS "
           u"ExpDatEtd,"
           " DOCGCCAB.OBSERV AS ExpObs, DOCGCCAB.ONDEENTR AS OndeEntregaMercadoria,"
           " DOCGCCAB.TERCEIRO AS ClienteId, NSERMOVS.NUMSER AS NumeroSerie,"
           " MORADAS.DESCR AS MoradaDescr, MORADAS.MORADA AS MoradaMorada, MORADAS.[LOCAL] AS "
           "MoradaLocal,"
           " MORADAS.CDPOSTAL AS MoradaCdPostal, MORADAS.[PAÍS] AS MoradaPais, k.O AS Lugar"
           " FROM k INNER JOIN DOCGCCAB ON DOCGCCAB.TPDOC = k.TPDOC AND DOCGCCAB.ANO = k.ANO"
           " AND DOCGCCAB.SERIE = k.SERIE AND DOCGCCAB.NNUMDOC = k.NNUMDOC"
           " INNER JOIN DOCGCLIN ON DOCGCLIN.TPDOCUM = DOCGCCAB.TPDOC"
           " AND DOCGCLIN.SERIE = DOCGCCAB.SERIE AND DOCGCLIN.NNUMDOC = DOCGCCAB.NNUMDOC"
           " AND DOCGCLIN.ANO = DOCGCCAB.ANO"
           " LEFT OUTER JOIN NSERMOVS ON NSERMOVS.TIPDOC = DOCGCLIN.TPDOCUM AND NSERMOVS.NUMDOC = "
           "DOCGCLIN.NNUMDOC"
           " AND NSERMOVS.SERIE = DOCGCLIN.SERIE AND NSERMOVS.LINHA = DOCGCLIN.NUMLINHA"
           " AND NSERMOVS.ANO = DOCGCLIN.ANO"
           " LEFT OUTER JOIN ARMAZENS ON k.T = 1 AND DOCGCCAB.TERCEIRO = ARMAZENS.CODIGO"
           " LEFT OUTER JOIN CLIENTES ON k.T = 0 AND DOCGCCAB.TERCEIRO = CLIENTES.CODIGO"
           " LEFT OUTER JOIN TERCVDI ON k.T = 0 AND DOCGCCAB.ANO = TERCVDI.ANO AND DOCGCCAB.TPDOC "
           "= TERCVDI.TPDOC"
           " AND DOCGCCAB.NNUMDOC = TERCVDI.NUMDOC AND DOCGCCAB.SERIE = TERCVDI.SERIE"
           " LEFT OUTER JOIN MORADAS ON MORADAS.TPTERC = 2 AND MORADAS.TERCEIRO = DOCGCCAB.TERCEIRO"
           " AND MORADAS.CDMORADA = DOCGCCAB.ONDEENTR"
           " WHERE "_s +
           dialecto.condicaoComLote(u"DOCGCLIN.ARTIGO > '' AND DOCGCLIN.TPLINHA = 1"_s, u"k.O"_s) +
           u" AND (k.T = 0 OR DOCGCLIN.MOVSTC = 1) ORDER BY k.O, DOCGCLIN.NUMLINHA, NSERMOVS.NUMSER"_s;
}

// Asked once per connection: the number table is there (created when the
// login may), and its index too (only the set-up creates it; a missing one
// slows the numbering down and is said once: the notice is the answer).
QString preparaNumeracao(Db &db)
{
    const QString chave = u"TorresTirCodigo"_s;
    if (db.memoria(chave).toBool())
        return {};
    const SqlDialect dialecto(db.engine());
    if (!dialecto.tableExists(db, u"zun_TorresTirCodigo"_s))
        dialecto.criaTabelaTorresTirCodigo(db);
    db.defineMemoria(chave, true);
    if (dialecto.indiceExiste(db, SqlDialect::indiceTorresTir()))
        return {};
    return u"Falta o índice %1 da numeração Torres Tir: a exportação continua, mas a numeração "
           u"fica "
           "mais lenta. Crie-o com \"zunedi-cli setup\" ou peça ao administrador que corra "
           "\"zunedi-cli sql setup --engine sqlserver\"."_s.arg(SqlDialect::indiceTorresTir());
}

// Constant fields of both records.
const QString TraCod = u"50"_s;
const QString MerCod = u"0"_s;

// The three stock fields: a line without a serial number carries its own
// quantity; each serial number travels as one unit with the number as lot.
QStringList camposStock(const RecordSet &rs, int r)
{
    const QString serie = ValorTextoVazio(rs.value(r, u"NumeroSerie"_s));
    if (serie.isEmpty())
        return {ProAlliance::FormataNumero(0, 17),
                ProAlliance::FormataNumero(rs.value(r, u"AlRlmUni"_s), 17), QString()};
    const QString um = ProAlliance::FormataNumero(u"1"_s, 17);
    return {um, um, serie.left(20)};
}

QString texto(const RecordSet &rs, int r, const QString &coluna, int n)
{
    return ValorTextoVazio(rs.value(r, coluna)).left(n);
}

} // namespace

// One export: the run (files + transaction), its prepared statements (which
// go before the run's transaction does), the documents announced and the
// batch of them already numbered and read.
struct ProAlliance::Execucao {
    Execucao(Db &db, const exports::ContextoExecucao &contexto)
        : run(db, config::TorresTirProAlliance, contexto)
    {
    }
    ExecucaoExportacao run;
    PartnerFile *entradas = nullptr;
    PartnerFile *saidas = nullptr;
    QString contribuinte;

    struct Documento {
        QString tipo;
        qint64 numero = 0;
        QString serie;
        int ano = 0;
        bool transferencia = false;
        bool operator==(const Documento &) const = default;
    };
    QList<Documento> anunciados;
    qsizetype proximo = 0;                 // the announced document SincDoc expects next
    qsizetype inicioLote = 0, fimLote = 0; // announced places numbered and read
    QList<RecordSet> linhasLote;           // their rows, by place

    // By number of documents.
    std::map<int, Db::Statement> processo, numera, linhas;
    void libertaInstrucoes()
    {
        processo.clear();
        numera.clear();
        linhas.clear();
    }
    ~Execucao() { libertaInstrucoes(); }

    /// Numbers the documents that have none yet (PROCESSO first, then the
    /// numbers, in the documents' order) and reads their rows: three
    /// statements, whatever the number of documents. The rows of each, in order.
    QList<RecordSet> numeraELe(Db &db, const QList<Documento> &documentos);
};

namespace {

Db::Statement &instrucao(Db &db, std::map<int, Db::Statement> &preparadas, int documentos,
                         const std::function<QString()> &texto)
{
    auto it = preparadas.find(documentos);
    if (it == preparadas.end())
        it = preparadas.emplace(documentos, db.prepare(texto())).first;
    return it->second;
}

} // namespace

QList<RecordSet> ProAlliance::Execucao::numeraELe(Db &db, const QList<Documento> &documentos)
{
    const int n = int(documentos.size());
    const SqlDialect dialecto(db.engine());
    QVariantList chaves, comTipo;
    chaves.reserve(5 * n);
    comTipo.reserve(6 * n);
    for (int i = 0; i < n; ++i) {
        const Documento &d = documentos.at(i);
        const QVariantList chave{i, d.tipo, d.numero, d.serie, d.ano};
        chaves << chave;
        comTipo << chave << (d.transferencia ? 1 : 0);
    }
    // PROCESSO first: both statements act only on documents without a
    // number, and the next numbers stay the same in between.
    instrucao(db, processo, n, [&] { return dialecto.sqlProcessoTorresTir(n); }).exec(chaves);
    instrucao(db, numera, n, [&] { return dialecto.sqlNumeraTorresTir(n); }).exec(chaves);
    const RecordSet rs =
        instrucao(db, linhas, n, [&] { return sqlLinhas(dialecto, n); }).query(comTipo);

    QList<QVector<QVector<QVariant>>> porLugar(n);
    const int cLugar = rs.columnCount() - 1;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const int lugar = rs.value(r, cLugar).toInt();
        if (lugar >= 0 && lugar < n)
            porLugar[lugar].append(rs.row(r));
    }
    const QStringList nomes = rs.columnNames();
    QList<RecordSet> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(RecordSet(nomes, std::move(porLugar[i])));
    return out;
}

ProAlliance::ProAlliance(QObject *parent) : QObject(parent)
{
    // A file the server refuses does not keep the others from going.
    m_entrega.defineSegueAposFalha(true);
}
ProAlliance::~ProAlliance() = default;

QVector<ColumnDef> ProAlliance::colunas()
{
    using T = ColumnType;
    return {
        {u"Sel"_s, T::Boolean, 0},  {u"Tipo"_s, T::Text, 3},      {u"Número"_s, T::Integer, 0},
        {u"Código"_s, T::Text, 15}, {u"Nome"_s, T::Text, 50},     {u"Processo"_s, T::Text, 25},
        {u"PDF"_s, T::Text, 250},   {u"Total"_s, T::Currency, 0}, {u"Serie"_s, T::Text, 10},
        {u"Ano"_s, T::Integer, 0},
    };
}

bool ProAlliance::numerado(const RecordSet &rs, int row)
{
    return !sTrataNulos(rs.value(row, u"Processo"_s)).trimmed().isEmpty();
}

QString ProAlliance::nomeClasse() const
{
    return Modulo;
}

void ProAlliance::falha(const std::exception &e, const QString &funcao)
{
    m_run.reset(); // nothing of a failed export is kept: no file, no number
    reportaExcepcao(e, funcao);
}

bool ProAlliance::ListaDocumentos(const QDate &DataDoc, QString &Dog, QString &CPLE, QString &GrDoc,
                                  QString &TaDoc, RecordSet &rs)
{
    m_erro.clear();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        const config::ConfiguracaoProAlliance cfg =
            config::LeConfiguracaoProAlliance(ficheiroConfiguracao);
        Dog = cfg.DelegacaoOrigem;
        CPLE = cfg.CodigoPostalLocalExpedicao;
        GrDoc = cfg.Remessa;
        TaDoc = cfg.TransferenciaArmazem;
        m_modoPagamento = cfg.ModoPagamento;

        const QDate fim = DataDoc.addDays(1);
        const RecordSet q = bd->query(SqlLista, {cfg.Remessa, cfg.Expedicao, cfg.SerieRemessa,
                                                 DataDoc, fim, cfg.TransferenciaArmazem,
                                                 cfg.SerieTransferenciaArmazem, DataDoc, fim});
        rs = RecordSet(colunas());
        for (int r = 0; r < q.RecordCount(); ++r) {
            rs.AddNew();
            rs.setValue(u"Sel"_s, false);
            rs.setValue(u"Tipo"_s, sTrataNulos(q.value(r, u"Tipo"_s)));
            rs.setValue(u"Número"_s, q.value(r, u"Numero"_s));
            rs.setValue(u"Código"_s, sTrataNulos(q.value(r, u"Codigo"_s)));
            rs.setValue(u"Nome"_s, sTrataNulos(q.value(r, u"Cliente"_s)));
            rs.setValue(u"Processo"_s, sTrataNulos(q.value(r, u"Processo"_s)));
            rs.setValue(u"PDF"_s, QString());
            rs.setValue(u"Total"_s, QVariant::fromValue(cTrataNulos(q.value(r, u"Total"_s))));
            rs.setValue(u"Serie"_s, sTrataNulos(q.value(r, u"Serie"_s)));
            rs.setValue(u"Ano"_s, q.value(r, u"Ano"_s));
        }
        rs.MoveFirst();
        return true;
    } catch (const std::exception &e) {
        falha(e, u"ListaDocumentos"_s);
    }
    return false;
}

bool ProAlliance::Ficheiros_Abrir(const QString &Dog, const QString &CPLE)
{
    m_erro.clear();
    m_ficheiros.clear();
    // Each export sends its own PDFs and warns about its own empty files.
    m_anexos.clear();
    m_entradaEscrita = false;
    m_saidaEscrita = false;
    m_run.reset();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        const config::ConfiguracaoProAlliance cfg =
            config::LeConfiguracaoProAlliance(ficheiroConfiguracao);
        m_modoPagamento = cfg.ModoPagamento;
        const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
        if (pasta.isEmpty())
            throw ErroExportacao(u"A directoria de ficheiros não está configurada."_s);
        QDateTime agora = Clock::now();
        std::unique_ptr<Execucao> run;
        for (;;) {
            const QString momento = formatDate(agora, u"yyyymmddhhMMss"_s);
            run = std::make_unique<Execucao>(*bd, contexto);
            run->entradas = &run->run.abreFicheiro(
                juntaPasta(pasta, u"edi"_s + Dog + CPLE + momento + u".txt"_s));
            run->saidas = &run->run.abreFicheiro(
                juntaPasta(pasta, u"recolha"_s + CPLE + momento + u".txt"_s));
            if (!run->run.nomeOcupado())
                break;
            agora = Clock::aposSegundo(agora);
        }
        run->contribuinte = cfg.ContribuinteTransportadora;
        // Created outside the export's transaction, so that two exports
        // meeting a database without the table both find it afterwards.
        if (const QString aviso = preparaNumeracao(*bd); !aviso.isEmpty())
            comunica(aviso, TipoMensagem::Aviso);
        m_run = std::move(run);
        return true;
    } catch (const std::exception &e) {
        falha(e, u"Ficheiros_Abrir"_s);
    }
    return false;
}

bool ProAlliance::SincDoc(const QString &Tipodoc, const QString &NumDoc, const QString &Serie,
                          const QString &Ano, bool TransferenciaArmazem)
{
    if (!m_run) {
        if (m_erro.isEmpty())
            m_erro = u"Os ficheiros não estão abertos."_s;
        return false;
    }
    try {
        bool okNumero = false, okAno = false;
        const qint64 numero = NumDoc.trimmed().toLongLong(&okNumero);
        const int ano = Ano.trimmed().toInt(&okAno);
        if (!okNumero || !okAno)
            throw ErroExportacao(
                u"Documento inválido: %1/%2/%3/%4"_s.arg(Tipodoc, Serie, NumDoc, Ano));

        // NumeraDocumento: the number is taken inside the export's
        // transaction and kept for ever once the export is kept.
        Db &db = m_run->run.transaccao();
        Execucao &x = *m_run;
        const Execucao::Documento doc{Tipodoc, numero, Serie, ano, TransferenciaArmazem};
        RecordSet rs;
        if (x.proximo < x.anunciados.size() && x.anunciados.at(x.proximo) == doc) {
            if (x.proximo >= x.fimLote) {
                x.inicioLote = x.proximo;
                x.fimLote = std::min(x.proximo + LoteTorresTir, x.anunciados.size());
                x.linhasLote =
                    x.numeraELe(db, x.anunciados.mid(x.inicioLote, x.fimLote - x.inicioLote));
            }
            rs = std::move(
                x.linhasLote[x.proximo++ - x.inicioLote]); // each place is handed over once
        } else {
            // Documents already numbered would be left without their export.
            if (x.proximo < x.fimLote)
                throw ErroExportacao(u"O documento %1/%2/%3/%4 não é o anunciado a seguir."_s.arg(
                    Tipodoc, Serie, NumDoc, Ano));
            x.anunciados.clear();
            x.proximo = x.inicioLote = x.fimLote = 0;
            x.linhasLote.clear();
            rs = x.numeraELe(db, {doc}).constFirst();
        }
        if (TransferenciaArmazem) {
            const int nif = rs.columnIndex(u"ExpDesNIF"_s);
            for (int r = 0; r < rs.RecordCount(); ++r)
                rs.setValue(r, nif, m_run->contribuinte);
        }
        AddEntradas(rs);
        AddSaidas(rs);
        m_run->run.registaDocumento(exports::ChaveDocumento{ano, Tipodoc, Serie, numero});
        return true;
    } catch (const std::exception &e) {
        falha(e, u"SincDoc"_s);
    }
    return false;
}

void ProAlliance::AnunciaDocumento(const QString &Tipodoc, const QString &NumDoc,
                                   const QString &Serie, const QString &Ano,
                                   bool TransferenciaArmazem)
{
    bool okNumero = false, okAno = false;
    const qint64 numero = NumDoc.trimmed().toLongLong(&okNumero);
    const int ano = Ano.trimmed().toInt(&okAno);
    // An invalid document fails in SincDoc, with its own message.
    if (m_run && okNumero && okAno)
        m_run->anunciados.append({Tipodoc, numero, Serie, ano, TransferenciaArmazem});
}

void ProAlliance::AddEntradas(const RecordSet &rs)
{
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString obs = LimpaTexto(ValorTextoVazio(rs.value(r, u"ExpObs"_s)));
        // The whole carrier number: a cut would make numbers above 999 collide.
        QStringList campos{ValorTextoVazio(rs.value(r, u"Processo"_s)),
                           texto(rs, r, u"AlArtCod"_s, 15)};
        campos << camposStock(rs, r);
        campos << FormataData(QString()) << TraCod.left(2) << MerCod.left(2) << obs.mid(0, 70)
               << obs.mid(70, 70);
        m_run->entradas->writeLine(layouts::torresTirEntradas().junta(campos));
        m_entradaEscrita = true;
    }
}

MoradaEntrega ProAlliance::LeMoradaEntrega(const RecordSet &rs) const
{
    const int r = rs.position();
    return {TextoDeNulo(rs.value(r, u"MoradaDescr"_s)), TextoDeNulo(rs.value(r, u"MoradaMorada"_s)),
            TextoDeNulo(rs.value(r, u"MoradaLocal"_s)),
            TextoDeNulo(rs.value(r, u"MoradaCdPostal"_s)),
            TextoDeNulo(rs.value(r, u"MoradaPais"_s))};
}

void ProAlliance::AddSaidas(const RecordSet &rs)
{
    RecordSet linha = rs;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString obs = LimpaTexto(ValorTextoVazio(rs.value(r, u"ExpObs"_s)));
        QStringList campos{texto(rs, r, u"ExpAlbOrd"_s, 10), QString(),
                           texto(rs, r, u"ExpDesDes"_s, 40)};
        if (!ValorTextoVazio(rs.value(r, u"OndeEntregaMercadoria"_s)).trimmed().isEmpty()) {
            linha.setPosition(r);
            const MoradaEntrega m = LeMoradaEntrega(linha);
            campos << m.Morada.left(50) << LimpaCodigoPostal(m.cdPostal) << m.Local.left(45)
                   << CodigoPais(m.pais);
        } else {
            campos << texto(rs, r, u"ExpDesDom"_s, 50)
                   << LimpaCodigoPostal(ValorTextoVazio(rs.value(r, u"ExpDespos"_s)))
                   << texto(rs, r, u"ExpDesPob"_s, 45)
                   << CodigoPais(ValorTextoVazio(rs.value(r, u"Pais"_s)));
        }
        campos << texto(rs, r, u"ExpdesTe"_s, 15) << texto(rs, r, u"ExpDesNIF"_s, 12)
               << TraCod.left(2) << texto(rs, r, u"AlArtCod"_s, 15);
        campos << camposStock(rs, r);
        campos << FormataData(QString()) << MerCod.left(2);
        // Cash on delivery only for the configured payment method; an
        // unconfigured method charges nobody.
        const QString meio = ValorTextoVazio(rs.value(r, u"MeioPagamento"_s)).toUpper();
        const bool cobranca =
            !m_modoPagamento.trimmed().isEmpty() && meio == m_modoPagamento.toUpper();
        campos << (cobranca ? FormataNumero(rs.value(r, u"TotalDoc"_s), 17) : FormataNumero(0, 17));
        campos << FormataData(rs.value(r, u"ExpDatEtd"_s)) << obs.mid(0, 70) << obs.mid(70, 70);
        m_run->saidas->writeLine(layouts::torresTirSaidas().junta(campos));
        m_saidaEscrita = true;
    }
}

bool ProAlliance::AdicionaFicheiro(const QString &Ficheiro)
{
    const QString caminho = Ficheiro.trimmed();
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return false;
    m_anexos << caminho;
    if (m_run)
        m_run->run.registaAnexo(caminho);
    return true;
}

bool ProAlliance::Ficheiros_Fechar(bool PodeEnviar)
{
    if (!m_run) {
        if (m_erro.isEmpty())
            m_erro = u"Os ficheiros não estão abertos."_s;
        return false;
    }
    try {
        if (m_run->proximo < m_run->fimLote)
            throw ErroExportacao(
                u"Há documentos numerados que não foram exportados: a exportação não foi gravada."_s);
        m_run->libertaInstrucoes();
        m_ficheiros = m_run->run.conclui();
        m_idExecucao = m_run->run.id();
        m_run.reset();
    } catch (const std::exception &e) {
        falha(e, u"Ficheiros_Fechar"_s);
        return false;
    }
    if (!m_entradaEscrita)
        comunica(u"O ficheiro de entradas esta vazio !"_s, TipoMensagem::Simples);
    if (!m_saidaEscrita)
        comunica(u"O ficheiro de saidas esta vazio !"_s, TipoMensagem::Simples);
    if (!PodeEnviar) {
        comunica(u"Não foram selecionados documentos para exportar !"_s, TipoMensagem::Erro);
        return true;
    }
    if (!enviar)
        return true;
    if (!m_entrega.envia(m_idExecucao, m_ficheiros + m_anexos)) {
        m_erro = u"os ficheiros foram gravados e os documentos numerados, mas o envio por FTP não "
                 "terminou: %1"_s.arg(m_entrega.motivo());
        return false;
    }
    return true;
}

bool ProAlliance::reenviaExecucao(qint64 id)
{
    m_erro.clear();
    exports::Execucao e;
    bool entregue = false;
    try {
        entregue = m_entrega.reenvia(id, &e);
    } catch (const std::exception &erro) {
        falha(erro, u"reenvia"_s);
        return false;
    }
    m_ficheiros.clear();
    m_anexos.clear();
    for (const exports::FicheiroRegistado &f : std::as_const(e.ficheiros))
        (f.anexo ? m_anexos : m_ficheiros) << f.caminho;
    m_idExecucao = id;
    if (!entregue) {
        m_erro =
            u"Nem todos os ficheiros da exportação %1 foram enviados por FTP: %2"_s.arg(id).arg(
                m_entrega.motivo());
        return false;
    }
    return true;
}

QString ProAlliance::avisoEntregaFalhada() const
{
    if (m_entrega.motivos().isEmpty())
        return {};
    const QStringList todos = m_entrega.ficheiros();
    const QString pasta =
        todos.isEmpty() ? QString()
                        : QDir::toNativeSeparators(QFileInfo(todos.constFirst()).absolutePath());
    return u"Os ficheiros não foram todos enviados por FTP para %1:\n%2\n\n"
           "Ficaram guardados em %3 e os documentos ficaram numerados e marcados como "
           "exportados.\n\n"
           "Verifique a ligação e a configuração do servidor FTP e use «Reenviar» para os enviar de novo."_s
               .arg(m_entrega.destino(), m_entrega.motivos().join(u'\n'), pasta);
}

QString ProAlliance::TextoDeNulo(const QVariant &v)
{
    return sTrataNulos(v);
}

QString ProAlliance::FormataData(const QVariant &v)
{
    if (sTrataNulos(v).trimmed().isEmpty())
        return QString();
    const QDateTime dt = Db::readDateTime(v);
    if (!dt.isValid())
        return QString();
    return formatDate(dt, u"yyyy/mm/dd"_s).replace(u'-', u'/');
}

QString ProAlliance::FormataNumero(const QVariant &v, int n)
{
    return formatNumber(Decimal::fromVariant(v).value_or(Decimal()), u"#####0.#0"_s)
        .replace(u',', u'.')
        .right(n);
}

QString ProAlliance::CodigoPais(const QString &codigo)
{
    if (codigo == u"PT"_s)
        return u"10"_s;
    if (codigo == u"ES"_s)
        return u"11"_s;
    return QString();
}

QString ProAlliance::LimpaCodigoPostal(const QString &texto)
{
    return QString(texto).remove(u'-');
}

QString ProAlliance::LimpaTexto(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() >= 1 && c.unicode() <= 31)
            continue;
        out += c == u';' ? u',' : c;
    }
    return out;
}

namespace {

// Torres Tir numbers and writes the chosen documents, each with the PDF the
// operator attached (the listing's "PDF" column or the command line's).
// Files kept but not all sent count as exported and not delivered.
class DiaProAlliance : public EscritorDiaSobre<ProAlliance>
{
public:
    DiaProAlliance() : EscritorDiaSobre(std::make_unique<ProAlliance>()) {}
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) override
    {
        if (!m_w->ListaDocumentos(dia, m_dog, m_cple, m_grDoc, m_taDoc, rs))
            return false;
        // A numbered document went out already: the unattended export takes
        // it again only when asked to; the screen lists it to be sent again.
        if (!incluirEnviados) {
            for (int r = rs.RecordCount() - 1; r >= 0; --r)
                if (ProAlliance::numerado(rs, r))
                    rs.removeRow(r);
            rs.MoveFirst();
        }
        return true;
    }
    QStringList colunasResumo() const override { return {u"Nome"_s, u"Processo"_s}; }
    QStringList colunasEscondidas() const override { return {u"Serie"_s, u"Ano"_s}; }

    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes,
                 const std::function<void(int, int)> &progresso) override
    {
        m_entregue = false;
        if (opcoes.semEnvio)
            m_w->enviar = false;
        if (!m_w->Ficheiros_Abrir(m_dog, m_cple))
            return false;
        struct Documento {
            QString tipo, numero, serie, ano;
        };
        QList<Documento> documentos;
        for (const int r : linhas)
            documentos.append(
                {sTrataNulos(rs.value(r, u"Tipo"_s)), sTrataNulos(rs.value(r, u"Número"_s)),
                 sTrataNulos(rs.value(r, u"Serie"_s)), sTrataNulos(rs.value(r, u"Ano"_s))});
        for (const Documento &d : std::as_const(documentos))
            m_w->AnunciaDocumento(d.tipo, d.numero, d.serie, d.ano, d.tipo == m_taDoc);
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const int r = linhas.at(i);
            const Documento &d = documentos.at(i);
            progresso(int(i) + 1, int(linhas.size()));
            if (!m_w->SincDoc(d.tipo, d.numero, d.serie, d.ano, d.tipo == m_taDoc))
                return false; // reported by the writer; nothing of the export is kept
            const auto k = chave(rs, r);
            const QString pdf = k ? opcoes.anexos.value(k->texto()) : QString();
            m_w->AdicionaFicheiro(pdf.isEmpty() ? ValorTextoVazio(rs.value(r, u"PDF"_s)) : pdf);
        }
        m_entregue = m_w->Ficheiros_Fechar(!linhas.isEmpty());
        return m_entregue || !m_w->ficheiros().isEmpty();
    }
    bool entregue() const override { return m_entregue; }
    bool reenviaExecucao(qint64 id) override
    {
        m_entregue = m_w->reenviaExecucao(id);
        return m_entregue;
    }
    EntregaExecucao *entrega() override { return &m_w->entrega(); }
    // The writer leaves its failed transfer to its owner to tell.
    QString avisoEntregaFalhada() const override { return m_w->avisoEntregaFalhada(); }

protected:
    std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const override
    {
        return exports::chaveDaLinha(rs, row, u"Ano"_s, u"Tipo"_s, u"Serie"_s, u"Número"_s);
    }

private:
    QString m_dog, m_cple, m_grDoc, m_taDoc;
    bool m_entregue = false;
};

} // namespace

std::unique_ptr<EscritorDia> criaEscritorDiaTorresTir()
{
    return std::make_unique<DiaProAlliance>();
}

} // namespace zunedi::carriers
