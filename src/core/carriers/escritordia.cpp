#include "escritordia.h"

#include "exports/tiposexportacao.h"

#include <QElapsedTimer>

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
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimo = -1;
    const auto progresso = [&](int atual, int total) {
        const qint64 agora = relogio.elapsed();
        if (atual < total && ultimo >= 0 && agora - ultimo < 50)
            return;
        ultimo = agora;
        emit Progresso(atual, total);
    };
    return m_escritor->exporta(rs, linhas, opcoes, progresso);
}

} // namespace zunedi::carriers
