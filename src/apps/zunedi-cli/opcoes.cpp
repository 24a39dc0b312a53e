/*
 * Parses the words after the command into an Argumentos, checks them and writes the usage text.
 * One static table declares every option, with its form and value kind. opcoesDe decides which
 * options a command, or a command and export type, accepts. leArgumentos walks the words once,
 * checks each value as it is read (verificaValor), and only then checks the combination as a whole
 * (verificaConjunto). Every failure is thrown as ErroUtilizacao, before anything touches the
 * database, and main turns it into exit status 2.
 */
#include "apps/zunedi-cli/opcoes.h"

#include "core/exports/escritor.h"
#include "core/platform/clock.h"
#include "core/tipos/tiposexportacao.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zunedi::cli {

namespace {

// Days in a leap year. A range from 2024-01-01 to 2024-12-31 counts 365 + 1 = 366 and passes; one
// ending 2025-01-01 counts 367 and is refused.
constexpr qint64 MaximoDias = 366;

using F = Opcao::Forma;
using V = Opcao::Valor;

const QList<Opcao> &todas()
{
    // Built once, on first use, and kept for the program's life, so opcao can hand out pointers
    // into it. Valor takes one value, Sinal takes none, and Lista takes words up to the next
    // option. The last field is the placeholder that "falta --NAME ..." messages and the help
    // show.
    static const QList<Opcao> o = {
        {u"dir"_s, F::Valor, V::Texto, u"DIR"_s},
        {u"documents"_s, F::Valor, V::Inteiro, u"N"_s},
        {u"seed"_s, F::Valor, V::Inteiro, u"S"_s},
        {u"date"_s, F::Valor, V::Data, u"YYYY-MM-DD|today|yesterday"_s},
        {u"include-sent"_s, F::Sinal, V::Texto, {}},
        {u"only"_s, F::Lista, V::Chave, u"TYPE/SERIE/NUM/ANO ..."_s},
        {u"no-send"_s, F::Sinal, V::Texto, {}},
        {u"pdf"_s, F::Lista, V::Anexo, u"TYPE/SERIE/NUM/ANO=FILE ..."_s},
        {u"resend"_s, F::Valor, V::Ultima, u"last"_s},
        {u"tipodoc"_s, F::Valor, V::Texto, u"T"_s},
        {u"serie"_s, F::Valor, V::Texto, u"S"_s},
        {u"ano"_s, F::Valor, V::Inteiro, u"A"_s},
        {u"cliente-de"_s, F::Valor, V::Texto, u"C"_s},
        {u"cliente-ate"_s, F::Valor, V::Texto, u"C"_s},
        {u"numero-de"_s, F::Valor, V::Inteiro, u"N"_s},
        {u"numero-ate"_s, F::Valor, V::Inteiro, u"N"_s},
        {u"data-de"_s, F::Valor, V::Data, u"D"_s},
        {u"data-ate"_s, F::Valor, V::Data, u"D"_s},
        {u"out"_s, F::Valor, V::Texto, u"FILE"_s},
        {u"type"_s, F::Valor, V::Tipo, u"TYPE"_s},
        {u"from"_s, F::Valor, V::Data, u"YYYY-MM-DD"_s},
        {u"to"_s, F::Valor, V::Data, u"YYYY-MM-DD"_s},
        {u"limit"_s, F::Valor, V::Inteiro, u"N"_s},
        {u"dry-run"_s, F::Sinal, V::Texto, {}},
        {u"engine"_s, F::Valor, V::Motor, u"sqlserver|sqlite"_s},
    };
    return o;
}

// Linear search by name without the leading dashes; null for an unknown name, which leArgumentos
// reports as an unknown option.
const Opcao *opcao(const QString &nome)
{
    for (const Opcao &o : todas())
        if (o.nome == nome)
            return &o;
    return nullptr;
}

// The selection of a documents-family type, returned as is by opcoesDe for both list and export.
const QStringList seleccaoDocumentos = {u"tipodoc"_s,    u"serie"_s,       u"ano"_s,
                                        u"cliente-de"_s, u"cliente-ate"_s, u"numero-de"_s,
                                        u"numero-ate"_s, u"data-de"_s,     u"data-ate"_s};

// The options a command takes, for a type when it names one.
QStringList opcoesDe(const QString &comando, const exports::TipoExportacao *t)
{
    using exports::Familia;
    if (comando == u"demo"_s)
        return {u"dir"_s, u"documents"_s, u"seed"_s, u"date"_s};
    if (comando == u"history"_s)
        return {u"type"_s, u"from"_s, u"to"_s, u"limit"_s};
    if (comando == u"resend"_s)
        return {u"dry-run"_s};
    if (comando == u"sql"_s)
        return {u"engine"_s};
    // Commands that reach this point with no type, such as setup and recover, accept no options at
    // all.
    if (!t)
        return {};
    // Documents and sales-map types return their fixed sets here; only carrier types break out and
    // have their set built from their capabilities below.
    switch (t->familia) {
    case Familia::Documentos:
        return seleccaoDocumentos;
    case Familia::MapaVendas:
        return comando == u"export"_s ? QStringList{u"data-de"_s, u"data-ate"_s, u"out"_s}
                                      : QStringList{u"data-de"_s, u"data-ate"_s};
    case Familia::Transportadora:
        break;
    }
    using exports::Capacidade;
    const auto pode = [t](Capacidade c) { return t->capacidades.testFlag(c); };
    // Every carrier type takes --date; the range and --include-sent depend on its capabilities.
    QStringList o = {u"date"_s};
    if (pode(Capacidade::IntervaloDias))
        o << u"data-de"_s << u"data-ate"_s;
    if (pode(Capacidade::IncluiEnviados))
        o << u"include-sent"_s;
    // list stops here: the options below only change what an export writes or delivers.
    if (comando != u"export"_s)
        return o;
    o << u"only"_s;
    // Only a type that delivers has a delivery to leave out.
    if (t->entrega != exports::Entrega::Nenhuma)
        o << u"no-send"_s;
    if (pode(Capacidade::Anexos))
        o << u"pdf"_s;
    if (pode(Capacidade::ReenviaUltima))
        o << u"resend"_s;
    return o;
}

// A day as written on the command line: YYYY-MM-DD, or today and yesterday
// by the program's clock (so a daily timer needs no date of its own).
QDate leData(const QString &v)
{
    if (v == u"today"_s)
        return Clock::today();
    if (v == u"yesterday"_s)
        return Clock::today().addDays(-1);
    // Strict format, so "2024-1-5" gives an invalid QDate, which verificaValor refuses.
    return QDate::fromString(v, u"yyyy-MM-dd"_s);
}

// A file the carrier will receive as the document's PDF: a regular file we
// can read (not a folder, device or pipe) whose bytes begin as a PDF does, so
// a mistyped name never sends something else in its place.
void verificaPdf(const QString &caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists())
        throw ErroUtilizacao{u"ficheiro PDF não encontrado: %1"_s.arg(caminho)};
    if (!info.isFile())
        throw ErroUtilizacao{u"--pdf não é um ficheiro: %1"_s.arg(caminho)};
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroUtilizacao{u"ficheiro PDF ilegível: %1 (%2)"_s.arg(caminho, f.errorString())};
    // A file shorter than four bytes reads fewer bytes and fails this comparison too.
    if (f.read(4) != "%PDF")
        throw ErroUtilizacao{u"não é um ficheiro PDF (não começa por %PDF): %1"_s.arg(caminho)};
}

