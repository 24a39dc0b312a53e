#include "core/transfer/cl_ftp2.h"

#include "core/config/configuracao.h"
#include "core/transfer/conteudoverificado.h"
#include "core/transfer/curl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace zunedi::transfer {

namespace {

const QString CRLF = u"\r\n"_s;

constexpr long kConnectTimeoutS = 30;
constexpr long kRespostaTimeoutS = 60;
constexpr long kAceitaDadosTimeoutMs = 30'000;
// A transfer that sends nothing for this long is given up.
constexpr long kParadoS = 120;
constexpr qint64 kIntervaloRateMs = 250;

int limita(qint64 v)
{
    return v > INT_MAX ? INT_MAX : v < 0 ? 0 : int(v);
}

size_t descarta(char *, size_t size, size_t nmemb, void *)
{
    return size * nmemb;
}

// The remote folder after changing to `directoria` from `actual`: a folder
// starting with "/" is absolute, anything else relative to the current one.
QString juntaPastaRemota(const QString &actual, const QString &directoria)
{
    if (directoria.startsWith(u'/') || actual.isEmpty())
        return directoria;
    if (directoria.isEmpty())
        return actual;
    if (actual.endsWith(u'/'))
        return actual + directoria;
    return actual + u'/' + directoria;
}

// URL path of a remote folder, ending in "/" unless it is the login folder.
// An absolute folder starts with "%2F" (the root), so the server is asked for
// it as such rather than relative to the login folder.
QByteArray caminhoUrl(const QString &pasta)
{
    const QStringList partes = pasta.split(u'/', Qt::SkipEmptyParts);
    QByteArray caminho = pasta.startsWith(u'/') ? QByteArrayLiteral("%2F") : QByteArray();
    for (int i = 0; i < partes.size(); ++i) {
        if (i > 0)
            caminho += '/';
        caminho += QUrl::toPercentEncoding(partes.at(i));
    }
    if (!caminho.isEmpty())
        caminho += '/';
    return caminho;
}

// The name a file travels under until it is complete and checked: hidden
// (a leading dot), with an ending no partner collects, and a random number
// so that two uploads of the same file at once do not write into each other.
QString nomeTemporario(const QString &nome)
{
    return u'.' + nome + u'.' +
           QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0') +
           u".part"_s;
}

// A curl_slist of FTP commands, freed with the object.
class Comandos
{
public:
    explicit Comandos(const char *comando)
    {
        if (comando)
            m_lista = curl_slist_append(nullptr, comando);
    }
    explicit Comandos(const QList<QByteArray> &comandos)
    {
        for (const QByteArray &c : comandos)
            m_lista = curl_slist_append(m_lista, c.constData());
    }
    ~Comandos() { curl_slist_free_all(m_lista); }
    Comandos(const Comandos &) = delete;
    Comandos &operator=(const Comandos &) = delete;
    curl_slist *lista() const { return m_lista; }

private:
    curl_slist *m_lista = nullptr;
};

} // namespace

// One control connection (a libcurl easy handle keeps it open between
// requests) and the remote folder the next request works in.
class cl_ftp2::Sessao
{
public:
    /// Null with `erro` set when the server text cannot make an address.
    static std::unique_ptr<Sessao> cria(cl_ftp2 &dono, QString *erro)
    {
        const QString servidor = dono.Servidor.trimmed();
        if (servidor.isEmpty()) {
            *erro = u"Servidor FTP não configurado."_s;
            return nullptr;
        }
        // Only a host and an optional port: anything that would make another
        // address (a path, a user, a second scheme) is refused.
        const QUrl url(u"ftp://"_s + servidor, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() ||
            !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
            *erro = u"Servidor FTP inválido: "_s + servidor;
            return nullptr;
        }
        std::unique_ptr<Sessao> sessao(new Sessao(url.toString(QUrl::FullyEncoded).toUtf8(), dono));
        if (!sessao->m_curl) {
            *erro = u"Não foi possível iniciar a biblioteca de transferência."_s;
            return nullptr;
        }
        return sessao;
    }

    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    /// Remote folder of the next request: "" the login folder, "/…" absolute,
    /// otherwise relative to the login folder.
    QString pasta;

    /// Connects and logs in.
    CURLcode abre() { return pede(m_base + '/', Pedido::Informacao); }

