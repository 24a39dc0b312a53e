#pragma once

// Shared by the screen tests: a private environment, the recording messenger,
// and a way to answer modal windows from inside their event loop.

#include "core/carriers/escritordia.h"
#include "core/platform/db.h"
#include "gui/widgets/mensagem.h"
#include "support/gravadormensagens.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace zunedi::testes {

/// Points the per-user folders, the settings store and the password key at a
/// temporary folder, so that no test touches the real home.
class AmbientePrivado
{
public:
    AmbientePrivado()
    {
        const QString raiz = m_dir.path();
        QDir().mkpath(raiz + QStringLiteral("/config"));
        QDir().mkpath(raiz + QStringLiteral("/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(raiz + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(raiz + QStringLiteral("/data")));
        qputenv("ZUNEDI_KEY_FILE", QFile::encodeName(raiz + QStringLiteral("/chave")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           raiz + QStringLiteral("/config"));
    }
    QString path() const { return m_dir.path(); }
    QString ficheiro(const QString &nome) const { return m_dir.filePath(nome); }

private:
    QTemporaryDir m_dir;
};

/// The control of `ecra` named `nome`; the test run stops when there is none.
/// The writer of a listing screen's export as class `W` (nullptr before the
/// screen made it, or when it is of another class).
template <typename W, typename Ecra> W *escritorDe(const Ecra *ecra)
{
    return ecra->exportacao() ? qobject_cast<W *>(&ecra->exportacao()->escritor().objecto())
                              : nullptr;
}

template <typename T = QWidget> T *controlo(const QObject *ecra, const QString &nome)
{
    T *c = ecra->findChild<T *>(nome);
    if (!c)
        qFatal("no control %s", qPrintable(nome));
    return c;
}

/// The visible top-level window named `nome`, or nullptr.
inline QWidget *janelaVisivel(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == nome)
            return w;
    return nullptr;
}

/// Answers modal windows from inside their event loop. Each watch polls for
/// a visible top-level window by name and runs its action once; the watches
/// of a test end with its Vigia, so none outlives the variables it touches.
class Vigia
{
public:
    Vigia() : m_dono(std::make_unique<QObject>()) {}

    /// Runs `accao` on the window named `nome` as soon as it is visible. The
    /// flag answered tells whether it ran; after `prazoMs` the watch gives up.
    std::shared_ptr<bool> quandoAparecer(const QString &nome, std::function<void(QWidget *)> accao,
                                         int prazoMs = 15000)
    {
        auto feito = std::make_shared<bool>(false);
        auto *timer = new QTimer(m_dono.get());
        auto restante = std::make_shared<int>(prazoMs);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer,
                         [timer, nome, accao = std::move(accao), feito, restante] {
                             *restante -= timer->interval();
                             if (QWidget *w = janelaVisivel(nome)) {
                                 timer->stop();
                                 *feito = true;
                                 // Run outside this slot: the action may spin the event
                                 // loop, and the watch must not be deleted under it.
                                 QTimer::singleShot(0, timer, [accao, alvo = QPointer<QWidget>(w)] {
                                     if (alvo)
                                         accao(alvo);
                                 });
                             } else if (*restante <= 0) {
                                 timer->stop();
                             }
                         });
        timer->start();
        return feito;
    }

private:
    std::unique_ptr<QObject> m_dono;
};

/// A small SQLite database with an EMPRESA table (and the given row, if any).
inline void criaBaseDados(const QString &ficheiro, const QString &empresa)
{
    Db db;
    db.openSqlite(ficheiro, true);
    db.exec(QStringLiteral("CREATE TABLE EMPRESA (NOME nvarchar(60))"));
    if (!empresa.isNull())
        db.exec(QStringLiteral("INSERT INTO EMPRESA (NOME) VALUES (?)"), {empresa});
}

/// The whole text of a file.
// The width a column shows when `pixeis` was asked for: the header never
// goes below its least, which follows the font's widest character.
inline int larguraMostrada(const QHeaderView *h, int pixeis)
{
    return std::max(pixeis, h->minimumSectionSize());
}

inline QByteArray conteudo(const QString &ficheiro)
{
    QFile f(ficheiro);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zunedi::testes
