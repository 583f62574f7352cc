// The HTTP client's error: the stage that failed, the request's address when the error has one
// (as the client parsed and normalised it) and the underlying cause's own text when there is one.
// Text form: "<stage>[ for url (<address>)][: <cause>]", the address with any password as "****".
#pragma once

#include <optional>
#include <string>

namespace velqa::http {

enum class HttpStage {
    Builder,   // the client cannot be set up, or the address is unusable
    Request,   // connecting, TLS, or the request and response exchange failed
    Redirect,  // a redirect cannot be followed
    Body,      // the response body cannot be read to its end
};

class HttpError {
  public:
    HttpError(HttpStage stage, std::optional<std::string> address, std::optional<std::string> cause)
        : m_stage(stage), m_address(std::move(address)), m_cause(std::move(cause)) {}

    HttpStage stage() const { return m_stage; }
    const std::optional<std::string>& address() const { return m_address; }
    const std::optional<std::string>& cause() const { return m_cause; }

    std::string text() const;

  private:
    HttpStage m_stage;
    std::optional<std::string> m_address;
    std::optional<std::string> m_cause;
};

const char* stage_description(HttpStage stage);

}  // namespace velqa::http
