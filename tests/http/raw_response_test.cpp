// The client against answers that only a raw server sends: interim answers, large heads, status
// lines without a reason phrase, chunk extensions and trailers, and framing without an end; and
// the response reader on the same bytes, split into reads in several ways.
#include "http/client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "http/http_error.h"
#include "http/response_reader.h"
#include "support/fetch.h"
#include "support/raw_server.h"
#include "support/read_response_bytes.h"
#include "support/test_server.h"

namespace velqa::http {
namespace {

using testing::RawAnswer;

constexpr char kOk[] = "HTTP/1.1 200 OK\r\n";
constexpr char kPackage[] = "package";

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Field lines of `size` bytes in all (at least 6): lines of 100 bytes, then one shorter.
std::string fields_of_size(std::size_t size) {
    std::string fields;
    for (int n = 0; size >= 100 + 6; ++n, size -= 100) {
        std::string field = "X-Field-" + std::to_string(n) + ": ";
        field.append(100 - field.size() - 2, 'v');
        fields += field + "\r\n";
    }
    return fields + "X: " + std::string(size - 5, 'v') + "\r\n";
}

// A head of `size` bytes, status line and blank line included, announcing the package.
std::string head_of_size(std::size_t size) {
    const std::string tail = "Content-Length: 7\r\n\r\n";
    return kOk + fields_of_size(size - std::strlen(kOk) - tail.size()) + tail;
}

// The last chunk with a trailer section of `size` bytes, its blank line included.
std::string last_chunk_with_trailer(std::size_t size) {
    return "0\r\n" + fields_of_size(size - 2) + "\r\n";
}

std::string with_body(const std::string& head_fields) {
    return std::string(kOk) + head_fields + "Content-Length: 7\r\n\r\n" + kPackage;
}

std::string chunked(const std::string& chunks) {
    return std::string(kOk) + "Transfer-Encoding: chunked\r\n\r\n" + chunks;
}

std::string early_hints(std::size_t link_size) {
    return "HTTP/1.1 103 Early Hints\r\nLink: </" + std::string(link_size, 's') +
           ".css>; rel=preload\r\n\r\n";
}

struct Failure {
    HttpStage stage;
    std::string cause;
};

struct Row {
    std::string name;
    std::map<std::string, RawAnswer> answers;  // by request path; the first request is for /pkg.zip
    unsigned status = 200;
    std::string body = kPackage;
    std::string final_path = "/pkg.zip";
    std::optional<Failure> failure;  // for the address of final_path
};

Row answers(std::string name, std::string bytes) {
    Row row;
    row.name = std::move(name);
    row.answers["/pkg.zip"] = {std::move(bytes), ""};
    return row;
}

// The first answer sends the client on to `final_path`, which answers with the package.
Row redirects(std::string name, std::string first, std::string final_path) {
    Row row = answers(std::move(name), std::move(first));
    row.answers[final_path] = {with_body(""), ""};
    row.final_path = std::move(final_path);
    return row;
}

Row fails(std::string name, RawAnswer answer, HttpStage stage, std::string cause) {
    Row row;
    row.name = std::move(name);
    row.answers["/pkg.zip"] = std::move(answer);
    row.failure = Failure{stage, std::move(cause)};
    return row;
}

std::vector<Row> rows() {
    const std::string large_location = "/" + std::string(9000, 'l') + ".zip";
    std::vector<Row> out = {
        answers("100 Continue first", "HTTP/1.1 100 Continue\r\n\r\n" + with_body("")),
        answers("102 Processing first", "HTTP/1.1 102 Processing\r\n\r\n" + with_body("")),
        answers("103 Early Hints with fields first", early_hints(10) + with_body("")),
        answers("interim answers of several kinds",
                "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + early_hints(10) +
                    "HTTP/1.1 199 Whatever\r\nX: y\r\n\r\n" + with_body("")),
        answers("a hundred interim answers",
                repeat("HTTP/1.1 100 Continue\r\n\r\n", 100) + with_body("")),
        fails("a hundred and one interim answers",
              {repeat("HTTP/1.1 100 Continue\r\n\r\n", 101) + with_body(""), ""},
              HttpStage::Request, "too many interim responses"),
        fails("interim answers without end", {"", "HTTP/1.1 100 Continue\r\n\r\n"},
              HttpStage::Request, "too many interim responses"),
        fails("interim answers over 256 KiB together",
              {repeat(early_hints(7000), 40) + with_body(""), ""}, HttpStage::Request,
              "interim responses too large"),
        fails("101 Switching Protocols unasked",
              {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
               "Upgrade\r\n\r\n" +
                   with_body(""),
               ""},
              HttpStage::Request, "switching protocols without an upgrade request"),
        redirects("an interim answer before a redirect",
                  early_hints(10) +
                      "HTTP/1.1 302 Found\r\nLocation: /next.zip\r\nContent-Length: 0\r\n\r\n",
                  "/next.zip"),
        redirects(
            "a 9 KB Location",
            "HTTP/1.1 301 Moved\r\nLocation: " + large_location + "\r\nContent-Length: 0\r\n\r\n",
            large_location),
        answers("a thousand small fields", with_body(repeat("X-Small: v\r\n", 1000))),
        answers("a head of 256 KiB", head_of_size(256 * 1024) + kPackage),
        fails("a head over 256 KiB", {head_of_size(256 * 1024 + 1) + kPackage, ""},
              HttpStage::Request, "header limit exceeded"),
        fails("a head without end", {kOk, "X-Endless: v\r\n"}, HttpStage::Request,
              "header limit exceeded"),
        answers("a status line without reason phrase",
                "HTTP/1.1 200\r\nContent-Length: 7\r\n\r\npackage"),
        answers("an empty reason phrase", "HTTP/1.1 200 \r\nContent-Length: 7\r\n\r\npackage"),
        answers("an interim answer without reason phrase",
                "HTTP/1.1 100\r\n\r\nHTTP/1.1 200\r\nContent-Length: 7\r\n\r\npackage"),
        answers("chunk extensions", chunked("3;name=value;q=\"a b\"\r\npac\r\n4;x\r\nkage\r\n0;"
                                            "last\r\n\r\n")),
        answers("a chunk extension of 4 KiB",
                chunked("7;" + std::string(4094, 'e') + "\r\npackage\r\n0\r\n\r\n")),
        fails("a chunk extension over 4 KiB",
              {chunked("7;" + std::string(4095, 'e') + "\r\npackage\r\n0\r\n\r\n"), ""},
              HttpStage::Body, "chunk size line too long"),
        fails("a chunk extension without end", {chunked("7;e"), "e"}, HttpStage::Body,
              "chunk size line too long"),
        fails("a last-chunk extension without end", {chunked("7\r\npackage\r\n0;e"), "e"},
              HttpStage::Body, "chunk size line too long"),
        answers("trailers", chunked("7\r\npackage\r\n0\r\nChecksum: 1234\r\nX: y\r\n\r\n")),
        answers("a trailer section of 256 KiB",
                chunked("7\r\npackage\r\n" + last_chunk_with_trailer(256 * 1024))),
        fails("a trailer section over 256 KiB",
              {chunked("7\r\npackage\r\n" + last_chunk_with_trailer(256 * 1024 + 1)), ""},
              HttpStage::Body, "trailer section too large"),
        fails("a trailer section without end", {chunked("7\r\npackage\r\n0\r\n"), "X-T: v\r\n"},
              HttpStage::Body, "trailer section too large"),
        // RFC 9112 lets a client refuse both framings at once; the package then fails.
        fails(
            "Content-Length and chunked together",
            {std::string(kOk) +
                 "Content-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n7\r\npackage\r\n0\r\n\r\n",
             ""},
            HttpStage::Request, "bad Transfer-Encoding"),
    };
    return out;
}

std::string expected_text(const Failure& failure, const std::string& address) {
    return std::string(stage_description(failure.stage)) + " for url (" + address +
           "): " + failure.cause;
}

TEST(RawResponses, EachIsTakenOrRefusedAsItShould) {
    testing::use_test_environment();
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        testing::RawServer server(row.answers);
        const auto fetched = testing::fetch(server.url("/pkg.zip"));
        if (row.failure) {
            EXPECT_FALSE(fetched) << "answer with " << fetched->body.size() << " body bytes";
            if (!fetched) {
                EXPECT_EQ(fetched.error(), expected_text(*row.failure, server.url(row.final_path)));
            }
            continue;
        }
        if (!fetched) {
            ADD_FAILURE() << fetched.error();
            continue;
        }
        EXPECT_EQ(fetched->status, row.status);
        EXPECT_EQ(fetched->body, row.body);
        EXPECT_EQ(fetched->final_address, server.url(row.final_path));
        EXPECT_EQ(server.request_lines().size(), row.answers.size());
    }
}

TEST(RawResponses, AreReadAlikeHoweverTheBytesArrive) {
    for (const Row& row : rows()) {
        const RawAnswer& answer = row.answers.begin()->second;
        if (row.answers.size() != 1 || !answer.repeated.empty())
            continue;
        SCOPED_TRACE(row.name);
        std::vector<testing::ReadOutcome> outcomes;
        for (const std::size_t read_size : {answer.bytes.size(), std::size_t(1), std::size_t(7)}) {
            ResponseReader reader;
            testing::ReadTrace trace;
            outcomes.push_back(testing::read_response_bytes(
                reader, answer.bytes, [&] { return read_size; }, trace));
            EXPECT_FALSE(trace.ended_unfinished);
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
        EXPECT_EQ(outcomes[2], outcomes[0]);
        if (row.failure) {
            EXPECT_EQ(outcomes[0].error.message(), row.failure->cause);
        } else {
            EXPECT_FALSE(outcomes[0].error) << outcomes[0].error.message();
            EXPECT_EQ(outcomes[0].status, row.status);
            EXPECT_EQ(outcomes[0].body, row.body);
        }
    }
}

}  // namespace
}  // namespace velqa::http
