// Each allocation of one whole download, failed in turn: an interim answer, a redirect and a
// chunked body. Whatever allocation of the client's own fails, it hands back an error of the
// stage it was in, and no exception leaves it.
//
// One kind is Asio's alone: an allocation that fails while Asio starts or completes an operation
// (the resolver's thread and results, a socket being opened) unwinds out of io_context::run()
// past the coroutine, which Asio has already released; no coroutine can catch it. Those runs are
// counted and listed, not failed.
#include "http/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "support/failing_allocation.h"
#include "support/raw_server.h"
#include "support/test_server.h"

namespace velqa::http {
namespace {

namespace asio = boost::asio;

struct Outcome {
    bool escaped = false;       // an exception came out of the client
    bool lost_in_asio = false;  // one left io_context::run() instead
    bool failed_allocation = false;
    std::optional<std::string> error;  // the client's error text
    std::string body;
};

// The armed stretch covers the client's calls only: the test's own work (the address given, the
// texts of the outcome) is done outside it.
Outcome download_failing_allocation(Client& client, const std::string& address, std::size_t count) {
    asio::io_context io;
    Outcome outcome;
    std::optional<Expected<Response, HttpError>> response;
    std::optional<Expected<BodyBuffer, HttpError>> body;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            std::string target = address;
            testing::fail_allocation(count);
            try {
                auto answer = co_await client.get(std::move(target));
                response.emplace(std::move(answer));
                if (*response) {
                    auto read = co_await Response::read_body(std::move(**response));
                    body.emplace(std::move(read));
                }
            } catch (...) {
                outcome.escaped = true;
            }
            outcome.failed_allocation = testing::allocation_failed();
            testing::fail_allocation(0);
        },
        [&](std::exception_ptr failure) { outcome.escaped = outcome.escaped || failure; });
    try {
        io.run();
    } catch (const std::bad_alloc&) {
        outcome.lost_in_asio = true;
    }
    if (response && !*response)
        outcome.error = response->error().text();
    else if (body && !*body)
        outcome.error = body->error().text();
    else if (body)
        outcome.body = std::string((*body)->view());
    return outcome;
}

TEST(AllocationFailure, EachFailedAllocationIsAnErrorOfItsStage) {
    testing::use_test_environment();
    testing::RawServer server(
        {{"/pkg.zip",
          {"HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n"
           "HTTP/1.1 302 Found\r\nLocation: /next.zip\r\nContent-Length: 0\r\n\r\n",
           ""}},
         {"/next.zip",
          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\npac\r\n4\r\nkage\r\n"
           "0\r\nChecksum: 1\r\n\r\n",
           ""}}});
    const std::array<std::string, 4> stages = {
        stage_description(HttpStage::Builder), stage_description(HttpStage::Request),
        stage_description(HttpStage::Redirect), stage_description(HttpStage::Body)};
    auto client = Client::create(ProxySettings{});
    ASSERT_TRUE(client);
    std::size_t count = 1;
    std::vector<std::size_t> lost;
    for (;; ++count) {
        const Outcome run = download_failing_allocation(*client, server.url("/pkg.zip"), count);
        EXPECT_FALSE(run.escaped) << "allocation " << count;
        if (run.lost_in_asio) {
            lost.push_back(count);
            continue;
        }
        if (!run.failed_allocation) {
            // The download needs fewer allocations: it ran whole.
            ASSERT_FALSE(run.error) << *run.error;
            EXPECT_EQ(run.body, "package");
            break;
        }
        if (!run.error)
            continue;  // the failure was taken care of on the way
        const bool staged = std::any_of(stages.begin(), stages.end(), [&](const auto& stage) {
            return run.error->starts_with(stage);
        });
        EXPECT_TRUE(staged) << "allocation " << count << ": " << *run.error;
    }
    EXPECT_GT(count, 10u);
    std::string lost_list;
    for (const auto n : lost)
        lost_list += " " + std::to_string(n);
    std::printf("%zu allocations, %zu lost in Asio:%s\n", count - 1, lost.size(),
                lost_list.c_str());
}

}  // namespace
}  // namespace velqa::http
