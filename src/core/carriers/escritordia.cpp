#include "escritordia.h"

#include "exports/tiposexportacao.h"

namespace zunedi::carriers {

EscritorDia::~EscritorDia() = default;

std::optional<exports::ChaveDocumento> EscritorDia::chave(const RecordSet &rs, int row) const
{
    if (row < 0 || row >= rs.RecordCount())
        return std::nullopt;
    return leChave(rs, row);
}

ExportacaoDia::ExportacaoDia(std::unique_ptr<EscritorDia> escritor, QObject *parent)
    : QObject(parent), m_escritor(std::move(escritor))
{
}

ExportacaoDia::~ExportacaoDia() = default;

std::unique_ptr<ExportacaoDia> ExportacaoDia::doTipo(int tipo, QObject *parent)
{
    const exports::TipoExportacao *t = exports::TipoPorNumero(tipo);
    if (!t || !t->criaEscritorDia)
        return nullptr;
    return std::make_unique<ExportacaoDia>(t->criaEscritorDia(), parent);
}

QList<int> ExportacaoDia::linhasEscolhidas(const RecordSet &rs, int colunaMarca,
                                           exports::FiltroDocumentos *filtro) const
{
    QList<int> linhas;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        if (colunaMarca >= 0 && !rs.value(r, colunaMarca).toBool())
            continue;
        const auto k = m_escritor->chave(rs, r);
        if (!k || (filtro && !filtro->aceita(*k)))
            continue;
        linhas << r;
    }
    return linhas;
}

bool ExportacaoDia::exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes)
{
    return m_escritor->exporta(rs, linhas, opcoes, [this](int atual, int total) { emit Progresso(atual, total); });
}

} // namespace zunedi::carriers
