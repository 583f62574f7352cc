// The HTTP client of the package download: one GET per address, HTTP/1.1, redirects followed
// inside, interim (1xx) answers dropped, proxies as the process's settings name them, no
// time-outs. The request carries only Accept: */* and Host, plus Basic authorization from
// credentials in the address, a Referer on redirects and proxy authorization. Every failure is an
// HttpError naming its stage, a failed allocation too.
//
// Coroutines on Asio: the calls give their thread back while they wait for the network. A
// Response owns its connection; its body is read once, whole, into memory.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/expected.h"
#include "http/body_buffer.h"
#include "http/http_error.h"
#include "http/proxy_settings.h"
#include "http/redirect.h"
#include "url/url.h"

namespace boost::asio::ssl {
class context;
}

namespace velqa::http {

struct Exchange;

class Response {
  public:
    Response(Response&&) noexcept;
    Response& operator=(Response&&) noexcept;
    ~Response();

    const url::Url& final_url() const { return m_url; }
    unsigned status() const;

    // Reads the whole body, consuming the response. A body that is cut short, that breaks off
    // or that does not fit into memory fails with a body error.
    static boost::asio::awaitable<Expected<BodyBuffer, HttpError>> read_body(Response response);

  private:
    friend class Client;
    Response(url::Url url, std::shared_ptr<boost::asio::ssl::context> tls,
             std::unique_ptr<Exchange> exchange);

    url::Url m_url;
    std::shared_ptr<boost::asio::ssl::context> m_tls;  // outlives the connection's TLS state
    std::unique_ptr<Exchange> m_exchange;
};

class Client {
  public:
    // A client with the process's proxy settings (read at its first request).
    static Expected<Client, HttpError> create();
    // A client with the given proxy settings instead.
    static Expected<Client, HttpError> create(ProxySettings proxies);

    // Sends the GET and waits for the final answer's head.
    boost::asio::awaitable<Expected<Response, HttpError>> get(std::string address);

  private:
    Client(std::shared_ptr<boost::asio::ssl::context> tls, std::optional<ProxySettings> proxies)
        : m_tls(std::move(tls)), m_proxies(std::move(proxies)) {}

    boost::asio::awaitable<Expected<Response, HttpError>> send_once(url::Url address,
                                                                    HeaderList headers);

    std::shared_ptr<boost::asio::ssl::context> m_tls;
    std::optional<ProxySettings> m_proxies;
};

}  // namespace velqa::http
