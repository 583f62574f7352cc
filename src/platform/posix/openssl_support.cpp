/*
 * Drains OpenSSL's per-thread error queue into one readable text.
 */
#include "platform/posix/openssl_support.h"

#include <openssl/err.h>

namespace velqa::platform::openssl {

std::string take_errors(const std::string& fallback) {
    std::string text;
    const char* data = nullptr;
    int flags = 0;
    // ERR_get_error_all pops the oldest entry and returns 0 once the queue is empty, which ends
    // the loop with the queue drained.
    while (const unsigned long code = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags)) {
        const char* reason = ERR_reason_error_string(code);
        std::string line = reason ? reason : "error " + std::to_string(ERR_GET_REASON(code));
        if ((flags & ERR_TXT_STRING) && data && *data)
            line += std::string(" (") + data + ")";
        // A line already present anywhere in the text, even inside a longer one, is dropped so
        // repeated reasons appear once.
        if (text.find(line) != std::string::npos)
            continue;
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text.empty() ? fallback : text;
}

}  // namespace velqa::platform::openssl
