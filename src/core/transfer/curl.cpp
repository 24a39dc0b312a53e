#include "core/transfer/curl.h"

#include <QFile>

namespace zunedi::transfer {

bool iniciaCurl()
{
    // Thread-safe once per process; never cleaned up (process lifetime).
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

CurlEasy::CurlEasy()
{
    iniciaCurl();
    m_h = curl_easy_init();
    if (!m_h)
        return;
    curl_easy_setopt(m_h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_h, CURLOPT_ERRORBUFFER, m_erro);
    // The handle's requests share this multi handle, which keeps their
    // connection (an FTP session) from one request to the next.
    m_multi = curl_multi_init();
}

CurlEasy::~CurlEasy()
{
    if (m_naMulti)
        curl_multi_remove_handle(m_multi, m_h);
    if (m_h)
        curl_easy_cleanup(m_h);
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void CurlEasy::tempos(long ligacaoS, long totalS)
{
    curl_easy_setopt(m_h, CURLOPT_CONNECTTIMEOUT, ligacaoS);
    if (totalS > 0)
        curl_easy_setopt(m_h, CURLOPT_TIMEOUT, totalS);
}

void CurlEasy::verificaTls(const QString &ficheiroCA)
{
    curl_easy_setopt(m_h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl keeps its own copy of the text.
    if (!ficheiroCA.isEmpty())
        curl_easy_setopt(m_h, CURLOPT_CAINFO, QFile::encodeName(ficheiroCA).constData());
}

CURLcode CurlEasy::executa()
{
    m_erro[0] = '\0';
    if (!m_multi)
        return curl_easy_perform(m_h);
    // Driven here rather than by curl_easy_perform, whose wait misses the
    // passive-mode data connection of a re-used FTP connection and sits out
    // a whole second before connecting it (libcurl 7.88). No wait here is
    // longer than 10 ms, so such a stall costs at most that.
    // A finished handle stays in the multi handle until the next request, so
    // that what the caller asks about its connection afterwards (is it still
    // open?) finds it; a request starts by taking it out and adding it again.
    if (m_naMulti)
        curl_multi_remove_handle(m_multi, m_h);
    m_naMulti = curl_multi_add_handle(m_multi, m_h) == CURLM_OK;
    if (!m_naMulti)
        return curl_easy_perform(m_h);
    CURLcode resultado = CURLE_OK;
    int aCorrer = 1;
    while (aCorrer) {
        if (curl_multi_perform(m_multi, &aCorrer) != CURLM_OK) {
            resultado = CURLE_RECV_ERROR;
            break;
        }
        if (!aCorrer)
            break;
        long espera = -1;
        curl_multi_timeout(m_multi, &espera);
        if (espera < 0 || espera > 10)
            espera = 10;
        curl_multi_poll(m_multi, nullptr, 0, int(espera), nullptr);
        if (m_passo)
            m_passo();
    }
    int restantes = 0;
    while (CURLMsg *m = curl_multi_info_read(m_multi, &restantes))
        if (m->msg == CURLMSG_DONE && m->easy_handle == m_h)
            resultado = m->data.result;
    return resultado;
}

QString CurlEasy::textoErro(CURLcode codigo) const
{
    const QString texto = QString::fromUtf8(m_erro).trimmed();
    return texto.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : texto;
}

} // namespace zunedi::transfer
