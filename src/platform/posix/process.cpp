#include "platform/process.h"

#include <spawn.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <vector>

#include "platform/posix/program_lookup.h"

extern char** environ;

namespace velqa::platform {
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

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

Expected<void, OsError> start_program(std::string_view program,
                                      std::span<const std::string> arguments) {
    // A NUL would cut a name or an argument short and run something other than what was asked.
    if (holds_nul(program))
        return unexpected(OsError::from_code(EINVAL));
    for (const std::string& argument : arguments) {
        if (holds_nul(argument))
            return unexpected(OsError::from_code(EINVAL));
    }
    auto file = posix::find_program(program, posix::own_folder(), posix::search_path());
    if (!file)
        return unexpected(file.error());

    std::string name(program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(name.data());
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    if (int rc = attributes.prepare())
        return unexpected(OsError::from_code(rc));
    // The exec's own failure comes back from posix_spawn, so a program that cannot run is an
    // error here. The child is never waited for.
    pid_t child = 0;
    if (int rc =
            ::posix_spawn(&child, file->c_str(), nullptr, attributes.get(), argv.data(), environ)) {
        return unexpected(OsError::from_code(rc));
    }
    return {};
}

void exit_process(int code) {
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace velqa::platform
