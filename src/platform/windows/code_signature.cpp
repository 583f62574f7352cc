#include "platform/code_signature.h"

#include <windows.h>

#include <softpub.h>
#include <wintrust.h>

namespace velqa::platform {

// Authenticode's own check: a signature over the file's exact content whose chain leads to a root
// the system trusts. No user interface; revocation is not checked, so no network is needed.
Expected<void, OsError> verify_code_signature(const std::filesystem::path& file) {
    WINTRUST_FILE_INFO file_info{};
    file_info.cbStruct = sizeof file_info;
    file_info.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file_info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (result != ERROR_SUCCESS)
        return unexpected(OsError::from_code(static_cast<int>(result)));
    return {};
}

}  // namespace velqa::platform
