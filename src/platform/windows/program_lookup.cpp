/*
 * Resolves a program name to a file path. program_folders gathers the folders to search in order,
 * and find_program probes them for the name. Each system call that fills a buffer is retried with
 * a larger buffer until the whole value fits.
 */
#include "platform/windows/program_lookup.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace velqa::platform::windows {
namespace {

bool is_file(const std::filesystem::path& candidate) {
    const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder as one of the system's folder functions reports it into a caller's buffer.
template <typename Query>
void add_reported_folder(std::vector<std::filesystem::path>& folders, Query query) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // These folder functions return the length without the NUL when the value fits, or the
        // size needed when it does not, so a length below the buffer size means done and anything
        // else grows the buffer.
        const UINT length = query(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0)
            return;
        if (length < buffer.size()) {
            buffer.resize(length);
            folders.emplace_back(buffer);
            return;
        }
        buffer.resize(length + 1);
    }
}

std::wstring environment_variable(const wchar_t* name) {
    // GetEnvironmentVariableW follows the same rule; a return of 0, as for an unset variable,
    // gives an empty string and adds no folders.
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

}  // namespace

Expected<std::filesystem::path, OsError> find_program(
    std::string_view program, const std::vector<std::filesystem::path>& folders) {
    const std::wstring name = to_wide(program);
    // A name with a separator is taken as the path as it stands, with no .exe rule and no check
    // that it exists.
    if (name.find_first_of(L"\\/") != std::wstring::npos)
        return std::filesystem::path(name);
    if (name.empty())
        return unexpected(OsError::from_code(ERROR_FILE_NOT_FOUND));
    // For example, "taskkill" is looked for as taskkill.exe, while "setup.bat" keeps its name.
    const std::wstring file = name.find(L'.') == std::wstring::npos ? name + L".exe" : name;
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path candidate = folder / file;
        if (is_file(candidate))
            return candidate;
    }
    return unexpected(OsError::from_code(ERROR_FILE_NOT_FOUND));
}

std::vector<std::filesystem::path> program_folders() {
    std::vector<std::filesystem::path> folders;
    std::wstring own(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        if (length == 0)
            break;
        if (length < own.size()) {
            own.resize(length);
            folders.push_back(std::filesystem::path(own).parent_path());
            break;
        }
        own.resize(own.size() * 2);
    }
    add_reported_folder(folders,
                        [](wchar_t* out, UINT size) { return ::GetSystemDirectoryW(out, size); });
    add_reported_folder(folders,
                        [](wchar_t* out, UINT size) { return ::GetWindowsDirectoryW(out, size); });
    const std::wstring path = environment_variable(L"PATH");
    std::size_t start = 0;
    // The <= bound lets the entry after the last semicolon be read. For example, "C:\a;;C:\b"
    // yields C:\a and C:\b, the empty middle entry is skipped, and start ends at 11, past size 10.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring folder = path.substr(start, end - start);
        // An entry may stand between double quotes.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty())
            folders.emplace_back(folder);
        start = end + 1;
    }
    return folders;
}

}  // namespace velqa::platform::windows
