/*
 * Starts the loopback helpers that the HTTP tests need: a Python recording server, a tinyproxy
 * process and one set of test certificates per process, plus helpers for free ports and fresh
 * temporary folders. Each helper process runs as a ChildProcess that is ended with SIGTERM. The
 * recording server names its port on its first line of output and logs each request as one JSON
 * line, which requests() parses afresh on each call. use_test_environment clears the proxy
 * variables and points the client at the test authority, so it has to run before any fetch.
 */
#include "support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace velqa::testing {
namespace {

const std::filesystem::path kScripts = std::filesystem::path(VELQA_SOURCE_DIR) / "tests" / "http";

// Missing keys and non-string values both read as empty, so a plain HTTP entry gives empty TLS
// fields.
std::string field(const boost::json::object& entry, const char* name) {
    const auto* value = entry.if_contains(name);
    if (!value || !value->is_string())
        return {};
    return std::string(value->as_string());
}

// A successful connect is the sign that the process listens; the socket is closed either way.
bool accepts_connections(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

const TestCertificates& test_certificates() {
    // The function-local static makes the certificates on the first call only, so the script runs
    // once and its folder serves every later server; if the script fails, the exception propagates
    // and the next call tries again.
    static const TestCertificates certificates = [] {
        TestCertificates made{fresh_folder()};
        const std::string command = "bash '" + (kScripts / "make_certificates.sh").string() +
                                    "' '" + made.folder.string() + "'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("making certificates failed");
        return made;
    }();
    return certificates;
}

void use_test_environment() {
    // Both the upper-case and lower-case spelling of each proxy variable are cleared.
    for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY",
                             "no_proxy", "REQUEST_METHOD", "ALL_PROXY", "all_proxy"}) {
        ::unsetenv(name);
    }
    ::setenv("SSL_CERT_FILE", test_certificates().authority().c_str(), 1);
    // An empty registry: no stored proxy settings of the machine's user come into play.
    ::setenv("VELQA_PLATFORM_ROOT", fresh_folder().c_str(), 1);
}

TestServer::TestServer(Tls tls) : m_tls(tls), m_log(fresh_folder() / "requests.jsonl") {
    std::vector<std::string> arguments = {"python3", (kScripts / "test_server.py").string(),
                                          "--log", m_log.string()};
    // Trusted and Untrusted pass different certificate and key pairs made by the script; None
    // passes neither, and the server speaks plain HTTP.
    if (tls != Tls::None) {
        const auto& certificates = test_certificates();
        const bool trusted = tls == Tls::Trusted;
        arguments.insert(
            arguments.end(),
            {"--cert",
             trusted ? certificates.server_certificate() : certificates.untrusted_certificate(),
             "--key", trusted ? certificates.server_key() : certificates.untrusted_key()});
    }
    // The server prints its port once it listens. Ended with SIGTERM, as a test that dies would
    // end it.
    m_process = std::make_unique<ChildProcess>(arguments.front(),
                                               std::vector(arguments.begin() + 1, arguments.end()),
                                               ChildOptions{.end_signal = SIGTERM});
    // Blocks until the first newline; the output up to it is the port, so "8123\n" gives 8123,
    // since stoi stops at the newline.
    if (!m_process->wait_for_output("\n"))
        throw std::runtime_error("the test server named no port");
    m_port = static_cast<std::uint16_t>(std::stoi(m_process->output()));
}

std::string TestServer::url(const std::string& path, const std::string& host) const {
    return std::string(m_tls == Tls::None ? "http" : "https") + "://" + host + ":" +
           std::to_string(m_port) + path;
}

std::vector<RecordedRequest> TestServer::requests() const {
    std::vector<RecordedRequest> out;
    // Each call reads the whole log again, so the result holds every request logged so far; a line
    // that is not one JSON object makes parse or as_object throw.
    std::ifstream log(m_log);
    std::string line;
    while (std::getline(log, line)) {
        const auto entry = boost::json::parse(line).as_object();
        RecordedRequest request;
        request.request_line = field(entry, "request_line");
        if (const auto* headers = entry.if_contains("headers")) {
            // Headers stay as name and value pairs in logged order, which the tests compare
            // exactly.
            for (const auto& header : headers->as_array()) {
                request.headers.emplace_back(std::string(header.as_array()[0].as_string()),
                                             std::string(header.as_array()[1].as_string()));
            }
        }
        request.tls_version = field(entry, "tls_version");
        request.alpn = field(entry, "alpn");
        request.server_name = field(entry, "server_name");
        request.outcome = field(entry, "outcome");
        out.push_back(std::move(request));
    }
    return out;
}

// The port is picked before the process starts, because tinyproxy takes it from its configuration.
TinyProxy::TinyProxy() : m_port(unused_port()) {
    const auto folder = fresh_folder();
    const auto config = folder / "tinyproxy.conf";
    std::ofstream(config) << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                          << "Allow 127.0.0.1\nLogLevel Critical\n"
                          << (::geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "");
    m_process = std::make_unique<ChildProcess>(
        "tinyproxy", std::vector<std::string>{"-d", "-c", config.string()},
        ChildOptions{.end_signal = SIGTERM});
    // Ready once it accepts connections; it prints nothing to wait for.
    for (int attempt = 0; attempt < 500 && !accepts_connections(m_port); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Binding to port zero lets the system pick a free port, which is read back and released when the
// socket closes, so nothing listens on it.
std::uint16_t unused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::filesystem::path fresh_folder() {
    // mkdtemp replaces the six X characters in place and creates the folder under that unique
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "velqa-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace velqa::testing
