#include "core/transfer/remetente.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zunedi::transfer {

Remetente::Remetente(QObject *parent) : QObject(parent) {}

bool Remetente::falha(const QString &descricao, bool emiteErro)
{
    // Whoever reports the failure has something to show, even if the
    // delivery lost its reason on the way.
    m_erro = descricao.trimmed().isEmpty() ? u"O envio falhou sem que fosse indicado o motivo."_s
                                           : descricao;
    m_motivos = {m_erro};
    if (emiteErro)
        emit Erro(m_erro);
    return false;
}

bool Remetente::falhas(const QStringList &motivos)
{
    m_motivos.clear();
    for (const QString &m : motivos)
        m_motivos << (m.trimmed().isEmpty() ? u"O envio falhou sem que fosse indicado o motivo."_s
                                            : m);
    m_erro = m_motivos.join(u"\r\n"_s);
    emit Erro(m_erro);
    return false;
}

bool Remetente::ficheirosLegiveis(const QStringList &ficheiros, qint64 *total)
{
    // All or nothing as far as the local side goes: a missing file is known
    // before the receiver sees any of the set.
    *total = 0;
    for (const QString &ficheiro : ficheiros) {
        const QFileInfo info(ficheiro);
        if (!info.isFile() || !info.isReadable())
            return falha(u"O ficheiro %1 não existe ou não pode ser lido; nada foi enviado."_s.arg(
                             QDir::toNativeSeparators(ficheiro)),
                         true);
        *total += info.size();
    }
    return true;
}

} // namespace zunedi::transfer
