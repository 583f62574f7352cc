#include "http/system_trust.h"

#include <boost/asio/ssl/context.hpp>

namespace velqa::http {

// The system's own OpenSSL configuration is the administrator's policy and stays in force.
void start_tls_library() {}

Expected<void, std::string> use_system_trust(boost::asio::ssl::context& tls) {
    boost::system::error_code error;
    tls.set_default_verify_paths(error);
    if (error)
        return unexpected(error.message());
    return {};
}

// OpenSSL's own verification reports through the handshake's error.
std::optional<std::string> refused_certificate(const ssl_st*) {
    return std::nullopt;
}

}  // namespace velqa::http
