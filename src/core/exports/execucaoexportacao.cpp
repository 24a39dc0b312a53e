#include "core/exports/execucaoexportacao.h"

#include "core/exports/diario.h"
#include "core/platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cstdlib>

namespace zunedi::exports {

namespace {

// For the crash tests only: ZUNEDI_TESTE_PARAGEM names a point of the
// commit where the process stops dead, as a power cut would stop it.
void paragemDeTeste(const char *ponto)
{
    static const QByteArray pedido = qgetenv("ZUNEDI_TESTE_PARAGEM");
    if (!pedido.isEmpty() && pedido == ponto)
        std::_Exit(86);
}

} // namespace

// The marks of one user field wait here and go to the database a batch at a
// time: an UPDATE of the rows that exist and an INSERT of the missing ones,
// two statements per batch whatever its size, neither needing to know how
// many rows the other changed (a server under SET NOCOUNT ON does not say).
struct ExecucaoExportacao::Marcador {
    QString campo;
    QVariantList valores;       // year, type, series, number, value of each document
    QHash<QString, int> indice; // key -> its position in `valores`, in fives
};

ExecucaoExportacao::ExecucaoExportacao(Db &db, int tipo)
    : m_db(db), m_tipo(tipo), m_inicio(QDateTime::currentDateTime())
{
    if (m_tipo < 0 && ContextoExecucao::actual())
        m_tipo = ContextoExecucao::actual()->tipo;
}

ExecucaoExportacao::~ExecucaoExportacao()
{
    // Statements go before the transaction they ran in is rolled back.
    m_marcadores.clear();
    m_tx.reset();
    m_files.clear(); // uncommitted files remove their temporary copies
}

PartnerFile &ExecucaoExportacao::abreFicheiro(const QString &path, Nome nome)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw ErroExportacao(QStringLiteral("A pasta de destino não existe: %1")
                                 .arg(QDir::toNativeSeparators(info.absolutePath())));
    auto file = std::make_unique<PartnerFile>();
    if (!file->open(path))
        throw ErroExportacao(file->errorString());
    if (nome == Nome::Substituivel)
        m_substituiveis.insert(file.get());
    m_files.push_back(std::move(file));
    return *m_files.back();
}

bool ExecucaoExportacao::nomeOcupado() const
{
    return std::any_of(
        m_files.cbegin(), m_files.cend(), [&](const std::unique_ptr<PartnerFile> &f) {
            return !m_substituiveis.contains(f.get()) && QFileInfo::exists(f->path());
        });
}

void ExecucaoExportacao::descarta(PartnerFile &file)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->get() == &file) {
            m_substituiveis.remove(&file);
            (*it)->discard();
            m_files.erase(it);
            return;
        }
    }
}

std::optional<QString> ExecucaoExportacao::campoLivre(const QString &numero)
{
    bool ok = false;
    const int n = numero.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 99)
        return std::nullopt;
    return QStringLiteral("CL") + QString::number(n).rightJustified(2, u'0');
}

void ExecucaoExportacao::MarcaExportado(int ano, const QString &tipoDoc, const QString &serie,
                                        qint64 numero, const QDate &data)
{
    marcaCampo(QStringLiteral("CL20"), ano, tipoDoc, serie, numero,
               data.toString(QStringLiteral("dd-MM-yyyy")));
}

void ExecucaoExportacao::marcaCampo(const QString &campo, int ano, const QString &tipoDoc,
                                    const QString &serie, qint64 numero, const QString &valor)
{
    // The column name is the only text that is not bound: accept nothing but
    // what campoLivre() makes.
    if (!campoLivre(campo.mid(2)) || campo != *campoLivre(campo.mid(2)))
        throw ErroExportacao(QStringLiteral("Campo livre inválido: %1").arg(campo));
    abreTransaccao();

    Marcador *m = nullptr;
    for (auto &existing : m_marcadores)
        if (existing->campo == campo)
            m = existing.get();
    if (!m) {
        m_marcadores.push_back(std::make_unique<Marcador>(Marcador{campo, {}, {}}));
        m = m_marcadores.back().get();
    }
    const ChaveDocumento chave{ano, tipoDoc, serie, numero};
    const QString texto = chave.texto();
    if (const auto it = m->indice.constFind(texto); it != m->indice.cend()) {
        m->valores[*it * 5 + 4] = valor; // marked again in the same batch: the last value holds
    } else {
        m->indice.insert(texto, int(m->valores.size() / 5));
        m->valores << ano << tipoDoc << serie << numero << valor;
        if (m->indice.size() >= SqlDialect::LoteDocumentos)
            enviaMarcas(*m);
    }
    ++m_marcados;
    registaDocumento(chave);
}

void ExecucaoExportacao::enviaMarcas(Marcador &m)
{
    if (m.indice.isEmpty())
        return;
    const SqlDialect dialecto(m_db.engine());
    const int n = int(m.indice.size());
    m_db.exec(dialecto.sqlMarcaLoteCLDOCGC(m.campo, n), m.valores);
    m_db.exec(dialecto.sqlCriaLinhasCLDOCGC(m.campo, n), m.valores);
    m.valores.clear();
    m.indice.clear();
}

