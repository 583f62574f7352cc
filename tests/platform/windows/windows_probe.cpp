// A helper program for the Windows platform tests: as the started program it prints its own
// command line as the C run time's rules split it, its working directory, an environment value
// and a line of its standard input; it ends itself with exit_process; or it waits to be ended.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "platform/program_arguments.h"
#include "text/utf16.h"

namespace {

using namespace velqa;

int print_arguments() {
    const auto arguments = platform::program_arguments(0, nullptr);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i])
            std::cout << '[' << *arguments[i] << "]\n";
        else
            std::cout << "(not valid Unicode)\n";
    }
    return 0;
}

int print_streams() {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, folder);
    std::cout << "cwd "
              << text::utf16_to_utf8_lossy(
                     std::u16string_view(reinterpret_cast<const char16_t*>(folder), length))
              << '\n';
    wchar_t value[256];
    const DWORD value_length = ::GetEnvironmentVariableW(L"VELQA_PROBE_VALUE", value, 256);
    std::cout << "value "
              << (value_length == 0 ? std::string("(unset)")
                                    : text::utf16_to_utf8_lossy(std::u16string_view(
                                          reinterpret_cast<const char16_t*>(value), value_length)))
              << '\n';
    std::string line;
    std::getline(std::cin, line);
    std::cout << "stdin " << line << '\n';
    std::cerr << "to stderr\n";
    return 0;
}

[[noreturn]] void end_itself() {
    std::fputs("buffered", stdout);  // stdout is a pipe here, so this sits in the buffer
    platform::exit_process(7);
}

int wait_to_be_ended() {
    std::cout << "waiting" << std::endl;
    ::Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone, as on the other hosts.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "args")
        return print_arguments();
    if (mode == "streams")
        return print_streams();
    if (mode == "exit")
        end_itself();
    if (mode == "wait")
        return wait_to_be_ended();
    std::cerr << "usage: velqa_windows_probe args|streams|exit|wait\n";
    return 2;
}
