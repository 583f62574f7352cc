// The registry: keys under a root, each holding typed values. The calls mirror the system's:
// open a key for reading, query a value into the caller's buffer (answering "more data" with the
// size needed), create-or-open a key with full access (telling whether it was created), set a
// value. Key paths are texts whose parts are separated by backslashes. Key and value names
// compare without regard to case and keep the case they were created with. On POSIX, the
// stand-in store's own tool also lists a key's values and subkeys and deletes values and keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Value types, by their system numbers.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

enum class KeyDisposition { CreatedNew = 1, OpenedExisting = 2 };

// A value's data fitted the buffer: its type and the number of bytes written.
struct ValueData {
    std::uint32_t type;
    std::size_t size;
};
// The buffer was too small: the number of bytes the data needs.
struct MoreData {
    std::size_t size_needed;
};

// A value as listed: its name as created, its type number and its data bytes.
struct RegistryValue {
    std::string name;
    std::uint32_t type;
    std::vector<std::byte> data;
};

class RegistryKey {
  public:
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;
    ~RegistryKey();

    // A missing value fails with the system's not-found error.
    Expected<std::variant<ValueData, MoreData>, OsError> query_value(
        std::string_view name, std::span<std::byte> buffer) const;
    Expected<void, OsError> set_value(std::string_view name, std::uint32_t type,
                                      std::span<const std::byte> data);

#ifndef _WIN32
    // For the POSIX store's own tool (Windows has reg). Values and subkey names in the case they
    // were created with, ordered by name without regard to case; a missing value to delete fails
    // with not-found.
    Expected<std::vector<RegistryValue>, OsError> values() const;
    Expected<std::vector<std::string>, OsError> subkey_names() const;
    Expected<void, OsError> delete_value(std::string_view name);
#endif

    struct State;
    explicit RegistryKey(std::unique_ptr<State> state);

  private:
    std::unique_ptr<State> m_state;
};

struct CreatedKey {
    RegistryKey key;
    KeyDisposition disposition;
};

Expected<RegistryKey, OsError> open_key_for_reading(RegistryRoot root, std::string_view key_path);
Expected<CreatedKey, OsError> create_key_with_full_access(RegistryRoot root,
                                                          std::string_view key_path);

#ifndef _WIN32
// For the POSIX store's own tool: deletes a key with every subkey and value below it (the root
// key itself cannot be deleted).
Expected<void, OsError> delete_key_tree(RegistryRoot root, std::string_view key_path);
#endif

// The error a value of an unusable type gives.
OsError bad_file_type_error();

}  // namespace velqa::platform
