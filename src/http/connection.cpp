/*
 * Builds a ready connection in layers. connect_tcp resolves and connects to the first hop, which
 * is the proxy if there is one and the target otherwise. open_connection adds TLS when the proxy
 * is https. finish_through then adds, for an https target, a CONNECT tunnel when proxied and TLS
 * to the server. set_peer prepares each TLS layer so its handshake checks the certificate against
 * the expected name or IP. The Connection variant's alternative records the layering: plain TCP,
 * one TLS layer, or TLS inside TLS.
 */
#include "http/connection.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "http/basic_credentials.h"
#include "http/system_trust.h"

namespace velqa::http {
namespace {

namespace asio = boost::asio;
namespace beast_http = boost::beast::http;
using boost::system::error_code;

bool is_ip_literal(const url::Url& address) {
    error_code error;
    (void)asio::ip::make_address(address.host_name(), error);
    return !error;
}

// Host-name check and SNI for one TLS layer; an IP address is checked as such and not sent.
Expected<void, std::string> set_peer(SSL* ssl, const url::Url& peer) {
    const std::string host = peer.host_name();
    if (is_ip_literal(peer)) {
        // For an IP literal the certificate must carry that IP; no SNI is set, since SNI carries
        // host names only.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1) {
            return unexpected(std::string("cannot check the certificate's IP address"));
        }
        return {};
    }
    // Sets both the name sent (SNI) and the name verified; either call failing aborts the layer.
    if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) {
        return unexpected(std::string("cannot set the TLS host name"));
    }
    return {};
}

template <class Stream>
asio::awaitable<Expected<void, std::string>> handshake(Stream& stream, const url::Url& peer) {
    // The peer settings must be in place before the handshake, which reads them.
    if (auto set = set_peer(stream.native_handle(), peer); !set)
        co_return set;
    auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::client, use_error_code);
    if (error) {
        // refused_certificate gives a clearer text for a rejected certificate; otherwise the
        // handshake's own message is used.
        if (auto refused = refused_certificate(stream.native_handle()))
            co_return unexpected(std::move(*refused));
        co_return unexpected(error.message());
    }
    co_return Expected<void, std::string>();
}

// CONNECT host:port through the proxy; any answer but 2xx refuses the tunnel.
template <class Stream>
asio::awaitable<Expected<void, std::string>> open_tunnel(Stream& stream, const url::Url& target,
                                                         const url::Url& proxy) {
    const std::string authority = target.host + ":" + std::to_string(target.port_or_default());
    beast_http::request<beast_http::empty_body> request{beast_http::verb::connect, authority, 11};
    request.set(beast_http::field::host, authority);
    if (auto credentials = basic_credentials(proxy)) {
        request.set(beast_http::field::proxy_authorization, *credentials);
    }
    auto [write_error, written] = co_await beast_http::async_write(stream, request, use_error_code);
    if (write_error)
        co_return unexpected(write_error.message());

    boost::beast::flat_buffer buffer;
    beast_http::response_parser<beast_http::empty_body> answer;
    answer.skip(true);  // a tunnel's answer has no body: what follows belongs to TLS
    // Reads only the head, because skip is set.
    auto [read_error, read] =
        co_await beast_http::async_read(stream, buffer, answer, use_error_code);
    if (read_error)
        co_return unexpected(read_error.message());
    const unsigned status = answer.get().result_int();
    // Only 2xx opens the tunnel; the status is put into the failure text.
    if (status < 200 || status > 299) {
        co_return unexpected("unsuccessful tunnel (proxy answered " + std::to_string(status) + ")");
    }
    co_return Expected<void, std::string>();
}

asio::awaitable<Expected<TcpStream, std::string>> connect_tcp(const url::Url& peer) {
    // The resolver and socket run on the executor of the calling coroutine.
    const auto executor = co_await asio::this_coro::executor;
    asio::ip::tcp::resolver resolver(executor);
    auto [resolve_error, endpoints] = co_await resolver.async_resolve(
        peer.host_name(), std::to_string(peer.port_or_default()), use_error_code);
    if (resolve_error)
        co_return unexpected(resolve_error.message());
    TcpStream socket(executor);
    auto [connect_error, endpoint] =
        co_await asio::async_connect(socket, endpoints, use_error_code);
    if (connect_error)
        co_return unexpected(connect_error.message());
    co_return std::move(socket);
}

// The layers above the proxy's own connection (plain or TLS): the tunnel, the server's TLS.
template <class Stream, class Secured>
asio::awaitable<Expected<Connection, std::string>> finish_through(Stream stream,
                                                                  const url::Url& target,
                                                                  const url::Url* proxy,
                                                                  asio::ssl::context& tls) {
    // For plain http nothing is added: no tunnel and no TLS, and through a proxy the request
    // travels in absolute form.
    if (target.scheme == url::Scheme::Http)
        co_return Connection(std::move(stream));
    if (proxy) {
        // The tunnel comes first, so the server's handshake runs inside it.
        if (auto tunnel = co_await open_tunnel(stream, target, *proxy); !tunnel) {
            co_return unexpected(std::move(tunnel).error());
        }
    }
    Secured secured(std::move(stream), tls);
    // This layer is checked against the target, not the proxy.
    if (auto done = co_await handshake(secured, target); !done)
        co_return unexpected(std::move(done).error());
    co_return Connection(std::move(secured));
}

}  // namespace

Expected<void, std::string> configure_tls(asio::ssl::context& tls) {
    // The trust store comes first; its failure text is returned unchanged.
    if (auto trusted = use_system_trust(tls); !trusted)
        return trusted;
    error_code error;
    tls.set_verify_mode(asio::ssl::verify_peer, error);
    if (error)
        return unexpected(error.message());
    // OpenSSL returns 1 on success; anything else is reported.
    if (SSL_CTX_set_max_proto_version(tls.native_handle(), TLS1_2_VERSION) != 1) {
        return unexpected(std::string("cannot limit the TLS version"));
    }
    return {};
}

asio::awaitable<Expected<Connection, std::string>> open_connection(url::Url target,
                                                                   std::optional<url::Url> proxy,
                                                                   asio::ssl::context& tls) {
    // TCP goes to the proxy when there is one, otherwise straight to the target.
    const url::Url& first_hop = proxy ? *proxy : target;
    auto socket = co_await connect_tcp(first_hop);
    if (!socket)
        co_return unexpected(std::move(socket).error());
    // Points into the parameter proxy, which lives for the whole coroutine, so it stays valid
    // across the awaits below.
    const url::Url* proxy_address = proxy ? &*proxy : nullptr;
    // An https proxy gets its own TLS layer first, checked against the proxy's own name.
    if (proxy && proxy->scheme == url::Scheme::Https) {
        TlsStream to_proxy(std::move(*socket), tls);
        if (auto done = co_await handshake(to_proxy, *proxy); !done) {
            co_return unexpected(std::move(done).error());
        }
        // A plain http target through an https proxy sends its request over the TLS to the proxy.
        if (target.scheme == url::Scheme::Http)
            co_return Connection(std::move(to_proxy));
        co_return co_await finish_through<TlsStream, TlsInTlsStream>(std::move(to_proxy), target,
                                                                     proxy_address, tls);
    }
    // Direct connections and plain proxies start from the bare socket.
    co_return co_await finish_through<TcpStream, TlsStream>(std::move(*socket), target,
                                                            proxy_address, tls);
}

}  // namespace velqa::http
