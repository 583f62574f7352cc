// A TLS server on 127.0.0.1 inside the test process, on a thread of its own: it sends its
// certificate with the identity's intermediates, answers every GET with status 200 and kPackage,
// and records each request with what its handshake showed. Nothing is recorded for a connection
// whose handshake fails.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "support/recorded_request.h"
#include "test_authority.h"

namespace velqa::testing {

class TlsServer {
  public:
    explicit TlsServer(const ServerIdentity& identity);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::uint16_t port() const;
    // "https://<host>:<port><path>"
    std::string url(const std::string& path, const std::string& host) const;
    std::vector<RecordedRequest> requests() const;

  private:
    boost::asio::awaitable<void> serve();
    boost::asio::awaitable<void> answer(boost::asio::ip::tcp::socket socket);

    boost::asio::io_context m_io;  // first, so that it goes last
    boost::asio::ssl::context m_tls{boost::asio::ssl::context::tls_server};
    boost::asio::ip::tcp::acceptor m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::thread m_thread;
};

}  // namespace velqa::testing
