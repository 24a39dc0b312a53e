#pragma once

#include <QString>
#include <QStringList>

namespace zunedi::config {

// Section and key names of the configuration file, spelt as the operators'
// files have them (blanks and "º" included).
namespace sec {
inline const QString Configuracao = QStringLiteral("Configuracao");
inline const QString CTT = QStringLiteral("CTT");
inline const QString Urbanos = QStringLiteral("Urbanos");
inline const QString RsContreras = QStringLiteral("RsContreras");
inline const QString Armazens = QStringLiteral("Armazens");
inline const QString TorresTir = QStringLiteral("TorresTir");
inline const QString ProAlliance = QStringLiteral("ProAlliance");
inline const QString SMTP = QStringLiteral("SMTP");
inline const QString FTP = QStringLiteral("FTP");
inline const QString SQL = QStringLiteral("SQL");
inline const QString SFTP = QStringLiteral("SFTP");
} // namespace sec

/// The values of "Tipo de Exportacao"; everything else about a type is in
/// the table of export types (exports/tiposexportacao.h).
enum TipoExportacao : qint16 {
    ZirazezizidErUvizeduv = 0,
    Dodadovez = 1,
    DodadovezLoja = 2,
    Urbanos = 3,
    TorresTirProAlliance = 4, ///< the Torres Tir expedition (ProAlliance layout, FTP)
    TAS = 5,
    CARF = 6,
    CTT = 7,
    Tape = 8,
    GoExpress = 9,
    CTM = 10,
    Zeradazaru = 11,
    TorrestirEdi = 12, ///< the Torrestir shipment files (EDI…txt, DEST.txt)
    Dachser = 13,
};

// Single values --------------------------------------------------------------

qint16 LeTipoExportacao(const QString &file);
bool GravaTipoExportacao(const QString &file, qint16 tipo);
QString LeDirectoria(const QString &file);
bool GravaDirectoria(const QString &file, const QString &folder);
QString LeEAN(const QString &file);
bool GravaEAN(const QString &file, const QString &ean);

// Sections -------------------------------------------------------------------

struct ConfiguracaoCTT {
    QString Fatura, SerieFatura1, Fatura2, SerieFatura2;
    QString GuiaRemessa, SerieGuiaRemessa;
    QString GuiaTransporte, SerieGuiaTransporte, GuiaTransporte2, SerieGuiaTransporte2;
    qint16 Back = 0, Sabado = 0, Fragil = 0;
    QString CobrancaPostalObjectos, CobrancaContraReembolso, CobrancaChequeNominativo;
    QString CodigoMinuta;
    qint16 SegundaEntrega = 0, Assinado = 0, SMS = 0;
    QString Impressora, Etiquetadora, CodigoAT;
    qint16 QualPeso = 0;
    QString Seleccao, Telefone;
    qint16 Volumes = 0, Observacoes = 0, CodigoCliente = 0;
    bool operator==(const ConfiguracaoCTT &) const = default;
};
ConfiguracaoCTT LeConfiguracaoCTT(const QString &file);
bool GravaConfiguracaoCTT(const QString &file, const ConfiguracaoCTT &c);

struct ConfiguracaoUrbanos {
    QString Fatura, SerieFatura;
    QString VendaDinheiro, SerieVendaDinheiro;
    QString GuiaRemessa, SerieGuiaRemessa;
    QString Expedicao, UnidadePeso, UnidadeVolume;
    QString CampoLivre; ///< "Campo Livre Nº": number of the CLnn user field
    QString NomeEmpresa;
    QString GuiaTransporte, SerieGuiaTransporte;
    bool operator==(const ConfiguracaoUrbanos &) const = default;
};
ConfiguracaoUrbanos LeConfiguracaoUrbanos(const QString &file);
bool GravaConfiguracaoUrbanos(const QString &file, const ConfiguracaoUrbanos &c);

struct ConfiguracaoRsContreras {
    QString Fatura, SerieFatura1, SerieFatura2;
    QString GuiaRemessa, SerieGuiaRemessa;
    QString GuiaTransporte, SerieGuiaTransporte;
    // section "Armazens"
    QString Armazem1, Percurso1, Armazem2, Percurso2;
    bool operator==(const ConfiguracaoRsContreras &) const = default;
};
ConfiguracaoRsContreras LeConfiguracaoRsContreras(const QString &file);
bool GravaConfiguracaoRsContreras(const QString &file, const ConfiguracaoRsContreras &c);

struct ConfiguracaoTorresTir {
    QString Fatura, SerieFatura1, Fatura2, SerieFatura2;
    QString GuiaRemessa, SerieGuiaRemessa;
    QString GuiaTransporte, SerieGuiaTransporte, GuiaTransporte2, SerieGuiaTransporte2;
    QString Expedicao, CodCliente, Modopagamento;
    bool operator==(const ConfiguracaoTorresTir &) const = default;
};
ConfiguracaoTorresTir LeConfiguracaoTorresTir(const QString &file);
bool GravaConfiguracaoTorresTir(const QString &file, const ConfiguracaoTorresTir &c);

struct ConfiguracaoProAlliance {
    QString Remessa, SerieRemessa, Expedicao;
    QString TransferenciaArmazem, SerieTransferenciaArmazem;
    QString DelegacaoOrigem, CodigoPostalLocalExpedicao, ModoPagamento;
    /// "Contribuinte Transportadora": the carrier's own tax number, written as
    /// the recipient's for warehouse transfers.
    QString ContribuinteTransportadora = QStringLiteral("503456789");
    bool operator==(const ConfiguracaoProAlliance &) const = default;
};
ConfiguracaoProAlliance LeConfiguracaoProAlliance(const QString &file);
bool GravaConfiguracaoProAlliance(const QString &file, const ConfiguracaoProAlliance &c);

/// A stored password that could not be decrypted reads as empty and sets
/// `erroPassword` to a message asking the operator to enter it again.
struct ConfiguracaoSMTP {
    /// How the connection is protected ("Seguranca"): STARTTLS on the
    /// submission port unless told otherwise; none only for an internal relay.
    enum class Seguranca { StartTls = 0, TlsImplicito = 1, Nenhuma = 2 };
    QString Servidor, Username, Password, DeNome, DeEmail, Para, Assunto;
    Seguranca seguranca = Seguranca::StartTls;
    int Porta = 0;      ///< "Porta"; 0 = the usual port of the security mode (587, 465, 25)
    QString FicheiroCA; ///< "Certificados CA": extra CA bundle to trust; empty = the system's
    QString erroPassword;
    /// The port actually used.
    int portaEfectiva() const
    {
        if (Porta > 0)
            return Porta;
        return seguranca == Seguranca::TlsImplicito ? 465
               : seguranca == Seguranca::Nenhuma    ? 25
                                                    : 587;
    }
    bool operator==(const ConfiguracaoSMTP &) const = default;
};
ConfiguracaoSMTP LeConfiguracaoSMTP(const QString &file);
bool GravaConfiguracaoSMTP(const QString &file, const ConfiguracaoSMTP &c);

/// Section "FTP", written by the FTP settings dialog and read by the FTP client.
struct ConfiguracaoFTP {
    QString Servidor, UserName, Password, Directoria;
    QString TipoLigacao;       ///< "1" = passive mode
    QString ModoTransferencia; ///< "1" or other: transfer type selector
    QString erroPassword;
    /// "TLS" = "1": explicit FTPS (AUTH TLS on the FTP port, control and data
    /// protected, server certificate verified). Plain FTP otherwise.
    bool TLS = false;
    QString FicheiroCA{}; ///< "Certificados CA": extra CA bundle to trust; empty = the system's
    /// "Envio Directo" = "1": each file goes up under its own name, for
    /// servers that cannot rename. Otherwise it goes up under a temporary name
    /// and takes its own only once complete and checked.
    bool EnvioDirecto = false;
    bool passivo() const { return TipoLigacao == QStringLiteral("1"); }
    bool operator==(const ConfiguracaoFTP &) const = default;
};
ConfiguracaoFTP LeConfiguracaoFTP(const QString &file);
bool GravaConfiguracaoFTP(const QString &file, const ConfiguracaoFTP &c);

/// Section "SQL": how to reach the Sage database.
struct ConfiguracaoSQL {
    enum class Motor { SQLite, SqlServer };
    Motor motor = Motor::SqlServer;
    QString Servidor;  ///< SQL Server host[\instance] or host,port
    QString BaseDados; ///< catalogue name; for SQLite the database file
    QString Utilizador;
    QString Password;
    /// ODBC driver name: FreeTDS through unixODBC on Debian, Microsoft's own
    /// driver on Windows.
#ifdef Q_OS_WIN
    QString DriverODBC = QStringLiteral("ODBC Driver 18 for SQL Server");
#else
    QString DriverODBC = QStringLiteral("FreeTDS");
#endif
    QString AtributosODBC; ///< extra "Key=Value;" pairs appended to the connection text
    /// Seconds to wait for the server at login and for any one statement
    /// (0: no limit); kept in the file only when set there.
    int TempoLimiteLigacao = 15;
    int TempoLimiteConsulta = 300;
    QString erroPassword;
    /// True when every value the engine needs is filled.
    bool completa() const;
    bool operator==(const ConfiguracaoSQL &) const = default;
};
ConfiguracaoSQL LeConfiguracaoSQL(const QString &file);
bool GravaConfiguracaoSQL(const QString &file, const ConfiguracaoSQL &c);

/// Section "SFTP": the account the delivery-note files go to. No upload goes
/// to a host whose key fingerprint (SHA-256) was not accepted here.
struct ConfiguracaoSFTP {
    QString Servidor;
    int Porta = 22;
    QString Utilizador, Password;
    QString ChavePrivada;     ///< private key file; used instead of the password when set
    QString Directoria;       ///< remote folder
    QString ImpressaoDigital; ///< accepted host key, "SHA256:…"
    QString erroPassword;
    bool operator==(const ConfiguracaoSFTP &) const = default;
};
ConfiguracaoSFTP LeConfiguracaoSFTP(const QString &file);
bool GravaConfiguracaoSFTP(const QString &file, const ConfiguracaoSFTP &c);

/// Integer value of a stored text: rounds half to even to 16 bits; empty,
/// non-numeric or out-of-range text gives 0.
qint16 ValorInteiroTexto(const QString &text);

/// The keys an export of section `seccao` cannot list without that `file`
/// lacks (absent, or its whole section absent), each as "[Secção] Chave";
/// empty when nothing is missing or the section has no such keys. A key
/// present but blank is the site's choice and is not reported.
QStringList ChavesEmFalta(const QString &file, const QString &seccao);

} // namespace zunedi::config
