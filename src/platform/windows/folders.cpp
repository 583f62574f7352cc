#include "platform/folders.h"

#include <windows.h>

#include <shlobj.h>

namespace velqa::platform {

std::optional<std::filesystem::path> local_app_data_folder() {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (result == S_OK && folder != nullptr)
        path = std::filesystem::path(folder);
    ::CoTaskMemFree(folder);  // released whatever the result
    return path;
}

std::filesystem::path temporary_files_folder() {
    // GetTempPath2W (newer systems) gives processes of the system account a folder of their own;
    // it is looked up at run time, with GetTempPathW where the system lacks it.
    using TempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);
    static const TempPathFunction get_temp_path = [] {
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        const FARPROC found = kernel ? ::GetProcAddress(kernel, "GetTempPath2W") : nullptr;
        return found ? reinterpret_cast<TempPathFunction>(reinterpret_cast<void*>(found))
                     : &::GetTempPathW;
    }();
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = get_temp_path(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace velqa::platform
