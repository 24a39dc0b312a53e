/*
 * Reads and writes the sections of the INI configuration file, one routine per section or single
 * value. Each Le routine builds a Reader over the file and copies every key into its struct,
 * converting numeric keys to integers and decrypting stored passwords through Codificador. Each
 * Grava routine sets every key through one Writer and returns the result of its single save() at
 * the end, while the single-value routines write their one key with IniFile::write. A password
 * that failed to decrypt leaves a message in the struct's erroPassword. The matching Grava routine
 * checks that message so it does not overwrite the stored value with an empty one. ChavesEmFalta
 * reports which required listing keys a file lacks.
 */
#include "core/config/configuracao.h"

#include "core/platform/codificador.h"
#include "core/platform/conversions.h"
#include "core/platform/inifile.h"

#include <initializer_list>
#include <utility>

namespace zunedi::config {

namespace {

using Pair = std::pair<const QString &, const QString &>;

// One fresh read of the file per routine: nothing is cached between calls.
struct Reader {
    explicit Reader(const QString &file) : ini(file) {}
    // Keys come as UTF-16 literals so call sites can pass u"..." text, including non-ASCII keys
    // such as "Campo Livre Nº", without any conversion at the call.
    QString s(const QString &section, const char16_t *key) const
    {
        return ini.LeValor(section, QString::fromUtf16(key));
    }
    // Goes through ValorInteiroTexto, so a flag whose text is blank or not a number reads as 0,
    // the same value the structs use as their default.
    qint16 i(const QString &section, const char16_t *key) const
    {
        return ValorInteiroTexto(s(section, key));
    }
    // Decrypts a stored password; a value that cannot be decrypted reads as
    // empty and leaves a message for the screen that needs it.
    QString password(const QString &section, const char16_t *key, QString *error) const
    {
        // The stored text is the encrypted form written by Writer::password.
        const QString stored = s(section, key);
        // An empty stored value means no password was saved, not a failed decryption, so no error
        // is reported. This is the value Writer::password stores for an empty password.
        if (stored.isEmpty())
            return {};
        // Descodifica answers with an optional, and an engaged result is the plain text.
        if (auto plain = Codificador::Descodifica(stored))
            return *plain;
        // Callers that pass no error pointer get an empty password with no explanation.
        if (!error)
            return {};
        // A problem with the encryption key itself takes precedence over the per-section message,
        // because re-entering one password would not cure it.
        if (const QString problema = Codificador::problemaChave(); !problema.isEmpty())
            *error = problema;
        else
            *error = QStringLiteral("Não foi possível ler a password da secção \"%1\" do "
                                    "ficheiro de configuração. Introduza-a novamente.")
                         .arg(section);
        return {};
    }
    IniFile ini;
};

// Mirror of Reader for saving; the ini member stays public so GravaConfiguracaoFTP can ask which
// keys the file already holds.
struct Writer {
    explicit Writer(const QString &file) : ini(file) {}
    void s(const QString &section, const char16_t *key, const QString &value)
    {
        ini.GravaValor(section, QString::fromUtf16(key), value);
    }
    void i(const QString &section, const char16_t *key, qint16 value)
    {
        // Numbers are always written as digits, so a key that was blank and read as 0 is saved
        // back as "0".
        s(section, key, QString::number(value));
    }
    void password(const QString &section, const char16_t *key, const QString &plain)
    {
        // An empty password is stored as empty text, not encrypted, so Reader::password later
        // takes its early empty return instead of attempting to decrypt.
        s(section, key, plain.isEmpty() ? QString() : Codificador::Codifica(plain));
    }
    bool save() { return ini.save(); }
    IniFile ini;
};

} // namespace

// Wrapping the text in a QVariant lets stored text and database values share the conversion rules
// of ValorInteiro.
qint16 ValorInteiroTexto(const QString &text)
{
    return ValorInteiro(QVariant(text));
}

// Single values ---------------------------------------------------------------

qint16 LeTipoExportacao(const QString &file)
{
    // A blank or non-numeric "Tipo de Exportacao" reads as 0.
    return Reader(file).i(sec::Configuracao, u"Tipo de Exportacao");
}

bool GravaTipoExportacao(const QString &file, qint16 tipo)
{
    // The single values are saved with one IniFile::write call each rather than a Writer, since
    // only one key changes.
    return IniFile::write(file, sec::Configuracao, QStringLiteral("Tipo de Exportacao"),
                          QString::number(tipo));
}

QString LeDirectoria(const QString &file)
{
    return Reader(file).s(sec::Configuracao, u"Directoria");
}

bool GravaDirectoria(const QString &file, const QString &folder)
{
    return IniFile::write(file, sec::Configuracao, QStringLiteral("Directoria"), folder);
}

QString LeEAN(const QString &file)
{
    return Reader(file).s(sec::Configuracao, u"EAN");
}

bool GravaEAN(const QString &file, const QString &ean)
{
    return IniFile::write(file, sec::Configuracao, QStringLiteral("EAN"), ean);
}

// CTT ---------------------------------------------------------------------------

ConfiguracaoCTT LeConfiguracaoCTT(const QString &file)
{
    // Text keys are copied as stored; the flag-like keys (Back, Sabado, Fragil, SegundaEntrega,
    // Assinado, SMS, QualPeso, Volumes, Observacoes, CodigoCliente) go through Reader::i and
    // become qint16.
    const Reader r(file);
    const QString &S = sec::CTT;
    ConfiguracaoCTT c;
    c.Fatura = r.s(S, u"Fatura");
    c.SerieFatura1 = r.s(S, u"Serie Fatura 1");
    c.Fatura2 = r.s(S, u"Fatura2");
    c.SerieFatura2 = r.s(S, u"Serie Fatura 2");
    c.GuiaRemessa = r.s(S, u"Guia Remessa");
    c.SerieGuiaRemessa = r.s(S, u"Serie Guia Remessa");
    c.GuiaTransporte = r.s(S, u"Guia Transporte");
    c.SerieGuiaTransporte = r.s(S, u"Serie Guia Transporte");
    c.GuiaTransporte2 = r.s(S, u"Guia Transporte2");
    c.SerieGuiaTransporte2 = r.s(S, u"Serie Guia Transporte2");
    c.Back = r.i(S, u"Back");
    c.Sabado = r.i(S, u"Sabado");
    c.Fragil = r.i(S, u"Fragil");
    c.CobrancaPostalObjectos = r.s(S, u"CobrancaPostalObjectos");
    c.CobrancaContraReembolso = r.s(S, u"CobrancaContraReembolso");
    c.CobrancaChequeNominativo = r.s(S, u"CobrancaChequeNominativo");
    c.CodigoMinuta = r.s(S, u"CodigoMinuta");
    c.SegundaEntrega = r.i(S, u"SegundaEntrega");
    c.Assinado = r.i(S, u"Assinado");
    c.SMS = r.i(S, u"SMS");
    c.Impressora = r.s(S, u"Impressora");
    c.Etiquetadora = r.s(S, u"Etiquetadora");
    c.CodigoAT = r.s(S, u"CodigoAT");
    c.QualPeso = r.i(S, u"QualPeso");
    c.Seleccao = r.s(S, u"Seleccao");
    c.Telefone = r.s(S, u"Telefone");
    c.Volumes = r.i(S, u"Volumes");
    c.Observacoes = r.i(S, u"Observacoes");
    c.CodigoCliente = r.i(S, u"CodigoCliente");
    return c;
}

// Keys are written in the same set and spelling as LeConfiguracaoCTT reads, so a struct read and
// saved unchanged keeps its text keys. For example, a blank "Sabado" reads 0 and is saved as "0".
bool GravaConfiguracaoCTT(const QString &file, const ConfiguracaoCTT &c)
{
    Writer w(file);
    const QString &S = sec::CTT;
    w.s(S, u"Fatura", c.Fatura);
    w.s(S, u"Serie Fatura 1", c.SerieFatura1);
    w.s(S, u"Fatura2", c.Fatura2);
    w.s(S, u"Serie Fatura 2", c.SerieFatura2);
    w.s(S, u"Guia Remessa", c.GuiaRemessa);
    w.s(S, u"Serie Guia Remessa", c.SerieGuiaRemessa);
    w.s(S, u"Guia Transporte", c.GuiaTransporte);
    w.s(S, u"Serie Guia Transporte", c.SerieGuiaTransporte);
    w.s(S, u"Guia Transporte2", c.GuiaTransporte2);
    w.s(S, u"Serie Guia Transporte2", c.SerieGuiaTransporte2);
    w.i(S, u"Back", c.Back);
    w.i(S, u"Sabado", c.Sabado);
    w.i(S, u"Fragil", c.Fragil);
    w.s(S, u"CobrancaPostalObjectos", c.CobrancaPostalObjectos);
    w.s(S, u"CobrancaContraReembolso", c.CobrancaContraReembolso);
    w.s(S, u"CobrancaChequeNominativo", c.CobrancaChequeNominativo);
    w.s(S, u"CodigoMinuta", c.CodigoMinuta);
    w.i(S, u"SegundaEntrega", c.SegundaEntrega);
    w.i(S, u"Assinado", c.Assinado);
    w.i(S, u"SMS", c.SMS);
    w.s(S, u"Impressora", c.Impressora);
    w.s(S, u"Etiquetadora", c.Etiquetadora);
    w.s(S, u"CodigoAT", c.CodigoAT);
    w.i(S, u"QualPeso", c.QualPeso);
    w.s(S, u"Seleccao", c.Seleccao);
    w.s(S, u"Telefone", c.Telefone);
    w.i(S, u"Volumes", c.Volumes);
    w.i(S, u"Observacoes", c.Observacoes);
    w.i(S, u"CodigoCliente", c.CodigoCliente);
    return w.save();
}

// Urbanos -----------------------------------------------------------------------

ConfiguracaoUrbanos LeConfiguracaoUrbanos(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::Urbanos;
    ConfiguracaoUrbanos c;
    c.Fatura = r.s(S, u"Fatura");
    c.SerieFatura = r.s(S, u"Serie Fatura");
    c.VendaDinheiro = r.s(S, u"VendaDinheiro");
    c.SerieVendaDinheiro = r.s(S, u"Serie VendaDinheiro");
    c.GuiaRemessa = r.s(S, u"Guia Remessa");
    c.SerieGuiaRemessa = r.s(S, u"Serie Guia Remessa");
    c.Expedicao = r.s(S, u"Expedicao");
    c.UnidadePeso = r.s(S, u"Unidade Peso");
    c.UnidadeVolume = r.s(S, u"Unidade Volume");
    // The key text includes "º", so it must stay exactly as operators' files spell it or the value
    // is read as missing.
    c.CampoLivre = r.s(S, u"Campo Livre Nº");
    c.NomeEmpresa = r.s(S, u"Nome da Empresa");
    c.GuiaTransporte = r.s(S, u"Guia Transporte");
    c.SerieGuiaTransporte = r.s(S, u"Serie Guia Transporte");
    return c;
}

bool GravaConfiguracaoUrbanos(const QString &file, const ConfiguracaoUrbanos &c)
{
    Writer w(file);
    const QString &S = sec::Urbanos;
    w.s(S, u"Fatura", c.Fatura);
    w.s(S, u"Serie Fatura", c.SerieFatura);
    w.s(S, u"VendaDinheiro", c.VendaDinheiro);
    w.s(S, u"Serie VendaDinheiro", c.SerieVendaDinheiro);
    w.s(S, u"Guia Remessa", c.GuiaRemessa);
    w.s(S, u"Serie Guia Remessa", c.SerieGuiaRemessa);
    w.s(S, u"Expedicao", c.Expedicao);
    w.s(S, u"Unidade Peso", c.UnidadePeso);
    w.s(S, u"Unidade Volume", c.UnidadeVolume);
    w.s(S, u"Campo Livre Nº", c.CampoLivre);
    w.s(S, u"Nome da Empresa", c.NomeEmpresa);
    w.s(S, u"Guia Transporte", c.GuiaTransporte);
    w.s(S, u"Serie Guia Transporte", c.SerieGuiaTransporte);
    return w.save();
}

// RsContreras and Armazens ------------------------------------------------------

ConfiguracaoRsContreras LeConfiguracaoRsContreras(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::RsContreras;
    ConfiguracaoRsContreras c;
    c.Fatura = r.s(S, u"Fatura");
    c.SerieFatura1 = r.s(S, u"Serie Fatura 1");
    c.SerieFatura2 = r.s(S, u"Serie Fatura 2");
    c.GuiaRemessa = r.s(S, u"Guia Remessa");
    c.SerieGuiaRemessa = r.s(S, u"Serie Guia Remessa");
    c.GuiaTransporte = r.s(S, u"Guia Transporte");
    c.SerieGuiaTransporte = r.s(S, u"Serie Guia Transporte");
    // One struct covers two sections: the warehouse and route pairs come from "Armazens", not from
    // "RsContreras".
    c.Armazem1 = r.s(sec::Armazens, u"Armazem1");
    c.Percurso1 = r.s(sec::Armazens, u"Percurso1");
    c.Armazem2 = r.s(sec::Armazens, u"Armazem2");
    c.Percurso2 = r.s(sec::Armazens, u"Percurso2");
    return c;
}

bool GravaConfiguracaoRsContreras(const QString &file, const ConfiguracaoRsContreras &c)
{
    Writer w(file);
    const QString &S = sec::RsContreras;
    w.s(S, u"Fatura", c.Fatura);
    w.s(S, u"Serie Fatura 1", c.SerieFatura1);
    w.s(S, u"Serie Fatura 2", c.SerieFatura2);
    w.s(S, u"Guia Remessa", c.GuiaRemessa);
    w.s(S, u"Serie Guia Remessa", c.SerieGuiaRemessa);
    w.s(S, u"Guia Transporte", c.GuiaTransporte);
    w.s(S, u"Serie Guia Transporte", c.SerieGuiaTransporte);
    w.s(sec::Armazens, u"Armazem1", c.Armazem1);
    w.s(sec::Armazens, u"Percurso1", c.Percurso1);
    w.s(sec::Armazens, u"Armazem2", c.Armazem2);
    w.s(sec::Armazens, u"Percurso2", c.Percurso2);
    return w.save();
}

// TorresTir (Torrestir) -----------------------------------------------------------

ConfiguracaoTorresTir LeConfiguracaoTorresTir(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::TorresTir;
    ConfiguracaoTorresTir c;
    c.Fatura = r.s(S, u"Fatura");
    c.SerieFatura1 = r.s(S, u"Serie Fatura 1");
    c.Fatura2 = r.s(S, u"Fatura2");
    c.SerieFatura2 = r.s(S, u"Serie Fatura 2");
    c.GuiaRemessa = r.s(S, u"Guia Remessa");
    c.SerieGuiaRemessa = r.s(S, u"Serie Guia Remessa");
    c.GuiaTransporte = r.s(S, u"Guia Transporte");
    c.SerieGuiaTransporte = r.s(S, u"Serie Guia Transporte");
    c.GuiaTransporte2 = r.s(S, u"Guia Transporte2");
    c.SerieGuiaTransporte2 = r.s(S, u"Serie Guia Transporte2");
    c.Expedicao = r.s(S, u"Expedicao");
    c.CodCliente = r.s(S, u"CodCliente");
    c.Modopagamento = r.s(S, u"Modopagamento");
    return c;
}

bool GravaConfiguracaoTorresTir(const QString &file, const ConfiguracaoTorresTir &c)
{
    Writer w(file);
    const QString &S = sec::TorresTir;
    w.s(S, u"Fatura", c.Fatura);
    w.s(S, u"Serie Fatura 1", c.SerieFatura1);
    w.s(S, u"Fatura2", c.Fatura2);
    w.s(S, u"Serie Fatura 2", c.SerieFatura2);
    w.s(S, u"Guia Remessa", c.GuiaRemessa);
    w.s(S, u"Serie Guia Remessa", c.SerieGuiaRemessa);
    w.s(S, u"Guia Transporte", c.GuiaTransporte);
    w.s(S, u"Serie Guia Transporte", c.SerieGuiaTransporte);
    w.s(S, u"Guia Transporte2", c.GuiaTransporte2);
    w.s(S, u"Serie Guia Transporte2", c.SerieGuiaTransporte2);
    w.s(S, u"Expedicao", c.Expedicao);
    w.s(S, u"CodCliente", c.CodCliente);
    w.s(S, u"Modopagamento", c.Modopagamento);
    return w.save();
}

// ProAlliance (Torres Tir) --------------------------------------------------------

ConfiguracaoProAlliance LeConfiguracaoProAlliance(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::ProAlliance;
    ConfiguracaoProAlliance c;
    c.Remessa = r.s(S, u"Remessa");
    c.SerieRemessa = r.s(S, u"Serie Remessa");
    c.Expedicao = r.s(S, u"Expedicao");
    c.TransferenciaArmazem = r.s(S, u"Transferencia Armazem");
    c.SerieTransferenciaArmazem = r.s(S, u"Serie Transferencia Armazem");
    c.DelegacaoOrigem = r.s(S, u"Delegacao de origem");
    c.CodigoPostalLocalExpedicao = r.s(S, u"CodigoPostalLocalExpedicao");
    c.ModoPagamento = r.s(S, u"ModoPagamento");
    // Trimming means a blank or whitespace-only entry leaves the struct's built-in default carrier
    // tax number in place. Only non-blank text replaces it.
    const QString nif = r.s(S, u"Contribuinte Transportadora").trimmed();
    if (!nif.isEmpty())
        c.ContribuinteTransportadora = nif;
    return c;
}

bool GravaConfiguracaoProAlliance(const QString &file, const ConfiguracaoProAlliance &c)
{
    Writer w(file);
    const QString &S = sec::ProAlliance;
    w.s(S, u"Remessa", c.Remessa);
    w.s(S, u"Serie Remessa", c.SerieRemessa);
    w.s(S, u"Expedicao", c.Expedicao);
    w.s(S, u"Transferencia Armazem", c.TransferenciaArmazem);
    w.s(S, u"Serie Transferencia Armazem", c.SerieTransferenciaArmazem);
    w.s(S, u"Delegacao de origem", c.DelegacaoOrigem);
    w.s(S, u"CodigoPostalLocalExpedicao", c.CodigoPostalLocalExpedicao);
    w.s(S, u"ModoPagamento", c.ModoPagamento);
    // The value held is always written, so once a default tax number is in effect, the first save
    // puts it into the file.
    w.s(S, u"Contribuinte Transportadora", c.ContribuinteTransportadora);
    return w.save();
}

// SMTP ----------------------------------------------------------------------------

ConfiguracaoSMTP LeConfiguracaoSMTP(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::SMTP;
    ConfiguracaoSMTP c;
    c.Servidor = r.s(S, u"Servidor");
    c.Username = r.s(S, u"Username");
    c.Password = r.password(S, u"Password", &c.erroPassword);
    c.DeNome = r.s(S, u"DeNome");
    c.DeEmail = r.s(S, u"DeEmail");
    c.Para = r.s(S, u"Para");
    c.Assunto = r.s(S, u"Assunto");
    // Mapping of the stored number: 1 gives implicit TLS, 2 gives no protection, and anything else
    // (0, blank, 7) gives STARTTLS. This matches the enum's numeric values used when saving.
    const int seg = r.i(S, u"Seguranca");
    c.seguranca = seg == 1   ? ConfiguracaoSMTP::Seguranca::TlsImplicito
                  : seg == 2 ? ConfiguracaoSMTP::Seguranca::Nenhuma
                             : ConfiguracaoSMTP::Seguranca::StartTls;
    // toInt without a check gives 0 for non-numeric text. Anything outside 1 to 65535 also becomes
    // 0, which portaEfectiva turns into the mode's usual port. For example, "70000" under STARTTLS
    // ends up as 587.
    const int porta = r.s(S, u"Porta").trimmed().toInt();
    c.Porta = porta > 0 && porta < 65536 ? porta : 0;
    c.FicheiroCA = r.s(S, u"Certificados CA");
    return c;
}

bool GravaConfiguracaoSMTP(const QString &file, const ConfiguracaoSMTP &c)
{
    Writer w(file);
    const QString &S = sec::SMTP;
    w.s(S, u"Servidor", c.Servidor);
    w.s(S, u"Username", c.Username);
    // A password that could not be read is kept as stored rather than erased.
    if (c.erroPassword.isEmpty() || !c.Password.isEmpty())
        w.password(S, u"Password", c.Password);
    w.s(S, u"DeNome", c.DeNome);
    w.s(S, u"DeEmail", c.DeEmail);
    w.s(S, u"Para", c.Para);
    w.s(S, u"Assunto", c.Assunto);
    // The enum's own number is stored (StartTls 0, TlsImplicito 1, Nenhuma 2), which the read
    // above maps back to the same mode.
    w.s(S, u"Seguranca", QString::number(int(c.seguranca)));
    // Port 0 is saved blank, so "use the mode's usual port" reads back as 0.
    w.s(S, u"Porta", c.Porta > 0 ? QString::number(c.Porta) : QString());
    w.s(S, u"Certificados CA", c.FicheiroCA);
    return w.save();
}

// FTP -----------------------------------------------------------------------------

ConfiguracaoFTP LeConfiguracaoFTP(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::FTP;
    ConfiguracaoFTP c;
    c.Servidor = r.s(S, u"Servidor");
    c.UserName = r.s(S, u"UserName");
    c.Password = r.password(S, u"Password", &c.erroPassword);
    c.Directoria = r.s(S, u"Directoria");
    c.TipoLigacao = r.s(S, u"Tipo Ligacao");
    c.ModoTransferencia = r.s(S, u"Modo Transferencia");
    // Only the exact text "1", after trimming, turns FTPS on. "true" or "yes" read as plain FTP.
    c.TLS = r.s(S, u"TLS").trimmed() == QStringLiteral("1");
    c.FicheiroCA = r.s(S, u"Certificados CA");
    c.EnvioDirecto = r.s(S, u"Envio Directo").trimmed() == QStringLiteral("1");
    return c;
}

bool GravaConfiguracaoFTP(const QString &file, const ConfiguracaoFTP &c)
{
    Writer w(file);
    const QString &S = sec::FTP;
    w.s(S, u"Servidor", c.Servidor);
    w.s(S, u"UserName", c.UserName);
    // Case trace: with no read error the password is always written, including an empty one. With
    // a read error and an empty Password the key is left untouched. With a read error and a newly
    // typed Password, the new one replaces the unreadable value.
    if (c.erroPassword.isEmpty() || !c.Password.isEmpty())
        w.password(S, u"Password", c.Password);
    w.s(S, u"Directoria", c.Directoria);
    w.s(S, u"Tipo Ligacao", c.TipoLigacao);
    w.s(S, u"Modo Transferencia", c.ModoTransferencia);
    // The FTPS keys appear once FTPS is used: a plain installation keeps the
    // six keys its files have always had.
    if (c.TLS || w.ini.contains(S, QStringLiteral("TLS")))
        w.s(S, u"TLS", c.TLS ? QStringLiteral("1") : QStringLiteral("0"));
    // A key already in the file is always rewritten, so clearing the CA path or turning TLS or
    // direct upload off writes a blank or "0". An old value is never left behind.
    if (!c.FicheiroCA.isEmpty() || w.ini.contains(S, QStringLiteral("Certificados CA")))
        w.s(S, u"Certificados CA", c.FicheiroCA);
    if (c.EnvioDirecto || w.ini.contains(S, QStringLiteral("Envio Directo")))
        w.s(S, u"Envio Directo", c.EnvioDirecto ? QStringLiteral("1") : QStringLiteral("0"));
    return w.save();
}

// SQL -----------------------------------------------------------------------------

bool ConfiguracaoSQL::completa() const
{
    // SQLite needs only the database file. The server engine needs host, catalogue and user, but
    // not a password, which may be empty.
    if (motor == Motor::SQLite)
        return !BaseDados.isEmpty();
    return !Servidor.isEmpty() && !BaseDados.isEmpty() && !Utilizador.isEmpty();
}

ConfiguracaoSQL LeConfiguracaoSQL(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::SQL;
    ConfiguracaoSQL c;
    // Any text other than "SQLite", in any letter case, including blank or unknown text, selects
    // SQL Server.
    c.motor = r.s(S, u"Motor").compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0
                  ? ConfiguracaoSQL::Motor::SQLite
                  : ConfiguracaoSQL::Motor::SqlServer;
    c.Servidor = r.s(S, u"Servidor");
    c.BaseDados = r.s(S, u"BaseDados");
    c.Utilizador = r.s(S, u"Utilizador");
    c.Password = r.password(S, u"Password", &c.erroPassword);
    // A blank driver key keeps the platform's default driver from the struct.
    const QString driver = r.s(S, u"DriverODBC");
    if (!driver.isEmpty())
        c.DriverODBC = driver;
    c.AtributosODBC = r.s(S, u"AtributosODBC");
    // Parses a timeout in seconds: 0 means no limit and is accepted, while negative or non-numeric
    // text keeps the default. For example, "-5" for TempoLimiteLigacao stays 15.
    const auto segundos = [&](const char16_t *chave, int omissao) {
        bool ok = false;
        const int n = r.s(S, chave).trimmed().toInt(&ok);
        return ok && n >= 0 ? n : omissao;
    };
    c.TempoLimiteLigacao = segundos(u"TempoLimiteLigacao", c.TempoLimiteLigacao);
    c.TempoLimiteConsulta = segundos(u"TempoLimiteConsulta", c.TempoLimiteConsulta);
    return c;
}

// The two timeout keys are never written here, so whatever the file holds for them stays as it is.
bool GravaConfiguracaoSQL(const QString &file, const ConfiguracaoSQL &c)
{
    Writer w(file);
    const QString &S = sec::SQL;
    // Saved as "SQLite" or "SQLServer"; the read accepts either in any case.
    w.s(S, u"Motor",
        c.motor == ConfiguracaoSQL::Motor::SQLite ? QStringLiteral("SQLite")
                                                  : QStringLiteral("SQLServer"));
    w.s(S, u"Servidor", c.Servidor);
    w.s(S, u"BaseDados", c.BaseDados);
    w.s(S, u"Utilizador", c.Utilizador);
    if (c.erroPassword.isEmpty() || !c.Password.isEmpty())
        w.password(S, u"Password", c.Password);
    w.s(S, u"DriverODBC", c.DriverODBC);
    w.s(S, u"AtributosODBC", c.AtributosODBC);
    return w.save();
}

// SFTP ----------------------------------------------------------------------------

ConfiguracaoSFTP LeConfiguracaoSFTP(const QString &file)
{
    const Reader r(file);
    const QString &S = sec::SFTP;
    ConfiguracaoSFTP c;
    c.Servidor = r.s(S, u"Servidor");
    bool ok = false;
    const int port = r.s(S, u"Porta").trimmed().toInt(&ok);
    // Unlike SMTP, a blank, non-numeric or out-of-range port falls back to 22 rather than 0.
    c.Porta = ok && port > 0 && port < 65536 ? port : 22;
    c.Utilizador = r.s(S, u"Utilizador");
    c.Password = r.password(S, u"Password", &c.erroPassword);
    c.ChavePrivada = r.s(S, u"ChavePrivada");
    c.Directoria = r.s(S, u"Directoria");
    c.ImpressaoDigital = r.s(S, u"ImpressaoDigital");
    return c;
}

bool GravaConfiguracaoSFTP(const QString &file, const ConfiguracaoSFTP &c)
{
    Writer w(file);
    const QString &S = sec::SFTP;
    w.s(S, u"Servidor", c.Servidor);
    // The port is always written, so a file with no "Porta" key gets "22" on its first save.
    w.s(S, u"Porta", QString::number(c.Porta));
    w.s(S, u"Utilizador", c.Utilizador);
    if (c.erroPassword.isEmpty() || !c.Password.isEmpty())
        w.password(S, u"Password", c.Password);
    w.s(S, u"ChavePrivada", c.ChavePrivada);
    w.s(S, u"Directoria", c.Directoria);
    w.s(S, u"ImpressaoDigital", c.ImpressaoDigital);
    return w.save();
}

// Only the five export sections in the table have required keys. Any other section name gives an
// empty list without the file being opened.
QStringList ChavesEmFalta(const QString &file, const QString &seccao)
{
    // The document types the listings select by: without them a day always
    // looks empty.
    static const QList<std::pair<QString, QStringList>> exigidas{
        {sec::CTT, {QStringLiteral("Fatura"), QStringLiteral("Serie Fatura 1")}},
        {sec::Urbanos, {QStringLiteral("Fatura"), QStringLiteral("Serie Fatura")}},
        {sec::RsContreras, {QStringLiteral("Fatura"), QStringLiteral("Serie Fatura 1")}},
        {sec::TorresTir, {QStringLiteral("Fatura"), QStringLiteral("Serie Fatura 1")}},
        {sec::ProAlliance, {QStringLiteral("Remessa"), QStringLiteral("Serie Remessa")}},
    };
    QStringList emFalta;
    // Section names in the table differ even ignoring case, so at most one entry matches and the
    // file is opened at most once. For example, "proalliance" with "Serie Remessa" absent yields
    // "[ProAlliance] Serie Remessa", spelt as in the table.
    for (const auto &[s, chaves] : exigidas) {
        if (s.compare(seccao, Qt::CaseInsensitive) != 0)
            continue;
        // contains tests presence only, which is why a key that is present but blank is not
        // reported.
        const IniFile ini(file);
        for (const QString &chave : chaves)
            if (!ini.contains(s, chave))
                emFalta << u'[' + s + QStringLiteral("] ") + chave;
    }
    return emFalta;
}

} // namespace zunedi::config
