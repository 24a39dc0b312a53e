// zunedi-cli: the writers without windows, for scheduled or scripted exports.

#include "config/configuracao.h"
#include "config/ligacaosql.h"
#include "demo/demodatabase.h"
#include "exports/exportador.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/folders.h"
#include "platform/mensagem.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

using namespace zunedi;

namespace {

struct UsageError {
    QString text;
};

void out(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString &reason, int code = 1)
{
    QString one = reason.trimmed();
    one.replace(u'\n', u' ');
    std::fprintf(stderr, "zunedi-cli: %s\n", one.toLocal8Bit().constData());
    return code;
}

// Writers report failures through the messenger and then answer false; the
// command turns that into its one-line reason, so errors are not printed twice.
class MensageiroCli : public MensageiroConsola
{
public:
    void mostra(const QString &texto, TipoMensagem tipo) override
    {
        if (tipo != TipoMensagem::Erro)
            MensageiroConsola::mostra(texto, tipo);
    }
};

const char *usage =
    "usage: zunedi-cli [--config FILE] COMMAND ...\n"
    "  demo --dir DIR [--documents N] [--seed S] [--date YYYY-MM-DD]\n"
    "  list TYPE --date YYYY-MM-DD [--include-sent]\n"
    "  export TYPE --date YYYY-MM-DD [--include-sent] [--only TYPE/SERIE/NUM/ANO ...] [--no-send]\n"
    "              torres-tir also [--pdf TYPE/SERIE/NUM/ANO=FILE ...]\n"
    "  export urbanos|tas --resend last   (sends the last export's files again)\n"
    "  export TYPE --tipodoc T --serie S --ano A --cliente-de C --cliente-ate C\n"
    "              [--numero-de N --numero-ate N] [--data-de D --data-ate D]\n"
    "  export zeradazaru --data-de D --data-ate D [--out FILE]\n"
    "TYPE is the export type number or its name: edi, dodadovez, dodadovez-loja, urbanos,\n"
    "torres-tir, tas, carf, ctt, tape, goexpress, ctm, zeradazaru, torrestir, dachser.\n";

// Options after the command: "--name value", "--flag", and repeatable --only and --pdf.
struct Args {
    QStringList positional;
    QMap<QString, QString> values;
    QStringList only;
    QSet<QString> flags;

    static Args parse(const QStringList &list, const QSet<QString> &flagNames)
    {
        Args a;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString &s = list.at(i);
            if (!s.startsWith(QStringLiteral("--"))) {
                a.positional << s;
                continue;
            }
            const QString name = s.mid(2);
            if (flagNames.contains(name)) {
                a.flags.insert(name);
                continue;
            }
            if (i + 1 >= list.size())
                throw UsageError{QStringLiteral("falta o valor de --%1").arg(name)};
            if (name == QStringLiteral("only")) {
                // --only takes one or more keys until the next option
                while (i + 1 < list.size() && !list.at(i + 1).startsWith(QStringLiteral("--")))
                    a.only << list.at(++i);
                continue;
            }
            if (name == QStringLiteral("pdf") && a.values.contains(name)) {
                // --pdf repeats: one "DOC=FILE" per line
                a.values[name] += u'\n' + list.at(++i);
                continue;
            }
            a.values.insert(name, list.at(++i));
        }
        return a;
    }
};

QDate parseDate(const QString &text, const QString &option)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw UsageError{QStringLiteral("data inválida em --%1: %2 (use AAAA-MM-DD)").arg(option, text)};
    return d;
}

int runDemo(const Args &a)
{
    const QString dir = a.values.value(QStringLiteral("dir"));
    if (dir.isEmpty())
        throw UsageError{QStringLiteral("demo precisa de --dir DIR")};
    demo::Options o;
    if (a.values.contains(QStringLiteral("documents"))) {
        bool ok = false;
        o.documents = a.values.value(QStringLiteral("documents")).toInt(&ok);
        if (!ok || o.documents < 0)
            throw UsageError{QStringLiteral("--documents precisa de um número")};
    }
    if (a.values.contains(QStringLiteral("seed"))) {
        bool ok = false;
        o.seed = a.values.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            throw UsageError{QStringLiteral("--seed precisa de um número")};
    }
    o.date = a.values.contains(QStringLiteral("date"))
                 ? parseDate(a.values.value(QStringLiteral("date")), QStringLiteral("date"))
                 : Clock::today();
    demo::createDemo(dir, o);
    out(juntaPasta(dir, QStringLiteral("demo.db")));
    out(juntaPasta(dir, QStringLiteral("zunEdi.zun")));
    return 0;
}