// A range of days of at most a year (a leap year's 366): a mistyped year
// would otherwise list or export years of documents in one run.
void limiteDeDias(const Argumentos &a, const QString &de, const QString &ate)
{
    if (!a.tem(de) || !a.tem(ate))
        return;
    // daysTo counts the gap between the days, so the +1 counts both ends. A single-day range is 1.
    const qint64 dias = a.data(de).daysTo(a.data(ate)) + 1;
    if (dias > MaximoDias)
        throw ErroUtilizacao{
            u"--%1 a --%2 abrange %3 dias; o máximo é %4"_s.arg(de, ate).arg(dias).arg(MaximoDias)};
}

// Called once for each value as it is read, before it is stored. Because of that, data() and
// inteiro() can later parse stored values without checking again.
void verificaValor(const Opcao &o, const QString &v)
{
    switch (o.valor) {
    case V::Texto:
        return;
    case V::Data:
        if (!leData(v).isValid())
            throw ErroUtilizacao{
                u"data inválida em --%1: %2 (use AAAA-MM-DD, today ou yesterday)"_s.arg(o.nome, v)};
        return;
    case V::Inteiro: {
        bool ok = false;
        v.toLongLong(&ok);
        if (!ok)
            throw ErroUtilizacao{u"--%1 precisa de um número: %2"_s.arg(o.nome, v)};
        return;
    }
    case V::Chave:
        if (!exports::ChaveDocumento::deTexto(v))
            throw ErroUtilizacao{u"--%1 precisa de TYPE/SERIE/NUM/ANO: %2"_s.arg(o.nome, v)};
        return;
    case V::Anexo: {
        // -1 (no '=') and 0 (nothing before '=') are both refused. The path is everything after
        // the first '=', so "FT/A/12/2024=/tmp/a=b.pdf" keeps "/tmp/a=b.pdf" whole.
        const qsizetype igual = v.indexOf(u'=');
        if (igual <= 0 || !exports::ChaveDocumento::deTexto(v.left(igual)))
            throw ErroUtilizacao{
                u"--%1 precisa de TYPE/SERIE/NUM/ANO=FICHEIRO: %2"_s.arg(o.nome, v)};
        verificaPdf(v.mid(igual + 1));
        return;
    }
    case V::Ultima:
        if (v != u"last"_s)
            throw ErroUtilizacao{u"use --%1 last"_s.arg(o.nome)};
        return;
    case V::Tipo:
        if (!exports::TipoPorNome(v))
            throw ErroUtilizacao{u"tipo de exportação desconhecido: %1"_s.arg(v)};
        return;
    case V::Motor:
        if (v != u"sqlserver"_s && v != u"sqlite"_s)
            throw ErroUtilizacao{u"--%1 é sqlserver ou sqlite: %2"_s.arg(o.nome, v)};
        return;
    }
}

