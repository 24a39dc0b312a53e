// The journal's listing of runs by delivery state: every state, on its own
// and with the other filters, as the history screen asks for it.

#include "config/configuracao.h"
#include "exports/diario.h"
#include "platform/db.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zunedi;
using exports::EstadoEnvio;

Q_DECLARE_METATYPE(EstadoEnvio)

class TestDiario : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Db m_db;
    // Runs by what happened to them, in the order they were recorded.
    qint64 m_porEnviar = 0, m_falhou = 0, m_enviado = 0, m_semEntrega = 0;

    qint64 regista(int tipo, const QList<bool> &tentativas)
    {
        exports::Execucao e;
        e.inicio = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        e.fim = e.inicio.addSecs(2);
        e.tipo = tipo;
        e.maquina = u"posto"_s;
        const qint64 id = exports::Diario::regista(m_db, e);
        for (const bool enviado : tentativas)
            exports::Diario::registaEnvio(m_db, id, {e.fim, u"FTP"_s, u"127.0.0.1"_s, enviado, {}});
        return id;
    }

private slots:
    void initTestCase()
    {
        m_db.openSqlite(m_dir.filePath(u"diario.db"_s), true);
        QCOMPARE(exports::Diario::cria(m_db), 4);
        m_porEnviar = regista(config::TorresTirProAlliance, {});
        m_falhou = regista(config::TorresTirProAlliance, {false, false});
        m_enviado = regista(config::Urbanos, {false, true});
        m_semEntrega = regista(config::CTT, {});
    }

    void porEstado_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<EstadoEnvio>("estado");
        QTest::addColumn<QList<qint64>>("esperado");
        QTest::newRow("por enviar") << -1 << EstadoEnvio::PorEnviar << QList<qint64>{m_porEnviar};
        QTest::newRow("falhou") << -1 << EstadoEnvio::Falhou << QList<qint64>{m_falhou};
        QTest::newRow("enviado") << -1 << EstadoEnvio::Enviado << QList<qint64>{m_enviado};
        QTest::newRow("sem envio") << -1 << EstadoEnvio::SemEntrega << QList<qint64>{m_semEntrega};
        QTest::newRow("falhou, Torres Tir") << int(config::TorresTirProAlliance) << EstadoEnvio::Falhou
                                            << QList<qint64>{m_falhou};
        QTest::newRow("enviado, Torres Tir") << int(config::TorresTirProAlliance) << EstadoEnvio::Enviado
                                             << QList<qint64>{};
    }
    void porEstado()
    {
        QFETCH(int, tipo);
        QFETCH(EstadoEnvio, estado);
        QFETCH(QList<qint64>, esperado);
        exports::Diario::Filtro f;
        f.tipo = tipo;
        f.de = QDate(2026, 3, 10);
        f.ate = QDate(2026, 3, 10);
        f.estado = estado;
        QList<qint64> ids;
        for (const exports::Execucao &e : exports::Diario::lista(m_db, f)) {
            QCOMPARE(e.estado, estado);
            ids << e.id;
        }
        QCOMPARE(ids, esperado);
    }
};

QTEST_GUILESS_MAIN(TestDiario)
#include "tst_diario.moc"
