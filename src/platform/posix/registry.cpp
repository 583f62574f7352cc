/*
 * Emulates registry keys on POSIX as folders under a hive folder, with each key's values held in a
 * record read and written through registry_store. Opening splits a backslash key path into parts,
 * finds the root's hive and walks folder descriptors part by part. The resulting RegistryKey keeps
 * the key's descriptor, its access level and a fallback name in State. Reads fetch the record anew
 * on every call, while changes go through State::update, which checks access, takes the key lock
 * and rewrites the whole record.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/registry_name.h"
#include "platform/posix/registry_store.h"

namespace velqa::platform {

namespace store = registry_store;

namespace {

// Keys opened for reading refuse every change with EACCES; only create_key_with_full_access hands
// out Full.
enum class KeyAccess { Read, Full };

const char* root_name(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The folder of the key's parent, reached through every part but the last. The system needs
// no rights on the keys along the way, and neither does the store beyond passing through.
Expected<store::Descriptor, OsError> open_parent(const std::filesystem::path& hive,
                                                 std::span<const std::string> parts) {
    // The first failure ends the walk and is returned as is; for a single part the hive folder
    // itself is the parent, and with no parts the hive folder is returned.
    auto folder = store::open_folder(hive, store::Open::Path);
    for (std::size_t i = 0; folder && i + 1 < parts.size(); ++i) {
        folder = store::open_child(static_cast<int>(folder->get()), parts[i], store::Open::Path);
    }
    return folder;
}

struct KeyLocation {
    std::vector<std::string> parts;
    std::filesystem::path hive;
};

// Splits before locating the hive, so a malformed path fails with EINVAL even when no hive folder
// can be found.
Expected<KeyLocation, OsError> locate(RegistryRoot root, std::string_view key_path) {
    auto parts = registry_name::split_key_path(key_path);
    if (!parts)
        return unexpected(parts.error());
    auto hive = store::hive_folder(root);
    if (!hive)
        return unexpected(hive.error());
    return KeyLocation{std::move(*parts), std::move(*hive)};
}

// The name a key without a record gets: its own last part, or the root's name.
std::string fallback_name(RegistryRoot root, const std::vector<std::string>& parts) {
    // Parts {"Software", "Velqa"} give "Velqa"; the empty path gives the root's name, such as
    // "HKEY_CURRENT_USER".
    return parts.empty() ? root_name(root) : parts.back();
}

// Matches names without regard to case and returns the first match, or end() when none matches.
auto find_value(std::vector<RegistryValue>& values, std::string_view name) {
    return std::find_if(values.begin(), values.end(), [&](const RegistryValue& value) {
        return registry_name::same_name(value.name, name);
    });
}

}  // namespace

struct RegistryKey::State {
    store::Descriptor folder;
    KeyAccess access;
    std::string fallback_name;  // for a key folder that has no record

    int fd() const { return static_cast<int>(folder.get()); }
    // Reads the record anew from the folder on each call, so a key sees changes made through other
    // handles.
    Expected<KeyRecord, OsError> record() const { return store::read_record(fd(), fallback_name); }

    // Reads, changes and writes back the record under the key's lock.
    template <typename Change>
    Expected<void, OsError> update(Change change) {
        // Checked before locking so a read-only key fails without touching the store.
        if (access != KeyAccess::Full)
            return unexpected(OsError::from_code(EACCES));
        // The lock is held across read, change and write so two updaters cannot lose each other's
        // change; it is released when update returns.
        auto lock = store::KeyLock::take(fd());
        if (!lock)
            return unexpected(lock.error());
        auto current = record();
        if (!current)
            return unexpected(current.error());
        // A failing change returns before the write, leaving the stored record as it was.
        if (auto changed = change(*current); !changed)
            return changed;
        return store::write_record(fd(), *current);
    }
};

RegistryKey::RegistryKey(std::unique_ptr<State> state) : m_state(std::move(state)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

Expected<std::variant<ValueData, MoreData>, OsError> RegistryKey::query_value(
    std::string_view name, std::span<std::byte> buffer) const {
    auto record = m_state->record();
    if (!record)
        return unexpected(record.error());
    const auto value = find_value(record->values, name);
    if (value == record->values.end())
        return unexpected(OsError::from_code(ENOENT));
    using Answer = std::variant<ValueData, MoreData>;
    // A short buffer gets only the size needed: a 10-byte value and an 8-byte buffer give
    // MoreData{10} with nothing copied, and the caller can retry with 10 bytes.
    if (value->data.size() > buffer.size())
        return Answer(MoreData{value->data.size()});
    std::copy(value->data.begin(), value->data.end(), buffer.begin());
    return Answer(ValueData{value->type, value->data.size()});
}

Expected<void, OsError> RegistryKey::set_value(std::string_view name, std::uint32_t type,
                                               std::span<const std::byte> data) {
    // A name that is not valid UTF-8 cannot be folded and is refused with EINVAL before any lock
    // is taken.
    if (!registry_name::folded(name))
        return unexpected(OsError::from_code(EINVAL));
    return m_state->update([&](KeyRecord& record) -> Expected<void, OsError> {
        std::vector<std::byte> bytes(data.begin(), data.end());
        // An existing value keeps the case of its name.
        if (const auto value = find_value(record.values, name); value != record.values.end()) {
            value->type = type;
            value->data = std::move(bytes);
        } else {
            // A new value keeps its name's case as given and goes to the end of the record.
            record.values.push_back({std::string(name), type, std::move(bytes)});
        }
        return {};
    });
}

Expected<void, OsError> RegistryKey::delete_value(std::string_view name) {
    return m_state->update([&](KeyRecord& record) -> Expected<void, OsError> {
        const auto value = find_value(record.values, name);
        // Deleting a missing value fails with ENOENT and nothing is written.
        if (value == record.values.end())
            return unexpected(OsError::from_code(ENOENT));
        record.values.erase(value);
        return {};
    });
}

Expected<std::vector<RegistryValue>, OsError> RegistryKey::values() const {
    auto record = m_state->record();
    if (!record)
        return unexpected(record.error());
    // Sorted case-insensitively on each call; the stored order is untouched because the record is
    // a fresh copy.
    std::sort(record->values.begin(), record->values.end(),
              [](const RegistryValue& a, const RegistryValue& b) {
                  return registry_name::name_less(a.name, b.name);
              });
    return std::move(record->values);
}

Expected<std::vector<std::string>, OsError> RegistryKey::subkey_names() const {
    auto names = store::subkey_names(m_state->fd());
    // An error passes through as is, with nothing to sort.
    if (names)
        std::sort(names->begin(), names->end(), registry_name::name_less);
    return names;
}

Expected<RegistryKey, OsError> open_key_for_reading(RegistryRoot root, std::string_view key_path) {
    auto location = locate(root, key_path);
    if (!location)
        return unexpected(location.error());
    const auto& [parts, hive] = *location;
    Expected<store::Descriptor, OsError> folder = store::Descriptor();
    // The empty path opens the hive folder itself as the root key.
    if (parts.empty()) {
        folder = store::open_folder(hive, store::Open::Reading);
    } else if (auto parent = open_parent(hive, parts)) {
        folder =
            store::open_child(static_cast<int>(parent->get()), parts.back(), store::Open::Reading);
    } else {
        // Carries the error from the parent walk.
        folder = std::move(parent);
    }
    if (!folder)
        return unexpected(folder.error());
    // A key opened here is read-only: set_value and delete_value on it fail with EACCES.
    return RegistryKey(std::make_unique<RegistryKey::State>(
        RegistryKey::State{std::move(*folder), KeyAccess::Read, fallback_name(root, parts)}));
}

Expected<CreatedKey, OsError> create_key_with_full_access(RegistryRoot root,
                                                          std::string_view key_path) {
    auto location = locate(root, key_path);
    if (!location)
        return unexpected(location.error());
    const auto& [parts, hive] = *location;
    // The hive folders are made first, so keys can be created even before the store has any
    // folders.
    if (auto made = create_directory_with_parents(hive); !made)
        return unexpected(made.error());

    KeyDisposition disposition = KeyDisposition::OpenedExisting;
    Expected<store::Descriptor, OsError> folder = store::Descriptor();
    if (parts.empty()) {
        // The root key needs write access on the hive folder, checked here because the descriptor
        // itself is opened for reading.
        if (auto allowed = store::check_write_access(hive); !allowed) {
            return unexpected(allowed.error());
        }
        folder = store::open_folder(hive, store::Open::Reading);
    } else {
        // Creates every missing key along the path, as the system does.
        auto parent = store::open_folder(hive, store::Open::Path);
        for (std::size_t i = 0; parent && i < parts.size(); ++i) {
            const int parent_fd = static_cast<int>(parent->get());
            const std::string& part = (parts)[i];
            const bool last = i + 1 == parts.size();
            auto child = store::open_child(parent_fd, part, store::Open::Path);
            // Only a missing key is created; any other open error ends the walk below.
            if (!child && child.error().code() == ENOENT) {
                auto created = store::create_child(parent_fd, part);
                if (!created)
                    return unexpected(created.error());
                // CreatedNew is reported only for the last part and only when create_child made
                // it; keys made earlier on the path leave it OpenedExisting.
                if (last && *created == store::Created::New) {
                    disposition = KeyDisposition::CreatedNew;
                }
                // Reopened after creation to get a descriptor for the next step.
                child = store::open_child(parent_fd, part, store::Open::Path);
            }
            if (!child)
                return unexpected(child.error());
            if (last) {
                // Write access is checked by name and the descriptor opened for reading, so a key
                // that exists but cannot be written fails here.
                if (auto allowed = store::check_write_access(parent_fd, part); !allowed) {
                    return unexpected(allowed.error());
                }
                folder = store::open_child(parent_fd, part, store::Open::Reading);
            }
            parent = std::move(child);
        }
        // Catches a failure to open the hive folder, which kept the loop from running.
        if (!parent)
            return unexpected(parent.error());
    }
    if (!folder)
        return unexpected(folder.error());
    return CreatedKey{RegistryKey(std::make_unique<RegistryKey::State>(RegistryKey::State{
                          std::move(*folder), KeyAccess::Full, fallback_name(root, parts)})),
                      disposition};
}

Expected<void, OsError> delete_key_tree(RegistryRoot root, std::string_view key_path) {
    auto location = locate(root, key_path);
    if (!location)
        return unexpected(location.error());
    const auto& [parts, hive] = *location;
    // The root of a hive cannot be deleted.
    if (parts.empty())
        return unexpected(OsError::from_code(EINVAL));
    auto parent = open_parent(hive, parts);
    if (!parent)
        return unexpected(parent.error());
    // Deletes the last part and everything below it through its parent's descriptor.
    return store::delete_child_tree(static_cast<int>(parent->get()), parts.back());
}

// ERROR_BAD_FILE_TYPE has no POSIX counterpart; "invalid argument" is the nearest.
OsError bad_file_type_error() {
    return OsError::from_code(EINVAL);
}

}  // namespace velqa::platform
