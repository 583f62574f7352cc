/*
 * Implements the Windows test helpers: binary file reading and writing, a Wine check, a check that
 * a File's handle is not inheritable, and locating the probe program beside the running test
 * binary. capture_output points this process's standard output and error at a pipe only while the
 * callback runs, then restores both handles and drains the pipe into a Captured whose exit_code
 * stays 0.
 */
#include "windows_test_support.h"

#include "platform/file_handle_check.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/folders.h"
#include "platform/random.h"

namespace velqa::platform::testing {

// True only when the handle's information can be read and its inherit flag is clear, so a started
// child would not receive it.
bool stays_in_this_process(const File& file) {
    DWORD flags = 0;
    return ::GetHandleInformation(reinterpret_cast<HANDLE>(file.native_handle()), &flags) &&
           (flags & HANDLE_FLAG_INHERIT) == 0;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the text unchanged, with no \n to \r\n translation; a failure to open or
    // write is not reported.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Looks for an export that Wine's ntdll provides and Windows' ntdll does not.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

Captured capture_output(const std::function<void()>& start) {
    // The pipe is inheritable so a child started by start can write to it; the read end is then
    // made non-inheritable so no child keeps it open.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const HANDLE saved_out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE saved_err = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    ::SetStdHandle(STD_ERROR_HANDLE, write_end);
    start();
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
    ::SetStdHandle(STD_ERROR_HANDLE, saved_err);
    ::CloseHandle(write_end);

    Captured captured;
    char buffer[4096];
    DWORD got = 0;
    // ReadFile reports the end only after every copy of the write end is closed; this process's
    // copy was closed above, so the loop ends once started children have closed theirs.
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        captured.output.append(buffer, got);
    ::CloseHandle(read_end);
    return captured;
}

std::filesystem::path probe_path() {
    wchar_t own[MAX_PATH];
    // A null module gives the running test program's own path, and length counts the characters
    // without the NUL.
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    return std::filesystem::path(std::wstring(own, length)).parent_path() /
           L"velqa_windows_probe.exe";
}

}  // namespace velqa::platform::testing
