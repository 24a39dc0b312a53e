#include "core/transfer/enviomail.h"

#include "core/platform/clock.h"
#include "core/transfer/conteudoverificado.h"
#include "core/transfer/curl.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zunedi::transfer {

using namespace Qt::StringLiterals;

namespace {

constexpr long kConnectTimeoutS = 15;
// A whole message: generous, the attachments are small text files.
constexpr long kTransferTimeoutS = 300;
// RFC 2047: a line holding encoded words stays within 76 characters.
constexpr int kEncodedLine = 76;
constexpr int kBase64Line = 76;

bool temControlo(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

bool asciiImprimivel(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A plain address: dot-atom local part, host name domain. Quoted local parts,
// domain literals and non-ASCII addresses are refused rather than half-supported.
bool enderecoValido(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$)"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

QByteArray base64Linhas(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line)
        out += encoded.mid(i, kBase64Line) + "\r\n";
    return out;
}

// The text as RFC 2047 encoded words ("=?UTF-8?B?…?="), folded so that no line
// passes 76 characters; `usados` characters of the first line are taken already.
// A word never splits a UTF-8 sequence.
QByteArray palavrasCodificadas(const QString &text, int usados)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    int disponivel = kEncodedLine - usados;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 12 characters of "=?UTF-8?B??=", 4 of base64 per 3 bytes.
        qsizetype bytes = (disponivel - 12) / 4 * 3;
        if (bytes < 4) {
            out += "\r\n ";
            disponivel = kEncodedLine - 1;
            continue;
        }
        qsizetype end = std::min(i + bytes, utf8.size());
        while (end < utf8.size() && end > i && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        out += "=?UTF-8?B?" + utf8.mid(i, end - i).toBase64() + "?=";
        i = end;
        if (i < utf8.size()) {
            out += "\r\n ";
            disponivel = kEncodedLine - 1;
        }
    }
    return out;
}

QByteArray textoCitado(const QString &text)
{
    QByteArray out = "\"";
    for (const char c : text.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// "Name: value" with the value as it stands when it is short plain ASCII,
// otherwise as encoded words.
QByteArray cabecalhoTexto(const QByteArray &name, const QString &value)
{
    const QByteArray prefix = name + ": ";
    if (asciiImprimivel(value) && !value.contains(u"=?") && prefix.size() + value.size() <= 78) {
        return prefix + value.toLatin1() + "\r\n";
    }
    return prefix + palavrasCodificadas(value, int(prefix.size())) + "\r\n";
}

QByteArray cabecalhoFrom(const QString &nome, const QString &endereco)
{
    if (nome.trimmed().isEmpty())
        return "From: " + endereco.toLatin1() + "\r\n";
    const QByteArray prefix = "From: ";
    if (asciiImprimivel(nome) && nome.size() <= 60)
        return prefix + textoCitado(nome) + " <" + endereco.toLatin1() + ">\r\n";
    return prefix + palavrasCodificadas(nome, int(prefix.size())) + "\r\n <" + endereco.toLatin1() +
           ">\r\n";
}

QByteArray cabecalhoTo(const QStringList &enderecos)
{
    return "To: " + enderecos.join(u",\r\n "_s).toLatin1() + "\r\n";
}

// RFC 5322 date in English whatever the locale: "Tue, 05 Mar 2024 14:07:09 +0000".
QByteArray dataMail(const QDateTime &instant)
{
    const int offset = instant.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return QLocale::c().toString(instant, u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1() + ' ' +
           (offset < 0 ? '-' : '+') + QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

// Parameters name= and filename= of an attachment part.
QByteArray parametrosNome(const QString &fileName)
{
    if (asciiImprimivel(fileName)) {
        const QByteArray quoted = textoCitado(fileName);
        return "Content-Type: application/octet-stream;\r\n name=" + quoted +
               "\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment;\r\n filename=" +
               quoted + "\r\n";
    }
    // RFC 2231 for readers that follow the standard, an encoded word in name=
    // for the older ones.
    const QByteArray percent = fileName.toUtf8().toPercentEncoding("!#$&+^`|");
    return "Content-Type: application/octet-stream;\r\n name=\"=?UTF-8?B?" +
           fileName.toUtf8().toBase64() +
           "?=\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n filename*=UTF-8''" +
           percent + "\r\n";
}

// The body with CR LF line ends; 7bit when it is short-lined ASCII, base64 otherwise.
QByteArray parteTexto(const QString &corpo)
{
    QString text = corpo;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    const bool sevenBit = std::all_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.size() <= 998 && std::all_of(line.cbegin(), line.cend(), [](QChar c) {
                   return (c.unicode() >= 0x20 && c.unicode() < 0x7f) || c == u'\t';
               });
    });
    QByteArray body = lines.join(u"\r\n"_s).toUtf8();
    if (!body.endsWith("\r\n"))
        body += "\r\n";
    QByteArray part = "Content-Type: text/plain; charset=UTF-8\r\n";
    if (sevenBit)
        return part + "Content-Transfer-Encoding: 7bit\r\n\r\n" + body;
    return part + "Content-Transfer-Encoding: base64\r\n\r\n" + base64Linhas(body);
}

struct Anexo {
    QString nome;
    QByteArray dados;
};

QByteArray montaMensagem(const QString &de, const QString &deNome, const QStringList &para,
                         const QString &assunto, const QString &corpo, const QList<Anexo> &anexos)
{
    const QString domain = de.mid(de.lastIndexOf(u'@') + 1);
    QByteArray m = "Date: " + dataMail(Clock::now()) + "\r\n" + cabecalhoFrom(deNome, de) +
                   cabecalhoTo(para) + cabecalhoTexto("Subject", assunto) + "Message-ID: <" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                   domain.toLatin1() + ">\r\nMIME-Version: 1.0\r\n";
    if (anexos.isEmpty())
        return m + parteTexto(corpo);

    // "=_" never occurs in base64; the random part keeps body text from matching.
    const QByteArray boundary =
        "=_zunedi_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    // The line break before a delimiter belongs to the delimiter, hence one more
    // after each part: the body keeps its own last line end.
    m += "--" + boundary + "\r\n" + parteTexto(corpo) + "\r\n";
    for (const Anexo &anexo : anexos) {
        m += "--" + boundary + "\r\n" + parametrosNome(anexo.nome) + "\r\n" +
             base64Linhas(anexo.dados) + "\r\n";
    }
    return m + "--" + boundary + "--\r\n";
}

QString hostUrl(const QString &host)
{
    // An IPv6 literal goes between brackets in a URL.
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// Name given in EHLO: this machine's, when it is a plain host name.
QByteArray nomeEhlo()
{
    static const QRegularExpression hostName(
        QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$)"));
    const QString name = QSysInfo::machineHostName();
    return hostName.match(name).hasMatch() ? name.toLatin1() : QByteArray("localhost");
}

} // namespace

/// One libcurl handle set up for the account, with the server's error replies
/// collected for the messages.
class EnvioMail::Sessao
{
public:
    explicit Sessao(const config::ConfiguracaoSMTP &cfg) : m_cfg(cfg) { m_curl = m_easy.get(); }
    ~Sessao()
    {
        if (m_recipients)
            curl_slist_free_all(m_recipients);
    }
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    bool valida() const { return m_curl != nullptr; }

    QString destino() const
    {
        return m_cfg.Servidor.trimmed() + u':' + QString::number(m_cfg.portaEfectiva());
    }

    void configura()
    {
        using Seg = config::ConfiguracaoSMTP::Seguranca;
        const QString scheme = m_cfg.seguranca == Seg::TlsImplicito ? u"smtps"_s : u"smtp"_s;
        m_url = (scheme + u"://"_s + hostUrl(m_cfg.Servidor.trimmed()) + u':' +
                 QString::number(m_cfg.portaEfectiva()) + u'/')
                    .toUtf8() +
                nomeEhlo();
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        m_easy.tempos(kConnectTimeoutS, kTransferTimeoutS);
        // Plain text only when the account asks for none; otherwise TLS or nothing.
        curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
                         long(m_cfg.seguranca == Seg::Nenhuma ? CURLUSESSL_NONE : CURLUSESSL_ALL));
        m_easy.verificaTls(m_cfg.FicheiroCA);
        if (!m_cfg.Username.isEmpty()) {
            m_user = m_cfg.Username.toUtf8();
            m_password = m_cfg.Password.toUtf8();
            curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.constData());
            curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
        }
        // Only the server's replies are looked at (never what is sent: AUTH
        // carries the password); VERBOSE merely feeds this callback.
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &Sessao::depuracao);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Sessao::descarta);
    }

    void mensagem(const QString &de, const QStringList &para, QByteArray dados)
    {
        m_dados = std::move(dados);
        m_enviados = 0;
        m_from = (u'<' + de + u'>').toLatin1();
        for (const QString &address : para)
            m_recipients =
                curl_slist_append(m_recipients, (u'<' + address + u'>').toLatin1().constData());
        curl_easy_setopt(m_curl, CURLOPT_MAIL_FROM, m_from.constData());
        curl_easy_setopt(m_curl, CURLOPT_MAIL_RCPT, m_recipients);
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &Sessao::le);
        curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_dados.size()));
    }

    void apenasVerifica() { curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "NOOP"); }

    CURLcode executa()
    {
        const CURLcode code = m_easy.executa();
        // libcurl keeps its own copies; these need not linger in memory.
        m_password.fill('\0');
        return code;
    }

    /// libcurl's reason, with a Portuguese lead for the common cases and the
    /// server's own error reply when there was one.
    QString detalhe(CURLcode code) const
    {
        const QString text = m_easy.textoErro(code);
        QString lead;
        switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            lead = u"o certificado do servidor não foi aceite (indique o ficheiro de "
                   u"certificados CA nas definições SMTP se o servidor usa uma CA própria)"_s;
            break;
        case CURLE_USE_SSL_FAILED:
            lead = u"o servidor não aceitou a ligação segura pedida"_s;
            break;
        case CURLE_LOGIN_DENIED:
            lead = u"autenticação recusada"_s;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            lead = u"não foi possível ligar ao servidor"_s;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            lead = u"o servidor não respondeu a tempo"_s;
            break;
        default:
            break;
        }
        QString result = lead.isEmpty() ? text : lead + u" ("_s + text + u')';
        const QString reply = m_respostaErro.join(u' ');
        if (!reply.isEmpty() && !result.contains(reply))
            result += u"; resposta do servidor: "_s + reply;
        return result;
    }

