/*
 * Keeps each registry key as a folder named by registry_name::folder_for, with a record file
 * holding the key's name and values. Every operation goes through a parent or key folder
 * descriptor with the *at calls, and below it opens with O_NOFOLLOW. Creation and deletion pass
 * through private dot-named folders from reserve_private_folder, which subkey_names never lists,
 * so a key appears complete or vanishes in one rename. Records are replaced through a temporary
 * file and a rename, and writer and reader share the kMaxKeyRecordSize limit.
 */
#include "platform/posix/registry_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/posix/registry_name.h"
#include "platform/posix/regular_file.h"

namespace velqa::platform::registry_store {

namespace {

constexpr const char* kRecordFile = ".values";
// A fixed name: writers hold the key's lock, so the next write reuses (and so cleans up) a
// temporary file that a crash left behind. Readers never look at it.
constexpr const char* kTemporaryRecord = ".values.tmp";

int raw(const Descriptor& descriptor) {
    return static_cast<int>(descriptor.get());
}

// Retries when a signal interrupts the open, and always adds O_CLOEXEC so the descriptor is not
// inherited across exec.
Expected<Descriptor, OsError> open_at(int parent, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(parent, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return unexpected(OsError::last());
    return Descriptor(fd);
}

int flags_for(Open how) {
    // O_PATH gives a descriptor that only anchors the *at calls below it, while Reading gives one
    // that can also be listed.
    return (how == Open::Path ? O_PATH : O_RDONLY) | O_DIRECTORY;
}

Expected<void, OsError> sync(int fd) {
    if (::fsync(fd) != 0)
        return unexpected(OsError::last());
    return {};
}

// Reserves a fresh folder under a name that no key folder can have (it begins with ".").
Expected<std::string, OsError> reserve_private_folder(int parent, std::string_view kind) {
    // With kind ".new-key" and process 1234 the names tried are ".new-key.1234.0",
    // ".new-key.1234.1" and so on. The leading dot keeps them apart from key folders, whose
    // leading dot is escaped.
    const std::string prefix = std::string(kind) + "." + std::to_string(::getpid()) + ".";
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = prefix + std::to_string(attempt);
        // mkdirat both tests and claims the name, so two callers never get the same folder; only
        // EEXIST moves on to the next attempt.
        if (::mkdirat(parent, name.c_str(), 0777) == 0)
            return name;
        if (errno != EEXIST)
            return unexpected(OsError::last());
    }
}

struct Entry {
    std::string name;
    bool is_folder;
};

Expected<std::vector<Entry>, OsError> list_entries(int folder) {
    // fdopendir takes ownership of the descriptor it is given and closedir closes it, so the
    // listing gets its own copy and the caller's folder stays open.
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return unexpected(OsError::last());
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(copy), ::closedir);
    if (!listing) {
        const OsError error = OsError::last();
        ::close(copy);
        return unexpected(error);
    }
    std::vector<Entry> entries;
    // readdir returns null both at the end and on error, so errno is cleared before each call and
    // the check after the loop can tell the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool is_folder = entry->d_type == DT_DIR;
        // When the file system leaves the type unknown, fstatat without following links decides. A
        // symbolic link to a folder then counts as a plain entry and is never descended into.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            is_folder = ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(info.st_mode);
        }
        entries.push_back({std::string(name), is_folder});
        errno = 0;
    }
    if (errno != 0)
        return unexpected(OsError::last());
    return entries;
}

