/*
 * Writes the Urbanos export: the fixed-width delivery-note (_DN_) and material-master (_MM_)
 * files, plus a Control_ CSV. A subclass that turns off `ficheirosFixos` writes only the control
 * file. The expected order of calls is `ListaDocumentos`, then `Ficheiros_Abrir`, which creates
 * the `Execucao` holding the run, files and moment. Then come an optional `anunciaDocumentos`, one
 * `SincDoc` per document, and `Ficheiros_Fechar`, which writes the trailers, concludes the run and
 * hands the files to `m_entrega`. Announced documents are read in batches with prepared
 * statements. Any exception passes through `falha`, which drops the open `Execucao`. `reenvia`
 * sends an earlier export again, found from the journal or from the files on disk.
 */
#include "core/carriers/cl_urbanos.h"

#include "core/carriers/consultasurbanos.h"
#include "core/carriers/layoutsseparados.h"
#include "core/carriers/layouturbanos.h"
#include "core/exports/diario.h"
#include "core/exports/execucaoexportacao.h"
#include "core/platform/clock.h"
#include "core/platform/conversions.h"
#include "core/platform/db.h"
#include "core/platform/decimal.h"
#include "core/platform/fixedrecord.h"
#include "core/platform/folders.h"
#include "core/platform/formats.h"
#include "core/platform/partnerfile.h"
#include "core/platform/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

namespace {

const QString Transportadora = QStringLiteral("URBANOS");

// Whether header row `r` names a document with qualifying lines.
bool temLinhas(const RecordSet &cabecalhos, int r)
{
    // A header has qualifying lines when its "Linhas" count is above the default Currency value.
    return ValorLongo(cabecalhos.value(r, QStringLiteral("Linhas"))) > Currency();
}

bool ehNumero(const QVariant &v)
{
    // Only these numeric types, Currency and Decimal count as numbers. A string holding digits
    // does not, so `comoTexto` writes it unchanged and the "D" format still tries to read it as a
    // date.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Currency>() ||
               v.metaType() == QMetaType::fromType<Decimal>();
    }
}

// A value as text, numbers as the system writes them; NULL is "".
QString comoTexto(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (ehNumero(v)) {
        if (const auto d = Decimal::fromVariant(v))
            return plainNumber(*d, QLocale::system());
    }
    // Dates use the system locale's short format, so the control file's dates follow the machine's
    // settings.
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate)
        return QLocale::system().toString(Db::readDateTime(v), QLocale::ShortFormat);
    return sTrataNulos(v);
}

QString TextoDeNulo(const QVariant &v)
{
    return sTrataNulos(v);
}

// Control characters out, ";" made "," so the control file keeps its columns.
QString LimpaTexto(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        // Codes 1 to 31 are dropped, which includes tab, CR and LF, so a remark can't split a
        // line. Code 0 is outside the range and stays.
        if (c.unicode() >= 1 && c.unicode() <= 31)
            continue;
        out += c == u';' ? u',' : c;
    }
    return out;
}

// Locality: the city, with the postal-code description after "/" when there is one.
QString localidade(const QVariant &cidade, const QVariant &descricao)
{
    // For example, "Porto" with a NULL description gives "Porto", and "Porto" with "Porto Norte"
    // gives "Porto/Porto Norte". An empty but non-NULL description gives "Porto/".
    if (descricao.isNull())
        return TextoDeNulo(cidade);
    return TextoDeNulo(cidade) + u'/' + TextoDeNulo(descricao);
}

QString A(const QVariant &v, int n)
{
    // In "A" format the decimals argument is not used, hence the 0.
    return cl_urbanos::FormataCampo(v, QStringLiteral("A"), qint16(n), 0);
}

QString N(const QVariant &v, int n, int d)
{
    return cl_urbanos::FormataCampo(v, QStringLiteral("N"), qint16(n), qint16(d));
}

// A record of the Urbanos files, with the ways their fields are written:
// every field is found by name in the record's description, which gives its
// position and length.
class RegistoUrbanos : public FixedRecord
{
public:
    explicit RegistoUrbanos(const LayoutRegisto &layout) : FixedRecord(layout) {}