// Both ends of a range or neither.
void intervalo(const Argumentos &a, const QString &de, const QString &ate)
{
    if (a.tem(de) != a.tem(ate))
        throw ErroUtilizacao{u"--%1 e --%2 vão juntas"_s.arg(de, ate)};
}

// Runs after every word has been read, so it sees options in any order. Each branch returns, so a
// command is only checked against its own rules.
void verificaConjunto(const Argumentos &a)
{
    using exports::Familia;
    if (a.comando == u"history"_s) {
        // Only two shapes are accepted: no words, or exactly "show ID". "history abc" has one word
        // and fails here.
        if (!a.posicionais.isEmpty() &&
            (a.posicionais.size() != 2 || a.posicionais.first() != u"show"_s))
            throw ErroUtilizacao{u"use history [opções] ou history show ID"_s};
        if (a.posicionais.size() == 2 && !a.valores.isEmpty())
            throw ErroUtilizacao{u"history show ID não leva opções"_s};
        if (a.tem(u"from"_s) && a.tem(u"to"_s) && a.data(u"from"_s) > a.data(u"to"_s))
            throw ErroUtilizacao{u"--from depois de --to"_s};
        if (a.tem(u"limit"_s) && a.inteiro(u"limit"_s) < 1)
            throw ErroUtilizacao{u"--limit precisa de um número positivo"_s};
        return;
    }
    if (a.comando == u"resend"_s) {
        if (a.posicionais.size() != 1)
            throw ErroUtilizacao{u"resend precisa do número da exportação"_s};
        return;
    }
    if (a.comando == u"sql"_s) {
        // The setup form needs --engine; the TYPE form may leave it out.
        if (a.posicionais == QStringList{u"setup"_s}) {
            a.obrigatoria(u"engine"_s);
            return;
        }
        if (a.posicionais.size() != 1 || !exports::TipoPorNome(a.posicionais.constFirst()))
            throw ErroUtilizacao{
                u"use sql setup --engine sqlserver|sqlite, ou sql TYPE [--engine sqlserver|sqlite]"_s};
        return;
    }
    if (a.comando == u"setup"_s || a.comando == u"recover"_s)
        return;
    if (a.comando == u"demo"_s) {
        a.obrigatoria(u"dir"_s);
        if (a.tem(u"documents"_s) && a.inteiro(u"documents"_s) < 0)
            throw ErroUtilizacao{u"--documents precisa de um número"_s};
        return;
    }
    // Only list and export get this far, and leArgumentos has already refused those without a
    // known type, so tipo is set.
    switch (a.tipo->familia) {
    case Familia::Transportadora:
        // The repeat of the last export stands alone: any day, range, selection or delivery option
        // is refused with it.
        if (a.tem(u"resend"_s)) {
            if (a.tem(u"date"_s) || a.tem(u"data-de"_s) || a.tem(u"data-ate"_s) ||
                a.tem(u"only"_s) || a.tem(u"include-sent"_s) || a.tem(u"no-send"_s))
                throw ErroUtilizacao{u"--resend last não leva outras opções"_s};
            return;
        }
        // A day, or a range of days exported as one run.
        if (a.tem(u"data-de"_s) || a.tem(u"data-ate"_s)) {
            if (a.tem(u"date"_s))
                throw ErroUtilizacao{u"--date ou --data-de/--data-ate, não ambos"_s};
            a.obrigatoria(u"data-de"_s);
            a.obrigatoria(u"data-ate"_s);
            if (a.data(u"data-de"_s) > a.data(u"data-ate"_s))
                throw ErroUtilizacao{u"--data-de depois de --data-ate"_s};
            limiteDeDias(a, u"data-de"_s, u"data-ate"_s);
            return;
        }
        a.obrigatoria(u"date"_s);
        return;
    case Familia::Documentos:
        // --serie is not among these, so a documents selection may leave it out.
        for (const QString &o : {u"tipodoc"_s, u"ano"_s, u"cliente-de"_s, u"cliente-ate"_s})
            a.obrigatoria(o);
        intervalo(a, u"numero-de"_s, u"numero-ate"_s);
        intervalo(a, u"data-de"_s, u"data-ate"_s);
        limiteDeDias(a, u"data-de"_s, u"data-ate"_s);
        return;
    case Familia::MapaVendas:
        // data() goes through obrigatoria, so a sales map run without --data-de or --data-ate
        // fails here with "falta --data-de D" rather than reading an empty day.
        if (a.data(u"data-de"_s) > a.data(u"data-ate"_s))
            throw ErroUtilizacao{u"--data-de depois de --data-ate"_s};
        limiteDeDias(a, u"data-de"_s, u"data-ate"_s);
        return;
    }
}

} // namespace