private:
    static int depuracao(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        if (type == CURLINFO_HEADER_IN)
            static_cast<Sessao *>(self)->resposta(QByteArray(data, qsizetype(size)));
        return 0;
    }

    static size_t descarta(char *, size_t size, size_t count, void *) { return size * count; }

    static size_t le(char *buffer, size_t size, size_t count, void *self)
    {
        auto *s = static_cast<Sessao *>(self);
        const qsizetype n =
            std::min<qsizetype>(qsizetype(size * count), s->m_dados.size() - s->m_enviados);
        std::memcpy(buffer, s->m_dados.constData() + s->m_enviados, size_t(n));
        s->m_enviados += n;
        return size_t(n);
    }

    // Keeps the last 4xx/5xx reply, all its lines ("550-…", "550 …").
    void resposta(const QByteArray &chunk)
    {
        for (const QByteArray &raw : chunk.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.size() < 3 || !std::all_of(line.begin(), line.begin() + 3,
                                                [](char c) { return c >= '0' && c <= '9'; })) {
                continue;
            }
            const int code = line.left(3).toInt();
            if (code < 400)
                continue;
            const bool continues = !m_respostaErro.isEmpty() && m_continua;
            if (!continues)
                m_respostaErro.clear();
            m_respostaErro.append(QString::fromUtf8(line));
            m_continua = line.size() > 3 && line.at(3) == '-';
        }
    }

    const config::ConfiguracaoSMTP &m_cfg;
    CURL *m_curl = nullptr; // m_easy's
    curl_slist *m_recipients = nullptr;
    QByteArray m_url, m_user, m_password, m_from;
    QByteArray m_dados;
    qsizetype m_enviados = 0;
    QStringList m_respostaErro;
    bool m_continua = false;

    // Last, so that it goes first: closing sends QUIT, whose reply still
    // reaches resposta() and the members above.
    CurlEasy m_easy;
};

