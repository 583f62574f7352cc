/*
 * Turns a key's name and values into one byte record and back, in the layout that
 * registry_record.h describes. Writing appends little-endian u32 fields and length-prefixed byte
 * strings to a growing string. Reading walks a Reader that consumes the same fields from the front
 * and refuses any read past the end. A parse only succeeds when the magic, the version, every
 * field and the exact end all line up.
 */
#include "platform/posix/registry_record.h"

#include <cstdint>
#include <optional>
#include <span>

namespace velqa::platform {

namespace {

constexpr std::string_view kMagic = "VELQAREG";
constexpr std::uint32_t kVersion = 1;

// Lowest byte first: 258 is written as 02 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void put_bytes(std::string& out, std::string_view bytes) {
    put_u32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

// Bounds-checked reads from the front of the record.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::uint32_t> u32() {
        if (m_bytes.size() < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        // Rebuilds the value from the fourth byte down, the inverse of put_u32: 02 01 00 00 gives
        // 258.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(m_bytes[i]);
        m_bytes.remove_prefix(4);
        return value;
    }
    std::optional<std::string_view> bytes() {
        const auto length = u32();
        // A length beyond the bytes left fails instead of reading past the end. The four length
        // bytes stay consumed, which does not matter because each failure ends the parse.
        if (!length || *length > m_bytes.size())
            return std::nullopt;
        const std::string_view out = m_bytes.substr(0, *length);
        m_bytes.remove_prefix(*length);
        return out;
    }
    bool skip(std::string_view expected) {
        if (!m_bytes.starts_with(expected))
            return false;
        m_bytes.remove_prefix(expected.size());
        return true;
    }
    bool at_end() const { return m_bytes.empty(); }

  private:
    std::string_view m_bytes;
};

OsError damaged() {
    return OsError::from_description("the registry store's record of this key is damaged");
}

}  // namespace

std::string serialize_key_record(const KeyRecord& record) {
    std::string out(kMagic);
    put_u32(out, kVersion);
    put_bytes(out, record.key_name);
    put_u32(out, static_cast<std::uint32_t>(record.values.size()));
    for (const RegistryValue& value : record.values) {
        put_bytes(out, value.name);
        put_u32(out, value.type);
        put_bytes(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                        value.data.size()));
    }
    return out;
}

Expected<KeyRecord, OsError> parse_key_record(std::string_view bytes) {
    Reader reader(bytes);
    // A missing version from too few bytes compares unequal to kVersion, so short input fails here
    // as well.
    if (!reader.skip(kMagic) || reader.u32() != kVersion)
        return unexpected(damaged());
    KeyRecord record;
    const auto key_name = reader.bytes();
    const auto count = reader.u32();
    if (!key_name || !count)
        return unexpected(damaged());
    record.key_name = std::string(*key_name);
    // Nothing is reserved from the count, so a huge count in a short file fails at the first
    // missing field and allocates nothing for it.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto name = reader.bytes();
        const auto type = reader.u32();
        const auto data = reader.bytes();
        // These test whether each field could be read, not its value, so a type of 0 is accepted.
        if (!name || !type || !data)
            return unexpected(damaged());
        const auto copy = std::as_bytes(std::span(data->data(), data->size()));
        record.values.push_back(
            {std::string(*name), *type, std::vector<std::byte>(copy.begin(), copy.end())});
    }
    // Bytes after the last value make the record damaged, so each file has exactly one reading.
    if (!reader.at_end())
        return unexpected(damaged());
    return record;
}

}  // namespace velqa::platform
