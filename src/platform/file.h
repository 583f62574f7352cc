// Files: open an existing file for reading, create or truncate one for writing, write a whole
// buffer, read at an offset. Every handle is closed when its owner goes away and is never
// inherited by child processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/expected.h"
#include "platform/os_error.h"
#include "platform/unique_handle.h"

namespace velqa::platform {

struct FileHandleTraits {
    using Handle = std::intptr_t;  // a descriptor on POSIX, a HANDLE on Windows
    static Handle invalid() { return -1; }
    static bool is_valid(Handle handle);
    static void close(Handle handle);
};

// What a newly created file is for. On Windows any file may be run and the choice changes
// nothing; POSIX needs the execute bit on a program, which a file from a package may be.
enum class NewFileUse {
    Data,     // read and written
    Program,  // may also be run (a file unpacked from a package)
};

class File {
  public:
    File() = default;

    // Opens an existing regular file for reading; other programs may read, write and delete it
    // meanwhile. Anything else is refused at once, without waiting on it: a folder (EISDIR on
    // POSIX, access denied on Windows) and, on POSIX, a FIFO, a socket or a device (EINVAL).
    static Expected<File, OsError> open_for_reading(const std::filesystem::path& path);
    // Creates the file, or cuts an existing one to zero length, with write access only.
    static Expected<File, OsError> create_for_writing(const std::filesystem::path& path,
                                                      NewFileUse use = NewFileUse::Data);

    bool is_open() const { return static_cast<bool>(m_handle); }
    void close() { m_handle.reset(); }

    // Writes every byte, repeating partial writes and retrying interrupted ones. A write that
    // accepts no bytes fails with "failed to write whole buffer".
    Expected<void, OsError> write_all(std::span<const std::byte> bytes);
    Expected<void, OsError> write_all(std::string_view bytes) {
        return write_all(std::as_bytes(std::span(bytes.data(), bytes.size())));
    }

    // Reads up to `buffer.size()` bytes at `offset`; fewer only at the end of the file.
    Expected<std::size_t, OsError> read_at(std::uint64_t offset, std::span<std::byte> buffer) const;
    // Reads from the current position; zero at the end of the file.
    Expected<std::size_t, OsError> read(std::span<std::byte> buffer);
    Expected<std::uint64_t, OsError> size() const;

    FileHandleTraits::Handle native_handle() const { return m_handle.get(); }
    // Takes ownership of an open native handle.
    static File adopt(FileHandleTraits::Handle handle) { return File(handle); }

  private:
    explicit File(FileHandleTraits::Handle handle) : m_handle(handle) {}

    UniqueHandle<FileHandleTraits> m_handle;
};

enum class DirectoryAccess {
    Default,  // the system's usual rights
    Owner,    // only the owner may enter it: for folders in shared places that hold code to run
};

// Creates one directory; its parent must exist.
Expected<void, OsError> create_directory(const std::filesystem::path& path,
                                         DirectoryAccess access = DirectoryAccess::Default);
// Creates a directory together with every missing parent; an existing directory is fine.
Expected<void, OsError> create_directory_with_parents(const std::filesystem::path& path);

}  // namespace velqa::platform