    /// Text, blank-padded to the field.
    void texto(QStringView nome, const QVariant &v)
    {
        // The field's length comes from the record's layout, so the caller never passes a width.
        const CampoLayout &f = campo(nome);
        put(f, A(v, f.comprimento));
    }
    /// Number zero-padded to the field, with `decimais` after a point.
    void numero(QStringView nome, const QVariant &v, int decimais)
    {
        const CampoLayout &f = campo(nome);
        // `FormataCampo` takes the count of whole digits. A 10-character field with 2 decimals
        // therefore asks for 7 whole digits, and 7 + 2 + 1 = 10 fills it exactly.
        put(f, N(v, decimais > 0 ? f.comprimento - decimais - 1 : f.comprimento, decimais));
    }
    /// One of FormataCampo's own formats ("D", "N1000"), at the field's length.
    void formato(QStringView nome, const QVariant &v, const QString &fmt)
    {
        const CampoLayout &f = campo(nome);
        put(f, cl_urbanos::FormataCampo(v, fmt, qint16(f.comprimento), 0));
    }
    /// Text already made to measure.
    void cru(QStringView nome, const QString &t) { put(nome, t); }
};

} // namespace

// Documents read together: their headers and their item lines, and where
// each document's rows are.
struct cl_urbanos::Lote {
    // The range `inicio`..`fim` is half-open over `anunciados`. A batch read alone keeps both at
    // 0.
    qsizetype inicio = 0; ///< position of its first document among those announced
    qsizetype fim = 0;
    RecordSet cabecalhos;
    RecordSet linhas;
    // A document stays at -1 when its key returned no header row.
    QList<int> cabecalhoDe;     ///< per document: its header row, -1 when it is gone
    QList<QList<int>> linhasDe; ///< per document: its item rows, in line order
};

// The open export: its run (files and stamps), the files, the documents
// announced and the batch read last.
struct cl_urbanos::Execucao {
    Execucao(Db &db, int tipo, const exports::ContextoExecucao &contexto) : run(db, tipo, contexto)
    {
    }
    ExecucaoExportacao run;
    PartnerFile *entregas = nullptr;
    PartnerFile *artigos = nullptr;
    PartnerFile *controlo = nullptr;
    QDateTime momento;
    QList<exports::ChaveDocumento> anunciados;
    // The search for the next document starts here, so documents synchronised in the announced
    // order are found without rescanning.
    qsizetype seguinte = 0; ///< the announced document expected next
    Lote lote;
    Lote avulso; ///< a document that was not announced, read alone
    /// The statements of a full batch and of a lone document, prepared once
    /// (after the run, so they are freed before it).
    std::map<QString, Db::Statement> preparadas;
};

cl_urbanos::cl_urbanos(QObject *parent) : QObject(parent) {}
cl_urbanos::~cl_urbanos() = default;

QString cl_urbanos::nomeClasse() const
{
    return QStringLiteral("cl_urbanos");
}

void cl_urbanos::falha(const std::exception &e, const QString &funcao)
{
    m_exec.reset(); // a failed export keeps no file and no stamp
    reportaExcepcao(e, funcao);
}

bool cl_urbanos::leConfiguracao()
{
    // This marks the configuration as read, so `Ficheiros_Abrir` doesn't read it again after a
    // listing.
    m_cfg = config::LeConfiguracaoUrbanos(ficheiroConfiguracao);
    m_cfgLida = true;
    // The column name is built into the SQL text: only 1..99 is accepted.
    const auto campo = ExecucaoExportacao::campoLivre(m_cfg.CampoLivre);
    if (!campo)
        throw ErroExportacao(
            QStringLiteral(
                "O «Campo Livre Nº» configurado (%1) não é válido: indique um número de 1 a 99.")
                .arg(m_cfg.CampoLivre));
    m_campo = *campo;
    return true;
}

QString cl_urbanos::FormataCampo(const QVariant &valor, const QString &formato, qint16 tamanho,
                                 qint16 decimais, QString *aviso)
{
    // Format codes are matched without regard to case.
    const QString f = formato.toUpper();
    if (f == u"A") {
        // The text is left-justified and truncated to `tamanho`, so the result is always exactly
        // that long.
        return comoEscrito(comoTexto(valor)).leftJustified(tamanho, u' ', true);
    }
    if (f == u"N") {
        // With `tamanho` 7 and 2 decimals the width is 10 and the pattern "#######.00". A value of
        // 12.5 gives "12.50" and then "0000012.50". An unreadable or NULL value gives 10 zeros.
        const int largura = decimais < 1 ? tamanho : tamanho + decimais + 1;
        const auto d = Decimal::fromVariant(valor);
        if (!d)
            return QString(largura, u'0');
        QString padrao(tamanho, u'#');
        if (decimais >= 1)
            padrao += u'.' + QString(decimais, u'0');
        const QString t = QString(largura, u'0') + formatNumber(*d, padrao, QLocale::c());
        return t.right(largura).replace(u',', u'.');
    }
    if (f == u"N100" || f == u"N1000") {
        const auto d = Decimal::fromVariant(valor);
        if (!d)
            return QString(tamanho, u'0');
        // Rounded down (towards minus infinity), from the stored value: grams
        // are never rounded up, not even by a first rounding to fewer places.
        const Decimal inteiro =
            d->scaled(f == u"N100" ? 2 : 3).rounded(0, Decimal::Rounding::Floor);
        return QString(QString(tamanho, u'0') + inteiro.toPlainString()).right(tamanho);
    }
    if (f == u"D") {
        const QDateTime d =
            valor.isNull() || ehNumero(valor) ? QDateTime() : Db::readDateTime(valor);
        return d.isValid() ? formatDate(d, QStringLiteral("yyyymmdd")) : QString(8, u' ');
    }
    // An unknown format answers an empty string, and the notice is set only when the caller asked
    // for one.
    if (aviso)
        *aviso = QStringLiteral("falta formato");
    return {};
}

