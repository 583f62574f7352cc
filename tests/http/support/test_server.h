// Test fixtures on loopback: the recording HTTP(S) server (test_server.py), a tinyproxy
// instance, the test TLS authority, running a coroutine to its end (support/run.h) and
// capturing what the code under test writes to standard output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/recorded_request.h"
#include "support/run.h"

namespace velqa::testing {

// The files made by make_certificates.sh, made once per test process in a fresh folder.
struct TestCertificates {
    std::filesystem::path folder;
    std::string authority() const { return (folder / "ca.pem").string(); }
    std::string server_certificate() const { return (folder / "server.pem").string(); }
    std::string server_key() const { return (folder / "server.key").string(); }
    std::string untrusted_certificate() const { return (folder / "untrusted.pem").string(); }
    std::string untrusted_key() const { return (folder / "untrusted.key").string(); }
};
const TestCertificates& test_certificates();
// Lets the client trust the test authority (through SSL_CERT_FILE) and find no proxy configured
// (neither in the environment nor in the registry).
void use_test_environment();

enum class Tls { None, Trusted, Untrusted };

class TestServer {
  public:
    explicit TestServer(Tls tls = Tls::None);

    std::uint16_t port() const { return m_port; }
    // "<scheme>://<host>:<port><path>"
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    std::vector<RecordedRequest> requests() const;

  private:
    Tls m_tls;
    std::filesystem::path m_log;
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

class TinyProxy {
  public:
    TinyProxy();
    std::uint16_t port() const { return m_port; }

  private:
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// A loopback port that nothing listens on.
std::uint16_t unused_port();

// A fresh empty folder under the system's temporary folder.
std::filesystem::path fresh_folder();

}  // namespace velqa::testing
