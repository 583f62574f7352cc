/*
 * Lists a folder one entry at a time and deletes single files. open searches the pattern folder\*
 * and keeps the first result as pending in State, because FindFirstFileW already returns an entry.
 * next hands that entry out first, then fetches more with FindNextFileW, skips "." and "..", and
 * sorts each entry through windows::kind_of.
 */
#include "platform/directory.h"

#include <windows.h>

#include <cwchar>

#include "platform/windows/find_handle.h"

namespace velqa::platform {

struct DirectoryListing::State {
    windows::FindHandle find;
    WIN32_FIND_DATAW pending;  // the entry FindFirstFileW gave, not yet handed out
    // Set only by open; next clears it on its first call, so the first entry is handed out exactly
    // once.
    bool has_pending;
};

DirectoryListing::DirectoryListing(std::unique_ptr<State> state) : m_state(std::move(state)) {}
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;
DirectoryListing::~DirectoryListing() = default;

Expected<DirectoryListing, OsError> DirectoryListing::open(const std::filesystem::path& folder) {
    auto state = std::make_unique<State>();
    const std::filesystem::path pattern = folder / L"*";
    state->find.reset(::FindFirstFileW(pattern.c_str(), &state->pending));
    if (!state->find)
        return unexpected(OsError::last());
    state->has_pending = true;
    return DirectoryListing(std::move(state));
}

Expected<std::optional<DirectoryEntry>, OsError> DirectoryListing::next() {
    for (;;) {
        WIN32_FIND_DATAW& data = m_state->pending;
        if (m_state->has_pending) {
            m_state->has_pending = false;
        } else if (!::FindNextFileW(m_state->find.get(), &data)) {
            // ERROR_NO_MORE_FILES is the normal end of the listing and gives an empty optional,
            // not an error.
            if (::GetLastError() == ERROR_NO_MORE_FILES)
                return std::optional<DirectoryEntry>();
            return unexpected(OsError::last());
        }
        if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0)
            continue;
        // dwReserved0 holds the reparse tag of a reparse point, so links come out as files rather
        // than folders.
        return std::optional<DirectoryEntry>(
            DirectoryEntry{std::filesystem::path(data.cFileName),
                           windows::kind_of(data.dwFileAttributes, data.dwReserved0)});
    }
}

Expected<void, OsError> delete_file(const std::filesystem::path& path) {
    if (!::DeleteFileW(path.c_str()))
        return unexpected(OsError::last());
    return {};
}

}  // namespace velqa::platform