Expected<void, OsError> remove_contents(int folder) {
    auto entries = list_entries(folder);
    if (!entries)
        return unexpected(entries.error());
    for (const Entry& entry : *entries) {
        // Depth first, because AT_REMOVEDIR only removes an empty folder.
        if (entry.is_folder) {
            auto child = open_at(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (!child)
                return unexpected(child.error());
            if (auto removed = remove_contents(raw(*child)); !removed)
                return removed;
        }
        if (::unlinkat(folder, entry.name.c_str(), entry.is_folder ? AT_REMOVEDIR : 0) != 0) {
            return unexpected(OsError::last());
        }
    }
    return {};
}

OsError record_too_large() {
    return OsError::from_description("the registry store's record of this key is larger than " +
                                     std::to_string(kMaxKeyRecordSize / (1024 * 1024)) + " MiB");
}

// The record, refused when it is larger than the store ever writes, also when it grows while it
// is read.
Expected<std::string, OsError> read_record_bytes(File& file) {
    const auto size = file.size();
    if (!size)
        return unexpected(size.error());
    if (*size > kMaxKeyRecordSize)
        return unexpected(record_too_large());
    std::string bytes;
    char chunk[16384];
    for (;;) {
        auto got = file.read(std::as_writable_bytes(std::span(chunk)));
        if (!got)
            return unexpected(got.error());
        if (*got == 0)
            return bytes;
        // The file can grow between the size check and the reads, so the bytes are counted again.
        // A file of exactly kMaxKeyRecordSize bytes is read; one byte more is refused.
        if (bytes.size() + *got > kMaxKeyRecordSize)
            return unexpected(record_too_large());
        bytes.append(chunk, *got);
    }
}

}  // namespace

Expected<Descriptor, OsError> open_folder(const std::filesystem::path& path, Open how) {
    return open_at(AT_FDCWD, path.c_str(), flags_for(how));
}

Expected<Descriptor, OsError> open_child(int parent, std::string_view key_name, Open how) {
    return open_at(parent, registry_name::folder_for(key_name).c_str(),
                   flags_for(how) | O_NOFOLLOW);
}