bool cl_urbanos::ListaDocumentos(const QDate &data, bool incluirEnviados, RecordSet &rs)
{
    m_erro.clear();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        // The listing always re-reads the configuration, so the free-field number and filters
        // follow the latest settings.
        leConfiguracao();
        const QString sql = urbanos::consultas::listagem(m_campo, incluirEnviados);
        const QVariantList params = urbanos::consultas::parametrosListagem(m_cfg, data);
        const RecordSet q = bd->query(sql, params);
        QVector<QVector<QVariant>> linhas;
        linhas.reserve(q.RecordCount());
        for (int r = 0; r < q.RecordCount(); ++r)
            linhas.push_back(q.row(r));
        // The listing's own column names, accents included.
        rs = RecordSet({QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Código"),
                        QStringLiteral("Cliente"), QStringLiteral("Total"), QStringLiteral("Serie"),
                        QStringLiteral("Ano")},
                       std::move(linhas));
        rs.MoveFirst();
        return true;
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("ListaDocumentos"));
    }
    return false;
}

bool cl_urbanos::Ficheiros_Abrir()
{
    m_erro.clear();
    // Anything left from an earlier export is dropped, including its open run, file list, delivery
    // flag and file to open.
    m_exec.reset();
    m_ficheiros.clear();
    m_entregue = false;
    m_paraAbrir.clear();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        if (!m_cfgLida)
            leConfiguracao();
        const QString pasta = config::LeDirectoria(ficheiroConfiguracao).trimmed();
        if (pasta.isEmpty())
            throw ErroExportacao(QStringLiteral("A directoria de ficheiros não está configurada."));
        // Only the Urbanos files are named after the company.
        if (ficheirosFixos() &&
            (m_cfg.NomeEmpresa.contains(u'/') || m_cfg.NomeEmpresa.contains(u'\\')))
            throw ErroExportacao(QStringLiteral("O «Nome da Empresa» não pode conter \"/\" nem "
                                                "\"\\\": faz parte dos nomes dos ficheiros."));

        m_linhas = 0;
        m_documentos = 0;
        std::unique_ptr<Execucao> exec;
        // Each attempt builds a fresh `Execucao`, and assigning it drops the previous one. When
        // any file name is already taken, the moment moves past that second and every name is
        // built again.
        QDateTime momento = Clock::now();
        // Files named after a second an earlier run already used are named
        // again once the clock has passed it.
        for (;; momento = Clock::aposSegundo(momento)) {
            exec = std::make_unique<Execucao>(*bd, ficheirosFixos() ? config::Urbanos : config::TAS,
                                              contexto);
            exec->momento = momento;
            const QString hora = formatDate(exec->momento, QStringLiteral("yyyymmddhhMMss"));
            const QString data8 = formatDate(exec->momento, QStringLiteral("yyyymmdd"));
            const QString hora6 = formatDate(exec->momento, QStringLiteral("hhMMss"));
            // This builds the opening record each fixed file starts with, naming the file's kind
            // and the run's date and time.
            auto inicio = [&](const QString &tipoFicheiro) {
                RegistoUrbanos r(urbanos::registoFIL());
                r.texto(u"Empresa", m_cfg.NomeEmpresa);
                r.texto(u"Transportadora", Transportadora);
                r.texto(u"TipoFicheiro", tipoFicheiro);
                r.cru(u"Data", data8);
                r.cru(u"Hora", hora6);
                return r.text();
            };
            if (ficheirosFixos()) {
                exec->entregas = &exec->run.abreFicheiro(
                    juntaPasta(pasta, m_cfg.NomeEmpresa + QStringLiteral("_DN_") + hora +
                                          QStringLiteral("_SP")));
                exec->entregas->writeLine(inicio(QStringLiteral("DELIVERYNOTES")));
                exec->artigos = &exec->run.abreFicheiro(
                    juntaPasta(pasta, m_cfg.NomeEmpresa + QStringLiteral("_MM_") + hora +
                                          QStringLiteral("_SP")));
                exec->artigos->writeLine(inicio(QStringLiteral("MATERIALMASTER")));
            }
            exec->controlo = &exec->run.abreFicheiro(
                juntaPasta(pasta, QStringLiteral("Control_") + hora + QStringLiteral(".csv")));
            // The control file always gets its header line, in both the fixed and the control-only
            // export.
            exec->controlo->writeLine(layouts::controlo().cabecalho());
            if (!exec->run.nomeOcupado())
                break;
        }
        m_exec = std::move(exec);
        return true;
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("Ficheiros_Abrir"));
    }
    return false;
}

