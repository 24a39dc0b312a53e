#pragma once

// The main window on a fresh demo database, as the screen tests open it.

#include "guitestutil.h"

#include "core/demo/demodatabase.h"
#include "core/platform/db.h"
#include "gui/app/chamaprocessamento.h"
#include "gui/app/frmmain.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace zunedi::testes {

/// A test's demo database, its connection, its recorded messages and the
/// main window on them; the test class derives from it.
class JanelaDemo
{
protected:
    /// A demo of `documentos` documents around `dia` (seed 7) in a fresh
    /// temporary folder, with its connection open and the messages recorded.
    bool criaDemo(const QDate &dia, int documentos = 300)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
        demo::Options o;
        o.documents = documentos;
        o.seed = 7;
        o.date = dia;
        demo::createDemo(m_dir->path(), o);
        m_config = m_dir->filePath(QStringLiteral("zunEdi.zun"));
        m_mensagens = std::make_unique<GravaMensagens>();
        return ligaBaseDados();
    }

    /// A new connection to the demo database (any previous one closed).
    bool ligaBaseDados()
    {
        m_db = std::make_unique<Db>();
        m_db->openSqlite(m_dir->filePath(QStringLiteral("demo.db")));
        return m_db->isOpen();
    }

    /// The main window on the configuration and the connection, every screen
    /// registered, shown and on the screen.
    bool abreJanela()
    {
        gui::registaEcras();
        m_main = std::make_unique<gui::frmMain>(m_config);
        m_main->setMybd(*m_db);
        m_main->show();
        return QTest::qWaitForWindowExposed(m_main.get());
    }

    /// Everything closed and removed, the window first.
    void fechaTudo()
    {
        m_main.reset();
        m_db.reset();
        m_mensagens.reset();
        m_dir.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    std::unique_ptr<GravaMensagens> m_mensagens;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<gui::frmMain> m_main;
};

} // namespace zunedi::testes
