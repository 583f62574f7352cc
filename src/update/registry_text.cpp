/*
 * Reads and writes registry text values through the platform key. The read grows a buffer until
 * the whole value fits, checks the type, then converts UTF-16LE to UTF-8; the write converts the
 * other way and stores REG_SZ.
 */
#include "update/registry_text.h"

#include <algorithm>
#include <vector>

#include "text/utf16.h"

namespace velqa::update {
namespace {

// Most values fit; a larger one makes the registry answer with the size it needs.
constexpr std::size_t kFirstBufferSize = 2048;

bool is_text_type(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz ||
           type == platform::kRegMultiSz;
}

}  // namespace

Expected<std::string, platform::OsError> read_text_value(const platform::RegistryKey& key,
                                                         std::string_view name) {
    std::vector<std::byte> buffer(kFirstBufferSize);
    for (;;) {
        // A value larger than the buffer comes back as MoreData carrying the size needed instead
        // of the data.
        auto answer = key.query_value(name, buffer);
        if (!answer)
            return unexpected(std::move(answer).error());
        if (const auto* more = std::get_if<platform::MoreData>(&*answer)) {
            // The value may have grown since the last call: ask again with what it needs now.
            buffer.resize(std::max(buffer.size(), more->size_needed));
            continue;
        }
        const auto& data = std::get<platform::ValueData>(*answer);
        if (data.type > platform::kRegQword || !is_text_type(data.type)) {
            return unexpected(platform::bad_file_type_error());
        }
        std::string text = text::utf16le_to_utf8_lossy(
            std::span(buffer).first(std::min(data.size, buffer.size())));
        // When the text is empty or all NULs, find_last_not_of gives npos, and npos + 1 wraps to
        // 0, so everything is erased.
        text.erase(text.find_last_not_of('\0') + 1);
        if (data.type == platform::kRegMultiSz)
            std::replace(text.begin(), text.end(), '\0', '\n');
        return text;
    }
}

Expected<void, platform::OsError> write_text_value(platform::RegistryKey& key,
                                                   std::string_view name, std::string_view text) {
    std::vector<std::byte> data = text::utf8_to_utf16le(text);
    // Two zero bytes make the one UTF-16 NUL terminator.
    data.insert(data.end(), 2, std::byte{0});
    return key.set_value(name, platform::kRegSz, data);
}

}  // namespace velqa::update