void cl_urbanos::anunciaDocumentos(const QList<exports::ChaveDocumento> &documentos)
{
    // Without an open export the announcement is ignored, and every document is then read alone.
    if (!m_exec)
        return;
    m_exec->anunciados = documentos;
    m_exec->seguinte = 0;
    // The batch is emptied so that the first `leDocumento` after a new announcement reads a fresh
    // one.
    m_exec->lote = Lote();
}

RecordSet cl_urbanos::consulta(const QString &sql, int documentos, const QVariantList &valores)
{
    // Only single documents and full batches use prepared statements, keyed by their SQL text. A
    // shorter final batch runs as a plain query.
    if (documentos != 1 && documentos != SqlDialect::LoteDocumentos)
        return bd->query(sql, valores);
    auto it = m_exec->preparadas.find(sql);
    if (it == m_exec->preparadas.end())
        it = m_exec->preparadas.emplace(sql, bd->prepare(sql)).first;
    return it->second.query(valores);
}

cl_urbanos::Lote cl_urbanos::leLote(const QList<exports::ChaveDocumento> &documentos)
{
    Lote lote;
    const int n = int(documentos.size());
    lote.cabecalhoDe.fill(-1, n);
    lote.linhasDe.resize(n);
    const SqlDialect dialecto(bd->engine());
    QVariantList chaves;
    namespace q = urbanos::consultas;
    const QStringList &colunasLote = q::colunasLote();
    chaves.reserve(n * colunasLote.size());
    for (int i = 0; i < n; ++i) {
        const exports::ChaveDocumento &k = documentos.at(i);
        // Each document adds five values: its position in the batch, then its type, series, number
        // and year. The slices taken further down assume `colunasLote` has that many columns.
        chaves << i << k.tipo << k.serie << k.numero << k.ano;
    }
    lote.cabecalhos =
        consulta(dialecto.comTabela(q::tabelaLote(), colunasLote, n) + q::cabecalhos(), n, chaves);
    const int ordem = lote.cabecalhos.columnIndex(QStringLiteral("Ordem"));
    for (int r = 0; r < lote.cabecalhos.RecordCount(); ++r) {
        const int i = lote.cabecalhos.value(r, ordem).toInt();
        // Only positions inside the batch are kept, and the first header row for each position
        // wins.
        if (i >= 0 && i < n && lote.cabecalhoDe.at(i) < 0)
            lote.cabecalhoDe[i] = r;
    }
    // Without the fixed files no item lines are needed, since only the control line is written.
    if (!ficheirosFixos())
        return lote;

    // Item lines only of the documents that will be written.
    QVariantList escritos;
    for (int i = 0; i < n; ++i)
        if (lote.cabecalhoDe.at(i) >= 0 && temLinhas(lote.cabecalhos, lote.cabecalhoDe.at(i)))
            escritos << chaves.mid(i * colunasLote.size(), colunasLote.size());
    if (escritos.isEmpty())
        return lote;
    const int m = int(escritos.size() / colunasLote.size());
    lote.linhas = consulta(
        dialecto.comTabela(q::tabelaLote(), colunasLote, m) + q::linhas(dialecto), m, escritos);
    const int ordemLinha = lote.linhas.columnIndex(QStringLiteral("Ordem"));
    const int qualificada = lote.linhas.columnIndex(QStringLiteral("Qualificada"));
    for (int r = 0; r < lote.linhas.RecordCount(); ++r) {
        const int i = lote.linhas.value(r, ordemLinha).toInt();
        // Rows not marked Qualificada = 1 are left out. The rest keep the query's order.
        if (i >= 0 && i < n && lote.linhas.value(r, qualificada).toInt() == 1)
            lote.linhasDe[i] << r;
    }
    return lote;
}

