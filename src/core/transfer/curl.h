#pragma once

#include <QString>

#include <functional>

#include <curl/curl.h>

namespace zunedi::transfer {

/// libcurl's process-wide set-up, done once before the first handle and never
/// undone (it is not safe to repeat while other threads use the library).
/// False when the library could not start.
bool iniciaCurl();

/// One libcurl easy handle set up the way every transfer of the program needs
/// it: no signals (a timeout must not raise SIGALRM in a GUI program) and an
/// error buffer with the library's own words for a failure; timeouts and the
/// TLS checks are one call each.
///
/// Neither copied nor moved: the handle keeps the address of the error buffer.
class CurlEasy
{
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;

    /// False when libcurl could not make a handle.
    explicit operator bool() const { return m_h != nullptr; }
    CURL *get() const { return m_h; }

    /// At most `ligacaoS` seconds to connect; with `totalS` > 0 also at most
    /// that long for a whole request.
    void tempos(long ligacaoS, long totalS = 0);

    /// The server certificate is verified (chain and name) against the
    /// system's store plus `ficheiroCA` when one is given (a bundle; the
    /// system's folder of CAs stays in use), with TLS 1.2 at least.
    void verificaTls(const QString &ficheiroCA);

    /// Runs the request set up on the handle, with the error buffer emptied first.
    CURLcode executa();

    /// Called between the library's steps while a request runs (at least
    /// every 10 ms, connecting and waiting for the server included), so that
    /// a caller on a GUI thread can let its windows repaint.
    void aCadaPasso(std::function<void()> f) { m_passo = std::move(f); }

    /// The library's words for the failure `codigo` of the last request: the
    /// error buffer, or the code's general text when the buffer is empty.
    QString textoErro(CURLcode codigo) const;

private:
    CURL *m_h = nullptr;
    CURLM *m_multi = nullptr;
    bool m_naMulti = false;
    std::function<void()> m_passo;
    char m_erro[CURL_ERROR_SIZE] = {};
};

} // namespace zunedi::transfer