// An absent option throws through obrigatoria. A present one was already checked by verificaValor,
// so the QDate is valid.
QDate Argumentos::data(const QString &nome) const
{
    return leData(obrigatoria(nome));
}

// No ok check here: Inteiro values were already refused by verificaValor if they were not numbers.
qint64 Argumentos::inteiro(const QString &nome) const
{
    return obrigatoria(nome).toLongLong();
}

QString Argumentos::obrigatoria(const QString &nome) const
{
    const QString v = valores.value(nome);
    // A value of only spaces counts as missing. A missing --dir gives "falta --dir DIR", using the
    // option's placeholder.
    if (v.trimmed().isEmpty()) {
        const Opcao *o = opcao(nome);
        throw ErroUtilizacao{o && !o->ajuda.isEmpty() ? u"falta --%1 %2"_s.arg(nome, o->ajuda)
                                                      : u"falta --%1"_s.arg(nome)};
    }
    return v;
}

bool comandoConhecido(const QString &comando)
{
    // main refuses any other word before leArgumentos runs, so opcoesDe and verificaConjunto only
    // ever see these names.
    return comando == u"demo"_s || comando == u"list"_s || comando == u"export"_s ||
           comando == u"types"_s || comando == u"help"_s || comando == u"setup"_s ||
           comando == u"sql"_s || comando == u"history"_s || comando == u"resend"_s ||
           comando == u"password"_s || comando == u"recover"_s;
}