std::pair<const cl_urbanos::Lote &, int>
cl_urbanos::leDocumento(const exports::ChaveDocumento &documento)
{
    Execucao &e = *m_exec;
    qsizetype p = e.seguinte;
    while (p < e.anunciados.size() && !(e.anunciados.at(p) == documento))
        ++p;
    // A document outside the announced list is read on its own into `avulso`, and `seguinte`
    // doesn't move.
    if (p == e.anunciados.size()) {
        e.avulso = leLote({documento});
        return {e.avulso, 0};
    }
    e.seguinte = p + 1;
    // The batch read last ends before p (batches only move forward).
    if (p >= e.lote.fim) {
        const qsizetype fim = std::min(e.anunciados.size(), p + SqlDialect::LoteDocumentos);
        e.lote = leLote(e.anunciados.mid(p, fim - p));
        e.lote.inicio = p;
        e.lote.fim = fim;
    }
    // The reference points into `m_exec` and stays valid only until the next `leDocumento`
    // replaces that batch.
    return {e.lote, int(p - e.lote.inicio)};
}

bool cl_urbanos::SincDoc(const QString &tipo, const QString &numero, const QString &serie,
                         const QString &ano)
{
    // Without open files, the error is set directly and `falha` is not called, so nothing is
    // reset.
    if (!m_exec) {
        m_erro = QStringLiteral("Os ficheiros não estão abertos.");
        return false;
    }
    try {
        bool okNum = false, okAno = false;
        const qint64 num = numero.trimmed().toLongLong(&okNum);
        const int an = ano.trimmed().toInt(&okAno);
        if (!okNum || !okAno)
            throw ErroExportacao(
                QStringLiteral("Documento inválido: %1/%2/%3/%4").arg(tipo, serie, numero, ano));
        // The key is built as year, type, series and number, and must compare equal to the
        // announced key.
        const auto [lote, i] = leDocumento({an, tipo, serie, num});
        const int linhaCab = lote.cabecalhoDe.at(i);
        // A document without qualifying lines (or gone) is not exported.
        if (linhaCab < 0 || !temLinhas(lote.cabecalhos, linhaCab))
            return true;
        // Column names as literals: a look-up builds no text.
        auto c = [&](const QString &coluna) { return lote.cabecalhos.value(linhaCab, coluna); };

        // For example, type "FACT" with number 123 gives "FA123".
        const QString numeroEntrega = tipo.left(2) + QString::number(num);
        // The delivery address is used only when its street is non-empty. Otherwise name, address,
        // postcode and description come from the customer.
        const bool temEntrega = !TextoDeNulo(c(u"EntMorada"_s)).isEmpty();
        const bool ehGuiaRemessa = tipo == m_cfg.GuiaRemessa;
        const QVariant nome = temEntrega ? c(u"EntNome"_s) : c(u"Nome"_s);
        const QVariant morada = temEntrega ? c(u"EntMorada"_s) : c(u"Morada"_s);
        const QVariant codPost = temEntrega ? c(u"EntCodPost"_s) : c(u"CodPost"_s);
        const QVariant descricao =
            temEntrega ? c(u"EntDescricaoPostal"_s) : c(u"DescricaoPostal"_s);

        if (ficheirosFixos()) {
            // This counts documents for the L03 trailer. The TAS export does not count them.
            ++m_documentos;
            const QDateTime criacao = Db::readDateTime(c(u"Data"_s));
            RegistoUrbanos r(urbanos::registoL01());
            r.texto(u"NumeroEntrega", numeroEntrega);
            r.texto(u"Indicador", QStringLiteral("N"));
            if (!ehGuiaRemessa)
                r.numero(u"ValorTotal", c(u"TotalValue"_s), 2);
            r.numero(u"Peso", c(u"Peso"_s), 3);
            r.texto(u"UnidadePeso", m_cfg.UnidadePeso);
            r.numero(u"Volume", c(u"Volume"_s), 3);
            r.texto(u"UnidadeVolume", m_cfg.UnidadeVolume);
            r.formato(u"DataDocumento", c(u"Data"_s), QStringLiteral("D"));
            // The delivery date is two days after the document date, and a NULL or unreadable date
            // gives 8 blanks.
            r.formato(u"DataEntrega", criacao.isValid() ? QVariant(criacao.addDays(2)) : QVariant(),
                      QStringLiteral("D"));
            r.texto(u"Pacotes", c(u"Pacotes"_s));
            // For a delivery note (GuiaRemessa), the value, currency value and reserved fields are
            // not written.
            if (!ehGuiaRemessa) {
                r.numero(u"ValorMoeda", c(u"TotalValue"_s), 2);
                r.texto(u"Reservado", QString());
            }
            r.texto(u"Moeda", QStringLiteral("EUR"));
            r.texto(u"CodigoFixo", QStringLiteral("10"));
            r.texto(u"Cliente", c(u"Terceiro"_s));
            r.texto(u"Nome", c(u"Nome"_s));
            r.texto(u"Morada", c(u"Morada"_s));
            r.texto(u"CodigoPostal", c(u"CodPost"_s));
            r.texto(u"Localidade", localidade(c(u"Localidade"_s), c(u"DescricaoPostal"_s)));
            r.texto(u"Pais", c(u"Pais"_s));
            r.texto(u"Contribuinte", c(u"Contribuinte"_s));
            r.texto(u"Destinatario", c(u"Terceiro"_s));
            // Delivery block: the delivery address, or the customer's own when
            // the document has none (or one without street).
            r.texto(u"EntNome", nome);
            r.texto(u"EntMorada", morada);
            r.texto(u"EntCodigoPostal", codPost);
            if (temEntrega) {
                r.texto(u"EntLocalidade",
                        localidade(c(u"EntLocalidade"_s), c(u"EntDescricaoPostal"_s)));
                r.texto(u"EntPais", c(u"EntPais"_s));
                r.texto(u"EntTelefone", c(u"EntTelefone"_s));
                r.texto(u"EntFax", c(u"EntFax"_s));
                r.texto(u"EntTelemovel", c(u"EntTelemovel"_s));
            } else {
                r.texto(u"EntLocalidade", localidade(c(u"Localidade"_s), c(u"DescricaoPostal"_s)));
                r.texto(u"EntPais", c(u"Pais"_s));
                r.texto(u"EntTelefone", c(u"Telefone"_s));
                r.texto(u"EntFax", c(u"Fax"_s));
                r.texto(u"EntTelemovel", c(u"Telemovel"_s));
            }
            r.texto(u"EntContribuinte", c(u"Contribuinte"_s));
            r.texto(u"Observacoes", LimpaTexto(TextoDeNulo(c(u"Observacoes"_s))));
            r.texto(u"Empresa", m_cfg.NomeEmpresa);
            m_exec->entregas->writeLine(r.text());
        }

        // Every text that reaches the control line is cleaned, so a ";" in a
        // name cannot shift its columns.
        const QStringList controlo{
            A(numeroEntrega, 10),
            A(c(u"Terceiro"_s), 10),
            LimpaTexto(TextoDeNulo(nome).trimmed()),
            comoTexto(c(u"ValorMerc"_s)),
            LimpaTexto(TextoDeNulo(morada)),
            LimpaTexto(TextoDeNulo(codPost)),
            LimpaTexto(TextoDeNulo(descricao)),
            comoTexto(c(u"Pacotes"_s)),
            LimpaTexto(TextoDeNulo(c(u"Observacoes"_s))),
        };
        m_exec->controlo->writeLine(layouts::controlo().junta(controlo));

        if (ficheirosFixos()) {
            // Item numbers restart at 1 for each document.
            int item = 0;
            for (const int linha : lote.linhasDe.at(i)) {
                auto l = [&](const QString &coluna) { return lote.linhas.value(linha, coluna); };
                ++m_linhas;
                ++item;
                const QVariant artigo = l(u"Artigo"_s);
                const QString barras = TextoDeNulo(l(u"CodigoBarras"_s));
                // The quantity is read once and used as the divisor for the unit price below.
                const Currency qtd = cTrataNulos(l(u"Quantidade"_s));
                RegistoUrbanos r(urbanos::registoL02());
                r.texto(u"NumeroEntrega", numeroEntrega);
                r.numero(u"Item", item, 0);
                r.texto(u"Artigo", artigo);
                r.texto(u"Descricao", l(u"Descricao"_s));
                r.numero(u"Quantidade", l(u"Quantidade"_s), 3);
                r.texto(u"Unidade", QStringLiteral("PCE"));
                r.texto(u"CodigoBarras", barras);
                r.numero(u"PesoTotal", l(u"PesoTotal"_s), 3);
                // A line without a value has no unit value: the field is all zeros.
                const QVariant valor = l(u"Valor"_s);
                // The unit price is the line value divided by the quantity. For example, a value
                // of 30 over 4 pieces gives 7.50.
                r.numero(
                    u"PrecoUnitario",
                    valor.isNull() ? QVariant() : QVariant::fromValue(cTrataNulos(valor) / qtd), 2);
                r.texto(u"UnidadePeso", m_cfg.UnidadePeso);
                r.numero(u"Volume", l(u"Volume"_s), 3);
                r.texto(u"UnidadeVolume", m_cfg.UnidadeVolume);
                m_exec->entregas->writeLine(r.text());

                RegistoUrbanos p1(urbanos::registoPC1());
                p1.texto(u"Artigo", artigo);
                p1.texto(u"Unidade", QStringLiteral("PCE"));
                // Unit weight and volume use the N1000 format, floored in thousandths, while the
                // line's total weight uses three decimals.
                p1.formato(u"PesoUnitario", l(u"PesoUnitario"_s), QStringLiteral("N1000"));
                p1.formato(u"VolumeUnitario", l(u"VolumeUnitario"_s), QStringLiteral("N1000"));
                for (const auto *reservado :
                     {u"Reservado1", u"Reservado2", u"Reservado3", u"Reservado4"})
                    p1.numero(reservado, 0, 0);
                p1.texto(u"Descricao", l(u"Descricao"_s));
                m_exec->artigos->writeLine(p1.text());

                RegistoUrbanos p2(urbanos::registoPC2());
                p2.texto(u"Artigo", artigo);
                p2.texto(u"CodigoBarras", barras);
                m_exec->artigos->writeLine(p2.text());
            }
        }
        // The stamp is written after every line of the document, in the configured free field,
        // with the run's date.
        m_exec->run.marcaCampo(m_campo, an, tipo, serie, num,
                               formatDate(m_exec->momento, QStringLiteral("dd-mm-yyyy")));
        return true;
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("SincDoc"));
    }
    return false;
}

