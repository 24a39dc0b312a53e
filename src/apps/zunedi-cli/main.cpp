// zunedi-cli: the writers without windows, for scheduled or scripted exports.

#include "apps/zunedi-cli/faces.h"
#include "apps/zunedi-cli/opcoes.h"
#include "core/config/configuracao.h"
#include "core/config/ligacaosql.h"
#include "core/demo/demodatabase.h"
#include "core/exports/diario.h"
#include "core/platform/clock.h"
#include "core/platform/codificador.h"
#include "core/platform/db.h"
#include "core/platform/folders.h"
#include "core/platform/terminal.h"
#include "core/tipos/tiposexportacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

using namespace zunedi;

namespace {

void out(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// A line for the operator that is not a failure.
void note(const QString &line)
{
    std::fprintf(stderr, "zunedi-cli: %s\n", line.toLocal8Bit().constData());
}

// Exit statuses, as the manual page lists them: scripts and the daily
// timer tell "nothing to do" from "files kept, delivery to retry" from
// "nothing kept".
enum Saida : int {
    Feito = 0,        ///< done, or nothing to export (with a note)
    Falhou = 1,       ///< failed: nothing kept
    Utilizacao = 2,   ///< the command line is wrong: nothing sent to the database
    EnvioFalhado = 3, ///< files written and documents marked, but not all delivered
};

int fail(const QString &reason, int code = Falhou)
{
    // Reasons may quote a server over several lines (CR LF, as the FTP
    // client writes them).
    QString one = reason.trimmed();
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    one.replace(u'\r', u' ');
    one.replace(u'\n', u' ');
    std::fprintf(stderr, "zunedi-cli: %s\n", one.toLocal8Bit().constData());
    return code;
}

int runDemo(const cli::Argumentos &a)
{
    const QString dir = a.obrigatoria(QStringLiteral("dir"));
    demo::Options o;
    if (a.tem(QStringLiteral("documents")))
        o.documents = int(a.inteiro(QStringLiteral("documents")));
    if (a.tem(QStringLiteral("seed")))
        o.seed = quint64(a.inteiro(QStringLiteral("seed")));
    o.date = a.tem(QStringLiteral("date")) ? a.data(QStringLiteral("date")) : Clock::today();
    demo::createDemo(dir, o);
    out(juntaPasta(dir, QStringLiteral("demo.db")));
    out(juntaPasta(dir, QStringLiteral("zunEdi.zun")));
    return 0;
}

int runTypes()
{
    for (const exports::TipoExportacao &t : exports::TiposExportacao())
        out(QString::number(t.numero) + u'\t' + t.nome() + u'\t' + t.texto.trimmed() + u'\t' +
            t.seccao + u'\t' + exports::TextoEntrega(t.entrega));
    return 0;
}

void openDatabase(Db &db, const QString &configFile)
{
    const config::ConfiguracaoSQL sql = config::LeConfiguracaoSQL(configFile);
    if (!sql.erroPassword.isEmpty())
        throw std::runtime_error(sql.erroPassword.toStdString());
    if (!sql.completa())
        throw std::runtime_error(
            QStringLiteral("a ligação à base de dados não está configurada em %1")
                .arg(configFile)
                .toStdString());
    db.open(config::LigacaoSQL(sql));
}

// One line from stdin (not echoed on a terminal), printed encrypted with this
// user's key file: how a password reaches a configuration file that a
// service, not a person at the screen, will read.
int runPassword()
{
    QByteArray linha;
    {
        const EcoDesligado semEco;
        if (semEco.terminal())
            std::fputs("Password: ", stderr);
        QFile entrada;
        if (entrada.open(stdin, QIODevice::ReadOnly))
            linha = entrada.readLine();
        if (semEco.terminal())
            std::fputc('\n', stderr);
    }
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    if (linha.isEmpty())
        return fail(QStringLiteral("nenhuma password lida"), Utilizacao);
    out(Codificador::Codifica(QString::fromUtf8(linha)));
    return Feito;
}

int runListOrExport(const cli::Argumentos &a, const QString &configFile)
{
    Db db;
    openDatabase(db, configFile);
    if (a.comando == QStringLiteral("setup")) {
        for (const QString &line : cli::cria(db))
            out(line);
        return 0;
    }
    // Before anything else: a run interrupted after its commit is finished,
    // and temporary files nobody will finish are removed.
    int porConcluir = 0;
    const QStringList recuperado = cli::recupera(db, configFile, &porConcluir);
    if (a.comando == QStringLiteral("recover")) {
        for (const QString &line : recuperado)
            out(line);
        if (recuperado.isEmpty())
            out(QStringLiteral("nada a recuperar: todas as exportações estão concluídas"));
        // Runs still waiting keep the files they have: as a delivery that did not finish.
        return porConcluir > 0 ? EnvioFalhado : Feito;
    }
    for (const QString &line : recuperado)
        note(line);
    if (a.comando == QStringLiteral("history")) {
        for (const QString &line : cli::historico(db, a))
            out(line);
        return 0;
    }
    if (a.comando == QStringLiteral("resend")) {
        try {
            for (const QString &file : cli::reenvia(db, configFile, a))
                out(file);
        } catch (const cli::ExportacaoIncompleta &e) {
            return fail(QString::fromUtf8(e.what()), EnvioFalhado);
        }
        return 0;
    }
    if (a.comando == QStringLiteral("export") && !exports::Diario::disponivel(db))
        note(exports::Diario::textoSemDiario());
    if (a.comando == QStringLiteral("list")) {
        for (const QString &line : cli::lista(db, configFile, a))
            out(line);
        return 0;
    }
    try {
        for (const QString &file : cli::exporta(db, configFile, a))
            out(file);
    } catch (const cli::NadaAExportar &e) {
        note(QString::fromUtf8(e.what()));
        return Feito;
    } catch (const cli::ExportacaoIncompleta &e) {
        for (const QString &file : e.ficheiros())
            out(file);
        // Every document refused leaves nothing behind: a plain failure.
        return fail(QString::fromUtf8(e.what()), e.ficheiros().isEmpty() ? Falhou : EnvioFalhado);
    }
    return Feito;
}

} // namespace

int main(int argc, char **argv)
{
    zunedi::preparaHoraLocal();
#ifdef Q_OS_WIN
    // Lines end in "\n" as on Debian: scripts read the same output on both.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Talvor"));
    QCoreApplication::setApplicationName(QStringLiteral("zunEDI"));

    QStringList args = app.arguments().mid(1);
    QString configFile;
    try {
        // --config may come anywhere, once.
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args.at(i) != QStringLiteral("--config"))
                continue;
            if (!configFile.isEmpty())
                throw cli::ErroUtilizacao{QStringLiteral("--config repetida")};
            if (i + 1 >= args.size() || args.at(i + 1).startsWith(QStringLiteral("--")))
                throw cli::ErroUtilizacao{QStringLiteral("falta o valor de --config")};
            configFile = args.at(i + 1);
            args.remove(i, 2);
            --i;
        }
        if (args.isEmpty()) {
            std::fputs(cli::utilizacao().toLocal8Bit().constData(), stderr);
            return 2;
        }
        const QString command = args.takeFirst();
        if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
            std::fputs(cli::utilizacao().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (!cli::comandoConhecido(command))
            throw cli::ErroUtilizacao{QStringLiteral("comando desconhecido: %1").arg(command)};
        if (command == QStringLiteral("help") || args.contains(QStringLiteral("--help"))) {
            const QString sobre = command == QStringLiteral("help") ? args.value(0) : command;
            if (!sobre.isEmpty() && !cli::comandoConhecido(sobre))
                throw cli::ErroUtilizacao{QStringLiteral("comando desconhecido: %1").arg(sobre)};
            if (command == QStringLiteral("help") && args.size() > 1)
                throw cli::ErroUtilizacao{QStringLiteral("argumento a mais: %1").arg(args.at(1))};
            std::fputs(cli::utilizacao(sobre).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (command == QStringLiteral("password")) {
            if (!args.isEmpty())
                throw cli::ErroUtilizacao{QStringLiteral("argumento a mais: %1").arg(args.first())};
            return runPassword();
        }
        if (command == QStringLiteral("types")) {
            if (!args.isEmpty())
                throw cli::ErroUtilizacao{QStringLiteral("argumento a mais: %1").arg(args.first())};
            return runTypes();
        }
        const cli::Argumentos a = cli::leArgumentos(command, args);
        if (configFile.isEmpty())
            configFile = CaminhoConfiguracao(QString(), QCoreApplication::applicationDirPath());
        if (command == QStringLiteral("demo"))
            return runDemo(a);
        if (command == QStringLiteral("sql")) {
            for (const QString &line : a.posicionais.constFirst() == QStringLiteral("setup")
                                           ? cli::sqlCriacao(a)
                                           : cli::sqlDoTipo(a))
                out(line);
            return 0;
        }
        return runListOrExport(a, configFile);
    } catch (const cli::ErroUtilizacao &e) {
        return fail(e.texto, Utilizacao);
    } catch (const DbError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
