#include "support/test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velqa::testing {
namespace {

const std::filesystem::path kScripts = std::filesystem::path(VELQA_SOURCE_DIR) / "tests" / "http";

std::string field(const boost::json::object& entry, const char* name) {
    const auto* value = entry.if_contains(name);
    if (!value || !value->is_string())
        return {};
    return std::string(value->as_string());
}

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

ChildProcess::~ChildProcess() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

ChildProcess ChildProcess::start(const std::vector<std::string>& arguments,
                                 std::string* first_line) {
    int pipe_fds[2] = {-1, -1};
    if (first_line && ::pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A test that dies must not leave its servers running (and holding its output open).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (first_line)
            ::dup2(pipe_fds[1], 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ChildProcess child;
    child.m_pid = pid;
    if (first_line) {
        ::close(pipe_fds[1]);
        char c;
        while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n')
            first_line->push_back(c);
        ::close(pipe_fds[0]);
    }
    return child;
}

const TestCertificates& test_certificates() {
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
    if (tls != Tls::None) {
        const auto& certificates = test_certificates();
        const bool trusted = tls == Tls::Trusted;
        arguments.insert(
            arguments.end(),
            {"--cert",
             trusted ? certificates.server_certificate() : certificates.untrusted_certificate(),
             "--key", trusted ? certificates.server_key() : certificates.untrusted_key()});
    }
    std::string line;
    m_process = ChildProcess::start(arguments, &line);
    m_port = static_cast<std::uint16_t>(std::stoi(line));
}

std::string TestServer::url(const std::string& path, const std::string& host) const {
    return std::string(m_tls == Tls::None ? "http" : "https") + "://" + host + ":" +
           std::to_string(m_port) + path;
}

std::vector<RecordedRequest> TestServer::requests() const {
    std::vector<RecordedRequest> out;
    std::ifstream log(m_log);
    std::string line;
    while (std::getline(log, line)) {
        const auto entry = boost::json::parse(line).as_object();
        RecordedRequest request;
        request.request_line = field(entry, "request_line");
        if (const auto* headers = entry.if_contains("headers")) {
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

TinyProxy::TinyProxy() : m_port(unused_port()) {
    const auto folder = fresh_folder();
    const auto config = folder / "tinyproxy.conf";
    std::ofstream(config) << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                          << "Allow 127.0.0.1\nLogLevel Critical\n"
                          << (::geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "");
    m_process = ChildProcess::start({"tinyproxy", "-d", "-c", config.string()}, nullptr);
    // Ready once it accepts connections; it prints nothing to wait for.
    for (int attempt = 0; attempt < 500 && !accepts_connections(m_port); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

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
    std::string pattern = (std::filesystem::temp_directory_path() / "velqa-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

CapturedStdout::CapturedStdout() : m_file(fresh_folder() / "stdout") {
    std::fflush(stdout);
    m_saved = ::dup(1);
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
}

CapturedStdout::~CapturedStdout() {
    (void)text();
}

std::string CapturedStdout::text() {
    if (m_saved >= 0) {
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }
    return read_file(m_file);
}

}  // namespace velqa::testing
