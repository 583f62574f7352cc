// A program file opened once and held from its code-signature check to its start, so that the
// program started is the very file whose signature passed. A rename over its path, or a file
// planted there meanwhile, changes neither the check nor the start:
// - Windows: the file is opened with read sharing only, so that while it is held nobody can
//   write, rename, replace or delete it; the check reads through that handle, and the start
//   names the path, which the held file keeps bound to itself until the start has returned.
// - POSIX: the check reads the descriptor and the start runs the descriptor.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/file.h"
#include "platform/os_error.h"

namespace velqa::platform {

class HeldProgram {
  public:
    // Passes only for a file that carries a signature over its exact content whose signer chains
    // to a root the system trusts for code signing. The error says why the check failed.
    Expected<void, OsError> verify_code_signature() const;

    // Starts the held file with `arguments`, named by the path it was opened with (the program
    // part of the command line on Windows, the first argument on POSIX), inheriting the working
    // directory, the environment and the three standard streams; the child is never waited for.
    // The file is let go once the start has returned.
    Expected<void, OsError> start(std::span<const std::string> arguments) &&;

  private:
    friend Expected<HeldProgram, OsError> open_program_for_start(std::string_view path);
    HeldProgram(std::string path, File file) : m_path(std::move(path)), m_file(std::move(file)) {}

    std::string m_path;
    File m_file;
};

// Opens the program file at `path`, a UTF-8 text used unchanged (a bare name is taken relative
// to the working directory, never looked up), for its check and its start.
Expected<HeldProgram, OsError> open_program_for_start(std::string_view path);

}  // namespace velqa::platform
