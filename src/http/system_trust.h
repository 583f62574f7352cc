// How a TLS client judges the server's certificate chain on this host. On Windows the system's
// chain engine decides: the server's certificate and the intermediates it sent go to
// CertGetCertificateChain, and the chain must pass the SSL policy for the host name, for server
// authentication. Elsewhere OpenSSL checks the chain against its default locations (which follow
// SSL_CERT_FILE and SSL_CERT_DIR), and the host name set on the TLS layer.
#pragma once

#include <optional>
#include <string>

#include "base/expected.h"

namespace boost::asio::ssl {
class context;
}
struct ssl_st;

namespace velqa::http {

// Starts the TLS library as this host needs before the first TLS context is made. On Windows it
// reads no configuration file: the folders OpenSSL would look in there are not the system's own.
void start_tls_library();

// Sets up `tls` to judge server chains as above. The failure is the cause's text.
Expected<void, std::string> use_system_trust(boost::asio::ssl::context& tls);

// Why the system refused the server's certificate on this TLS layer, once its handshake failed on
// it; nothing when it did not, or when OpenSSL judged the chain itself.
std::optional<std::string> refused_certificate(const ssl_st* ssl);

}  // namespace velqa::http