    /// Enters `novaPasta` (the server changes to it); the folder is kept
    /// only when the caller accepts it.
    CURLcode entra(const QString &novaPasta)
    {
        return pede(m_base + '/' + caminhoUrl(novaPasta), Pedido::Informacao);
    }

    CURLcode envia(QFile &ficheiro, bool ascii, const QString &nome)
    {
        m_ficheiro = &ficheiro;
        m_ascii = ascii;
        m_crAnterior = false;
        m_pendente.clear();
        m_lidos = 0;
        m_bytesLinha = 0;
        m_finsLinha = 0;
        m_enviados = 0;
        m_total = ficheiro.size();
        m_erroLeitura.clear();
        m_soma.reset();
        m_rate.start();
        const CURLcode c =
            pede(urlFicheiro(nome), ascii ? Pedido::EnvioAscii : Pedido::EnvioBinario);
        m_ficheiro = nullptr;
        return c;
    }

    /// Bytes of the last upload as they went on the wire, and how many of
    /// them were line ends (always CR LF in ASCII mode).
    qint64 bytesLinha() const { return m_ascii ? m_bytesLinha : m_lidos; }
    qint64 finsLinha() const { return m_ascii ? m_finsLinha : 0; }
    /// SHA-256 of the file bytes the last upload read.
    QByteArray somaLida() const { return m_soma.result(); }

    /// Sends `comandos` one after the other in the current folder; stops at
    /// the first the server refuses.
    CURLcode comandos(const QList<QByteArray> &comandos)
    {
        return pede(m_base + '/' + caminhoUrl(pasta), Pedido::Comandos, comandos);
    }

    /// Whether the server gave a reply with `codigo` during the last request.
    bool respondeu(const QByteArray &codigo) const
    {
        return std::any_of(m_respostas.cbegin(), m_respostas.cend(),
                           [&](const QByteArray &r) { return r.startsWith(codigo); });
    }

    /// Size of `nome` in binary terms; -1 when the server does not report one.
    qint64 tamanho(const QString &nome, CURLcode *resultado)
    {
        *resultado = pede(urlFicheiro(nome), Pedido::Tamanho);
        if (*resultado != CURLE_OK)
            return -1;
        curl_off_t tamanho = -1;
        if (curl_easy_getinfo(m_h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho) != CURLE_OK)
            return -1;
        return tamanho;
    }

    qint64 velocidadeMedia() const
    {
        curl_off_t v = 0;
        curl_easy_getinfo(m_h, CURLINFO_SPEED_UPLOAD_T, &v);
        return v;
    }

    /// The library's words for a failure, with the server's last refusal.
    QString erro(CURLcode c) const
    {
        QString texto = m_erroLeitura;
        if (texto.isEmpty())
            texto = m_curl.textoErro(c);
        const QString resposta = QString::fromUtf8(m_ultimaResposta).trimmed();
        if (resposta.size() >= 3 && (resposta.at(0) == u'4' || resposta.at(0) == u'5') &&
            !texto.contains(resposta))
            texto += u" ("_s + resposta + u')';
        return texto;
    }

    bool ligado() const
    {
        curl_socket_t s = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD)
            return false;
#ifdef _WIN32
        WSAPOLLFD p{s, POLLRDNORM, 0};
        const int r = WSAPoll(&p, 1, 0);
#else
        pollfd p{s, POLLIN, 0};
        const int r = ::poll(&p, 1, 0);
#endif
        if (r == 0)
            return true; // quiet, as an idle control connection is
        if (r < 0)
            return false;
        // Readable while idle: either the server closed it (or said goodbye
        // before closing, "421 …"), or, under TLS, a late handshake record
        // that is no reason to reconnect.
        char c = 0;
#ifdef _WIN32
        const int n = ::recv(s, &c, 1, MSG_PEEK);
        if (n < 0)
            return WSAGetLastError() == WSAEWOULDBLOCK;
#else
        const ssize_t n = ::recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
#endif
        return n > 0 && m_tls;
    }

