/*
 * Reads ProxyEnable and ProxyServer from the current user's Internet Settings key, each on its
 * own, so a failure with one value leaves the other intact.
 */
#include "http/internet_settings.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "text/utf8.h"

namespace velqa::http {
namespace {

constexpr char kKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Registry texts are UTF-16 (little-endian) with a terminating NUL; an unpaired surrogate
// makes the text unusable.
std::optional<std::string> text_from_utf16(const std::vector<std::byte>& data, std::size_t size) {
    // size / 2 units are kept, so an odd byte count drops its last byte.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data.data(), units.size() * 2);
    // Every trailing NUL is removed, not only the terminator.
    while (!units.empty() && units.back() == u'\0')
        units.pop_back();
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code_point = units[i];
        // A high surrogate followed by a low one is combined. Example: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < units.size() &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code_point >= 0xD800 && code_point <= 0xDFFF) {
            return std::nullopt;
        }
        text::append_utf8(out, code_point);
    }
    return out;
}

std::optional<std::uint32_t> read_number(const platform::RegistryKey& key) {
    std::array<std::byte, 4> data{};
    const auto result = key.query_value("ProxyEnable", data);
    if (!result)
        return std::nullopt;
    const auto* fitted = std::get_if<platform::ValueData>(&*result);
    // Only a DWORD of exactly four bytes is accepted.
    if (!fitted || fitted->type != platform::kRegDword || fitted->size != data.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    // The bytes are read little-endian: 01 00 00 00 gives 1.
    for (std::size_t i = 0; i < data.size(); ++i) {
        value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    return value;
}

std::optional<std::string> read_text(const platform::RegistryKey& key) {
    std::vector<std::byte> data(512);
    // The value can grow between queries, so a too-small buffer is resized and the query retried,
    // at most three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto result = key.query_value("ProxyServer", data);
        if (!result)
            return std::nullopt;
        if (const auto* more = std::get_if<platform::MoreData>(&*result)) {
            data.resize(more->size_needed);
            continue;
        }
        const auto& fitted = std::get<platform::ValueData>(*result);
        if (fitted.type != platform::kRegSz && fitted.type != platform::kRegExpandSz) {
            return std::nullopt;
        }
        return text_from_utf16(data, fitted.size);
    }
    // Three MoreData answers in a row yield no text.
    return std::nullopt;
}

}  // namespace

InternetSettings read_internet_settings() {
    const auto key = platform::open_key_for_reading(platform::RegistryRoot::CurrentUser, kKeyPath);
    if (!key)
        return {};
    return InternetSettings{read_number(*key), read_text(*key)};
}

}  // namespace velqa::http
