/*
 * Implements File and directory creation on POSIX. Every open goes through open_file, which adds
 * close-on-exec and retries EINTR. read_at uses pread and leaves the file position alone, while
 * read moves it. open_regular_file opens without blocking, refuses anything that fstat shows is
 * not a regular file, then clears the non-blocking flag.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/posix/regular_file.h"

namespace velqa::platform {

bool FileHandleTraits::is_valid(Handle handle) {
    // Any non-negative descriptor is valid, and -1 is the invalid value.
    return handle >= 0;
}
void FileHandleTraits::close(Handle handle) {
    ::close(static_cast<int>(handle));
}

namespace {

Expected<File, OsError> open_file(int folder, const char* name, int flags, mode_t mode) {
    int fd;
    do {
        // O_CLOEXEC is added to every open here, so child processes never inherit these
        // descriptors.
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return unexpected(OsError::last());
    return File::adopt(fd);
}

}  // namespace

namespace posix {

Expected<File, OsError> open_regular_file(int folder, const char* name, int flags) {
    // Opening a FIFO would otherwise wait for a writer that may never come.
    auto file = open_file(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | flags, 0);
    if (!file)
        return file;
    const int fd = static_cast<int>(file->native_handle());
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return unexpected(OsError::last());
    if (S_ISDIR(info.st_mode))
        return unexpected(OsError::from_code(EISDIR));
    if (!S_ISREG(info.st_mode))
        return unexpected(OsError::from_code(EINVAL));
    // Reads of a regular file block as usual whatever the flag says; clear it all the same.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return unexpected(OsError::last());
    return file;
}

}  // namespace posix

Expected<File, OsError> File::open_for_reading(const std::filesystem::path& path) {
    return posix::open_regular_file(AT_FDCWD, path.c_str());
}

Expected<File, OsError> File::create_for_writing(const std::filesystem::path& path,
                                                 NewFileUse use) {
    // The process's umask still applies, as for any new file.
    return open_file(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                     use == NewFileUse::Program ? 0777 : 0666);
}

Expected<void, OsError> File::write_all(std::span<const std::byte> bytes) {
    const int fd = static_cast<int>(m_handle.get());
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(OsError::last());
        }
        // A write that accepts zero bytes would loop forever, so it fails with the description
        // instead.
        if (written == 0)
            return unexpected(OsError::from_description("failed to write whole buffer"));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Expected<std::size_t, OsError> File::read_at(std::uint64_t offset,
                                             std::span<std::byte> buffer) const {
    const int fd = static_cast<int>(m_handle.get());
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + total, buffer.size() - total,
                                    static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(OsError::last());
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

// Returns after the first read that succeeds, however short; only EINTR repeats the call.
Expected<std::size_t, OsError> File::read(std::span<std::byte> buffer) {
    const int fd = static_cast<int>(m_handle.get());
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return unexpected(OsError::last());
    }
}

Expected<std::uint64_t, OsError> File::size() const {
    struct stat info {};
    if (::fstat(static_cast<int>(m_handle.get()), &info) != 0)
        return unexpected(OsError::last());
    return static_cast<std::uint64_t>(info.st_size);
}

Expected<void, OsError> create_directory(const std::filesystem::path& path,
                                         DirectoryAccess access) {
    // The process's umask narrows either mode further.
    const mode_t mode = access == DirectoryAccess::Owner ? 0700 : 0777;
    if (::mkdir(path.c_str(), mode) != 0)
        return unexpected(OsError::last());
    return {};
}

Expected<void, OsError> create_directory_with_parents(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as an existing folder.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return {};
        return unexpected(OsError::from_code(EEXIST));
    }
    const std::filesystem::path parent = path.parent_path();
    // Recursion stops at a root, whose parent is itself, or at the first part of a relative path,
    // whose parent is empty. For a/b/c it makes a, then a/b, then a/b/c.
    if (!parent.empty() && parent != path) {
        // A parent that is there but no folder is left to mkdir, which names the cause: ENOTDIR.
        auto made = create_directory_with_parents(parent);
        if (!made && made.error() != OsError::from_code(EEXIST))
            return made;
    }
    // EEXIST here counts as success, which covers a folder made by someone else after the stat
    // above.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return unexpected(OsError::last());
    return {};
}

}  // namespace velqa::platform
