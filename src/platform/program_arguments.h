// The arguments this program was started with, after its own name, as UTF-8 text. On POSIX they
// are the bytes of argv; on Windows they come from the process's wide command line, split by the
// Microsoft C run-time rules (argv there is in the ANSI code page and loses what it cannot hold).
// An argument that is not valid Unicode (bytes that are not UTF-8, a lone UTF-16 surrogate) is
// given as nothing, so that the caller can say which one it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velqa::platform {

std::vector<std::optional<std::string>> program_arguments(int argc, char** argv);

}  // namespace velqa::platform
