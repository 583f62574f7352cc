#include <windows.h>

#include <softpub.h>
#include <wintrust.h>

#include "platform/held_program.h"
#include "platform/windows/wide.h"

namespace velqa::platform {

// Authenticode's own check, reading through the held handle: a signature over the file's exact
// content whose chain leads to a root the system trusts. No user interface; revocation is not
// checked, so no network is needed.
Expected<void, OsError> HeldProgram::verify_code_signature() const {
    const std::wstring path = windows::to_wide(m_path);
    WINTRUST_FILE_INFO file_info{};
    file_info.cbStruct = sizeof file_info;
    file_info.pcwszFilePath = path.c_str();
    file_info.hFile = reinterpret_cast<HANDLE>(m_file.native_handle());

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