void openDatabase(Db &db, const QString &configFile)
{
    const config::ConfiguracaoSQL sql = config::LeConfiguracaoSQL(configFile);
    if (!sql.erroPassword.isEmpty())
        throw std::runtime_error(sql.erroPassword.toStdString());
    if (!sql.completa())
        throw std::runtime_error(
            QStringLiteral("a ligação à base de dados não está configurada em %1").arg(configFile).toStdString());
    db.open(config::LigacaoSQL(sql));
}

int runListOrExport(const QString &command, const Args &a, const QString &configFile)
{
    if (a.positional.isEmpty())
        throw UsageError{QStringLiteral("%1 precisa do tipo de exportação").arg(command)};
    const int tipo = config::TipoExportacaoDeNome(a.positional.first());
    if (tipo < 0)
        throw UsageError{QStringLiteral("tipo de exportação desconhecido: %1").arg(a.positional.first())};

    exports::PedidoExportacao p;
    p.tipo = tipo;
    p.ficheiroConfiguracao = configFile;
    p.incluirEnviados = a.flags.contains(QStringLiteral("include-sent"));
    p.semEnvio = a.flags.contains(QStringLiteral("no-send"));
    p.apenas = a.only;
    if (a.values.contains(QStringLiteral("date")))
        p.data = parseDate(a.values.value(QStringLiteral("date")), QStringLiteral("date"));
    for (auto it = a.values.cbegin(); it != a.values.cend(); ++it)
        if (it.key() != QStringLiteral("date"))
            p.opcoes.insert(it.key(), it.value());

    auto writer = exports::criaExportador(tipo);
    if (!writer)
        return fail(QStringLiteral("o tipo de exportação %1 (%2) ainda não tem exportação disponível")
                        .arg(tipo)
                        .arg(config::ListaTiposExportacao().at(tipo).trimmed()),
                    2);
    Db db;
    openDatabase(db, configFile);
    if (command == QStringLiteral("list")) {
        for (const QString &line : writer->lista(db, p))
            out(line);
    } else {
        try {
            for (const QString &file : writer->exporta(db, p))
                out(file);
        } catch (const exports::ExportacaoIncompleta &e) {
            for (const QString &file : e.ficheiros())
                out(file);
            return fail(QString::fromUtf8(e.what()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    zunedi::preparaHoraLocal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Talvor"));
    QCoreApplication::setApplicationName(QStringLiteral("zunEDI"));
    instalaMensageiro(std::make_shared<MensageiroCli>());
    exports::registaExportadores();

    QStringList args = app.arguments().mid(1);
    QString configFile;
    try {
        if (args.size() >= 2 && args.first() == QStringLiteral("--config")) {
            configFile = args.at(1);
            args = args.mid(2);
        }
        if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")) {
            std::fputs(usage, args.isEmpty() ? stderr : stdout);
            return args.isEmpty() ? 64 : 0;
        }
        const QString command = args.takeFirst();
        const Args a = Args::parse(args, {QStringLiteral("include-sent"), QStringLiteral("no-send")});
        if (configFile.isEmpty() && a.values.contains(QStringLiteral("config")))
            configFile = a.values.value(QStringLiteral("config"));
        if (configFile.isEmpty())
            configFile = CaminhoConfiguracao(QString(), QCoreApplication::applicationDirPath());

        if (command == QStringLiteral("demo"))
            return runDemo(a);
        if (command == QStringLiteral("list") || command == QStringLiteral("export"))
            return runListOrExport(command, a, configFile);
        throw UsageError{QStringLiteral("comando desconhecido: %1").arg(command)};
    } catch (const UsageError &e) {
        fail(e.text);
        std::fputs(usage, stderr);
        return 64;
    } catch (const DbError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
