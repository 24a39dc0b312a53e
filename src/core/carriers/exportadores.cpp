#include "exportadores.h"

#include "carriers/cl_ctt.h"
#include "carriers/escritores.h"
#include "config/configuracao.h"
#include "exports/exportador.h"
#include "platform/conversions.h"

#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace zunedi::carriers {

namespace {

QString chaveDocumento(const RecordSet &rs, int row)
{
    return sTrataNulos(rs.value(row, QStringLiteral("TpDoc"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("Serie"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("NNUMDOC"))) + u'/'
           + sTrataNulos(rs.value(row, QStringLiteral("Ano")));
}

QDate diaPedido(const exports::PedidoExportacao &p)
{
    if (!p.data.isValid())
        throw std::runtime_error("falta --date AAAA-MM-DD");
    return p.data;
}

// Unticks every row not named with --only; a name that is not listed is an error.
void aplicaApenas(RecordSet &rs, const QStringList &apenas)
{
    if (apenas.isEmpty())
        return;
    QSet<QString> pedidos(apenas.cbegin(), apenas.cend());
    const int sel = rs.columnIndex(QStringLiteral("Sel"));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString chave = chaveDocumento(rs, r);
        const bool escolhido = pedidos.remove(chave);
        rs.setValue(r, sel, escolhido && rs.value(r, sel).toBool());
    }
    if (!pedidos.isEmpty())
        throw std::runtime_error(
            QStringLiteral("documento não listado neste dia: %1").arg(QStringList(pedidos.values()).join(u' '))
                .toStdString());
}

class ExportadorCtt : public exports::Exportador
{
public:
    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        const RecordSet rs = listagem(db, p);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            if (!rs.value(r, 0).toBool())
                continue; // the blank row of an empty day
            out << chaveDocumento(rs, r) + u'\t' + sTrataNulos(rs.value(r, 1)) + u'\t'
                       + sTrataNulos(rs.value(r, QStringLiteral("Nome do Destinatário")));
        }
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        RecordSet rs = listagem(db, p);
        aplicaApenas(rs, p.apenas);
        cl_Ctt w;
        w.bd = &db;
        w.ficheiroConfiguracao = p.ficheiroConfiguracao;
        if (!w.GerarTxt(rs))
            throw std::runtime_error(w.errorString().toStdString());
        return w.ficheiros();
    }

private:
    static RecordSet listagem(Db &db, const exports::PedidoExportacao &p)
    {
        cl_Ctt w;
        w.bd = &db;
        w.ficheiroConfiguracao = p.ficheiroConfiguracao;
        RecordSet rs;
        if (!w.GetRs(diaPedido(p), p.incluirEnviados, rs))
            throw std::runtime_error(w.errorString().toStdString());
        return rs;
    }
};

// The listing-screen writers (Tape, CTM, CARF, GoExpress, Torrestir): every
// listed row is written; --only keeps the named documents and drops the rest.
class ExportadorEscritor : public exports::Exportador
{
public:
    explicit ExportadorEscritor(int tipo) : m_tipo(tipo) {}

    QStringList lista(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        const RecordSet rs = listagem(*w, p);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList campos{w->chave(rs, r).texto()};
            for (int c = 0; c < std::min(3, rs.columnCount()); ++c)
                campos << sTrataNulos(rs.value(r, c)).trimmed();
            out << campos.join(u'\t');
        }
        return out;
    }

    QStringList exporta(Db &db, const exports::PedidoExportacao &p) override
    {
        auto w = escritor(db, p);
        RecordSet rs = listagem(*w, p);
        if (!p.apenas.isEmpty()) {
            QSet<QString> pedidos(p.apenas.cbegin(), p.apenas.cend());
            for (int r = rs.RecordCount() - 1; r >= 0; --r)
                if (!pedidos.remove(w->chave(rs, r).texto()))
                    rs.removeRow(r);
            if (!pedidos.isEmpty())
                throw std::runtime_error(QStringLiteral("documento não listado neste dia: %1")
                                             .arg(QStringList(pedidos.values()).join(u' '))
                                             .toStdString());
        }
        if (rs.isEmpty())
            throw std::runtime_error("nenhum documento a exportar neste dia");
        rs.MoveFirst();
        if (!w->Ficheiros_Abrir() || !w->ExportaFicheiro(rs) || !w->Ficheiros_Fechar())
            throw std::runtime_error(w->errorString().toStdString());
        return w->ficheiros();
    }

private:
    std::unique_ptr<EscritorTransportadora> escritor(Db &db, const exports::PedidoExportacao &p) const
    {
        auto w = criaEscritorTransportadora(m_tipo);
        if (!w)
            throw std::runtime_error("tipo de exportação sem escritor");
        w->bd = &db;
        w->ficheiroConfiguracao = p.ficheiroConfiguracao;
        return w;
    }

    static RecordSet listagem(EscritorTransportadora &w, const exports::PedidoExportacao &p)
    {
        RecordSet rs;
        if (!w.ListaDocumentos(diaPedido(p), p.incluirEnviados, rs))
            throw std::runtime_error(w.errorString().toStdString());
        return rs;
    }

    int m_tipo;
};

} // namespace

void registaExportadoresTransportadoras()
{
    exports::registaExportador(config::CTT, [] { return std::make_unique<ExportadorCtt>(); });
    for (const int tipo : {config::CARF, config::Tape, config::GoExpress, config::CTM, config::Torrestir}) {
        if (criaEscritorTransportadora(tipo))
            exports::registaExportador(tipo, [tipo] { return std::make_unique<ExportadorEscritor>(tipo); });
    }
}

} // namespace zunedi::carriers
