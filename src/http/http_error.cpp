/*
 * Renders an HttpError as text: the stage's fixed phrase, then the address with its password
 * masked by url::redact_password, then the cause.
 */
#include "http/http_error.h"

#include "url/redact.h"

namespace velqa::http {

const char* stage_description(HttpStage stage) {
    switch (stage) {
        case HttpStage::Builder:
            return "builder error";
        case HttpStage::Request:
            return "error sending request";
        case HttpStage::Redirect:
            return "error following redirect";
        case HttpStage::Body:
            return "request or response body error";
    }
    // Reached only for a value outside the enum's four named members.
    return "";
}

std::string HttpError::text() const {
    std::string out = stage_description(m_stage);
    if (m_address)
        out += " for url (" + url::redact_password(*m_address) + ")";
    if (m_cause)
        out += ": " + *m_cause;
    return out;
}

}  // namespace velqa::http
