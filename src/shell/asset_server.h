// Where the window's pages come from: every request under the shell's own address scheme is
// answered by one routine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::shell {

// The shell's own address scheme and the origin of every page the window shows.
inline constexpr std::string_view asset_scheme = "kiosk";
inline constexpr std::string_view asset_origin = "kiosk://localhost";

struct AssetResponse {
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Takes the whole requested address ("kiosk://localhost/index.html?x"); nothing when there is
// no file to answer with, which fails the request.
using AssetServer = std::function<std::optional<AssetResponse>(std::string_view address)>;

}  // namespace velqa::shell
