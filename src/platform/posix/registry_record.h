// The file ".values" in a key's folder: the key's name as created and all its values, in one
// record that is always replaced whole. Layout, little-endian: "VELQAREG", version (u32 = 1), key
// name (u32 length, UTF-8 bytes), value count (u32), then per value: name (u32 length, bytes),
// type (u32), data (u32 length, bytes). Nothing may follow the last value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "platform/os_error.h"
#include "platform/registry.h"

namespace velqa::platform {

struct KeyRecord {
    std::string key_name;
    std::vector<RegistryValue> values;
};

// Far above what a key holds in practice; a record file larger than this is refused unread, so
// that a planted file cannot make a reader allocate its size.
inline constexpr std::size_t kMaxKeyRecordSize = 16 * 1024 * 1024;

std::string serialize_key_record(const KeyRecord& record);
// Fails with a description when the bytes are no complete record.
Expected<KeyRecord, OsError> parse_key_record(std::string_view bytes);

}  // namespace velqa::platform