Argumentos leArgumentos(const QString &comando, const QStringList &args)
{
    Argumentos a;
    a.comando = comando;
    qsizetype i = 0;
    // The type is the first word after list and export, and it must come before any option; i = 1
    // then skips it.
    if (comando == u"list"_s || comando == u"export"_s) {
        if (args.isEmpty() || args.first().startsWith(u"--"_s))
            throw ErroUtilizacao{u"%1 precisa do tipo de exportação"_s.arg(comando)};
        a.tipo = exports::TipoPorNome(args.first());
        if (!a.tipo)
            throw ErroUtilizacao{u"tipo de exportação desconhecido: %1"_s.arg(args.first())};
        i = 1;
    }
    const QStringList aceites = opcoesDe(comando, a.tipo);
    // Used only in the message for an option that does not apply, e.g. "a opção --pdf não se
    // aplica a list NAME".
    const QString onde = a.tipo ? comando + u' ' + a.tipo->nome() : comando;
    // Words the command takes before its options.
    const int palavras = comando == u"history"_s                         ? 2
                         : comando == u"resend"_s || comando == u"sql"_s ? 1
                                                                         : 0;
    // Options may come in any order, mixed with the command's positional words, up to the count in
    // palavras.
    for (; i < args.size(); ++i) {
        const QString &s = args.at(i);
        if (!s.startsWith(u"--"_s)) {
            if (a.posicionais.size() >= palavras)
                throw ErroUtilizacao{u"argumento a mais: %1"_s.arg(s)};
            // The export number is the first word of resend and the second of "history show".
            // Zero, negatives and non-numbers are refused, e.g. "resend 0".
            if (comando == u"resend"_s || (comando == u"history"_s && a.posicionais.size() == 1)) {
                bool ok = false;
                if (s.toLongLong(&ok) <= 0 || !ok)
                    throw ErroUtilizacao{u"número de exportação inválido: %1"_s.arg(s)};
            }
            a.posicionais << s;
            continue;
        }
        const QString nome = s.mid(2);
        const Opcao *o = opcao(nome);
        if (!o)
            throw ErroUtilizacao{u"opção desconhecida: %1"_s.arg(s)};
        if (!aceites.contains(nome))
            throw ErroUtilizacao{u"a opção %1 não se aplica a %2"_s.arg(s, onde)};
        // A flag is only recorded as present, so giving it twice is not an error.
        if (o->forma == F::Sinal) {
            a.sinais.insert(nome);
            continue;
        }
        // Checked before the list loop, so a Lista option needs at least one value. No value may
        // start with "--".
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(u"--"_s))
            throw ErroUtilizacao{u"falta o valor de %1"_s.arg(s)};
        // "--only A B --only C" collects [A, B, C] under one name.
        if (o->forma == F::Lista) {
            // One or more values until the next option; the option may repeat.
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(u"--"_s)) {
                verificaValor(*o, args.at(++i));
                a.listas[nome] << args.at(i);
            }
            continue;
        }
        // Single-valued options may appear once; lists may repeat.
        if (a.valores.contains(nome))
            throw ErroUtilizacao{u"%1 repetida"_s.arg(s)};
        verificaValor(*o, args.at(++i));
        a.valores.insert(nome, args.at(i));
    }
    // Only reached when every word was accepted, so combination errors never hide a bad value.
    verificaConjunto(a);
    return a;
}