private:
    enum class Pedido { Informacao, Tamanho, EnvioBinario, EnvioAscii, Comandos };

    Sessao(QByteArray base, cl_ftp2 &dono)
        : m_h(nullptr), m_base(std::move(base)), m_dono(dono), m_tls(dono.TLS)
    {
        m_h = m_curl.get();
        if (!m_h)
            return;
        m_curl.aCadaPasso([this] { m_dono.passo(); });
        m_curl.tempos(kConnectTimeoutS);
        curl_easy_setopt(m_h, CURLOPT_PATH_AS_IS, 1L);
        // One CWD to the whole folder; relative folders start from the login
        // folder again on every request.
        curl_easy_setopt(m_h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        if (!dono.Utilizador.isEmpty())
            curl_easy_setopt(m_h, CURLOPT_USERNAME, dono.Utilizador.toUtf8().constData());
        if (!dono.Password.isEmpty())
            curl_easy_setopt(m_h, CURLOPT_PASSWORD, dono.Password.toUtf8().constData());
        // Active mode: the server connects back to the address of our end of
        // the control connection.
        curl_easy_setopt(m_h, CURLOPT_FTPPORT, dono.LigacaoPassiva ? nullptr : "-");
        // The transfer type is set by the requests themselves (see pede()),
        // so the library never rewrites the bytes of a file.
        curl_easy_setopt(m_h, CURLOPT_TRANSFERTEXT, 0L);
        if (dono.TLS) {
            curl_easy_setopt(m_h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(m_h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
            m_curl.verificaTls(dono.FicheiroCA);
        }
        curl_easy_setopt(m_h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kRespostaTimeoutS);
        curl_easy_setopt(m_h, CURLOPT_ACCEPTTIMEOUT_MS, kAceitaDadosTimeoutMs);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_TIME, kParadoS);
        curl_easy_setopt(m_h, CURLOPT_TCP_KEEPALIVE, 1L);
        // The server's replies arrive as header lines; the last one explains
        // a refusal. A size query also "writes" header lines: they are dropped.
        curl_easy_setopt(m_h, CURLOPT_HEADERFUNCTION, &Sessao::resposta);
        curl_easy_setopt(m_h, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &descarta);
        curl_easy_setopt(m_h, CURLOPT_READFUNCTION, &Sessao::le);
        curl_easy_setopt(m_h, CURLOPT_READDATA, this);
        curl_easy_setopt(m_h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_h, CURLOPT_XFERINFOFUNCTION, &Sessao::progresso);
        curl_easy_setopt(m_h, CURLOPT_XFERINFODATA, this);
    }

    QByteArray urlFicheiro(const QString &nome) const
    {
        return m_base + '/' + caminhoUrl(pasta) + QUrl::toPercentEncoding(nome);
    }

    CURLcode pede(const QByteArray &url, Pedido pedido, const QList<QByteArray> &depois = {})
    {
        const bool envio = pedido == Pedido::EnvioBinario || pedido == Pedido::EnvioAscii;
        // The type goes right before STOR for uploads, and before SIZE for the
        // size query (sizes are only meaningful, and some servers only answer,
        // in binary).
        const Comandos antes(pedido == Pedido::Tamanho ? "TYPE I" : nullptr);
        const Comandos antesDoEnvio(pedido == Pedido::EnvioAscii     ? "TYPE A"
                                    : pedido == Pedido::EnvioBinario ? "TYPE I"
                                                                     : nullptr);
        // After the change of folder, unlike CURLOPT_QUOTE, so that names are
        // those of the folder the request is about.
        const Comandos aSeguir(depois);
        curl_easy_setopt(m_h, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_h, CURLOPT_UPLOAD, envio ? 1L : 0L);
        curl_easy_setopt(m_h, CURLOPT_NOBODY, envio ? 0L : 1L);
        curl_easy_setopt(m_h, CURLOPT_QUOTE, antes.lista());
        curl_easy_setopt(m_h, CURLOPT_PREQUOTE, antesDoEnvio.lista());
        curl_easy_setopt(m_h, CURLOPT_POSTQUOTE, aSeguir.lista());
        // ASCII lines change length on the way, so only binary sizes are known.
        curl_easy_setopt(m_h, CURLOPT_INFILESIZE_LARGE,
                         curl_off_t(pedido == Pedido::EnvioBinario ? m_total : -1));
        m_ultimaResposta.clear();
        m_respostas.clear();
        m_aEnviar = envio;
        const CURLcode c = m_curl.executa();
        m_aEnviar = false;
        curl_easy_setopt(m_h, CURLOPT_QUOTE, nullptr);
        curl_easy_setopt(m_h, CURLOPT_PREQUOTE, nullptr);
        curl_easy_setopt(m_h, CURLOPT_POSTQUOTE, nullptr);
        return c;
    }

    static size_t resposta(char *dados, size_t size, size_t nmemb, void *p)
    {
        auto *s = static_cast<Sessao *>(p);
        const size_t n = size * nmemb;
        const QByteArray linha = QByteArray(dados, qsizetype(n)).trimmed();
        if (linha.size() >= 3 && std::isdigit(static_cast<unsigned char>(linha.at(0)))) {
            s->m_ultimaResposta = linha;
            s->m_respostas << linha;
        }
        return n;
    }

    // Feeds the upload. In ASCII mode every line must end in CR LF on the
    // wire: a lone LF gets its CR, an existing CR LF is sent as it is.
    static size_t le(char *buffer, size_t size, size_t nitems, void *p)
    {
        auto *s = static_cast<Sessao *>(p);
        const qint64 capacidade = qint64(size * nitems);
        if (!s->m_ascii) {
            const qint64 n = s->m_ficheiro->read(buffer, capacidade);
            if (n < 0)
                return s->falhaLeitura();
            s->m_lidos += n;
            s->m_soma.addData(QByteArrayView(buffer, n));
            return size_t(n);
        }
        while (s->m_pendente.size() < capacidade && !s->m_ficheiro->atEnd()) {
            const QByteArray bloco = s->m_ficheiro->read(qMin<qint64>(capacidade, 64 * 1024));
            if (bloco.isEmpty() && s->m_ficheiro->error() != QFileDevice::NoError)
                return s->falhaLeitura();
            if (bloco.isEmpty())
                break;
            s->m_lidos += bloco.size();
            s->m_soma.addData(bloco);
            const qsizetype antes = s->m_pendente.size();
            for (const char c : bloco) {
                if (c == '\n') {
                    if (!s->m_crAnterior)
                        s->m_pendente += '\r';
                    ++s->m_finsLinha;
                }
                s->m_pendente += c;
                s->m_crAnterior = c == '\r';
            }
            s->m_bytesLinha += s->m_pendente.size() - antes;
        }
        const qsizetype n = qMin<qsizetype>(s->m_pendente.size(), qsizetype(capacidade));
        memcpy(buffer, s->m_pendente.constData(), size_t(n));
        s->m_pendente.remove(0, n);
        return size_t(n);
    }

    size_t falhaLeitura()
    {
        m_erroLeitura = u"Erro ao ler o ficheiro "_s +
                        QDir::toNativeSeparators(m_ficheiro->fileName()) + u": "_s +
                        m_ficheiro->errorString();
        return CURL_READFUNC_ABORT;
    }

    static int progresso(void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
    {
        auto *s = static_cast<Sessao *>(p);
        if (!s->m_aEnviar)
            return 0;
        // Binary: what the library has sent. ASCII adds CRs on the way, so
        // the file bytes taken so far stand for it.
        s->m_enviados = s->m_ascii ? s->m_lidos : qint64(ulnow);
        qint64 rate = -1;
        if (s->m_rate.elapsed() >= kIntervaloRateMs && s->m_enviados < s->m_total) {
            s->m_rate.restart();
            rate = s->velocidadeMedia();
        }
        s->m_dono.progressoEnvio(s->m_enviados, s->m_total, rate);
        return 0;
    }

    CURL *m_h;         // m_curl's
    QByteArray m_base; // "ftp://host[:port]"
    cl_ftp2 &m_dono;
    bool m_tls;
    QByteArray m_ultimaResposta;
    QList<QByteArray> m_respostas; // every reply of the request under way

    // The upload under way.
    bool m_aEnviar = false;
    QFile *m_ficheiro = nullptr;
    bool m_ascii = false;
    bool m_crAnterior = false;
    QByteArray m_pendente;
    qint64 m_lidos = 0;
    qint64 m_bytesLinha = 0;
    qint64 m_finsLinha = 0;
    qint64 m_enviados = 0;
    qint64 m_total = 0;
    QString m_erroLeitura;
    QCryptographicHash m_soma{QCryptographicHash::Sha256};
    QElapsedTimer m_rate;

    // Last, so that it goes first: closing sends QUIT, whose reply still
    // reaches resposta() and the members above.
    CurlEasy m_curl;
};

cl_ftp2::cl_ftp2(QObject *parent) : QObject(parent) {}

cl_ftp2::~cl_ftp2() = default;

void cl_ftp2::LerConfiguracao()
{
    aplica(config::LeConfiguracaoFTP(FicheiroIni));
}

void cl_ftp2::defineConfiguracao(const config::ConfiguracaoFTP &configuracao)
{
    aplica(configuracao);
    m_configuracaoDada = true;
}

void cl_ftp2::aplica(const config::ConfiguracaoFTP &c)
{
    Servidor = c.Servidor;
    Utilizador = c.UserName;
    Password = c.Password;
    m_erroPassword = c.erroPassword;
    LigacaoPassiva = c.passivo();
    ModoTransferencia = c.ModoTransferencia == u"1"_s ? 1 : 0;
    DirectoriaInicial = c.Directoria;
    TLS = c.TLS;
    FicheiroCA = c.FicheiroCA;
    EnvioDirecto = c.EnvioDirecto;
}

bool cl_ftp2::Ligacao_Abrir()
{
    if (!m_configuracaoDada)
        LerConfiguracao();
    m_sessao.reset();
    // A stored password that cannot be read would only give a refused login.
    if (!m_erroPassword.isEmpty()) {
        m_ultimoErro = m_erroPassword;
        emit Erro(m_ultimoErro + CRLF);
        return false;
    }
    QString erro;
    std::unique_ptr<Sessao> sessao = Sessao::cria(*this, &erro);
    if (!sessao) {
        m_ultimoErro = erro;
        emit Erro(m_ultimoErro + CRLF);
        return false;
    }
    const CURLcode c = sessao->abre();
    if (c != CURLE_OK) {
        m_ultimoErro = erroLigacao(sessao->erro(c));
        emit Erro(m_ultimoErro + CRLF);
        return false;
    }
    m_sessao = std::move(sessao);
    if (!DirectoriaInicial.isEmpty() && !MudarDirectoria(DirectoriaInicial)) {
        Ligacao_Fechar();
        return false;
    }
    emit Aviso(u"Ligação ao servidor aberta."_s);
    return true;
}

bool cl_ftp2::Ligacao_Fechar()
{
    m_sessao.reset(); // QUIT and close
    emit Aviso(u"Ligação terminada"_s);
    return true;
}

bool cl_ftp2::MudarDirectoria(const QString &directoria)
{
    if (!m_sessao) {
        m_ultimoErro = u"Não existe ligação ao servidor."_s;
        emit Erro(m_ultimoErro);
        return false;
    }
    const QString nova = juntaPastaRemota(m_sessao->pasta, directoria);
    const CURLcode c = m_sessao->entra(nova);
    if (c != CURLE_OK) {
        m_ultimoErro = erroPasta(nova, m_sessao->erro(c));
        emit Erro(m_ultimoErro);
        return false;
    }
    m_sessao->pasta = nova;
    return true;
}

bool cl_ftp2::ligado() const
{
    return m_sessao && m_sessao->ligado();
}

QString cl_ftp2::nomeRemoto(const QString &ficheiro)
{
    const qsizetype barra = qMax(ficheiro.lastIndexOf(u'\\'), ficheiro.lastIndexOf(u'/'));
    return ficheiro.mid(barra + 1);
}

bool cl_ftp2::LIgacao_enviar(const QString &Ficheiro)
{
    const QString nome = nomeRemoto(Ficheiro);
    // FTP commands end at a line break: such a name would smuggle in others.
    if (nome.contains(u'\r') || nome.contains(u'\n'))
        return falhaEnvio(u"O nome do ficheiro "_s + QDir::toNativeSeparators(Ficheiro) +
                          u" não pode ser enviado por FTP: tem uma mudança de linha."_s);
    // Until it is complete and checked the file has a name of its own, so
    // that the partner never collects half of it.
    const QString remoto = EnvioDirecto ? nome : nomeTemporario(nome);

    if (!ligado()) {
        emit Aviso(u"Não existe ligação."_s + CRLF + u" Tentar voltar a estabelecer a ligação"_s);
        if (!Ligacao_Abrir()) {
            // m_ultimoErro keeps the reason the connection could not be made.
            emit Erro(u"Não existe ligação para enviar o ficheiro!"_s);
            return false;
        }
    }

    // Opened once for both tries: the bytes sent are those of this file.
    QFile local;
    QString porqueNao;
    if (!ConteudoVerificado::abre(local, Ficheiro, &porqueNao))
        return falhaEnvio(u"Não foi possível abrir o ficheiro "_s +
                          QDir::toNativeSeparators(Ficheiro) + u": "_s + porqueNao);

    if (enviaUmaVez(local, remoto)) {
        emit Aviso(u"Ficheiro "_s + nome + u" enviado com sucesso!"_s);
    } else {
        emit Aviso(u"Erro ao enviar o ficheiro "_s + nome + u'.' + CRLF + m_ultimoErro + CRLF +
                   u"Voltar a tentar reenviar o ficheiro "_s + nome);
        if (!enviaUmaVez(local, remoto)) {
            const QString erro =
                u"Erro ao enviar o ficheiro "_s + nome + u'.' + CRLF + m_ultimoErro;
            // What an interrupted upload left behind, if the server is still there.
            if (remoto != nome && ligado())
                apagaRemoto(remoto);
            return falhaEnvio(erro);
        }
    }

    emit Aviso(u"Verificar se o ficheiro "_s + nome + u" existe no servidor"_s);
    QString porque;
    const qint64 remotoTamanho = tamanhoRemoto(remoto, &porque);
    if (remotoTamanho < 0) {
        return falhaEnvio(u"Erro no envio do ficheiro!."_s + CRLF + u"O ficheiro "_s + remoto +
                          u" não existe no servidor: "_s + porque);
    }
    if (!m_tamanhosAceites.contains(remotoTamanho)) {
        const QString erro = u"O ficheiro recebido não têm o mesmo tamanho do ficheiro enviado."_s +
                             CRLF + u"Ficheiro recebido ="_s + QString::number(remotoTamanho) +
                             CRLF + u"Ficheiro enviado ="_s + QString::number(m_tamanhoEnviado);
        if (remoto != nome)
            apagaRemoto(remoto);
        return falhaEnvio(erro);
    }
    // A file changed since the resend checked it never takes the partner's
    // name; sent straight under that name, it is taken away again.
    if (!ConteudoVerificado::confere(Ficheiro, m_sessao->somaLida())) {
        const QString naoApagado = apagaRemoto(remoto);
        return falhaEnvio(ConteudoVerificado::textoAlterado(Ficheiro) + CRLF +
                          (naoApagado.isEmpty()
                               ? QString(u"O ficheiro "_s + remoto + u" foi apagado do servidor."_s)
                               : u"Não foi possível apagar o ficheiro "_s + remoto +
                                     u" do servidor: "_s + naoApagado));
    }
    if (remoto != nome && !mudaNome(remoto, nome))
        return false;
    emit Aviso(u"Verificar se o ficheiro "_s + nome + u" existe no servidor"_s);
    return true;
}

QString cl_ftp2::erroLigacao(const QString &biblioteca) const
{
    return u"Não foi possível ligar ao servidor FTP %1: %2"_s.arg(Servidor.trimmed(), biblioteca);
}

QString cl_ftp2::erroPasta(const QString &pasta, const QString &biblioteca) const
{
    return u"Não foi possível entrar na pasta \"%1\" do servidor FTP %2: %3"_s.arg(
        pasta, Servidor.trimmed(), biblioteca);
}

bool cl_ftp2::mudaNome(const QString &de, const QString &para)
{
    const QList<QByteArray> renomeia{"RNFR " + de.toUtf8(), "RNTO " + para.toUtf8()};
    CURLcode c = m_sessao->comandos(renomeia);
    if (c == CURLE_OK)
        return true;
    QString motivo = m_sessao->erro(c);
    // Some servers take the new name only when no file has it yet: the
    // existing one goes first, as an upload under the final name would have
    // replaced it too. Not when the file itself could not be renamed (RNFR).
    const bool origemAceite = m_sessao->respondeu("350");
    QString ignorado;
    if (origemAceite && tamanhoRemoto(para, &ignorado) >= 0) {
        c = m_sessao->comandos({"DELE " + para.toUtf8()});
        if (c == CURLE_OK)
            c = m_sessao->comandos(renomeia);
        if (c == CURLE_OK)
            return true;
        motivo = m_sessao->erro(c);
    }
    const QString naoApagado = apagaRemoto(de);
    return falhaEnvio(
        u"O servidor recusou mudar o nome do ficheiro "_s + de + u" para "_s + para + u": "_s +
        motivo + CRLF +
        (naoApagado.isEmpty() ? u"O ficheiro temporário foi apagado do servidor."_s
                              : u"Não foi possível apagar o ficheiro temporário "_s + de +
                                    u" do servidor: "_s + naoApagado) +
        CRLF +
        u"Se o servidor não permite mudar o nome dos ficheiros, marque «Enviar com o nome final» "
        u"na configuração do servidor FTP."_s);
}

QString cl_ftp2::apagaRemoto(const QString &nome)
{
    const CURLcode c = m_sessao->comandos({"DELE " + nome.toUtf8()});
    return c == CURLE_OK ? QString() : m_sessao->erro(c);
}

bool cl_ftp2::falhaEnvio(const QString &mensagem)
{
    m_ultimoErro = mensagem;
    emit Erro(mensagem);
    return false;
}

bool cl_ftp2::enviaUmaVez(QFile &f, const QString &nome)
{
    if (!m_sessao) {
        m_ultimoErro = u"Não existe ligação ao servidor."_s;
        return false;
    }
    const QString ficheiro = f.fileName();
    if (!f.seek(0)) {
        m_ultimoErro = u"Não foi possível ler o ficheiro "_s + QDir::toNativeSeparators(ficheiro) +
                       u": "_s + f.errorString();
        return false;
    }
    m_tamanhoEnviado = f.size();
    m_ultimoPct = -1;
    emit UploadStart(u"Inicio de upload "_s + ficheiro);
    const CURLcode c = m_sessao->envia(f, ModoTransferencia != 1, nome);
    if (c != CURLE_OK) {
        m_ultimoErro = m_sessao->erro(c);
        return false;
    }
    // ASCII: the server may keep the lines' CR LF as they came or store
    // them as LF; either way the file arrived whole.
    const qint64 linha = m_sessao->bytesLinha();
    m_tamanhosAceites = {linha, linha - m_sessao->finsLinha()};
    if (m_ultimoPct != 100)
        emit Progresso(100);
    emit UploadRate(limita(m_tamanhoEnviado), limita(m_sessao->velocidadeMedia()));
    emit UploadEnd(u"Fim do upload "_s + ficheiro);
    return true;
}

qint64 cl_ftp2::tamanhoRemoto(const QString &nome, QString *erro)
{
    CURLcode c = CURLE_OK;
    const qint64 tamanho = m_sessao->tamanho(nome, &c);
    if (c != CURLE_OK)
        *erro = m_sessao->erro(c);
    else if (tamanho < 0)
        *erro = u"o servidor não indicou o tamanho do ficheiro"_s;
    return tamanho;
}

void cl_ftp2::progressoEnvio(qint64 enviados, qint64 total, qint64 bytesPorSegundo)
{
    const int pct = total > 0 ? int(qBound(qint64(0), enviados * 100 / total, qint64(100))) : 0;
    if (pct != m_ultimoPct) {
        m_ultimoPct = pct;
        emit Progresso(pct);
    }
    if (bytesPorSegundo >= 0)
        emit UploadRate(limita(enviados), limita(bytesPorSegundo));
}

void cl_ftp2::passo()
{
    constexpr qint64 kIntervaloPassoMs = 50;
    if (m_ultimoPasso.isValid() && m_ultimoPasso.elapsed() < kIntervaloPassoMs)
        return;
    m_ultimoPasso.start();
    emit EmCurso();
}

QString cl_ftp2::verificaConfiguracao()
{
    if (Password.isEmpty() && !m_erroPassword.isEmpty())
        return m_erroPassword;
    QString erro;
    std::unique_ptr<Sessao> sessao = Sessao::cria(*this, &erro);
    if (!sessao)
        return erro;
    CURLcode c = sessao->abre();
    if (c != CURLE_OK)
        return erroLigacao(sessao->erro(c));
    if (DirectoriaInicial.isEmpty())
        return {};
    const QString pasta = juntaPastaRemota(QString(), DirectoriaInicial);
    c = sessao->entra(pasta);
    return c == CURLE_OK ? QString() : erroPasta(pasta, sessao->erro(c));
}

} // namespace zunedi::transfer
