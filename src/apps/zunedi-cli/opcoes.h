#pragma once

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zunedi::exports {
struct TipoExportacao;
}

namespace zunedi::cli {

/// A command line the tool refuses before it sends any statement: the
/// reason names the option, the tool exits 2.
struct ErroUtilizacao {
    QString texto;
};

/// What an option takes and how its value must look.
struct Opcao {
    enum class Forma { Sinal, Valor, Lista }; ///< a flag, one value, or one or more values
    enum class Valor { Texto, Data, Inteiro, Chave, Anexo, Ultima, Tipo, Motor };
    QString nome;
    Forma forma = Forma::Valor;
    Valor valor = Valor::Texto;
    QString ajuda; ///< the value's placeholder in the usage ("YYYY-MM-DD")
};

/// The command line after the command word, checked against the options of
/// that command (and type).
struct Argumentos {
    QString comando;
    const exports::TipoExportacao *tipo = nullptr;
    QMap<QString, QString> valores;
    QMap<QString, QStringList> listas;
    QSet<QString> sinais;
    QStringList posicionais; ///< history: "show" ID; resend: ID; sql: "setup"

    bool tem(const QString &nome) const
    {
        return valores.contains(nome) || listas.contains(nome) || sinais.contains(nome);
    }
    QString valor(const QString &nome) const { return valores.value(nome); }
    QDate data(const QString &nome) const;
    qint64 inteiro(const QString &nome) const;
    /// The value of a required option; refuses the command line without it.
    QString obrigatoria(const QString &nome) const;
};

/// Reads `args` (what follows the command word) for `comando`. Refuses an
/// unknown option, one that does not apply to the command or type, a missing
/// or malformed value, a repeated single option and any stray word.
Argumentos leArgumentos(const QString &comando, const QStringList &args);

/// The usage of one command ("" = every command), each line ending in a newline.
QString utilizacao(const QString &comando = {});
/// Whether `comando` is one of the tool's commands.
bool comandoConhecido(const QString &comando);

} // namespace zunedi::cli
