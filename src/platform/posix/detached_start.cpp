#include "platform/posix/detached_start.h"

#include <spawn.h>
#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace velqa::platform::posix {
namespace {

class SpawnAttributes {
  public:
    SpawnAttributes() { ::posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The child starts with no blocked signals and with SIGPIPE at its default action: this
    // process ignores SIGPIPE for its own console, which the child must not inherit.
    int prepare() {
        sigset_t none, pipe;
        sigemptyset(&none);
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        if (int rc = ::posix_spawnattr_setsigmask(&m_attributes, &none))
            return rc;
        if (int rc = ::posix_spawnattr_setsigdefault(&m_attributes, &pipe))
            return rc;
        return ::posix_spawnattr_setflags(&m_attributes,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    const posix_spawnattr_t* get() const { return &m_attributes; }

  private:
    posix_spawnattr_t m_attributes;
};

class SpawnFileActions {
  public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // A descriptor duplicated onto itself loses its close-on-exec flag in the child only.
    int keep_open(int descriptor) {
        return ::posix_spawn_file_actions_adddup2(&m_actions, descriptor, descriptor);
    }
    const posix_spawn_file_actions_t* get() const { return &m_actions; }

  private:
    posix_spawn_file_actions_t m_actions;
};

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

Expected<void, OsError> check_command_texts(std::string_view name,
                                            std::span<const std::string> arguments) {
    if (holds_nul(name))
        return unexpected(OsError::from_code(EINVAL));
    for (const std::string& argument : arguments) {
        if (holds_nul(argument))
            return unexpected(OsError::from_code(EINVAL));
    }
    return {};
}

Expected<void, OsError> start_detached(const char* file, std::string_view name,
                                       std::span<const std::string> arguments,
                                       int kept_descriptor) {
    if (auto checked = check_command_texts(name, arguments); !checked)
        return checked;
    std::string first(name);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(first.data());
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    if (int rc = attributes.prepare())
        return unexpected(OsError::from_code(rc));
    SpawnFileActions actions;
    if (kept_descriptor >= 0) {
        if (int rc = actions.keep_open(kept_descriptor))
            return unexpected(OsError::from_code(rc));
    }
    // The exec's own failure comes back from posix_spawn, so a program that cannot run is an
    // error here. The child is never waited for.
    pid_t child = 0;
    if (int rc = ::posix_spawn(&child, file, actions.get(), attributes.get(), argv.data(), environ))
        return unexpected(OsError::from_code(rc));
    return {};
}

}  // namespace velqa::platform::posix