EnvioMail::EnvioMail(const config::ConfiguracaoSMTP &configuracao, QObject *parent)
    : Remetente(parent), m_cfg(configuracao)
{
}

QString EnvioMail::verificaConta() const
{
    const QString server = m_cfg.Servidor.trimmed();
    if (server.isEmpty())
        return u"O servidor SMTP não está configurado."_s;
    static const QRegularExpression unsafe(QStringLiteral(R"([\s/@?#\\])"));
    if (unsafe.match(server).hasMatch() || temControlo(server))
        return u"O nome do servidor SMTP não é válido: \""_s + server + u"\"."_s;
    // A password that could not be decrypted must not become an empty one.
    if (!m_cfg.Username.isEmpty() && !m_cfg.erroPassword.isEmpty())
        return m_cfg.erroPassword;
    if (!m_cfg.FicheiroCA.isEmpty() && !QFileInfo(m_cfg.FicheiroCA).isReadable())
        return u"Não foi possível ler o ficheiro de certificados CA \""_s + m_cfg.FicheiroCA +
               u"\"."_s;
    if (!iniciaCurl())
        return u"Não foi possível iniciar a biblioteca de comunicações (libcurl)."_s;
    return {};
}

QString EnvioMail::verificaConfiguracao()
{
    limpaErro();
    if (const QString problem = verificaConta(); !problem.isEmpty()) {
        falha(problem, false);
        return errorString();
    }
    Sessao sessao(m_cfg);
    if (!sessao.valida()) {
        falha(u"Não foi possível iniciar a ligação SMTP."_s, false);
        return errorString();
    }
    sessao.configura();
    sessao.apenasVerifica();
    const CURLcode code = sessao.executa();
    if (code != CURLE_OK) {
        falha(u"Não foi possível validar a ligação ao servidor SMTP "_s + sessao.destino() +
                  u": "_s + sessao.detalhe(code),
              false);
    }
    return errorString();
}

