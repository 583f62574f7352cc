// Removes a tree relative to open directory handles, so that no path is ever longer than one name
// and a link swapped in for a folder is never followed. The walk keeps one open stream per level
// on its own stack (not the call stack), so only the limit of open descriptors bounds the depth.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/posix/directory_stream.h"

namespace velqa::platform {
namespace {

using posix::DirectoryStream;

struct Level {
    DirectoryStream stream;
    std::string name;  // its name in the level above; empty for the top
};

// A folder without its owner's write bit is this system's read-only folder. Its entries are
// deleted all the same: when the owner is refused, the bit is added (the folder is about to go
// anyway) and the deletion tried once more. Anyone else keeps the refusal.
bool made_writable(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || (info.st_mode & S_IWUSR) != 0)
        return false;
    return ::fchmod(folder, (info.st_mode & 07777) | S_IWUSR) == 0;
}

Expected<void, OsError> delete_entry(DIR* folder, const std::string& name, int flags) {
    const int at = ::dirfd(folder);
    if (::unlinkat(at, name.c_str(), flags) == 0)
        return {};
    const int refusal = errno;
    if (refusal == EACCES && made_writable(at) && ::unlinkat(at, name.c_str(), flags) == 0)
        return {};
    return unexpected(OsError::from_code(refusal));
}

// The path as the system takes it, without trailing separators: a trailing "/" would make the
// system follow a link in the last component.
std::string without_trailing_separators(const std::filesystem::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Opens the top of the tree without following a link; anything but a directory is refused with
// ENOTDIR, a link to a directory included.
Expected<DirectoryStream, OsError> open_top(const std::string& path) {
    UniqueHandle<FileHandleTraits> handle(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!handle)
        return unexpected(OsError::last());
    const int fd = static_cast<int>(handle.get());
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return unexpected(OsError::last());
    if (!S_ISDIR(info.st_mode))
        return unexpected(OsError::from_code(ENOTDIR));
    return posix::open_directory_stream(fd, ".", posix::FollowLink::Yes);
}

Expected<void, OsError> empty_tree(DirectoryStream top) {
    std::vector<Level> levels;
    levels.push_back(Level{std::move(top), {}});
    while (!levels.empty()) {
        DIR* folder = levels.back().stream.get();
        auto entry = posix::next_entry(folder);
        if (!entry)
            return unexpected(entry.error());
        if (!*entry) {
            Level done = std::move(levels.back());
            levels.pop_back();
            if (levels.empty())
                break;
            done.stream.reset();
            if (auto gone = delete_entry(levels.back().stream.get(), done.name, AT_REMOVEDIR);
                !gone) {
                return gone;
            }
            continue;
        }
        if ((*entry)->kind == EntryKind::Folder) {
            auto below = posix::open_directory_stream(::dirfd(folder), (*entry)->name.c_str(),
                                                      posix::FollowLink::No);
            if (!below)
                return unexpected(below.error());
            levels.push_back(Level{std::move(*below), std::move((*entry)->name)});
        } else if (auto gone = delete_entry(folder, (*entry)->name, 0); !gone) {
            return gone;
        }
    }
    return {};
}

}  // namespace

Expected<void, OsError> remove_tree(const std::filesystem::path& path) {
    const std::string text = without_trailing_separators(path);
    auto top = open_top(text);
    if (!top)
        return unexpected(top.error());
    if (auto emptied = empty_tree(std::move(*top)); !emptied)
        return emptied;
    if (::rmdir(text.c_str()) != 0)
        return unexpected(OsError::last());
    return {};
}

}  // namespace velqa::platform
