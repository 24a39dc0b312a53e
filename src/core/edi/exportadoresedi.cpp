/*
 * Registers the command-line exporters for the processing screen's document export types and for
 * the sales map. ExportadorDocumentos turns the command's options into a SeleccaoDocumentos
 * through seleccao. It then either lists the matching documents or runs ProcessamentoDocumentos
 * and maps its result to the written files or to an ExportacaoIncompleta. ExportadorMapaVendas
 * reads a date range through Zeradazaru::GetRs and either lists the rows or saves them as a
 * spreadsheet. Every bad or missing option leaves through falha as a std::runtime_error carrying
 * the message text.
 */
#include "exportadoresedi.h"

#include "config/configuracao.h"
#include "edi/escritordocumento.h"
#include "edi/folhaxls.h"
#include "edi/processamento.h"
#include "edi/xlswriter.h"
#include "edi/zeradazaru.h"
#include "exports/exportador.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/db.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zunedi::edi {

namespace {

// Every option error becomes a std::runtime_error holding the text as a std::string. Being
// noreturn lets the helpers below use it in place of a return value.
[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// The value is trimmed, so an option given only as spaces counts as absent wherever callers test
// isEmpty().
QString opcao(const exports::PedidoExportacao &p, const QString &nome)
{
    return p.opcoes.value(nome).trimmed();
}

QString obrigatoria(const exports::PedidoExportacao &p, const QString &nome)
{
    const QString v = opcao(p, nome);
    if (v.isEmpty())
        falha(u"falta --%1"_s.arg(nome));
    return v;
}

// The whole text must parse as a 64-bit integer. For example, "12a" fails and names the option and
// the text given.
qint64 inteiro(const QString &texto, const QString &nome)
{
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok)
        falha(u"--%1 precisa de um número: %2"_s.arg(nome, texto));
    return n;
}

// Only the ISO form is accepted, and the date must exist: "2026-02-30" or "08/03/2026" both fail.
QDate data(const QString &texto, const QString &nome)
{
    const QDate d = QDate::fromString(texto, u"yyyy-MM-dd"_s);
    if (!d.isValid())
        falha(u"data inválida em --%1: %2 (use AAAA-MM-DD)"_s.arg(nome, texto));
    return d;
}

// Both ends of a range or neither.
bool intervalo(const exports::PedidoExportacao &p, const QString &de, const QString &ate)
{
    // For example, --numero-de given without --numero-ate throws. Giving neither answers false, so
    // the range is simply not applied.
    const bool temDe = !opcao(p, de).isEmpty();
    const bool temAte = !opcao(p, ate).isEmpty();
    if (temDe != temAte)
        falha(u"--%1 e --%2 vão juntas"_s.arg(de, ate));
    return temDe;
}

// The selection of the processing screen, from the command's options. The
// series defaults to "1" as the screen's does.
SeleccaoDocumentos seleccao(Db &db, const exports::PedidoExportacao &p)
{
    SeleccaoDocumentos s;
    s.tipo = obrigatoria(p, u"tipodoc"_s);
    s.serie = opcao(p, u"serie"_s);
    if (s.serie.isEmpty())
        s.serie = u"1"_s;
    // The year is parsed as 64-bit and then narrowed to int for the selection.
    s.ano = int(inteiro(obrigatoria(p, u"ano"_s), u"ano"_s));
    s.clienteDe = obrigatoria(p, u"cliente-de"_s);
    s.clienteAte = obrigatoria(p, u"cliente-ate"_s);
    s.porNumero = intervalo(p, u"numero-de"_s, u"numero-ate"_s);
    if (s.porNumero) {
        s.numeroDe = inteiro(opcao(p, u"numero-de"_s), u"numero-de"_s);
        s.numeroAte = inteiro(opcao(p, u"numero-ate"_s), u"numero-ate"_s);
    }
    s.porData = intervalo(p, u"data-de"_s, u"data-ate"_s);
    if (s.porData) {
        s.dataDe = data(opcao(p, u"data-de"_s), u"data-de"_s);
        s.dataAte = data(opcao(p, u"data-ate"_s), u"data-ate"_s);
    }
    // The type is checked against the database only after every option has parsed, so a malformed
    // option is reported first.
    if (!TipoDocumentoValido(db, s.tipo))
        falha(u"tipo de documento não aceite: %1"_s.arg(s.tipo));
    return s;
}

class ExportadorDocumentos : public exports::Exportador
{
public:
    explicit ExportadorDocumentos(int tipo) : m_tipo(tipo) {}

