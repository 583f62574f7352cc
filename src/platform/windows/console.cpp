#include <windows.h>

#include <mutex>

#include "platform/console.h"
#include "platform/windows/wide.h"

namespace velqa::platform {
namespace {

// A console shows UTF-16 text whatever its code page; a pipe or a file gets the UTF-8 bytes.
void write_whole(DWORD which, std::mutex& lock, std::string_view text) {
    const std::lock_guard guard(lock);
    const HANDLE stream = ::GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
        const std::wstring wide = windows::to_wide(text);
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 15));
            if (!::WriteConsoleW(stream, rest.data(), chunk, &written, nullptr) || written == 0)
                return;
            rest.remove_prefix(written);
        }
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        if (!::WriteFile(stream, text.data(), chunk, &written, nullptr) || written == 0)
            return;  // a closed pipe and the like: the line is dropped
        text.remove_prefix(written);
    }
}

}  // namespace

void write_stdout(std::string_view text) {
    static std::mutex lock;
    write_whole(STD_OUTPUT_HANDLE, lock, text);
}

void write_stderr(std::string_view text) {
    static std::mutex lock;
    write_whole(STD_ERROR_HANDLE, lock, text);
}

}  // namespace velqa::platform
