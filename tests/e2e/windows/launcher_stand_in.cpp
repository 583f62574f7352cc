// Stands in for the launcher in the Windows end-to-end run. Started without arguments, as the new
// launcher, it writes "started" and its working folder into "launcher-started.txt" next to itself
// and ends. Started as "--wait <file>", as the old launcher, it writes its process id into <file>
// and waits to be ended.
#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path own_folder() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path();
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (count == 3 && std::wstring(arguments[1]) == L"--wait") {
        std::ofstream(std::filesystem::path(arguments[2])) << ::GetCurrentProcessId() << '\n';
        ::Sleep(INFINITE);
        return 0;
    }
    const std::u8string folder = std::filesystem::current_path().u8string();
    std::ofstream(own_folder() / "launcher-started.txt", std::ios::binary)
        << "started in " << std::string(folder.begin(), folder.end()) << '\n';
    return 0;
}
