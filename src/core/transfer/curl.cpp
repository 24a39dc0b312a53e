#include "curl.h"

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
}

CurlEasy::~CurlEasy()
{
    if (m_h)
        curl_easy_cleanup(m_h);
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
    return curl_easy_perform(m_h);
}

QString CurlEasy::textoErro(CURLcode codigo) const
{
    const QString texto = QString::fromUtf8(m_erro).trimmed();
    return texto.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : texto;
}

} // namespace zunedi::transfer
