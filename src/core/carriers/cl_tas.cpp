/*
 * cl_TAS is the cl_urbanos writer whose control file goes out by mail, with its own name, success
 * text, failure warning and way of finding the last export. DiaUrbanos adapts either writer to the
 * day's-export interface. Its export opens the files, announces every chosen document, has the
 * writer produce each one in turn through SincDoc, then closes the files. A document that fails
 * ends the run at once and returns false.
 */
#include "core/carriers/cl_tas.h"

#include "core/carriers/escritordia.h"
#include "core/platform/conversions.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace zunedi::carriers {

cl_TAS::cl_TAS(QObject *parent) : cl_urbanos(parent)
{
    // The control file goes to the account's "Para" with its "Assunto".
    m_entrega.defineMeio(MeioEntrega::Mail);
}

QString cl_TAS::nomeClasse() const
{
    return QStringLiteral("cl_TAS");
}

QString cl_TAS::textoEntregue() const
{
    return QStringLiteral("Email enviado com sucesso !");
}

QStringList cl_TAS::ultimaExportacao(const QString &pasta) const
{
    const QDir dir(pasta);
    // Sorted by name, so the last control file is the one with the greatest name; a folder without
    // one gives an empty list.
    const QStringList controlos =
        dir.entryList({QStringLiteral("Control_*.csv")}, QDir::Files, QDir::Name);
    if (controlos.isEmpty())
        return {};
    return {dir.filePath(controlos.constLast())};
}

QString cl_TAS::avisoEntregaFalhada(const QStringList &ficheiros) const
{
    const QString para = m_entrega.destino().trimmed();
    // The " para …" part is left out when the destination is blank, and the file part when no file
    // was kept.
    return QStringLiteral(
               "Não foi possivel enviar o email%1:\n%2\n\n"
               "O ficheiro %3 ficou guardado e os documentos ficaram marcados como exportados.\n\n"
               "Verifique a configuração do servidor de correio e use «Reenviar» para o enviar de "
               "novo.")
        .arg(para.isEmpty() ? QString() : QStringLiteral(" para ") + para, errorString(),
             ficheiros.isEmpty() ? QString() : QDir::toNativeSeparators(ficheiros.constFirst()));
}

namespace {

// Urbanos and TAS take their documents one at a time, announced first; a
// run with nothing chosen still writes the files' first and last lines.
class DiaUrbanos : public EscritorDiaSobre<cl_urbanos>
{
public:
    explicit DiaUrbanos(bool tas)
        : EscritorDiaSobre(tas ? std::make_unique<cl_TAS>() : std::make_unique<cl_urbanos>())
    {
    }
    bool lista(const QDate &dia, bool incluirEnviados, RecordSet &rs) override
    {
        return m_w->ListaDocumentos(dia, incluirEnviados, rs);
    }
    QStringList colunasResumo() const override { return {u"Código"_s, u"Cliente"_s}; }
    QStringList colunasEscondidas() const override { return {u"Serie"_s, u"Ano"_s}; }

    bool exporta(RecordSet &rs, const QList<int> &linhas, const OpcoesDia &opcoes,
                 const std::function<void(int, int)> &progresso) override
    {
        // Set before the files open, so the choice applies to this whole run.
        m_w->semEnvio = opcoes.semEnvio;
        if (!m_w->Ficheiros_Abrir())
            return false;
        // Known in advance, the documents are read a batch at a time.
        QList<exports::ChaveDocumento> documentos;
        documentos.reserve(linhas.size());
        // Rows without a readable key are left out of the announcement but still reach SincDoc
        // below.
        for (const int r : linhas)
            if (const auto k = leChave(rs, r))
                documentos << *k;
        m_w->anunciaDocumentos(documentos);
        int atual = 0;
        for (const int r : linhas) {
            // Progress counts the chosen rows only, starting at 1.
            progresso(++atual, int(linhas.size()));
            // A failed document has been reported and its run dropped.
            if (!m_w->SincDoc(
                    sTrataNulos(rs.value(r, u"Tipo"_s)), sTrataNulos(rs.value(r, u"Número"_s)),
                    sTrataNulos(rs.value(r, u"Serie"_s)), sTrataNulos(rs.value(r, u"Ano"_s))))
                return false;
        }
        // Closing is told whether any document was chosen; with none, the files still get their
        // first and last lines.
        return m_w->Ficheiros_Fechar(!linhas.isEmpty());
    }
    bool entregue() const override { return m_w->entregue(); }
    QString ficheiroParaAbrir() const override { return m_w->ficheiroParaAbrir(); }
    bool reenvia() override { return m_w->reenvia(); }
    bool reenviaExecucao(qint64 id) override { return m_w->reenviaExecucao(id); }
    EntregaExecucao *entrega() override { return &m_w->entrega(); }

protected:
    std::optional<exports::ChaveDocumento> leChave(const RecordSet &rs, int row) const override
    {
        // The key columns as this listing names them, with "Tipo" and "Número" standing for type
        // and number.
        return exports::chaveDaLinha(rs, row, u"Ano"_s, u"Tipo"_s, u"Serie"_s, u"Número"_s);
    }
};

} // namespace

std::unique_ptr<EscritorDia> criaEscritorDiaUrbanos()
{
    // The same adapter serves both writers; the flag chooses cl_TAS over cl_urbanos.
    return std::make_unique<DiaUrbanos>(false);
}
std::unique_ptr<EscritorDia> criaEscritorDiaTAS()
{
    return std::make_unique<DiaUrbanos>(true);
}

} // namespace zunedi::carriers
