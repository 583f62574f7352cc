/*
 * Checks process-id text against the system's pid limit, read from /proc with a fixed kernel bound
 * used when that file cannot be read or parsed.
 */
#include "platform/posix/process_id.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "platform/file.h"
#include "text/decimal.h"

namespace velqa::platform::posix {
namespace {

constexpr std::uint64_t kKernelPidLimit = 4194304;  // PID_MAX_LIMIT on 64-bit kernels

std::optional<std::uint64_t> parse_digits(std::string_view text) {
    return text::parse_decimal_digits(text);
}

}  // namespace

std::optional<std::string> plain_process_id(std::string_view text, std::uint64_t pid_limit) {
    const auto value = parse_digits(text);
    // Zero and values at or above the limit are refused; with a limit of 32768, "32767" passes and
    // "32768" does not.
    if (!value || *value == 0 || *value >= pid_limit)
        return std::nullopt;
    // The canonical form, so that no reader can take leading zeros for another base.
    return std::to_string(*value);
}

std::uint64_t system_pid_limit() {
    auto file = File::open_for_reading("/proc/sys/kernel/pid_max");
    if (!file)
        return kKernelPidLimit;
    std::array<std::byte, 32> buffer{};
    auto got = file->read_at(0, buffer);
    if (!got)
        return kKernelPidLimit;
    std::string_view text(reinterpret_cast<const char*>(buffer.data()), *got);
    // Strips the trailing newline the file carries, so "32768\n" parses as 32768.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    const auto value = parse_digits(text);
    // A limit of 0 or 1 would refuse every id, so such a value falls back to the kernel bound.
    return value && *value > 1 ? *value : kKernelPidLimit;
}

}  // namespace velqa::platform::posix
