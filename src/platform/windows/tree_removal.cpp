// Removes a tree, entries before their folder. Each folder on the way is held open without delete
// sharing while the walk lists and deletes below it, so none of them can be renamed or swapped
// for a link meanwhile; every entry is opened without following a link, so a link is deleted as a
// link. The hold carries no delete access (the listing's own handle would conflict with it): once
// a folder is empty, the hold goes and the folder is opened once more to be deleted.
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/directory.h"
#include "platform/windows/find_handle.h"

namespace velqa::platform {
namespace {

using windows::KernelHandle;

constexpr DWORD kOpenTheEntryItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kShareButDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The extended deletion of Windows 10 (1809 on), which the headers offer only for newer targets
// than the one this program runs on; a system without it refuses the call.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD flags;
};

struct Level {
    KernelHandle handle;
    std::optional<DirectoryListing> listing;
    std::filesystem::path path;
};

Expected<KernelHandle, OsError> open_entry(const std::filesystem::path& path) {
    // Write access to the attributes serves to clear a read-only attribute; where the entry's
    // rights refuse it, deleting may still be allowed.
    const DWORD tries[] = {DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           DELETE | FILE_READ_ATTRIBUTES};
    for (const DWORD access : tries) {
        KernelHandle handle(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                          kOpenTheEntryItself, nullptr));
        if (handle)
            return handle;
        if (::GetLastError() != ERROR_ACCESS_DENIED)
            break;
    }
    return unexpected(OsError::last());
}

Expected<EntryKind, OsError> kind_of(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return unexpected(OsError::last());
    return windows::kind_of(info.FileAttributes, info.ReparseTag);
}

bool cleared_read_only(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    basic.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

bool posix_semantics_unsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_NOT_SUPPORTED;
}

// Deletes the entry once the handle closes. With POSIX semantics, where the file system has them,
// the name goes at once even while other handles hold the file open with delete sharing, and a
// read-only entry goes too; otherwise the ordinary deletion, after clearing a read-only attribute.
Expected<void, OsError> delete_on_close(HANDLE handle) {
    DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics |
                            kDispositionIgnoreReadOnly};
    if (::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix))
        return {};
    if (const DWORD error = ::GetLastError(); !posix_semantics_unsupported(error))
        return unexpected(OsError::from_code(static_cast<int>(error)));

    FILE_DISPOSITION_INFO ordinary{TRUE};
    if (::SetFileInformationByHandle(handle, FileDispositionInfo, &ordinary, sizeof ordinary))
        return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && cleared_read_only(handle) &&
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &ordinary, sizeof ordinary)) {
        return {};
    }
    return unexpected(OsError::from_code(static_cast<int>(error)));
}

Expected<void, OsError> delete_entry(const std::filesystem::path& path) {
    auto handle = open_entry(path);
    if (!handle)
        return unexpected(handle.error());
    return delete_on_close(handle->get());
}

// Opens a folder to descend into; nothing when it turned into something else since it was listed.
Expected<std::optional<Level>, OsError> open_level(const std::filesystem::path& path) {
    KernelHandle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareButDeletion,
                                      nullptr, OPEN_EXISTING, kOpenTheEntryItself, nullptr));
    if (!handle)
        return unexpected(OsError::last());
    auto kind = kind_of(handle.get());
    if (!kind)
        return unexpected(kind.error());
    if (*kind != EntryKind::Folder)
        return std::optional<Level>();
    auto listing = DirectoryListing::open(path);
    if (!listing)
        return unexpected(listing.error());
    return std::optional<Level>(Level{std::move(handle), std::move(*listing), path});
}

}  // namespace

Expected<void, OsError> remove_tree(const std::filesystem::path& path) {
    auto top = open_level(path);
    if (!top)
        return unexpected(top.error());
    if (!*top)
        return unexpected(OsError::from_code(ERROR_DIRECTORY));

    std::vector<Level> levels;
    levels.push_back(std::move(**top));
    while (!levels.empty()) {
        Level& level = levels.back();
        auto entry = level.listing->next();
        if (!entry)
            return unexpected(entry.error());
        if (!*entry) {
            const std::filesystem::path done = std::move(level.path);
            levels.pop_back();
            if (auto gone = delete_entry(done); !gone)
                return gone;
            continue;
        }
        const std::filesystem::path below = level.path / (*entry)->name;
        if ((*entry)->kind == EntryKind::Folder) {
            auto opened = open_level(below);
            if (!opened)
                return unexpected(opened.error());
            if (*opened) {
                levels.push_back(std::move(**opened));
                continue;
            }
        }
        if (auto gone = delete_entry(below); !gone)
            return gone;
    }
    return {};
}

}  // namespace velqa::platform
