// Reading an open directory stream: the shared core of the folder listing and the tree removal.
// Only the POSIX implementation files include this header.
#pragma once

#include <dirent.h>

#include <optional>
#include <string>

#include "base/expected.h"
#include "platform/directory.h"
#include "platform/os_error.h"
#include "platform/unique_handle.h"

namespace velqa::platform::posix {

struct DirectoryStreamTraits {
    using Handle = DIR*;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { ::closedir(handle); }
};
using DirectoryStream = UniqueHandle<DirectoryStreamTraits>;

struct RawEntry {
    std::string name;  // the stored bytes
    EntryKind kind;
};

// Opens `name` relative to the directory `at` (AT_FDCWD for the working directory) as a stream,
// close-on-exec. `follow` decides whether a link in the last component is followed.
enum class FollowLink { Yes, No };
Expected<DirectoryStream, OsError> open_directory_stream(int at, const char* name,
                                                         FollowLink follow);

// An entry's kind from its type in the listing; only an entry of unknown type (DT_UNKNOWN) is
// looked up in `folder`, without following a link.
Expected<EntryKind, OsError> kind_of(int folder, const char* name, unsigned char type);

// The next entry other than "." and "..", nothing at the end, or the error of a failed read.
Expected<std::optional<RawEntry>, OsError> next_entry(DIR* stream);

}  // namespace velqa::platform::posix