bool EnvioMail::envia(const QStringList &ficheiros)
{
    return envia(m_cfg.DeEmail, m_cfg.DeNome, m_cfg.Para, m_cfg.Assunto, m_corpo, ficheiros);
}

bool EnvioMail::envia(const QString &de, const QString &deNome, const QString &para,
                      const QString &assunto, const QString &corpo, const QStringList &anexos)
{
    limpaErro();
    if (const QString problem = verificaConta(); !problem.isEmpty())
        return falha(problem, true);

    const QString remetente = de.trimmed();
    if (remetente.isEmpty())
        return falha(u"Falta o endereço de email do remetente."_s, true);
    if (!enderecoValido(remetente))
        return falha(u"O endereço de email do remetente não é válido: \""_s + de + u"\"."_s, true);
    if (temControlo(deNome))
        return falha(u"O nome do remetente não pode ter mudanças de linha."_s, true);
    if (temControlo(assunto))
        return falha(u"O assunto do email não pode ter mudanças de linha."_s, true);

    QStringList destinatarios;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString &part : para.split(separators)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        if (!enderecoValido(address))
            return falha(u"O endereço de email do destinatário não é válido: \""_s + address +
                             u"\"."_s,
                         true);
        destinatarios.append(address);
    }
    if (destinatarios.isEmpty())
        return falha(u"Falta o endereço de email do destinatário."_s, true);

    QList<Anexo> ficheiros;
    qint64 total = 0;
    for (const QString &path : anexos) {
        QFile file;
        QString porqueNao;
        if (!ConteudoVerificado::abre(file, path, &porqueNao))
            return falha(u"Não foi possível ler o anexo \""_s + path + u"\": "_s + porqueNao, true);
        ficheiros.append({QFileInfo(path).fileName(), file.readAll()});
        // The message carries these bytes: they must be the ones the resend checked.
        if (!ConteudoVerificado::confere(
                path,
                QCryptographicHash::hash(ficheiros.constLast().dados, QCryptographicHash::Sha256)))
            return falha(ConteudoVerificado::textoAlterado(path) + u" Nada foi enviado."_s, true);
        total += ficheiros.constLast().dados.size();
    }

    Sessao sessao(m_cfg);
    if (!sessao.valida())
        return falha(u"Não foi possível iniciar a ligação SMTP."_s, true);
    sessao.configura();
    emit Progresso(0, total);
    // The files travel together, as the attachments of one message.
    for (int i = 0; i < int(anexos.size()); ++i)
        emit Ficheiro(i + 1, int(anexos.size()), anexos.at(i));
    sessao.mensagem(
        remetente, destinatarios,
        montaMensagem(remetente, deNome.trimmed(), destinatarios, assunto, corpo, ficheiros));
    const CURLcode code = sessao.executa();
    if (code != CURLE_OK) {
        return falha(u"Não foi possível enviar o email para "_s + destinatarios.join(u", "_s) +
                         u" através do servidor "_s + sessao.destino() + u": "_s +
                         sessao.detalhe(code),
                     true);
    }
    emit Progresso(total, total);
    return true;
}

} // namespace zunedi::transfer
