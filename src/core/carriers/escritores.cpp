/*
 * Adapts the shared listing-screen writer to the day contract and gives one factory per export
 * type. The adapter lists through ListaDocumentos. It exports by copying the recordset, keeping
 * only the chosen rows and running Ficheiros_Abrir, ExportaFicheiro and Ficheiros_Fechar in that
 * order. escritorTransportadoraDe takes the writer back out of an adapter made here.
 */
#include "core/carriers/escritores.h"

#include "core/carriers/cl_ctm.h"
#include "core/carriers/cl_rscontreras.h"
#include "core/carriers/cl_tape.h"
#include "core/carriers/cl_torrestir.h"
#include "core/carriers/escritordia.h"
#include "core/config/configuracao.h"

#include <QSet>

namespace zunedi::carriers {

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
        // The type is narrowed to qint16 to match the writer's field.
        m_w->TipoDeExportacao = qint16(tipo);
    }
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) override
    {
        return m_w->ListaDocumentos(dia, incluirEnviados, rs);
    }
    // These writers add no summary columns for the command line.
    QStringList colunasResumo() const override { return {}; }
    QStringList colunasEscondidas() const override { return m_w->colunasEscondidas(); }

    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &,
                 const std::function<void(int, int)> &progresso) override
    {
        // Rows not chosen are removed from the back, so earlier indices stay valid: of 5 rows with
        // linhas {1,3}, rows 4, 2 and 0 go.
        RecordSet escolhidas = rs;
        const QSet<int> quais(linhas.cbegin(), linhas.cend());
        // When the set is as large as the listing, every row is taken and no copy is trimmed.
        if (quais.size() != rs.RecordCount())
            for (int r = escolhidas.RecordCount() - 1; r >= 0; --r)
                if (!quais.contains(r))
                    escolhidas.removeRow(r);
        // The progress callback is set only for this run and cleared afterwards.
        m_w->defineProgresso(progresso);
        bool ok = m_w->Ficheiros_Abrir();
        if (ok) {
            // The writer starts at the current row, so the cursor goes back to the first chosen
            // row.
            escolhidas.MoveFirst();
            // If ExportaFicheiro fails, the && skips Ficheiros_Fechar, and the run the writer
            // dropped keeps no file.
            ok = m_w->ExportaFicheiro(escolhidas) && m_w->Ficheiros_Fechar();
        }
        m_w->defineProgresso({});
        // The caller's recordset is left at its first row.
        rs.MoveFirst();
        return ok;
    }

    // Leaves m_w null, so the adapter must not be used afterwards.
    std::unique_ptr<EscritorTransportadora> liberta() { return std::move(m_w); }

protected:
    std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const override
    {
        return m_w->chave(rs, row);
    }
};

} // namespace

std::unique_ptr<EscritorDia> criaEscritorDiaTape()
{
    return std::make_unique<DiaTransportadora>(std::make_unique<cl_TAPE>(), config::Tape);
}
std::unique_ptr<EscritorDia> criaEscritorDiaCTM()
{
    return std::make_unique<DiaTransportadora>(std::make_unique<cl_CTM>(), config::CTM);
}
std::unique_ptr<EscritorDia> criaEscritorDiaCARF()
{
    // The same writer class serves this type and the next, told apart only by tipo.
    return std::make_unique<DiaTransportadora>(std::make_unique<cl_rsContreras>(), config::CARF);
}
std::unique_ptr<EscritorDia> criaEscritorDiaGoExpress()
{
    return std::make_unique<DiaTransportadora>(std::make_unique<cl_rsContreras>(),
                                               config::GoExpress);
}
std::unique_ptr<EscritorDia> criaEscritorDiaTorrestir()
{
    return std::make_unique<DiaTransportadora>(std::make_unique<cl_TorresTir>(),
                                               config::TorrestirEdi);
}

std::unique_ptr<EscritorTransportadora> escritorTransportadoraDe(std::unique_ptr<EscritorDia> d)
{
    // For any other kind of EscritorDia this returns nullptr, and d, with its writer, is destroyed
    // on return.
    auto *dia = dynamic_cast<DiaTransportadora *>(d.get());
    return dia ? dia->liberta() : nullptr;
}

} // namespace zunedi::carriers
