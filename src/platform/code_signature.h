// The code-signature check made before a downloaded program is started.
#pragma once

#include <filesystem>

#include "base/expected.h"
#include "platform/os_error.h"

namespace velqa::platform {

// Passes only for a file that carries a signature over its exact content whose signer chains to
// a root the system trusts for code signing. The error says why the check failed.
Expected<void, OsError> verify_code_signature(const std::filesystem::path& file);

}  // namespace velqa::platform