bool cl_urbanos::Ficheiros_Fechar(bool exportou)
{
    if (!m_exec) {
        // An error already recorded, such as one from a failed `Ficheiros_Abrir`, is kept.
        if (m_erro.isEmpty())
            m_erro = QStringLiteral("Os ficheiros não estão abertos.");
        return false;
    }
    try {
        if (ficheirosFixos()) {
            const QString data8 = formatDate(m_exec->momento, QStringLiteral("yyyymmdd"));
            const QString hora6 = formatDate(m_exec->momento, QStringLiteral("hhMMss"));
            // The counters are wide; the trailer fields keep their widths.
            auto fim = [&](const LayoutRegisto &layout, QStringView contador, int segundo) {
                RegistoUrbanos r(layout);
                // The L03 trailer gets the item-line count and the document count. The PC9 trailer
                // gets the item-line count in both of its counters.
                r.numero(u"Linhas", m_linhas, 0);
                r.numero(contador, segundo, 0);
                r.cru(u"Data", data8);
                r.cru(u"Hora", hora6);
                r.texto(u"Empresa", m_cfg.NomeEmpresa);
                r.texto(u"Transportadora", Transportadora);
                return r.text();
            };
            m_exec->entregas->writeLine(fim(urbanos::registoL03(), u"Documentos", m_documentos));
            m_exec->artigos->writeLine(fim(urbanos::registoPC9(), u"Registos", m_linhas));
        }
        // The prepared statements are released before the run is concluded and dropped.
        m_exec->preparadas.clear();
        // `conclui` gives the list of written files, and the run's id is kept for sending it again
        // later.
        m_ficheiros = m_exec->run.conclui();
        m_idExecucao = m_exec->run.id();
        m_exec.reset();
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("Ficheiros_Fechar"));
        return false;
    }
    // With nothing exported, the concluded files are neither sent nor opened, but the call still
    // reports success.
    if (!exportou) {
        comunica(QStringLiteral("Não foram selecionados documentos para exportar !"),
                 TipoMensagem::Erro);
        return true;
    }
    if (!semEnvio)
        entregaEAbre(m_ficheiros);
    return true;
}

