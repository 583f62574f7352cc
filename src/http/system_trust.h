// Fills a TLS context's trust store with the roots the operating system trusts: on Windows every
// certificate of the system's "ROOT" store, elsewhere OpenSSL's default locations (which follow
// SSL_CERT_FILE and SSL_CERT_DIR). The failure is the cause's text.
#pragma once

#include <string>

#include "base/expected.h"

namespace boost::asio::ssl {
class context;
}

namespace velqa::http {

Expected<void, std::string> load_system_trust(boost::asio::ssl::context& tls);

}  // namespace velqa::http
