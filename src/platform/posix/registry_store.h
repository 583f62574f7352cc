// The registry store on disk: each hive a folder tree, one folder per key (named by
// registry_name), each key's name and values in its record file ".values" (registry_record).
// Every call works relative to open folder descriptors and never follows a symbolic link below
// the hive's folder, so no key path reaches outside its hive.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "platform/file.h"
#include "platform/os_error.h"
#include "platform/posix/registry_record.h"
#include "platform/registry.h"
#include "platform/unique_handle.h"

namespace velqa::platform::registry_store {

using Descriptor = UniqueHandle<FileHandleTraits>;

// The hive's folder: under $VELQA_PLATFORM_ROOT/registry when that is set, else the machine's or
// the user's configuration folder.
Expected<std::filesystem::path, OsError> hive_folder(RegistryRoot root);

enum class Open {
    Path,     // only to reach folders below it
    Reading,  // needs read access to the folder
};
Expected<Descriptor, OsError> open_folder(const std::filesystem::path& path, Open how);
Expected<Descriptor, OsError> open_child(int parent, std::string_view key_name, Open how);

enum class Created { New, Existing };
// Creates the subkey complete with its record, or finds it made by someone else meanwhile.
Expected<Created, OsError> create_child(int parent, std::string_view key_name);

// Fails with access denied unless the effective user may read and write the key's folder.
Expected<void, OsError> check_write_access(int parent, std::string_view key_name);
Expected<void, OsError> check_write_access(const std::filesystem::path& folder);

// A key without a record file has no values and its name from its folder.
Expected<KeyRecord, OsError> read_record(int key, std::string_view fallback_name);
// Replaces the record through a temporary file, fsync and rename: readers see the old record or
// the new one, never a part. Callers hold the key's lock.
Expected<void, OsError> write_record(int key, const KeyRecord& record);

// An exclusive lock over a key's read-modify-write, held until destroyed.
class KeyLock {
  public:
    static Expected<KeyLock, OsError> take(int key);
    KeyLock(KeyLock&& other) noexcept : m_key(std::exchange(other.m_key, -1)) {}
    KeyLock& operator=(KeyLock&&) = delete;
    ~KeyLock();

  private:
    explicit KeyLock(int key) : m_key(key) {}
    int m_key;
};

// The names of the key's subkeys as created (from their folders where a record is missing).
Expected<std::vector<std::string>, OsError> subkey_names(int key);
// Removes the subkey and all below it: first out of sight under a private name, then piece by
// piece.
Expected<void, OsError> delete_child_tree(int parent, std::string_view key_name);

}  // namespace velqa::platform::registry_store
