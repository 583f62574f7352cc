#include "platform/file.h"

#include <windows.h>

#include <algorithm>

namespace velqa::platform {

bool FileHandleTraits::is_valid(Handle handle) {
    return handle != -1 && handle != 0;
}
void FileHandleTraits::close(Handle handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

namespace {

// Other programs may read, write and delete the file meanwhile: the package stays deletable with
// its folder while it is open. The handle is not inherited (no security attributes).
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr std::size_t kMostPerCall = 1u << 30;

HANDLE native(FileHandleTraits::Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

Expected<File, OsError> open_file(const std::filesystem::path& path, DWORD access,
                                  DWORD disposition) {
    const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return unexpected(OsError::last());
    return File::adopt(reinterpret_cast<FileHandleTraits::Handle>(handle));
}

bool is_existing_directory(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Expected<File, OsError> File::open_for_reading(const std::filesystem::path& path) {
    return open_file(path, GENERIC_READ, OPEN_EXISTING);
}

Expected<File, OsError> File::create_for_writing(const std::filesystem::path& path, NewFileUse) {
    // Any file may be run on Windows, so what it is for changes nothing here.
    return open_file(path, GENERIC_WRITE, CREATE_ALWAYS);
}

Expected<void, OsError> File::write_all(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMostPerCall));
        if (!::WriteFile(native(m_handle.get()), bytes.data(), chunk, &written, nullptr))
            return unexpected(OsError::last());
        if (written == 0)
            return unexpected(OsError::from_description("failed to write whole buffer"));
        bytes = bytes.subspan(written);
    }
    return {};
}

Expected<std::size_t, OsError> File::read_at(std::uint64_t offset,
                                             std::span<std::byte> buffer) const {
    std::size_t total = 0;
    while (total < buffer.size()) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + total;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(buffer.size() - total, kMostPerCall));
        if (!::ReadFile(native(m_handle.get()), buffer.data() + total, chunk, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return unexpected(OsError::last());
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

Expected<std::size_t, OsError> File::read(std::span<std::byte> buffer) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(buffer.size(), kMostPerCall));
    if (!::ReadFile(native(m_handle.get()), buffer.data(), chunk, &got, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE)
            return std::size_t{0};
        return unexpected(OsError::last());
    }
    return static_cast<std::size_t>(got);
}

Expected<std::uint64_t, OsError> File::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(native(m_handle.get()), &size))
        return unexpected(OsError::last());
    return static_cast<std::uint64_t>(size.QuadPart);
}

Expected<void, OsError> create_directory(const std::filesystem::path& path, DirectoryAccess) {
    // A new folder takes its rights from its parent; the folders this is asked for lie in the
    // user's own temporary-files folder, which only that user and the system may enter.
    if (!::CreateDirectoryW(path.c_str(), nullptr))
        return unexpected(OsError::last());
    return {};
}

Expected<void, OsError> create_directory_with_parents(const std::filesystem::path& path) {
    if (is_existing_directory(path))
        return {};
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path && parent != path.root_path()) {
        if (auto made = create_directory_with_parents(parent); !made)
            return made;
    }
    if (!::CreateDirectoryW(path.c_str(), nullptr)) {
        const OsError error = OsError::last();
        if (!is_existing_directory(path))
            return unexpected(error);
    }
    return {};
}

}  // namespace velqa::platform
