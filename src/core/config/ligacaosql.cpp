#include "core/config/ligacaosql.h"

#include <algorithm>

namespace zunedi::config {

QString valorOdbc(const QString &value)
{
    // Some drivers take braces literally, so only values that need them get them.
    static const QString special = QStringLiteral(";{}=");
    const bool needs =
        value != value.trimmed() ||
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); });
    if (!needs)
        return value;
    return u'{' + value + u'}';
}

bool valorOdbcSeguro(const QString &value)
{
    return !value.contains(u'}') && !value.contains(QChar(0));
}

ConnectionSettings LigacaoSQL(const ConfiguracaoSQL &c)
{
    ConnectionSettings s;
    if (c.motor == ConfiguracaoSQL::Motor::SQLite) {
        s.driver = QStringLiteral("QSQLITE");
        s.database = c.BaseDados;
        s.displayServer = c.Servidor.isEmpty() ? QStringLiteral("(local)") : c.Servidor;
        // How long to wait for another program that holds the file.
        s.tempoLimiteConsulta = c.TempoLimiteConsulta;
        return s;
    }
    s.driver = QStringLiteral("QODBC");
    s.displayServer = c.Servidor;
    s.tempoLimiteLigacao = c.TempoLimiteLigacao;
    s.tempoLimiteConsulta = c.TempoLimiteConsulta;
    const std::pair<const QString &, const char16_t *> valores[] = {
        {c.DriverODBC, u"Controlador ODBC"}, {c.Servidor, u"Servidor"},
        {c.BaseDados, u"Base de dados"},     {c.Utilizador, u"Utilizador"},
        {c.Password, u"Password"},
    };
    for (const auto &[valor, nome] : valores) {
        if (!valorOdbcSeguro(valor)) {
            s.recusa = QStringLiteral(
                           "O valor de \"%1\" da ligação ao servidor SQL contém o carácter \"}\", "
                           "que a ligação ODBC não consegue transmitir sem alterar os outros "
                           "parâmetros. Altere-o (no servidor e na configuração) para um valor "
                           "sem esse carácter.")
                           .arg(QString::fromUtf16(nome));
            return s;
        }
    }
    // "host,port" is the SQL Server way of naming a port, which Microsoft's
    // drivers read as it is; FreeTDS wants it apart.
    const bool freeTds = c.DriverODBC.compare(QStringLiteral("FreeTDS"), Qt::CaseInsensitive) == 0;
    QString host = c.Servidor.trimmed();
    QString port;
    const qsizetype comma = host.indexOf(u',');
    if (freeTds && comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString text = QStringLiteral("DRIVER=") + valorOdbc(c.DriverODBC) +
                   QStringLiteral(";Server=") + valorOdbc(host);
    if (!port.isEmpty())
        text += QStringLiteral(";Port=") + valorOdbc(port);
    text += QStringLiteral(";Database=") + valorOdbc(c.BaseDados) + QStringLiteral(";UID=") +
            valorOdbc(c.Utilizador) + QStringLiteral(";PWD=") + valorOdbc(c.Password);
    if (freeTds) {
        if (!c.AtributosODBC.contains(QStringLiteral("TDS_Version"), Qt::CaseInsensitive))
            text += QStringLiteral(";TDS_Version=7.4");
        // Text travels as UTF-8 between FreeTDS and the program, whatever
        // the machine's locale: names with accents arrive as written.
        if (!c.AtributosODBC.contains(QStringLiteral("ClientCharset"), Qt::CaseInsensitive))
            text += QStringLiteral(";ClientCharset=UTF-8");
    }
    if (!c.AtributosODBC.trimmed().isEmpty()) {
        QString extra = c.AtributosODBC.trimmed();
        if (!extra.startsWith(u';'))
            extra.prepend(u';');
        text += extra;
    }
    s.connectString = text;
    return s;
}

} // namespace zunedi::config
