/*
 * Runs a loopback HTTP server on a thread of its own that takes one connection at a time, reads
 * the request head, records its request line and writes back the fixed bytes set for the path, or
 * a 404. The constructor binds to port zero so the system picks a free port, reads it back with
 * getsockname and only then starts the thread. The destructor shuts the listening socket down so
 * the waiting accept4 fails and serve returns, then joins. The recorded request lines are shared
 * with the test's thread and guarded by the mutex; the answers map is only read once built.
 */
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

namespace velqa::testing {
namespace {

// Reading stops once the head reaches 64 KiB even without a blank line, so a head that never ends
// cannot grow the buffer without bound.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// The repeated piece is copied until the block holds at least this much: a 10-byte piece gives
// 6554 copies, 65540 bytes.
constexpr std::size_t kRepeatBlock = 64 * 1024;

// False once the client has gone.
bool send_all(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of SIGPIPE, which
        // would end the test process; a partial send only advances the view.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string read_request_head(int connection) {
    std::string head;
    char block[4096];
    // Any bytes read past the blank line, such as a body, are kept in the string but never used.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
        const ssize_t got = ::recv(connection, block, sizeof block, 0);
        if (got <= 0)
            break;
        head.append(block, static_cast<std::size_t>(got));
    }
    return head;
}

}  // namespace

RawServer::RawServer(std::map<std::string, RawAnswer> answers) : m_answers(std::move(answers)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so bind picks a free loopback port, which getsockname writes back into
    // the same address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    ::shutdown(m_listener, SHUT_RDWR);  // ends the accept() that the thread waits in
    // Joining before close keeps the thread from waiting on a descriptor number that was already
    // closed.
    m_thread.join();
    ::close(m_listener);
}

std::string RawServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> RawServer::request_lines() const {
    std::lock_guard lock(m_mutex);
    return m_request_lines;
}

void RawServer::serve() {
    for (;;) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // A repeated answer holds the loop here until its client leaves, so the next connection
        // waits.
        answer(connection);
        ::close(connection);
    }
}

void RawServer::answer(int connection) {
    const std::string head = read_request_head(connection);
    // Without a CRLF the whole head is taken as the line.
    const std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard lock(m_mutex);
        m_request_lines.push_back(line);
    }
    // "GET <path> HTTP/1.1"
    const std::size_t start = line.find(' ') + 1;
    // For "GET /a HTTP/1.1", start is 4 and the last space is at 6, so the path is "/a".
    const std::string path = line.substr(start, line.rfind(' ') - start);
    const auto found = m_answers.find(path);
    if (found == m_answers.end()) {
        send_all(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const RawAnswer& answer = found->second;
    // Without a repeated piece the answer ends here and serve closes the connection, so a body can
    // be framed by the connection's end.
    if (!send_all(connection, answer.bytes) || answer.repeated.empty())
        return;
    std::string block;  // many copies at once: fewer, larger writes
    while (block.size() < kRepeatBlock)
        block += answer.repeated;
    // Sends until the client has closed and a send fails.
    while (send_all(connection, block)) {
    }
}

}  // namespace velqa::testing
