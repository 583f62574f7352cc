/*
 * Carries out a GET. Client::get parses the address, then loops over send_once, which opens a
 * connection, writes the request and reads up to the final head into an Exchange; it follows
 * redirects until redirect_target yields none. An Exchange pairs the connection variant with the
 * ResponseReader that parses what arrives on it. A Response owns that Exchange plus a share of the
 * TLS context, and read_body later drives the same reader on to the body's end. Both coroutines
 * catch std::bad_alloc and turn it into an HttpError naming the stage reached and the last address
 * tried.
 */
#include "http/client.h"

#include <new>

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/write.hpp>

#include "http/basic_credentials.h"
#include "http/connection.h"
#include "http/response_error.h"
#include "http/response_reader.h"
#include "http/system_trust.h"

namespace velqa::http {

namespace asio = boost::asio;
namespace beast_http = boost::beast::http;
using boost::system::error_code;

// The header only declares this type, so Response holds it through a unique_ptr; the reader's
// parse state stays together with the stream it reads from.
struct Exchange {
    explicit Exchange(Connection c) : connection(std::move(c)) {}

    Connection connection;
    ResponseReader reader;
};

namespace {

using Request = beast_http::request<beast_http::empty_body>;

// Larger reads than Beast's own 64 KiB: a big body comes in fewer of them.
constexpr std::size_t kReadSize = 256 * 1024;

// Reads from the connection until the reader reaches `goal`.
template <class Stream>
asio::awaitable<error_code> read_until(Stream& stream, ResponseReader& reader, ReadGoal goal) {
    // Bytes the reader already buffered may reach the goal with no further read, so they are
    // parsed first.
    if (const error_code error = reader.parse(goal))
        co_return error;
    while (!reader.reached(goal)) {
        // The reader supplies a writable region of up to kReadSize bytes; if it cannot, the read
        // ends with its error.
        auto room = reader.room(kReadSize);
        if (!room)
            co_return room.error();
        auto [read_error, read] = co_await stream.async_read_some(*room, use_error_code);
        // An error that comes with bytes comes again with the next read.
        error_code error;
        // take parses the new bytes toward goal; any error it returns ends the loop below.
        if (read > 0) {
            error = reader.take(read, goal);
        } else if (read_error == asio::error::eof) {
            // take_end lets the reader judge whether the message may end at the connection's end
            // or is cut short.
            error = reader.take_end();
        } else if (read_error == asio::ssl::error::stream_truncated && reader.body_runs_to_end()) {
            // A TLS server may close without a closing alert; when the body runs to the end of
            // the connection, that end is still the body's end. Elsewhere the body is cut short.
            error = reader.take_end();
        } else {
            // Any other failure is reported as it came, including a truncated TLS stream when the
            // body has its own end.
            error = read_error;
        }
        if (error)
            co_return error;
    }
    co_return error_code();
}

template <class Stream>
asio::awaitable<error_code> send_and_read_head(Stream& stream, const Request& request,
                                               Exchange& exchange) {
    // The whole request is written before any reading; with an empty_body nothing follows the
    // head.
    auto [write_error, written] = co_await beast_http::async_write(stream, request, use_error_code);
    if (write_error)
        co_return write_error;
    co_return co_await read_until(stream, exchange.reader, ReadGoal::FinalHead);
}

Request make_request(const url::Url& address, const HeaderList& headers, const url::Url* proxy) {
    const bool absolute_form = proxy && address.scheme == url::Scheme::Http;
    Request request{beast_http::verb::get,
                    absolute_form ? address.without_credentials() : address.request_target(), 11};
    request.set(beast_http::field::accept, "*/*");
    request.set(beast_http::field::host, address.authority());
    // insert rather than set, so a repeated header name keeps every value.
    for (const auto& [name, value] : headers)
        request.insert(name, value);
    if (absolute_form) {
        // Proxy credentials go here only in absolute form; through a tunnel they were sent with
        // CONNECT and must not reach the server.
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
    // Needs a Response that still owns its exchange; a moved-from one holds none.
    return m_exchange->reader.head().result_int();
}

// Takes the Response by value, so the connection closes when this coroutine ends, whatever the
// outcome.
asio::awaitable<Expected<BodyBuffer, HttpError>> Response::read_body(Response response) {
    Exchange& exchange = *response.m_exchange;
    // If bad_alloc is thrown before the assignment completes, this preset value is what gets
    // reported; any result of read_until overwrites it.
    error_code error = out_of_memory();  // what a failed allocation leaves
    try {
        // std::visit instantiates read_until for whichever stream type the connection holds.
        error = co_await std::visit(
            [&](auto& stream) { return read_until(stream, exchange.reader, ReadGoal::End); },
            exchange.connection);
        if (!error)
            co_return exchange.reader.release_body();
    } catch (const std::bad_alloc&) {
        // Answered below: a handler may not await.
    }
    // The error names the response's address, which after redirects is the final one.
    co_return unexpected(HttpError(HttpStage::Body, response.m_url.href(), error.message()));
}

Expected<Client, HttpError> Client::create() {
    // Built with empty settings, then the optional is cleared, so send_once falls back to
    // process_proxy_settings() for each request.
    auto client = create(ProxySettings{});
    if (client)
        client->m_proxies.reset();
    return client;
}

Expected<Client, HttpError> Client::create(ProxySettings proxies) {
    start_tls_library();
    std::shared_ptr<asio::ssl::context> tls;
    try {
        // Creating the context can throw; its text becomes a builder error instead of escaping.
        tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    } catch (const std::exception& error) {
        return builder_error(error.what());
    }
    if (auto configured = configure_tls(*tls); !configured) {
        return builder_error(std::move(configured).error());
    }
    // The context is shared: each Response keeps its own reference to it.
    return Client(std::move(tls), std::move(proxies));
}

asio::awaitable<Expected<Response, HttpError>> Client::send_once(url::Url address,
                                                                 HeaderList headers) {
    // An empty m_proxies means the process's settings; explicit settings, even empty ones, are
    // used as given.
    const ProxySettings& proxies = m_proxies ? *m_proxies : process_proxy_settings();
    // Null when the address goes direct.
    const url::Url* proxy = proxies.proxy_for(address);
    const std::string shown_address = address.href();
    const auto failure = [shown_address](std::string cause) {
        return unexpected(HttpError(HttpStage::Request, shown_address, std::move(cause)));
    };

    // Made before the co_await: GCC mishandles a conditional inside an awaited expression.
    std::optional<url::Url> via;
    if (proxy)
        via = *proxy;
    // The context is passed by reference; the Response built below keeps m_tls alive for as long
    // as the connection lives.
    auto connection = co_await open_connection(address, std::move(via), *m_tls);
    if (!connection)
        co_return failure(std::move(connection).error());
    auto exchange = std::make_unique<Exchange>(std::move(*connection));

    // The proxy pointer decides both the request target and whether proxy credentials are added.
    const Request request = make_request(address, headers, proxy);
    const error_code error = co_await std::visit(
        [&](auto& stream) { return send_and_read_head(stream, request, *exchange); },
        exchange->connection);
    if (error)
        co_return failure(error.message());
    // Copying m_tls gives the Response its own share, so the context outlives the connection's TLS
    // state.
    co_return Response(std::move(address), m_tls, std::move(exchange));
}

asio::awaitable<Expected<Response, HttpError>> Client::get(std::string address) {
    // What a failed allocation is reported as: the stage it happened in and its address.
    HttpStage stage = HttpStage::Builder;
    // Stays empty until the first request, so an allocation failure during parsing carries no
    // address.
    std::optional<std::string> shown_address;
    try {
        auto parsed = url::parse_url(address);
        if (!parsed) {
            co_return unexpected(
                HttpError(HttpStage::Builder, std::nullopt, parsed.error().message));
        }
        url::Url current = std::move(*parsed);
        HeaderList headers;
        // Credentials in the address become Authorization for the first request;
        // headers_for_redirect decides what is kept afterwards.
        if (auto credentials = basic_credentials(current))
            headers.emplace_back("Authorization", *credentials);

        // redirects counts the redirects already followed. With kMaxRedirects at 2, requests 1, 2
        // and 3 are sent, and a redirect answer to the third fails.
        for (int redirects = 0;; ++redirects) {
            stage = HttpStage::Request;
            shown_address = current.href();
            auto response = co_await send_once(current, headers);
            if (!response)
                co_return response;
            stage = HttpStage::Redirect;
            const auto& head = response->m_exchange->reader.head();
            const auto location = head.find(beast_http::field::location);
            auto next = redirect_target(response->status(),
                                        location == head.end()
                                            ? std::nullopt
                                            : std::optional<std::string_view>(location->value()),
                                        current);
            // No next address: this answer is final and is returned with its body still unread.
            if (!next)
                co_return response;
            if (redirects == kMaxRedirects) {
                co_return unexpected(
                    HttpError(HttpStage::Redirect, current.href(), kTooManyRedirects));
            }
            // Adjusted before current is replaced, since the old address is still needed here.
            headers = headers_for_redirect(std::move(headers), current, *next);
            // The previous response is destroyed at the end of the iteration, closing its
            // connection.
            current = std::move(*next);
        }
    } catch (const std::bad_alloc&) {
        // Answered below: every other way out of the block returns.
    }
    co_return unexpected(HttpError(stage, std::move(shown_address), out_of_memory().message()));
}

}  // namespace velqa::http