// An empty command gives the whole text. A command name gives only its own lines and the notes
// shared with it, as "help COMMAND" and "COMMAND --help" print.
QString utilizacao(const QString &comando)
{
    QString texto;
    const bool todos = comando.isEmpty();
    // The types an option or a form of a command is for, as the table says.
    const auto juntos = [](const QStringList &n) { return n.join(u'|'); };
    // Names come from the type tables, so the help lists the same types the parser accepts.
    const QString mapaVendas = juntos(exports::NomesDaFamilia(exports::Familia::MapaVendas));
    if (todos)
        texto += u"usage: zunedi-cli [--config FILE] COMMAND ...\n"_s;
    if (todos || comando == u"demo"_s)
        texto += u"  demo --dir DIR [--documents N] [--seed S] [--date YYYY-MM-DD]\n"_s;
    if (todos || comando == u"types"_s)
        texto +=
            u"  types   (one line per export type: number, name, list text, section, delivery)\n"_s;
    if (todos || comando == u"list"_s)
        texto +=
            u"  list TYPE --date DAY | --data-de D --data-ate D [--include-sent]   "
            u"(carriers)\n"
            u"  list TYPE --tipodoc T [--serie S] --ano A --cliente-de C --cliente-ate C\n"
            u"            [--numero-de N --numero-ate N] [--data-de D --data-ate D]   (documents)\n"
            u"  list %1 --data-de D --data-ate D\n"_s.arg(mapaVendas);
    if (todos || comando == u"export"_s)
        texto +=
            u"  export TYPE --date DAY | --data-de D --data-ate D [--include-sent] [--only "
            u"TYPE/SERIE/NUM/ANO ...]\n"
            u"              [--no-send]                               (carriers that deliver)\n"
            u"  export %1 ... [--pdf TYPE/SERIE/NUM/ANO=FILE ...]\n"
            u"  export %2 --resend last   (sends the last export's files again)\n"
            u"  export TYPE --tipodoc T [--serie S] --ano A --cliente-de C --cliente-ate C\n"
            u"              [--numero-de N --numero-ate N] [--data-de D --data-ate D]\n"
            u"  export %3 --data-de D --data-ate D [--out FILE]\n"_s.arg(
                juntos(exports::NomesComCapacidade(exports::Capacidade::Anexos)),
                juntos(exports::NomesComCapacidade(exports::Capacidade::ReenviaUltima)),
                mapaVendas);
    if (todos || comando == u"setup"_s)
        texto += u"  setup   (creates the export journal's tables that are missing)\n"_s;
    if (todos || comando == u"sql"_s)
        texto +=
            u"  sql setup --engine sqlserver|sqlite   (prints the statements, for an administrator)\n"_s
            u"  sql TYPE [--engine sqlserver|sqlite]  (every statement an export of TYPE sends)\n"_s;
    if (todos || comando == u"history"_s)
        texto += u"  history [--type TYPE] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--limit N]\n"
                 u"  history show ID\n"_s;
    if (todos || comando == u"resend"_s)
        texto += u"  resend ID [--dry-run]   (sends a journal run's files again)\n"_s;
    if (todos || comando == u"recover"_s)
        texto += u"  recover   (puts in place the files of runs that were interrupted after "
                 u"their commit)\n"_s;
    if (todos || comando == u"password"_s)
        texto += u"  password   (reads a password on stdin, prints it encrypted with the key file\n"
                 u"             of this user, or ZUNEDI_KEY_FILE, for the configuration file)\n"_s;
    if (todos || comando == u"help"_s)
        texto += u"  help [COMMAND]\n"_s;
    // TYPE and DAY notes are written once, after the command lines that use them.
    if (todos || comando == u"list"_s || comando == u"export"_s) {
        QStringList nomes;
        for (const exports::TipoExportacao &t : exports::TiposExportacao())
            nomes << t.nome();
        texto += u"TYPE is the export type number or its name: %1.\n"_s.arg(nomes.join(u", "_s));
        texto += u"DAY (and D) is YYYY-MM-DD, today or yesterday.\n"_s;
    }
    // These statuses match the Saida values main returns for export and resend.
    if (todos || comando == u"export"_s || comando == u"resend"_s)
        texto += u"Exit status: 0 done, or nothing to export (said on stderr); 1 failed, nothing "
                 u"kept;\n2 wrong command line; 3 files written and documents marked, but the "
                 u"delivery failed\n(or some documents were refused): the files are printed.\n"_s;
    return texto;
}

} // namespace zunedi::cli
