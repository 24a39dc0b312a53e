#include "core/exports/execucaoexportacao.h"

#include "core/exports/diario.h"
#include "core/platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QUuid>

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

ExecucaoExportacao::ExecucaoExportacao(Db &db, int tipo, const ContextoExecucao &contexto)
    : m_db(db), m_tipo(tipo < 0 ? contexto.tipo : tipo), m_inicio(QDateTime::currentDateTime()),
      m_chave(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // A context of another type (left from another export) says nothing of this run.
    if (contexto.tipo == m_tipo)
        m_contexto = contexto;
    m_contexto.tipo = m_tipo;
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
    return std::any_of(m_files.cbegin(), m_files.cend(),
                       [&](const std::unique_ptr<PartnerFile> &f) {
                           return !m_substituiveis.contains(f.get()) &&
                                  (QFileInfo::exists(f->path()) ||
                                   PartnerFile::temporarioDeOutro(f->path(), f->temporaryPath()));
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
    const bool diario = Diario::disponivel(m_db);
    m_tx = std::make_unique<Db::Transaction>(m_db);
    // The type's lock first, before any mark: runs of one type then write
    // one after the other, and never wait on each other's rows.
    if (diario && m_tipo >= 0) {
        try {
            Diario::bloqueiaTipo(m_db, m_tipo);
        } catch (...) {
            m_tx.reset();
            throw;
        }
    }
}

void ExecucaoExportacao::descartaTudo()
{
    m_marcadores.clear();
    m_tx.reset();
    for (auto &f : m_files)
        f->discard();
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
    QSet<QString> pastas;
    for (const PartnerFile *f : files)
        if (!f->syncOnCommit())
            pastas.insert(QFileInfo(f->path()).absolutePath());
    for (const QString &pasta : std::as_const(pastas))
        PartnerFile::sincronizaPasta(pasta);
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
    // 1. Every file on disk under its temporary name; files written without
    // waiting for the disk (thousands of small ones) wait once per folder.
    QSet<QString> porSincronizar;
    for (auto &f : m_files) {
        if (!f->prepara()) {
            const QString reason = f->errorString();
            descartaTudo();
            throw ErroExportacao(reason); // marks roll back with the transaction
        }
        if (!f->syncOnCommit())
            porSincronizar.insert(QFileInfo(f->path()).absolutePath());
    }
    for (const QString &pasta : std::as_const(porSincronizar)) {
        if (!PartnerFile::sincronizaPasta(pasta)) {
            descartaTudo();
            throw ErroExportacao(
                QStringLiteral("Não foi possível confirmar a escrita dos ficheiros em \"%1\".")
                    .arg(QDir::toNativeSeparators(pasta)));
        }
    }
    // 2. Under the type's lock: documents another run took since the listing
    // are not this run's; it keeps nothing.
    QString conflito;
    try {
        abreTransaccao();
        if (m_contexto.listadoAte) {
            const QList<Diario::Conflito> outras =
                Diario::conflitos(m_db, m_tipo, *m_contexto.listadoAte, m_documentos);
            if (!outras.isEmpty())
                conflito = Diario::textoConflito(outras);
        }
    } catch (const DbError &x) {
        descartaTudo();
        throw ErroExportacao(x.message());
    }
    if (!conflito.isEmpty()) {
        descartaTudo();
        throw ErroExportacao(conflito);
    }
    // 3. The run's entry, in the transaction of its marks.
    Execucao e;
    e.chave = m_chave;
    e.tipo = m_tipo;
    e.inicio = m_inicio;
    e.fim = QDateTime::currentDateTime();
    e.utilizador = Diario::utilizador();
    e.maquina = Diario::maquina();
    e.seleccao = m_contexto.seleccao;
    e.configuracao = m_contexto.configuracao;
    e.chaves = m_documentos;
    for (auto &f : m_files) {
        FicheiroRegistado r{f->path(), f->temporaryPath(), f->size(),
                            QString::fromLatin1(f->sha256().toHex()), false};
        r.substituivel = m_substituiveis.contains(f.get());
        e.ficheiros << r;
    }
    for (const QString &a : std::as_const(m_anexos))
        e.ficheiros << FicheiroRegistado{a, {}, QFileInfo(a).size(), Diario::hashFicheiro(a), true};
    try {
        m_id = Diario::regista(m_db, e);
        m_marcadores.clear();
        paragemDeTeste("antes-do-commit");
        m_tx->commit();
        m_tx.reset();
    } catch (const DbError &x) {
        m_marcadores.clear();
        m_tx.reset();
        // A connection lost during the commit leaves its outcome unknown:
        // ask a new connection before anything is thrown away.
        const std::optional<bool> gravada =
            m_db.ligacaoPerdida() ? Diario::gravada(m_db, m_chave) : std::optional<bool>(false);
        if (gravada.value_or(false)) {
            paragemDeTeste("depois-do-commit");
            return poeFicheirosNoLugar(nullptr);
        }
        if (!gravada) {
            // The recovery settles it: it places the files of a run it finds
            // in the journal and removes those of a run it does not.
            for (auto &f : m_files)
                f->abandona();
            m_id = 0;
            throw ErroExportacao(
                x.message() + u'\n' +
                QStringLiteral("Não se sabe se a exportação ficou gravada. Os ficheiros ficam com "
                               "os nomes temporários: o próximo arranque (ou «zunedi-cli "
                               "recover») coloca-os se ela ficou gravada e apaga-os se não."));
        }
        descartaTudo();
        m_id = 0;
        throw ErroExportacao(x.message());
    }
    // 4. Committed: the files go into place.
    paragemDeTeste("depois-do-commit");
    return poeFicheirosNoLugar(&m_db);
}

QStringList ExecucaoExportacao::poeFicheirosNoLugar(Db *db)
{
    // A replaceable name is written over only by a run that holds the type's
    // lock; the others never replace anything.
    std::unique_ptr<Db::Transaction> tx;
    if (db && !m_substituiveis.isEmpty()) {
        try {
            tx = std::make_unique<Db::Transaction>(*db);
            Diario::bloqueiaTipo(*db, m_tipo);
        } catch (const DbError &) {
            tx.reset();
            db = nullptr;
        }
    }
    QStringList paths, porColocar;
    QSet<QString> pastas;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (i > 0)
            paragemDeTeste("entre-ficheiros");
        PartnerFile &f = *m_files[i];
        paths << f.path();
        pastas.insert(QFileInfo(f.path()).absolutePath());
        const bool substitui = m_substituiveis.contains(&f);
        if ((substitui && !tx) || !f.poeNoLugar(substitui)) {
            porColocar << QStringLiteral("%1 (espera em %2)%3")
                              .arg(QDir::toNativeSeparators(f.path()),
                                   QDir::toNativeSeparators(f.temporaryPath()),
                                   f.errorString().isEmpty() ? QString() : u": " + f.errorString());
            f.abandona(); // the committed run's only copy: it stays
        }
    }
    for (const QString &pasta : std::as_const(pastas))
        PartnerFile::sincronizaEntradas(pasta);
    paragemDeTeste("depois-dos-ficheiros");
    if (!porColocar.isEmpty()) {
        tx.reset();
        throw ExportacaoPendente(
            QStringLiteral("A exportação %1 ficou gravada e %2 documentos marcados, mas estes "
                           "ficheiros não puderam ser colocados:\n%3\nEsperam com os nomes "
                           "temporários e serão colocados no próximo arranque ou com "
                           "«zunedi-cli recover».")
                .arg(m_id)
                .arg(m_documentos.size())
                .arg(porColocar.join(u'\n')),
            paths);
    }
    if (db) {
        try {
            Diario::marcaConcluida(*db, m_id);
            if (tx)
                tx->commit();
        } catch (const DbError &) {
            // The files are in place; the next start sees it and completes the entry.
        }
    }
    return paths;
}

QStringList GravaFicheiroInteiro(Db &db, const ContextoExecucao &c, const QString &caminho,
                                 const std::function<bool(const QString &, QString *)> &escreve)
{
    ExecucaoExportacao execucao(db, c.tipo, c);
    PartnerFile &f = execucao.abreFicheiro(caminho, ExecucaoExportacao::Nome::Substituivel);
    f.largaTemporario();
    QString erro;
    if (!escreve(f.temporaryPath(), &erro))
        throw ErroExportacao(erro);
    if (!f.adopta())
        throw ErroExportacao(f.errorString());
    return execucao.conclui();
}

} // namespace zunedi::exports
