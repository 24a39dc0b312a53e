#include "core/edi/escritordocumento.h"

#include "core/platform/db.h"
#include "core/platform/sqldialect.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace zunedi::edi {

namespace {

// The key exactly as the properties hold it (a type of "fac" is not "FAC"
// here: such a document is simply read alone).
QString chaveExacta(const QString &tipo, const QString &serie, qint64 numero, int ano)
{
    return tipo + u'\x1f' + serie + u'\x1f' + QString::number(numero) + u'\x1f' +
           QString::number(ano);
}

} // namespace

// The announced documents and the batch in memory.
struct EscritorDocumento::Lotes {
    QList<exports::ChaveDocumento> anunciados;
    QHash<QString, int> lugar; // exact key -> first place among the announced
    Db *ligacao = nullptr;
    std::map<int, Db::Statement> consultas; // by number of documents
    int inicio = 0, fim = 0;                // places of the batch in memory
    QList<RecordSet> linhas;                // its documents' rows, by place
    std::optional<DbError> erro;            // why that batch could not be read
};

EscritorDocumento::EscritorDocumento() : m_lotes(std::make_unique<Lotes>()) {}

EscritorDocumento::~EscritorDocumento() = default;

QString EscritorDocumento::documento() const
{
    return Tipodoc.trimmed() + u'/' + Serie.trimmed() + u'/' + NumeroDocumento.trimmed() + u'/' +
           Ano.trimmed();
}

void EscritorDocumento::AnunciaDocumentos(const QList<exports::ChaveDocumento> &documentos)
{
    Lotes &l = *m_lotes;
    l.anunciados = documentos;
    l.lugar.clear();
    // Backwards: a key given twice is found at its first place.
    for (int i = int(documentos.size()) - 1; i >= 0; --i) {
        const exports::ChaveDocumento &k = documentos.at(i);
        l.lugar.insert(chaveExacta(k.tipo, k.serie, k.numero, k.ano), i);
    }
    l.inicio = l.fim = 0;
    l.linhas.clear();
    l.erro.reset();
}

QString EscritorDocumento::tabelaDocumentos(int documentos) const
{
    static const QStringList colunas{u"O"_s, u"TPDOC"_s, u"NNUMDOC"_s, u"SERIE"_s, u"ANO"_s};
    return SqlDialect(LigacaoDados->engine()).comTabela(u"k"_s, colunas, documentos);
}

QString EscritorDocumento::documentosDaTabela()
{
    // The header's column on the left: its collation decides, as it did when
    // the key was bound alone, and its primary key finds each document.
    return u"k INNER JOIN DOCGCCAB ON DOCGCCAB.TPDOC = k.TPDOC AND DOCGCCAB.NNUMDOC = k.NNUMDOC"
           " AND DOCGCCAB.SERIE = k.SERIE AND DOCGCCAB.ANO = k.ANO"_s;
}

QList<RecordSet> EscritorDocumento::le(const QList<exports::ChaveDocumento> &documentos)
{
    Lotes &l = *m_lotes;
    const int n = int(documentos.size());
    auto consulta = l.consultas.find(n);
    if (consulta == l.consultas.end())
        consulta = l.consultas.emplace(n, LigacaoDados->prepare(textoConsulta(n))).first;
    QVariantList valores;
    valores.reserve(5 * n + 2);
    for (int i = 0; i < n; ++i) {
        const exports::ChaveDocumento &k = documentos.at(i);
        valores << i << k.tipo << k.numero << k.serie << k.ano;
    }
    valores << valoresConsulta();
    const RecordSet rs = consulta->second.query(valores);

    // Rows come ordered by place, each document's in its own order.
    QVector<QVector<QVector<QVariant>>> porLugar(n);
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

RecordSet EscritorDocumento::linhasDoDocumento(qint64 numero, int ano)
{
    Lotes &l = *m_lotes;
    if (l.ligacao != LigacaoDados) {
        // Statements and rows belong to the connection they came from.
        l.consultas.clear();
        l.inicio = l.fim = 0;
        l.linhas.clear();
        l.erro.reset();
        l.ligacao = LigacaoDados;
    }
    const auto lugar = l.lugar.constFind(chaveExacta(Tipodoc, Serie, numero, ano));
    if (lugar == l.lugar.cend())
        return le({exports::ChaveDocumento{ano, Tipodoc, Serie, numero}}).constFirst();
    const int p = *lugar;
    if (p < l.inicio || p >= l.fim) {
        l.inicio = p;
        l.fim = std::min(p + SqlDialect::LoteDocumentos, int(l.anunciados.size()));
        l.linhas.clear();
        l.erro.reset();
        try {
            l.linhas = le(l.anunciados.mid(l.inicio, l.fim - l.inicio));
        } catch (const DbError &e) {
            // Every document of the batch fails with this reason, without
            // asking the server again for each.
            l.erro = e;
        }
    }
    if (l.erro)
        throw *l.erro;
    return l.linhas.at(p - l.inicio);
}

} // namespace zunedi::edi
