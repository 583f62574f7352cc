/*
 * Resolves a program name to a file. Names with a slash pass through; bare names are probed in
 * this executable's folder and then in each PATH element. own_folder reads /proc/self/exe, and
 * search_path supplies PATH or the system default.
 */
#include "platform/posix/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace velqa::platform::posix {
namespace {

// stat follows symlinks, so a link to a regular executable counts; access checks execute
// permission for the real user.
bool is_executable_file(const std::filesystem::path& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

}  // namespace

Expected<std::filesystem::path, OsError> find_program(
    std::string_view program, const std::optional<std::filesystem::path>& own_folder,
    std::string_view search_path) {
    // A name with a slash is returned without checking that it exists or can run.
    if (program.find('/') != std::string_view::npos)
        return std::filesystem::path(program);
    if (program.empty())
        return unexpected(OsError::from_code(ENOENT));
    if (own_folder) {
        std::filesystem::path candidate = *own_folder / program;
        if (is_executable_file(candidate))
            return candidate;
    }
    // Each pass takes the text before the next colon: "/usr/bin::/bin" tries /usr/bin, then the
    // working directory, then /bin, and a trailing colon also yields a final ".".
    for (;;) {
        const std::size_t colon = search_path.find(':');
        const std::string_view folder = search_path.substr(0, colon);
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (is_executable_file(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            break;
        search_path.remove_prefix(colon + 1);
    }
    return unexpected(OsError::from_code(ENOENT));
}

std::optional<std::filesystem::path> own_folder() {
    std::string target(256, '\0');
    for (;;) {
        // readlink adds no NUL and fills the whole buffer when the target may be longer, so a full
        // buffer is doubled and the read retried; only a shorter result is known complete.
        const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return std::filesystem::path(target).parent_path();
        }
        target.resize(target.size() * 2);
    }
}

std::string search_path() {
    if (const char* path = std::getenv("PATH"))
        return path;
    // confstr with no buffer returns the size needed including the NUL, or 0 when there is no
    // value.
    std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (fallback.empty())
        return "/bin:/usr/bin";
    ::confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();  // the terminating NUL confstr counts
    return fallback;
}

}  // namespace velqa::platform::posix
