/*
 * Implements the document key and the "only these documents" filter, plus the shared reporting of
 * writers. texto() and deTexto() convert a key to and from "TYPE/SERIE/NUM/ANO". FiltroDocumentos
 * records each key it accepts, so naoEncontradas() and erro() can name the keys that matched
 * nothing. Escritor sends every failure through reportaErro() into comunica(), which hands the
 * notice to the listener or queues it.
 */
#include "core/exports/escritor.h"

#include "core/exports/execucaoexportacao.h"
#include "core/platform/db.h"

namespace zunedi::exports {

QString ChaveDocumento::texto() const
{
    return tipo + u'/' + serie + u'/' + QString::number(numero) + u'/' + QString::number(ano);
}

std::optional<ChaveDocumento> ChaveDocumento::deTexto(const QString &texto)
{
    const QStringList partes = texto.split(u'/');
    // "FT/A/12" has three parts and gives nullopt; an empty series, as in "FT//12/1", is accepted.
    if (partes.size() != 4 || partes.at(0).isEmpty())
        return std::nullopt;
    bool numeroOk = false, anoOk = false;
    ChaveDocumento k;
    k.tipo = partes.at(0);
    k.serie = partes.at(1);
    k.numero = partes.at(2).toLongLong(&numeroOk);
    k.ano = partes.at(3).toInt(&anoOk);
    if (!numeroOk || !anoOk)
        return std::nullopt;
    return k;
}

FiltroDocumentos::FiltroDocumentos(const QStringList &chaves)
{
    // Duplicates are dropped and the order is kept, so naoEncontradas() names each missing key
    // once, in the order given.
    for (const QString &c : chaves)
        if (!m_todas.contains(c))
            m_todas << c;
}

bool FiltroDocumentos::aceita(const ChaveDocumento &chave)
{
    // An empty filter accepts every document and records none, so naoEncontradas() stays empty.
    if (m_todas.isEmpty())
        return true;
    const QString t = chave.texto();
    if (!m_todas.contains(t))
        return false;
    m_vistas.insert(t);
    return true;
}

QStringList FiltroDocumentos::naoEncontradas() const
{
    QStringList out;
    for (const QString &c : m_todas)
        if (!m_vistas.contains(c))
            out << c;
    return out;
}

QString FiltroDocumentos::erro() const
{
    const QStringList faltam = naoEncontradas();
    if (faltam.isEmpty())
        return {};
    return QStringLiteral("documento não listado neste dia: %1").arg(faltam.join(u' '));
}

Escritor::~Escritor() = default;

void Escritor::reportaErro(int numero, const QString &descricao, const QString &funcao)
{
    m_erro = descricao;
    comunica(TextoErro(numero, descricao, funcao, nomeClasse()), TipoMensagem::Erro,
             TituloErroOperacao());
}

void Escritor::comunica(const QString &texto, TipoMensagem tipo, const QString &titulo)
{
    const Comunicado c{texto, tipo, titulo};
    // With no listener, notices pile up until retiraComunicados() takes them.
    if (m_ouvinte)
        m_ouvinte(c);
    else
        m_comunicados << c;
}

void Escritor::reportaExcepcao(const std::exception &e, const QString &funcao)
{
    // A committed run whose files wait for the recovery still has them.
    if (const auto *p = dynamic_cast<const ExportacaoPendente *>(&e))
        m_ficheiros = p->ficheiros();
    if (const auto *x = dynamic_cast<const ErroExportacao *>(&e))
        reportaErro(ErroFicheiro, x->message(), funcao);
    else if (const auto *d = dynamic_cast<const DbError *>(&e))
        reportaErro(ErroBaseDados, d->message(), funcao);
    else
        reportaErro(ErroInterno, QString::fromUtf8(e.what()), funcao);
}

} // namespace zunedi::exports
