// Which texts may reach `kill` as a process id. `kill -KILL -1` ends every process of the user
// and `kill -KILL 0` the caller's own group, so only a plain process id may pass. Only the POSIX
// implementation files and their tests include this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqa::platform::posix {

// The decimal form of `text` when it is plainly a process id: digits only (no sign, no blanks),
// not zero, below `pid_limit`. Nothing otherwise.
std::optional<std::string> plain_process_id(std::string_view text, std::uint64_t pid_limit);

// One more than the highest process id the system hands out (/proc/sys/kernel/pid_max), or the
// kernel's upper bound for it when the system does not say.
std::uint64_t system_pid_limit();

}  // namespace velqa::platform::posix
