// Client-side helpers of the HTTP tests: one whole GET (head and body) run to its end, and proxy
// settings read from an environment given as a table.
#pragma once

#include <map>
#include <string>

#include "http/client.h"
#include "support/run.h"

namespace velqa::testing {

using Environment = std::map<std::string, std::string>;

struct Fetched {
    unsigned status = 0;
    std::string final_address;
    std::string body;
};

// Sends the GET and reads the body; a failure comes back as its text.
inline Expected<Fetched, std::string> fetch(http::Client& client, std::string address) {
    return run([&]() -> boost::asio::awaitable<Expected<Fetched, std::string>> {
        auto response = co_await client.get(address);
        if (!response)
            co_return unexpected(response.error().text());
        Fetched fetched{response->status(), response->final_url().href(), {}};
        auto body = co_await http::Response::read_body(std::move(*response));
        if (!body)
            co_return unexpected(body.error().text());
        fetched.body = std::string(body->view());
        co_return fetched;
    }());
}

inline http::ProxySettings settings_from(const Environment& environment,
                                         http::InternetSettings stored = {}) {
    return http::read_proxy_settings(
        [&](const char* name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end())
                return std::nullopt;
            return found->second;
        },
        [&] { return stored; });
}

inline Expected<Fetched, std::string> fetch(std::string address,
                                            const Environment& environment = {}) {
    auto client = http::Client::create(settings_from(environment));
    if (!client)
        return unexpected(client.error().text());
    return fetch(*client, std::move(address));
}

// The body alone.
inline Expected<std::string, std::string> fetch_body(std::string address,
                                                     const Environment& environment = {}) {
    auto fetched = fetch(std::move(address), environment);
    if (!fetched)
        return unexpected(std::move(fetched).error());
    return std::move(fetched->body);
}

}  // namespace velqa::testing
