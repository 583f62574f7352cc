#include "http/client.h"

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "http/basic_credentials.h"
#include "http/connection.h"
#include "http/system_trust.h"

namespace velqa::http {

namespace asio = boost::asio;
namespace beast_http = boost::beast::http;
using boost::system::error_code;

struct Exchange {
    explicit Exchange(Connection c) : connection(std::move(c)) {
        parser.body_limit(boost::none);  // the package has no size limit
    }

    Connection connection;
    boost::beast::flat_buffer buffer;
    beast_http::response_parser<BufferBody> parser;
};

namespace {

using Request = beast_http::request<beast_http::empty_body>;

constexpr std::size_t kBodyReadSize = 256 * 1024;

template <class Stream>
asio::awaitable<error_code> send_and_read_head(Stream& stream, const Request& request,
                                               Exchange& exchange) {
    auto [write_error, written] = co_await beast_http::async_write(stream, request, use_error_code);
    if (write_error)
        co_return write_error;
    auto [read_error, read] = co_await beast_http::async_read_header(
        stream, exchange.buffer, exchange.parser, use_error_code);
    co_return read_error;
}

template <class Stream>
asio::awaitable<error_code> read_rest(Stream& stream, Exchange& exchange) {
    // Beast reads as much as the buffer holds: without room, a body comes in 512-byte reads.
    exchange.buffer.reserve(kBodyReadSize);
    auto [error, read] =
        co_await beast_http::async_read(stream, exchange.buffer, exchange.parser, use_error_code);
    // A TLS server may close without a closing alert; when the body runs to the end of the
    // connection, that end is still the body's end. Elsewhere the body is cut short.
    if (error == asio::ssl::error::stream_truncated && exchange.parser.need_eof()) {
        exchange.parser.put_eof(error);
    }
    co_return error;
}

Request make_request(const url::Url& address, const HeaderList& headers, const url::Url* proxy) {
    const bool absolute_form = proxy && address.scheme == url::Scheme::Http;
    Request request{beast_http::verb::get,
                    absolute_form ? address.without_credentials() : address.request_target(), 11};
    request.set(beast_http::field::accept, "*/*");
    request.set(beast_http::field::host, address.authority());
    for (const auto& [name, value] : headers)
        request.insert(name, value);
    if (absolute_form) {
        if (auto credentials = basic_credentials(*proxy)) {
            request.set(beast_http::field::proxy_authorization, *credentials);
        }
    }
    return request;
}

Expected<Client, HttpError> builder_error(std::string cause) {
    return unexpected(HttpError(HttpStage::Builder, std::nullopt, std::move(cause)));
}

}  // namespace

Response::Response(url::Url url, std::shared_ptr<asio::ssl::context> tls,
                   std::unique_ptr<Exchange> exchange)
    : m_url(std::move(url)), m_tls(std::move(tls)), m_exchange(std::move(exchange)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
// The exchange (with its TLS state) goes before the context it was made from.
Response::~Response() {
    m_exchange.reset();
}

unsigned Response::status() const {
    return m_exchange->parser.get().result_int();
}

asio::awaitable<Expected<BodyBuffer, HttpError>> Response::read_body(Response response) {
    Exchange& exchange = *response.m_exchange;
    const error_code error = co_await std::visit(
        [&](auto& stream) { return read_rest(stream, exchange); }, exchange.connection);
    if (error) {
        co_return unexpected(HttpError(HttpStage::Body, response.m_url.href(), error.message()));
    }
    co_return exchange.parser.release().body();
}

Expected<Client, HttpError> Client::create() {
    auto client = create(ProxySettings{});
    if (client)
        client->m_proxies.reset();
    return client;
}

Expected<Client, HttpError> Client::create(ProxySettings proxies) {
    start_tls_library();
    std::shared_ptr<asio::ssl::context> tls;
    try {
        tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    } catch (const std::exception& error) {
        return builder_error(error.what());
    }
    if (auto configured = configure_tls(*tls); !configured) {
        return builder_error(std::move(configured).error());
    }
    return Client(std::move(tls), std::move(proxies));
}

asio::awaitable<Expected<Response, HttpError>> Client::send_once(url::Url address,
                                                                 HeaderList headers) {
    const ProxySettings& proxies = m_proxies ? *m_proxies : process_proxy_settings();
    const url::Url* proxy = proxies.proxy_for(address);
    const std::string shown_address = address.href();
    const auto failure = [shown_address](std::string cause) {
        return unexpected(HttpError(HttpStage::Request, shown_address, std::move(cause)));
    };

    // Made before the co_await: GCC mishandles a conditional inside an awaited expression.
    std::optional<url::Url> via;
    if (proxy)
        via = *proxy;
    auto connection = co_await open_connection(address, std::move(via), *m_tls);
    if (!connection)
        co_return failure(std::move(connection).error());
    auto exchange = std::make_unique<Exchange>(std::move(*connection));

    const Request request = make_request(address, headers, proxy);
    const error_code error = co_await std::visit(
        [&](auto& stream) { return send_and_read_head(stream, request, *exchange); },
        exchange->connection);
    if (error)
        co_return failure(error.message());
    co_return Response(std::move(address), m_tls, std::move(exchange));
}

asio::awaitable<Expected<Response, HttpError>> Client::get(std::string address) {
    auto parsed = url::parse_url(address);
    if (!parsed) {
        co_return unexpected(HttpError(HttpStage::Builder, std::nullopt, parsed.error().message));
    }
    url::Url current = std::move(*parsed);
    HeaderList headers;
    if (auto credentials = basic_credentials(current))
        headers.emplace_back("Authorization", *credentials);

    for (int redirects = 0;; ++redirects) {
        auto response = co_await send_once(current, headers);
        if (!response)
            co_return response;
        const auto& head = response->m_exchange->parser.get();
        const auto location = head.find(beast_http::field::location);
        auto next = redirect_target(response->status(),
                                    location == head.end()
                                        ? std::nullopt
                                        : std::optional<std::string_view>(location->value()),
                                    current);
        if (!next)
            co_return response;
        if (redirects == kMaxRedirects) {
            co_return unexpected(HttpError(HttpStage::Redirect, current.href(), kTooManyRedirects));
        }
        headers = headers_for_redirect(std::move(headers), current, *next);
        current = std::move(*next);
    }
}

}  // namespace velqa::http
