// A connection to the server of one address, ready for its request: TCP to the server or to its
// proxy, TLS for https (for an https proxy too), and a CONNECT tunnel for https through a proxy.
// TLS checks the certificate against the system's trust store and the host name, and sends the
// host name (SNI); it offers no application protocol, so the server speaks HTTP/1.1.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/expected.h"
#include "url/url.h"

namespace velqa::http {

using TcpStream = boost::asio::ip::tcp::socket;
using TlsStream = boost::asio::ssl::stream<TcpStream>;
using TlsInTlsStream = boost::asio::ssl::stream<TlsStream>;  // https through an https proxy
using Connection = std::variant<TcpStream, TlsStream, TlsInTlsStream>;

// Asynchronous calls hand their error back as a value instead of throwing it.
inline constexpr auto use_error_code = boost::asio::as_tuple(boost::asio::use_awaitable);

// The TLS settings of a client: trust store, peer checks, versions up to TLS 1.2.
Expected<void, std::string> configure_tls(boost::asio::ssl::context& tls);

// Opens the connection; the failure is the cause's text. The caller keeps `tls` alive for as
// long as the connection lives.
boost::asio::awaitable<Expected<Connection, std::string>> open_connection(
    url::Url target, std::optional<url::Url> proxy, boost::asio::ssl::context& tls);

}  // namespace velqa::http
