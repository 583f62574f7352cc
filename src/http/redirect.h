// Following redirects: which answers are followed and how the next request's headers change.
// A 301, 302, 303, 307 or 308 answer is followed when its Location is UTF-8 text that resolves
// against the current address to an http or https address. The next request carries a Referer
// (the previous address without credentials and fragment; none from https to http), and when
// the host or port changes it loses every header that carries credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/url.h"

namespace velqa::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr int kMaxRedirects = 9;
inline constexpr char kTooManyRedirects[] = "too many redirects";

std::optional<url::Url> redirect_target(unsigned status, std::optional<std::string_view> location,
                                        const url::Url& current);

HeaderList headers_for_redirect(HeaderList headers, const url::Url& from, const url::Url& to);

}  // namespace velqa::http
