// A loopback server that answers each request with exactly the bytes it is given: any status
// line, any head and any framing, and when asked one piece sent again and again until the client
// goes away (an endless head, chunk extension or trailer). Connections are served one at a time,
// on a thread of the test process.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqa::testing {

struct RawAnswer {
    std::string bytes;
    std::string repeated;  // sent over and over after `bytes`, until the client closes
};

class RawServer {
  public:
    // Answers a request for one of the paths with its answer, a request for any other with 404.
    explicit RawServer(std::map<std::string, RawAnswer> answers);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    // The request lines received so far, in order.
    std::vector<std::string> request_lines() const;

  private:
    void serve();
    void answer(int connection);

    std::map<std::string, RawAnswer> m_answers;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_request_lines;
    std::thread m_thread;
};

}  // namespace velqa::testing
