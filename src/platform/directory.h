// Folders: list one, delete a file, remove a whole tree.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform {

// Taken from the listing alone: a folder is a directory that is no link (nor, on Windows, a
// name-surrogate reparse point); links and everything else are files.
enum class EntryKind { File, Folder };

struct DirectoryEntry {
    std::filesystem::path name;  // as the file system stores it
    EntryKind kind;
};

// An open listing of one folder; "." and ".." are skipped. Closed when it goes away.
class DirectoryListing {
  public:
    static Expected<DirectoryListing, OsError> open(const std::filesystem::path& folder);

    DirectoryListing(DirectoryListing&&) noexcept;
    DirectoryListing& operator=(DirectoryListing&&) noexcept;
    ~DirectoryListing();

    // The next entry, nothing once the listing is exhausted, or the error of a failed read.
    Expected<std::optional<DirectoryEntry>, OsError> next();

  private:
    struct State;
    explicit DirectoryListing(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Deletes one file; a link is deleted as a link.
Expected<void, OsError> delete_file(const std::filesystem::path& path);

// Removes a directory and everything below it, entries before their directory. The path is
// opened without following a link; a path that is not a directory fails with the system's error
// for an invalid directory name. A link below is removed as a link and its target never entered;
// read-only entries are deleted too. Stops at the first entry that cannot be deleted, with that
// entry's error; what was deleted before stays deleted.
Expected<void, OsError> remove_tree(const std::filesystem::path& path);

}  // namespace velqa::platform
