#include "execucaoexportacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace zunedi::exports {

// The prepared statements of one user field: an UPDATE, and the INSERT used
// when the document has no CLDOCGC row yet. Two statements at most per mark.
struct ExecucaoExportacao::Marcador {
    QString campo;
    Db::Statement update;
    std::optional<Db::Statement> insert;
};

ExecucaoExportacao::ExecucaoExportacao(Db &db) : m_db(db) {}

ExecucaoExportacao::~ExecucaoExportacao()
{
    // Statements go before the transaction they ran in is rolled back.
    m_marcadores.clear();
    m_tx.reset();
    m_files.clear(); // uncommitted files remove their temporary copies
}

PartnerFile &ExecucaoExportacao::abreFicheiro(const QString &path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw ErroExportacao(QStringLiteral("A pasta de destino não existe: %1")
                                 .arg(QDir::toNativeSeparators(info.absolutePath())));
    auto file = std::make_unique<PartnerFile>();
    if (!file->open(path))
        throw ErroExportacao(file->errorString());
    m_files.push_back(std::move(file));
    return *m_files.back();
}

void ExecucaoExportacao::descarta(PartnerFile &file)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->get() == &file) {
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
    if (!m_tx)
        m_tx = std::make_unique<Db::Transaction>(m_db);

    Marcador *m = nullptr;
    for (auto &existing : m_marcadores)
        if (existing->campo == campo)
            m = existing.get();
    if (!m) {
        m_marcadores.push_back(std::make_unique<Marcador>(Marcador{
            campo,
            m_db.prepare(QStringLiteral("UPDATE CLDOCGC SET ") + campo
                         + QStringLiteral(" = ? WHERE ANO = ? AND TIPODOC = ? AND SERIE = ? AND NDOC = ?")),
            std::nullopt}));
        m = m_marcadores.back().get();
    }
    const int updated = m->update.exec({valor, ano, tipoDoc, serie, numero});
    if (updated == 0) {
        if (!m->insert)
            m->insert.emplace(m_db.prepare(QStringLiteral("INSERT INTO CLDOCGC (ANO, TIPODOC, SERIE, NDOC, ")
                                           + campo + QStringLiteral(") VALUES (?, ?, ?, ?, ?)")));
        m->insert->exec({ano, tipoDoc, serie, numero, valor});
    }
    ++m_marcados;
}

Db &ExecucaoExportacao::transaccao()
{
    if (!m_tx)
        m_tx = std::make_unique<Db::Transaction>(m_db);
    return m_db;
}

QStringList ExecucaoExportacao::conclui()
{
    if (m_concluida)
        throw ErroExportacao(QStringLiteral("A exportação já foi concluída."));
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
    m_concluida = true;
    return paths;
}

} // namespace zunedi::exports
