/*
 * Runs TlsServer on its own thread. The constructor loads the identity's certificate, key and
 * intermediates into the TLS context, spawns serve on the io_context, and starts a thread that
 * runs it. serve awaits answer for each accepted connection before accepting the next, so
 * connections are handled one at a time. answer records the request line, headers, TLS version,
 * ALPN and server name under m_mutex, which requests() also takes from the test's thread, then
 * replies and shuts the connection down. The destructor stops the io_context and joins the thread.
 */
#include "tls_server.h"

#include <openssl/ssl.h>

#include <stdexcept>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace velqa::testing {
namespace {

namespace asio = boost::asio;
namespace beast_http = boost::beast::http;
// This token returns the error code in a tuple instead of throwing, so a failed accept, handshake
// or read can be checked and the coroutine can end quietly.
constexpr auto use_error_code = asio::as_tuple(asio::use_awaitable);

}  // namespace

// Binding port 0 lets the system choose a free port; port() reads the chosen port back from the
// acceptor.
TlsServer::TlsServer(const ServerIdentity& identity)
    : m_acceptor(m_io, {asio::ip::make_address("127.0.0.1"), 0}) {
    if (SSL_CTX_use_certificate(m_tls.native_handle(), identity.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(m_tls.native_handle(), identity.key.get()) != 1) {
        throw std::runtime_error("the test server cannot use its certificate");
    }
    for (const Certificate& intermediate : identity.chain) {
        // The add1 call takes its own reference, so the identity keeps ownership of its
        // intermediates.
        if (SSL_CTX_add1_chain_cert(m_tls.native_handle(), intermediate.get()) != 1)
            throw std::runtime_error("the test server cannot send its chain");
    }
    // The coroutine is spawned before the thread starts, so run has work waiting and does not
    // return at once.
    asio::co_spawn(m_io, serve(), asio::detached);
    m_thread = std::thread([this] { m_io.run(); });
}

TlsServer::~TlsServer() {
    // stop makes run return on the server thread, and joining here keeps that thread from using
    // members while they are destroyed.
    m_io.stop();
    m_thread.join();
}

std::uint16_t TlsServer::port() const {
    return m_acceptor.local_endpoint().port();
}

std::string TlsServer::url(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port()) + path;
}

std::vector<RecordedRequest> TlsServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

asio::awaitable<void> TlsServer::serve() {
    for (;;) {
        // An accept error ends the loop, and with it all further accepting.
        auto [error, socket] = co_await m_acceptor.async_accept(use_error_code);
        if (error)
            co_return;
        co_await answer(std::move(socket));
    }
}

// One request per connection; a client that gives up (a refused certificate) ends it early.
asio::awaitable<void> TlsServer::answer(asio::ip::tcp::socket socket) {
    asio::ssl::stream<asio::ip::tcp::socket> stream(std::move(socket), m_tls);
    auto [handshake_error] =
        co_await stream.async_handshake(asio::ssl::stream_base::server, use_error_code);
    if (handshake_error)
        co_return;
    boost::beast::flat_buffer buffer;
    beast_http::request<beast_http::string_body> request;
    auto [read_error, read] =
        co_await beast_http::async_read(stream, buffer, request, use_error_code);
    if (read_error)
        co_return;
    RecordedRequest recorded;
    // Beast stores the version as major times ten plus minor, so 11 becomes "HTTP/1.1".
    recorded.request_line =
        std::string(request.method_string()) + " " + std::string(request.target()) + " HTTP/" +
        std::to_string(request.version() / 10) + "." + std::to_string(request.version() % 10);
    for (const auto& field : request) {
        recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    SSL* ssl = stream.native_handle();
    recorded.tls_version = SSL_get_version(ssl);
    const unsigned char* alpn = nullptr;
    unsigned alpn_size = 0;
    // alpn stays null when no protocol was negotiated, which leaves the recorded alpn empty.
    SSL_get0_alpn_selected(ssl, &alpn, &alpn_size);
    if (alpn)
        recorded.alpn.assign(reinterpret_cast<const char*>(alpn), alpn_size);
    const char* server_name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    recorded.server_name = server_name ? server_name : "";
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(recorded));
    }
    // The 11 means HTTP/1.1. prepare_payload sets Content-Length and keep-alive is off, so the
    // client sees where the response ends before the TLS shutdown.
    beast_http::response<beast_http::string_body> response{beast_http::status::ok, 11, kPackage};
    response.prepare_payload();
    response.keep_alive(false);
    (void)co_await beast_http::async_write(stream, response, use_error_code);
    (void)co_await stream.async_shutdown(use_error_code);
}

}  // namespace velqa::testing