bool cl_urbanos::entregaEAbre(const QStringList &ficheiros)
{
    // `conclui` records whether delivery worked and shows the matching message.
    conclui(m_entrega.envia(m_idExecucao, ficheiros));
    if (!ficheiros.isEmpty())
        m_paraAbrir = ficheiros.constLast(); // the control file
    return m_entregue;
}

bool cl_urbanos::conclui(bool entregue)
{
    m_entregue = entregue;
    if (m_entregue) {
        // An empty `textoEntregue` shows no message after a successful delivery.
        if (const QString texto = textoEntregue(); !texto.isEmpty())
            comunica(texto, TipoMensagem::Informacao);
    } else {
        // The delivery error becomes the object's error, and the warning lists the files
        // `m_entrega` reports.
        m_erro = m_entrega.erro();
        comunica(avisoEntregaFalhada(m_entrega.ficheiros()), TipoMensagem::Erro);
    }
    return m_entregue;
}

QString cl_urbanos::avisoEntregaFalhada(const QStringList &ficheiros) const
{
    const QString pasta =
        ficheiros.isEmpty()
            ? QString()
            : QDir::toNativeSeparators(QFileInfo(ficheiros.constFirst()).absolutePath());
    // The " para <destino>" part appears only when an SFTP server is configured.
    const bool semServidor =
        config::LeConfiguracaoSFTP(ficheiroConfiguracao).Servidor.trimmed().isEmpty();
    return QStringLiteral(
               "Os ficheiros não foram enviados por SFTP%1:\n%2\n\n"
               "Ficaram guardados em %3 e os documentos ficaram marcados como exportados.\n\n"
               "Verifique a ligação e a configuração do servidor SFTP e use «Reenviar» para os "
               "enviar de novo.")
        .arg(semServidor ? QString() : QStringLiteral(" para ") + m_entrega.destino(),
             errorString(), pasta);
}

