/*
 * Implements the folder listing on POSIX over a DirectoryStream kept in a State held by pointer,
 * and file deletion through unlink. A listing comes only from open; next then yields entries until
 * it returns an empty optional.
 */
#include "platform/directory.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/directory_stream.h"

namespace velqa::platform {

struct DirectoryListing::State {
    posix::DirectoryStream stream;
};

DirectoryListing::DirectoryListing(std::unique_ptr<State> state) : m_state(std::move(state)) {}
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;
DirectoryListing::~DirectoryListing() = default;

// A link named as the folder itself is followed; a relative path resolves against the working
// directory.
Expected<DirectoryListing, OsError> DirectoryListing::open(const std::filesystem::path& folder) {
    auto stream = posix::open_directory_stream(AT_FDCWD, folder.c_str(), posix::FollowLink::Yes);
    if (!stream)
        return unexpected(stream.error());
    return DirectoryListing(std::make_unique<State>(State{std::move(*stream)}));
}

// The entry's stored name bytes become the path unchanged; "." and ".." never reach here, because
// next_entry skips them.
Expected<std::optional<DirectoryEntry>, OsError> DirectoryListing::next() {
    auto entry = posix::next_entry(m_state->stream.get());
    if (!entry)
        return unexpected(entry.error());
    if (!*entry)
        return std::optional<DirectoryEntry>();
    return std::optional<DirectoryEntry>(
        DirectoryEntry{std::filesystem::path(std::move((*entry)->name)), (*entry)->kind});
}

Expected<void, OsError> delete_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0)
        return unexpected(OsError::last());
    return {};
}

}  // namespace velqa::platform
