#include "http/system_trust.h"

#include <boost/asio/ssl/context.hpp>

namespace velqa::http {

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