QStringList cl_urbanos::ultimaExportacao(const QString &pasta) const
{
    const QDir dir(pasta);
    QStringList controlos =
        dir.entryList({QStringLiteral("Control_*.csv")}, QDir::Files, QDir::Name);
    // The newest export whose three files are all there.
    for (auto it = controlos.crbegin(); it != controlos.crend(); ++it) {
        // This takes the 14 characters after the 8 of "Control_", which is the yyyymmddhhMMss
        // moment shared by the DN, MM and control files.
        const QString hora = it->mid(8, 14);
        const QStringList f{
            dir.filePath(m_cfg.NomeEmpresa + QStringLiteral("_DN_") + hora + QStringLiteral("_SP")),
            dir.filePath(m_cfg.NomeEmpresa + QStringLiteral("_MM_") + hora + QStringLiteral("_SP")),
            dir.filePath(*it)};
        if (QFileInfo::exists(f.at(0)) && QFileInfo::exists(f.at(1)))
            return f;
    }
    return {};
}

bool cl_urbanos::reenviaExecucao(qint64 id)
{
    m_erro.clear();
    bool entregue = false;
    try {
        // Only the resend itself is guarded here. The run's id and files are taken from
        // `m_entrega` afterwards.
        entregue = m_entrega.reenvia(id);
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("reenvia"));
        return false;
    }
    m_idExecucao = id;
    m_ficheiros = m_entrega.ficheiros();
    return conclui(entregue);
}

bool cl_urbanos::reenvia()
{
    m_erro.clear();
    if (bd) {
        try {
            // When the journal is available it decides which export to send, and the files on disk
            // are not used. Only DbError is caught here.
            if (exports::Diario::disponivel(*bd)) {
                const int tipo = ficheirosFixos() ? config::Urbanos : config::TAS;
                const std::optional<qint64> id = exports::Diario::ultimaPorEnviar(*bd, tipo);
                if (!id) {
                    m_erro = QStringLiteral("Não há nenhuma exportação por enviar.");
                    comunica(m_erro, TipoMensagem::Erro);
                    return false;
                }
                return reenviaExecucao(*id);
            }
        } catch (const DbError &e) {
            falha(e, QStringLiteral("reenvia"));
            return false;
        }
    }
    // The files of this session's last export are used first, and otherwise the newest complete
    // export in the configured folder.
    QStringList ficheiros = m_ficheiros;
    if (ficheiros.isEmpty()) {
        try {
            leConfiguracao();
        } catch (const std::exception &e) {
            falha(e, QStringLiteral("reenvia"));
            return false;
        }
        ficheiros = ultimaExportacao(config::LeDirectoria(ficheiroConfiguracao).trimmed());
    }
    // One missing file discards the whole set, so a partial export is never sent.
    for (const QString &f : std::as_const(ficheiros)) {
        if (!QFileInfo::exists(f)) {
            ficheiros.clear();
            break;
        }
    }
    if (ficheiros.isEmpty()) {
        m_erro = QStringLiteral("Não há ficheiros de uma exportação anterior para reenviar.");
        comunica(m_erro, TipoMensagem::Erro);
        return false;
    }
    m_ficheiros = ficheiros;
    // This sends with whatever `m_idExecucao` holds, which may be from an earlier run in this
    // session.
    return conclui(m_entrega.envia(m_idExecucao, ficheiros));
}

} // namespace zunedi::carriers
