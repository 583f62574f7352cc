/*
 * Opens, creates, reads and writes registry keys under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
 * Names and key paths are converted with windows::to_system_text first, and a failed conversion
 * returns before any registry call. Every status other than success becomes an OsError carrying
 * that status as its code. An opened or created key is owned by a UniqueHandle inside the private
 * State, so a RegistryKey closes its key when it is destroyed.
 */
#include "platform/registry.h"

#include <windows.h>

#include "platform/unique_handle.h"
#include "platform/windows/wide.h"

namespace velqa::platform {
namespace {

// Handle traits for UniqueHandle: a null HKEY means no key, and a valid key is closed with
// RegCloseKey.
struct KeyTraits {
    using Handle = HKEY;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { ::RegCloseKey(handle); }
};

// The predefined roots are used as they are and never closed. No view flag: a 64-bit process
// reaches the registry's native (64-bit) view.
HKEY root_key(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

OsError registry_error(LSTATUS status) {
    return OsError::from_code(static_cast<int>(status));
}

}  // namespace

struct RegistryKey::State {
    UniqueHandle<KeyTraits> key;
};

RegistryKey::RegistryKey(std::unique_ptr<State> state) : m_state(std::move(state)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

// Reads a value into the caller's buffer. It gives ValueData with the type and byte count when the
// value fits, or MoreData with the size needed, so the caller can grow the buffer and ask again.
// For example, a 4-byte DWORD read into a 2-byte buffer gives MoreData{4}; into an 8-byte buffer
// it gives ValueData{REG_DWORD, 4}.
Expected<std::variant<ValueData, MoreData>, OsError> RegistryKey::query_value(
    std::string_view name, std::span<std::byte> buffer) const {
    auto wide_name = windows::to_system_text(name);
    if (!wide_name)
        return unexpected(wide_name.error());
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    // Without a buffer the system reports the size and success; an empty buffer is too small for
    // any data, so a one-byte stand-in makes it answer "more data" as it does for other sizes.
    std::byte stand_in{};
    BYTE* data = reinterpret_cast<BYTE*>(buffer.empty() ? &stand_in : buffer.data());
    const LSTATUS status =
        ::RegQueryValueExW(m_state->key.get(), wide_name->c_str(), nullptr, &type, data, &size);
    if (status == ERROR_MORE_DATA)
        return std::variant<ValueData, MoreData>(MoreData{size});
    if (status != ERROR_SUCCESS)
        return unexpected(registry_error(status));
    // Should success come back for an empty buffer with a nonzero size, the caller received none
    // of those bytes, so MoreData reports the size. A value of zero bytes falls through to
    // ValueData.
    if (buffer.empty() && size > 0)
        return std::variant<ValueData, MoreData>(MoreData{size});
    return std::variant<ValueData, MoreData>(ValueData{type, size});
}

Expected<void, OsError> RegistryKey::set_value(std::string_view name, std::uint32_t type,
                                               std::span<const std::byte> data) {
    auto wide_name = windows::to_system_text(name);
    if (!wide_name)
        return unexpected(wide_name.error());
    // The byte count is data.size(), so an empty span stores a value of zero bytes.
    const LSTATUS status = ::RegSetValueExW(m_state->key.get(), wide_name->c_str(), 0, type,
                                            reinterpret_cast<const BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS)
        return unexpected(registry_error(status));
    return {};
}

Expected<RegistryKey, OsError> open_key_for_reading(RegistryRoot root, std::string_view key_path) {
    auto path = windows::to_system_text(key_path);
    if (!path)
        return unexpected(path.error());
    HKEY key = nullptr;
    const LSTATUS status = ::RegOpenKeyExW(root_key(root), path->c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return unexpected(registry_error(status));
    auto state = std::make_unique<RegistryKey::State>();
    state->key.reset(key);
    return RegistryKey(std::move(state));
}

Expected<CreatedKey, OsError> create_key_with_full_access(RegistryRoot root,
                                                          std::string_view key_path) {
    auto path = windows::to_system_text(key_path);
    if (!path)
        return unexpected(path.error());
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LSTATUS status =
        ::RegCreateKeyExW(root_key(root), path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (status != ERROR_SUCCESS)
        return unexpected(registry_error(status));
    auto state = std::make_unique<RegistryKey::State>();
    state->key.reset(key);
    // Only REG_CREATED_NEW_KEY counts as a new key; any other disposition is reported as an
    // existing key that was opened.
    return CreatedKey{RegistryKey(std::move(state)), disposition == REG_CREATED_NEW_KEY
                                                         ? KeyDisposition::CreatedNew
                                                         : KeyDisposition::OpenedExisting};
}

OsError bad_file_type_error() {
    return OsError::from_code(ERROR_BAD_FILE_TYPE);
}

}  // namespace velqa::platform
