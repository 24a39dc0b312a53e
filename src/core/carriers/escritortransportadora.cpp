/*
 * Runs the shared listing and three-step export of the listing-screen writers. ListaDocumentos
 * calls the subclass's lista. Ficheiros_Abrir builds an ExecucaoExportacao in m_run and asks
 * abreFicheiros to fill it. ExportaFicheiro calls preparaColunas once and exportaLinha for each
 * row. Ficheiros_Fechar calls antesDeConcluir, then conclui, and announces the files. Every
 * failure goes through falha, which drops m_run with whatever it held, so the steps must come in
 * order on the same object. This file also holds the day-contract adapter and its wrap and unwrap
 * functions.
 */
#include "core/carriers/escritortransportadora.h"

#include <QSet>

#include "core/platform/clock.h"
#include "core/platform/db.h"

namespace zunedi::carriers {

using exports::ErroExportacao;
using exports::ExecucaoExportacao;

EscritorTransportadora::EscritorTransportadora(QObject *parent) : QObject(parent) {}
EscritorTransportadora::~EscritorTransportadora() = default;

void EscritorTransportadora::falha(const std::exception &e, const QString &funcao)
{
    // Dropping the run drops whatever it held, so a failure at any step keeps neither files nor
    // marks.
    m_run.reset(); // nothing of a failed run is kept: no file, no mark
    reportaExcepcao(e, funcao);
}

bool EscritorTransportadora::ListaDocumentos(const QDate &data, bool incluirEnviados, RecordSet &rs)
{
    m_erro.clear();
    try {
        // The logic_error is caught just below and reported like any other failure.
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        // The recordset is replaced whole and its cursor set to the first row.
        rs = lista(data, incluirEnviados);
        rs.MoveFirst();
        return true;
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("ListaDocumentos"));
    }
    return false;
}

bool EscritorTransportadora::Ficheiros_Abrir()
{
    m_erro.clear();
    m_ficheiros.clear();
    try {
        if (!bd)
            throw std::logic_error("sem ligação à base de dados");
        m_momento = Clock::now();
        // The loop ends only when the run gets a free name or something throws. Each taken name
        // moves the moment to the next second and builds a new run with the current contexto.
        for (;;) {
            m_run = std::make_unique<ExecucaoExportacao>(*bd, TipoDeExportacao, contexto);
            abreFicheiros(*m_run);
            if (!m_run->nomeOcupado())
                return true;
            m_run.reset(); // nothing written yet: its temporary files go
            m_momento = Clock::aposSegundo(m_momento);
        }
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("Ficheiros_Abrir"));
    }
    return false;
}

bool EscritorTransportadora::ExportaFicheiro(RecordSet &rs)
{
    // Calling this before a successful Ficheiros_Abrir sets a message and returns false without
    // throwing.
    if (!m_run) {
        m_erro = QStringLiteral("Os ficheiros não estão abertos.");
        return false;
    }
    try {
        const int total = rs.RecordCount();
        int atual = 0;
        // preparaColunas is skipped when no row is left from the current position.
        if (!rs.Eof())
            preparaColunas(rs);
        for (; !rs.Eof(); rs.MoveNext()) {
            exportaLinha(rs, rs.position(), *m_run);
            // Example: with 3 rows read from the first, progress reports (1,3), (2,3) and (3,3).
            avanca(++atual, total);
        }
        return true;
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("ExportaFicheiro"));
    }
    return false;
}

bool EscritorTransportadora::Ficheiros_Fechar()
{
    if (!m_run) {
        // A message already set by an earlier step is kept rather than replaced.
        if (m_erro.isEmpty())
            m_erro = QStringLiteral("Os ficheiros não estão abertos.");
        return false;
    }
    try {
        antesDeConcluir(*m_run);
        // m_run is released only after conclui returns; if it throws, falha releases it instead.
        m_ficheiros = m_run->conclui();
        m_run.reset();
    } catch (const std::exception &e) {
        falha(e, QStringLiteral("Ficheiros_Fechar"));
        return false;
    }
    // The closing notice comes only after the files are in place, outside the try.
    comunica(mensagemFinal(m_ficheiros), TipoMensagem::Simples);
    return true;
}

ChaveDocumento EscritorTransportadora::documento(const RecordSet &rs, int row) const
{
    if (const std::optional<ChaveDocumento> k = chave(rs, row))
        return *k;
    throw exports::ErroExportacao(
        QStringLiteral("A linha %1 da listagem não indica um documento.").arg(row + 1));
}

namespace {

// The listing-screen writers (Tape, CTM, CARF, GoExpress, Torrestir) write
// every row they are given, from the recordset's current row on: the run
// hands them a copy holding only the chosen rows.
class DiaTransportadora : public EscritorDiaSobre<EscritorTransportadora>
{
public:
    DiaTransportadora(std::unique_ptr<EscritorTransportadora> w, int tipo)
        : EscritorDiaSobre(std::move(w))
    {
        m_w->TipoDeExportacao = qint16(tipo);
    }
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) override
    {
        return m_w->ListaDocumentos(dia, incluirEnviados, rs);
    }
    QStringList colunasResumo() const override { return {}; }
    QStringList colunasEscondidas() const override { return m_w->colunasEscondidas(); }

    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &,
                 const std::function<void(int, int)> &progresso) override
    {
        // Works from a copy, so the caller's listing keeps every row.
        RecordSet escolhidas = rs;
        const QSet<int> quais(linhas.cbegin(), linhas.cend());
        // Removing from the last index down keeps the lower indices still to be tested valid.
        if (quais.size() != rs.RecordCount())
            for (int r = escolhidas.RecordCount() - 1; r >= 0; --r)
                if (!quais.contains(r))
                    escolhidas.removeRow(r);
        m_w->defineProgresso(progresso);
        bool ok = m_w->Ficheiros_Abrir();
        if (ok) {
            escolhidas.MoveFirst();
            // Ficheiros_Fechar runs only when every row was written.
            ok = m_w->ExportaFicheiro(escolhidas) && m_w->Ficheiros_Fechar();
        }
        m_w->defineProgresso({});
        rs.MoveFirst();
        return ok;
    }

    // After this, m_w is null and the adapter must not be used.
    std::unique_ptr<EscritorTransportadora> liberta() { return std::move(m_w); }

protected:
    std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const override
    {
        return m_w->chave(rs, row);
    }
};

} // namespace

// Wraps a writer built elsewhere and sets its export type to tipo.
std::unique_ptr<EscritorDia> escritorDiaDe(std::unique_ptr<EscritorTransportadora> w, int tipo)
{
    return std::make_unique<DiaTransportadora>(std::move(w), tipo);
}

std::unique_ptr<EscritorTransportadora> escritorTransportadoraDe(std::unique_ptr<EscritorDia> d)
{
    // Returns nullptr for an EscritorDia not made by this adapter, and d is destroyed on return.
    auto *dia = dynamic_cast<DiaTransportadora *>(d.get());
    return dia ? dia->liberta() : nullptr;
}

} // namespace zunedi::carriers
