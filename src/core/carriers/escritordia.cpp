/*
 * Drives one day's carrier export through any EscritorDia: it lists, picks the rows, then writes
 * them as one run. chave checks the row's range before calling the writer's leChave. ExportacaoDia
 * turns the delivery hooks into its Envio and EnvioTerminado signals. lista checks the
 * configuration section and notes the type's newest journal run, then lets the writer list.
 * exporta sums up the selection and passes it, with that noted run, to the writer's context for
 * the length of the run. liga must come before lista. lista or listaIntervalo must come before
 * exporta, which uses the days, the flag and the run they store.
 */
#include "core/carriers/escritordia.h"

#include "core/carriers/entregaexecucao.h"
#include "core/config/configuracao.h"
#include "core/exports/diario.h"
#include "core/platform/db.h"

namespace zunedi::carriers {

EscritorDia::~EscritorDia() = default;

std::optional<exports::ChaveDocumento> EscritorDia::chave(const RecordSet &rs, int row) const
{
    // A negative or past-the-end row gives nullopt, so leChave only ever sees rows that exist.
    if (row < 0 || row >= rs.RecordCount())
        return std::nullopt;
    return leChave(rs, row);
}

ExportacaoDia::ExportacaoDia(std::unique_ptr<EscritorDia> escritor, int tipo, const QString &seccao,
                             const QString &nomeTipo, QObject *parent)
    : QObject(parent), m_escritor(std::move(escritor)), m_tipo(tipo), m_seccao(seccao),
      m_nomeTipo(nomeTipo)
{
    // Whoever shows a delivery follows the sender through the driver.
    if (EntregaExecucao *entrega = m_escritor->entrega())
        entrega->defineAcompanhamento(
            [this](transfer::Remetente &remetente) { emit Envio(&remetente); },
            [this](bool entregue) { emit EnvioTerminado(entregue); });
}

ExportacaoDia::~ExportacaoDia() = default;

QList<int> ExportacaoDia::linhasEscolhidas(const RecordSet &rs, int colunaMarca,
                                           exports::FiltroDocumentos *filtro) const
{
    QList<int> linhas;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // A colunaMarca of -1 skips the tick test, so every row that names a document is taken.
        if (colunaMarca >= 0 && !rs.value(r, colunaMarca).toBool())
            continue;
        const auto k = m_escritor->chave(rs, r);
        // A ticked row with no document key is dropped, as is one the filter refuses.
        if (!k || (filtro && !filtro->aceita(*k)))
            continue;
        linhas << r;
    }
    return linhas;
}

bool ExportacaoDia::lista(const QDate &dia, bool incluirEnviados, RecordSet &rs)
{
    // A single day sets both ends; listaIntervalo later moves m_ate to the last day.
    m_dia = m_ate = dia;
    m_incluirEnviados = incluirEnviados;
    m_erro.clear();
    // An empty section skips the check for missing parameters.
    if (!m_seccao.isEmpty()) {
        const QStringList emFalta = config::ChavesEmFalta(m_configuracao, m_seccao);
        if (!emFalta.isEmpty()) {
            m_erro = QStringLiteral(
                         "Faltam no ficheiro de configuração %1 os parâmetros de %2 sem os quais "
                         "não se podem listar os documentos:\n%3\nPreencha-os em «Parâmetros».")
                         .arg(m_configuracao, m_nomeTipo, emFalta.join(u'\n'));
            m_escritor->escritor().comunica(m_erro, TipoMensagem::Erro);
            return false;
        }
    }
    // Read before the listing: a run that commits after this number was
    // not seen by it, whatever the listing shows.
    m_listadoAte.reset();
    // Without a connection or with a negative tipo, m_listadoAte stays empty.
    if (m_db && m_tipo >= 0) {
        try {
            m_listadoAte = exports::Diario::ultimaDoTipo(*m_db, m_tipo);
        } catch (const DbError &e) {
            m_erro = e.message();
            m_escritor->escritor().comunica(m_erro, TipoMensagem::Erro);
            return false;
        }
    }
    return m_escritor->lista(dia, incluirEnviados, rs);
}

bool ExportacaoDia::listaIntervalo(const QDate &de, const QDate &ate, bool incluirEnviados,
                                   RecordSet &rs)
{
    // The first day goes through lista, so the parameter check and the journal snapshot happen
    // once. The following days are asked of the writer directly, and their rows are appended by
    // column index.
    if (!lista(de, incluirEnviados, rs))
        return false;
    // Example: from the 1st to the 3rd of a month, lista reads the 1st and this loop reads the 2nd
    // and the 3rd.
    for (QDate dia = de.addDays(1); dia <= ate; dia = dia.addDays(1)) {
        RecordSet doDia;
        if (!m_escritor->lista(dia, incluirEnviados, doDia))
            return false;
        for (int r = 0; r < doDia.RecordCount(); ++r) {
            const int novo = rs.AddNew();
            for (int c = 0; c < doDia.columnCount(); ++c)
                rs.setValue(novo, c, doDia.value(r, c));
        }
    }
    // Set only after every day was listed; a failure on a later day leaves m_ate at the first day.
    m_ate = ate;
    return true;
}

bool ExportacaoDia::exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes)
{
    // What the journal keeps of the selection: the days listed and the options.
    const QString formato = QStringLiteral("yyyy-MM-dd");
    // The text reads like "dias A a B; sem envio; 3 documentos escolhidos de 10 listados", with
    // both dates in yyyy-MM-dd form.
    QStringList seleccao{
        m_ate == m_dia
            ? QStringLiteral("dia %1").arg(m_dia.toString(formato))
            : QStringLiteral("dias %1 a %2").arg(m_dia.toString(formato), m_ate.toString(formato))};
    if (m_incluirEnviados)
        seleccao << QStringLiteral("incluir já enviados");
    if (opcoes.semEnvio)
        seleccao << QStringLiteral("sem envio");
    seleccao << QStringLiteral("%1 documentos escolhidos de %2 listados")
                    .arg(linhas.size())
                    .arg(rs.RecordCount());
    exports::Escritor &escritor = m_escritor->escritor();
    // The context is set only for this run and cleared after it, so a later run does not inherit
    // its selection or snapshot.
    escritor.contexto = {m_tipo, seleccao.join(QStringLiteral("; ")), m_configuracao, m_listadoAte};
    const bool ok = m_escritor->exporta(
        rs, linhas, opcoes, [this](int atual, int total) { emit Progresso(atual, total); });
    escritor.contexto = {};
    return ok;
}

} // namespace zunedi::carriers