void ExecucaoExportacao::registaDocumento(const ChaveDocumento &chave)
{
    const QString texto = chave.texto();
    if (m_chaves.contains(texto))
        return;
    m_chaves.insert(texto);
    m_documentos << chave;
}

void ExecucaoExportacao::registaAnexo(const QString &caminho)
{
    if (!caminho.isEmpty() && !m_anexos.contains(caminho))
        m_anexos << caminho;
}

void ExecucaoExportacao::abreTransaccao()
{
    if (m_tx)
        return;
    // Asked before the transaction: the answer is kept for the connection.
    Diario::disponivel(m_db);
    m_tx = std::make_unique<Db::Transaction>(m_db);
}

Db &ExecucaoExportacao::transaccao()
{
    abreTransaccao();
    return m_db;
}

QStringList ExecucaoExportacao::conclui()
{
    if (m_concluida)
        throw ErroExportacao(QStringLiteral("A exportação já foi concluída."));
    try {
        for (auto &m : m_marcadores)
            enviaMarcas(*m);
    } catch (const DbError &e) {
        for (auto &f : m_files)
            f->discard();
        m_tx.reset();
        throw ErroExportacao(e.message());
    }
    const QStringList paths = Diario::disponivel(m_db) ? concluiComDiario() : concluiSemDiario();
    m_concluida = true;
    return paths;
}

QStringList ExecucaoExportacao::concluiSemDiario()
{
    std::vector<PartnerFile *> files;
    QStringList paths;
    for (auto &f : m_files) {
        files.push_back(f.get());
        paths << f->path();
    }
    QString error;
    if (!PartnerFile::commitAll(files, &error))
        throw ErroExportacao(error); // marks roll back with the transaction
    m_marcadores.clear();
    if (m_tx) {
        try {
            m_tx->commit();
        } catch (const DbError &e) {
            // Files without their marks would be sent twice: take them back.
            for (const QString &p : paths)
                QFile::remove(p);
            m_tx.reset();
            throw ErroExportacao(e.message());
        }
        m_tx.reset();
    }
    return paths;
}

QStringList ExecucaoExportacao::concluiComDiario()
{
    // 1. Every file on disk under its temporary name.
    for (auto &f : m_files) {
        if (!f->prepara()) {
            const QString reason = f->errorString();
            for (auto &other : m_files)
                other->discard();
            throw ErroExportacao(reason); // marks roll back with the transaction
        }
    }
    // 2. The run's entry, in the transaction of its marks.
    Execucao e;
    e.tipo = m_tipo;
    e.inicio = m_inicio;
    e.fim = QDateTime::currentDateTime();
    e.utilizador = Diario::utilizador();
    e.maquina = Diario::maquina();
    if (const ContextoExecucao *c = ContextoExecucao::actual()) {
        e.seleccao = c->seleccao;
        e.configuracao = c->configuracao;
    }
    e.chaves = m_documentos;
    QStringList paths;
    for (auto &f : m_files) {
        e.ficheiros << FicheiroRegistado{f->path(), f->temporaryPath(), f->size(),
                                         QString::fromLatin1(f->sha256().toHex()), false};
        paths << f->path();
    }
    for (const QString &a : std::as_const(m_anexos))
        e.ficheiros << FicheiroRegistado{a, {}, QFileInfo(a).size(), Diario::hashFicheiro(a), true};
    try {
        abreTransaccao();
        m_id = Diario::regista(m_db, e);
        m_marcadores.clear();
        paragemDeTeste("antes-do-commit");
        m_tx->commit();
        m_tx.reset();
    } catch (const DbError &x) {
        for (auto &f : m_files)
            f->discard();
        m_tx.reset();
        m_id = 0;
        throw ErroExportacao(x.message());
    }
    // 3. Committed: the files go into place. What cannot be placed now stays
    // for the recovery at the next start, which the entry makes possible.
    paragemDeTeste("depois-do-commit");
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (i > 0)
            paragemDeTeste("entre-ficheiros");
        if (!m_files[i]->poeNoLugar()) {
            const QString reason = m_files[i]->errorString();
            for (std::size_t j = i + 1; j < m_files.size(); ++j)
                m_files[j]->abandona();
            throw ErroExportacao(reason + u'\n' +
                                 QStringLiteral("A exportação %1 ficou registada e os documentos "
                                                "marcados; os ficheiros em falta "
                                                "serão colocados no próximo arranque.")
                                     .arg(m_id));
        }
    }
    paragemDeTeste("depois-dos-ficheiros");
    try {
        Diario::marcaConcluida(m_db, m_id);
    } catch (const DbError &) {
        // The files are in place; the next start sees it and completes the entry.
    }
    return paths;
}

} // namespace zunedi::exports