    // One line per selected document: the key from chaveDocumento, a tab, then column 4 (DATA in
    // the selection query) as yyyy-MM-dd.
    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        const RecordSet rs = SeleccionaDocumentos(db, seleccao(db, p));
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const QDateTime d = Db::readDateTime(rs.value(r, 4));
            out << chaveDocumento(rs, r) + u'\t' + d.date().toString(u"yyyy-MM-dd"_s);
        }
        return out;
    }

    // An empty selection is a failure here rather than an empty success. A run with neither a
    // general error nor document failures returns its files.
    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        const SeleccaoDocumentos s = seleccao(db, p);
        ProcessamentoDocumentos run(db, p.ficheiroConfiguracao);
        const ResultadoProcessamento r = run.Processa(m_tipo, s);
        if (r.semDocumentos)
            falha(u"Não existem documentos para processar"_s);
        if (r.ok())
            return r.ficheiros;

        QStringList motivos;
        if (!r.erro.isEmpty())
            motivos << r.erro;
        // Builds, for example, "2 de 10 documentos não processados: FAC/1/3/2026: …; FAC/1/7/2026:
        // …" from each failure's text.
        if (!r.falhas.isEmpty()) {
            QStringList docs;
            for (const FalhaDocumento &f : r.falhas)
                docs << f.texto();
            motivos << u"%1 de %2 documentos não processados: %3"_s.arg(r.falhas.size())
                           .arg(r.documentos)
                           .arg(docs.join(u"; "_s));
        }
        // What was written stays in place; the command still fails.
        throw exports::ExportacaoIncompleta(motivos.join(u"; "_s), r.ficheiros);
    }

private:
    // The export type number handed to Processa for every run of this exporter.
    int m_tipo;
};

// The sales map: the rows of a date range, ungrouped, as the screen's
// spreadsheet.
class ExportadorMapaVendas : public exports::Exportador
{
public:
    // Columns are found by name, so their position in the extracted rows does not matter. Each
    // line is the document key, the day, the material and the value as plain text.
    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        const RecordSet rs = extrai(db, p);
        const int cTipo = rs.columnIndex(u"TPDOCUM"_s), cSerie = rs.columnIndex(u"SERIE"_s),
                  cNumero = rs.columnIndex(u"NNUMDOC"_s), cAno = rs.columnIndex(u"ANO"_s),
                  cDia = rs.columnIndex(u"CALDAY"_s), cMaterial = rs.columnIndex(u"0MATERIAL"_s),
                  cValor = rs.columnIndex(u"G_AVVPXB"_s);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << sTrataNulos(rs.value(r, cTipo)) + u'/' + sTrataNulos(rs.value(r, cSerie)) + u'/'
                       + sTrataNulos(rs.value(r, cNumero)) + u'/' + sTrataNulos(rs.value(r, cAno))
                       + u'\t' + sTrataNulos(rs.value(r, cDia)) + u'\t'
                       + sTrataNulos(rs.value(r, cMaterial)) + u'\t'
                       + cTrataNulos(rs.value(r, cValor)).toPlainString();
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        // --out wins. Otherwise the file goes in the configured folder, named after today's date
        // through caminhoMapaVendas.
        QString caminho = opcao(p, u"out"_s);
        if (caminho.isEmpty()) {
            const QString pasta = config::LeDirectoria(p.ficheiroConfiguracao).trimmed();
            if (pasta.isEmpty())
                falha(u"A directoria de ficheiros não está configurada."_s);
            caminho = caminhoMapaVendas(pasta, Clock::today());
        }
        const RecordSet rs = extrai(db, p);
        // An empty range fails with the dates exactly as given in the options, not as parsed.
        if (rs.isEmpty())
            falha(u"Não existem vendas entre %1 e %2"_s.arg(opcao(p, u"data-de"_s),
                                                            opcao(p, u"data-ate"_s)));
        XlsWriter xls;
        preencheFolha(xls, rs);
        // The writer's own errorString becomes the failure text.
        if (!xls.save(caminho))
            falha(xls.errorString());
        return {caminho};
    }

private:
    // Both dates are required. The same day at both ends is allowed, but a start after the end is
    // refused before any query runs.
    static RecordSet extrai(Db &db, const exports::PedidoExportacao &p)
    {
        const QDate de = data(obrigatoria(p, u"data-de"_s), u"data-de"_s);
        const QDate ate = data(obrigatoria(p, u"data-ate"_s), u"data-ate"_s);
        if (de > ate)
            falha(u"--data-de depois de --data-ate"_s);
        return Zeradazaru::GetRs(db, de, ate);
    }
};

} // namespace

// The sales map is always registered. Each document type is registered only if
// criaEscritorDocumento yields a writer for it; that probe writer is discarded at once.
void registaExportadoresEdi()
{
    exports::registaExportador(config::Zeradazaru,
                               [] { return std::make_unique<ExportadorMapaVendas>(); });
    // The lambda captures tipo by value, so each registered factory keeps its own export type
    // after the loop moves on.
    for (const int tipo : {int(config::ZirazezizidErUvizeduv), int(config::Dodadovez),
                           int(config::DodadovezLoja), int(config::Dachser)}) {
        if (criaEscritorDocumento(tipo))
            exports::registaExportador(
                tipo, [tipo] { return std::make_unique<ExportadorDocumentos>(tipo); });
    }
}

} // namespace zunedi::edi
