/*
 * Opens a directory as a DIR stream on its own descriptor and reads its entries one at a time,
 * skipping "." and "..". Each entry is classed as a folder or a file. kind_of trusts d_type when
 * the listing gives one and otherwise asks fstatat without following links, so a link always
 * counts as a file.
 */
#include "platform/posix/directory_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace velqa::platform::posix {
namespace {

bool is_dot_or_dot_dot(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

Expected<EntryKind, OsError> kind_of(int folder, const char* name, unsigned char type) {
    if (type == DT_DIR)
        return EntryKind::Folder;
    // Any known type other than DT_DIR, such as a link, a FIFO or a socket, is classed as a file.
    if (type != DT_UNKNOWN)
        return EntryKind::File;
    // Some file systems give no type in the listing; ask without following a link.
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return unexpected(OsError::last());
    }
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::File;
}

Expected<DirectoryStream, OsError> open_directory_stream(int at, const char* name,
                                                         FollowLink follow) {
    const int flags =
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow == FollowLink::No ? O_NOFOLLOW : 0);
    int fd;
    do {
        fd = ::openat(at, name, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return unexpected(OsError::last());
    // On success the stream owns fd; on failure fd is closed here, after the error has been saved.
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        const OsError error = OsError::last();
        ::close(fd);
        return unexpected(error);
    }
    return DirectoryStream(stream);
}

Expected<std::optional<RawEntry>, OsError> next_entry(DIR* stream) {
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first to tell the
        // two apart.
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            if (errno != 0)
                return unexpected(OsError::last());
            return std::optional<RawEntry>();
        }
        if (is_dot_or_dot_dot(entry->d_name))
            continue;
        auto kind = kind_of(::dirfd(stream), entry->d_name, entry->d_type);
        if (!kind)
            return unexpected(kind.error());
        return std::optional<RawEntry>(RawEntry{entry->d_name, *kind});
    }
}

}  // namespace velqa::platform::posix