Expected<Created, OsError> create_child(int parent, std::string_view key_name) {
    // The new key is built under a private name first, so no reader ever sees a key folder without
    // its record.
    auto reserved = reserve_private_folder(parent, ".new-key");
    if (!reserved)
        return unexpected(reserved.error());
    // The key appears complete with its record, or not at all.
    auto built = [&]() -> Expected<void, OsError> {
        auto folder = open_at(parent, reserved->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (!folder)
            return unexpected(folder.error());
        return write_record(raw(*folder), KeyRecord{std::string(key_name), {}});
    }();
    const std::string target = registry_name::folder_for(key_name);
    // A folder may be renamed only onto an empty folder. A key folder made meanwhile holds its
    // record, so the rename fails with EEXIST or ENOTEMPTY and the other key is kept.
    if (built && ::renameat(parent, reserved->c_str(), parent, target.c_str()) == 0) {
        // Best effort: a folder reached only for its path cannot be synced.
        if (auto reopened = open_at(parent, ".", O_RDONLY | O_DIRECTORY))
            (void)sync(raw(*reopened));
        return Created::New;
    }
    // errno is read before the cleanup calls can change it. The record file is unlinked first
    // because the reserved folder must be empty to be removed.
    const int rename_error = errno;
    ::unlinkat(parent, (*reserved + "/" + kRecordFile).c_str(), 0);
    ::unlinkat(parent, reserved->c_str(), AT_REMOVEDIR);
    if (!built)
        return unexpected(built.error());
    // Someone else created the key meanwhile.
    if (rename_error == EEXIST || rename_error == ENOTEMPTY)
        return Created::Existing;
    return unexpected(OsError::from_code(rename_error));
}

Expected<void, OsError> check_write_access(int parent, std::string_view key_name) {
    const std::string folder = registry_name::folder_for(key_name);
    // AT_EACCESS checks the effective user and group, and AT_SYMLINK_NOFOLLOW checks a link in the
    // folder's place rather than its target.
    if (::faccessat(parent, folder.c_str(), R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return unexpected(OsError::last());
    }
    return {};
}

Expected<void, OsError> check_write_access(const std::filesystem::path& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
        return unexpected(OsError::last());
    }
    return {};
}

Expected<KeyRecord, OsError> read_record(int key, std::string_view fallback_name) {
    // Anything but a regular file in the record's place (a FIFO that would hold the reader until
    // someone writes to it, say) is refused.
    auto file = posix::open_regular_file(key, kRecordFile, O_NOFOLLOW);
    if (!file) {
        if (file.error().code() == ENOENT)
            return KeyRecord{std::string(fallback_name), {}};
        return unexpected(file.error());
    }
    auto bytes = read_record_bytes(*file);
    if (!bytes)
        return unexpected(bytes.error());
    // Damaged bytes come back as parse_key_record's error, not as an empty key.
    return parse_key_record(*bytes);
}

Expected<void, OsError> write_record(int key, const KeyRecord& record) {
    const std::string bytes = serialize_key_record(record);
    // Readers would refuse it: the old record stays.
    if (bytes.size() > kMaxKeyRecordSize)
        return unexpected(record_too_large());
    auto written = [&]() -> Expected<void, OsError> {
        // O_TRUNC empties a temporary file left by an earlier crashed write, and O_NOFOLLOW
        // refuses a link under that name.
        auto fd = open_at(key, kTemporaryRecord, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
        if (!fd)
            return unexpected(fd.error());
        File file = File::adopt(fd->release());
        if (auto done = file.write_all(bytes); !done)
            return done;
        // The data reaches the disk before the rename, so after a crash kRecordFile holds either
        // the old record or the complete new one.
        if (auto done = sync(static_cast<int>(file.native_handle())); !done)
            return done;
        if (::renameat(key, kTemporaryRecord, key, kRecordFile) != 0) {
            return unexpected(OsError::last());
        }
        // Syncing the key folder makes the rename itself durable.
        return sync(key);
    }();
    // After a successful rename the temporary name is gone, and this unlinkat just fails
    // unnoticed.
    if (!written)
        ::unlinkat(key, kTemporaryRecord, 0);
    return written;
}

Expected<KeyLock, OsError> KeyLock::take(int key) {
    // flock is advisory: it only excludes other holders of this lock on the same folder, and it
    // waits as long as one of them keeps it.
    while (::flock(key, LOCK_EX) != 0) {
        if (errno != EINTR)
            return unexpected(OsError::last());
    }
    return KeyLock(key);
}

// A moved-from lock holds -1 and releases nothing.
KeyLock::~KeyLock() {
    if (m_key >= 0)
        ::flock(m_key, LOCK_UN);
}

Expected<std::vector<std::string>, OsError> subkey_names(int key) {
    auto entries = list_entries(key);
    if (!entries)
        return unexpected(entries.error());
    std::vector<std::string> names;
    for (const Entry& entry : *entries) {
        // Skips plain files and every dot name, including the private folders of creations and
        // deletions in progress.
        if (!entry.is_folder || entry.name.starts_with('.'))
            continue;
        const std::string fallback = registry_name::name_from_folder(entry.name);
        auto child = open_at(key, entry.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        auto record = child ? read_record(raw(*child), fallback) : KeyRecord{fallback, {}};
        // Any failure for one child gives its folder-derived name instead of failing the whole
        // listing.
        names.push_back(record ? std::move(record->key_name) : fallback);
    }
    return names;
}

Expected<void, OsError> delete_child_tree(int parent, std::string_view key_name) {
    const std::string folder = registry_name::folder_for(key_name);
    struct stat info {};
    // Checked without following links, so a link in the key's place gives ENOTDIR rather than a
    // deletion of its target's contents.
    if (::fstatat(parent, folder.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return unexpected(OsError::last());
    }
    if (!S_ISDIR(info.st_mode))
        return unexpected(OsError::from_code(ENOTDIR));
    auto reserved = reserve_private_folder(parent, ".deleted-key");
    if (!reserved)
        return unexpected(reserved.error());
    // Renaming onto the reserved empty folder takes the key out of sight in one step.
    if (::renameat(parent, folder.c_str(), parent, reserved->c_str()) != 0) {
        const OsError error = OsError::last();
        ::unlinkat(parent, reserved->c_str(), AT_REMOVEDIR);
        return unexpected(error);
    }
    // The old key folder now sits under the private name. Its contents go first, then the folder
    // itself, and leftovers after a failure keep a dot name that subkey_names skips.
    auto removed = open_at(parent, reserved->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!removed)
        return unexpected(removed.error());
    if (auto done = remove_contents(raw(*removed)); !done)
        return done;
    if (::unlinkat(parent, reserved->c_str(), AT_REMOVEDIR) != 0) {
        return unexpected(OsError::last());
    }
    return {};
}

}  // namespace velqa::platform::registry_store
