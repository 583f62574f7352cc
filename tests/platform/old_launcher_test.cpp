#include "platform/posix/process_id.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform_test_support.h"

namespace velqa::platform::posix {
namespace {

TEST(PlainProcessId, OnlyPlainPositiveDecimalIdsInRange) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"1", "1"},
        {"4242", "4242"},
        {"32767", "32767"},
        {"007", "7"},  // passed on in canonical form, so no reader takes it for octal
        {"32768", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5\n", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
        {"-KILL", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain_process_id(c.text, 32768), c.expected) << c.text;
}

TEST(PlainProcessId, SystemLimitIsTheKernelsPidMax) {
    const std::uint64_t limit = system_pid_limit();
    EXPECT_GT(limit, static_cast<std::uint64_t>(::getpid()));
    EXPECT_LE(limit, 4194304u);
}

// Every case that can reach `kill` runs in a helper program that is process 1 of a fresh PID
// namespace, as the unprivileged user: whatever `kill` is handed, it cannot reach a process
// outside. The helper forks a child, asks to stop the given id, and reports what happened.
class StopOldLauncher : public testing::AsNobody {
  protected:
    std::string stop(const std::string& text) {
        const auto result =
            testing::run_unprivileged_in_pid_namespace(probe(), {"stop-launcher", text});
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        return result.out;
    }
};

TEST_F(StopOldLauncher, LiveProcessIsKilled) {
    EXPECT_EQ(stop("live"), "stop ok\nstarted 1\nkill exit 0\nchild signal 9\n");
}

TEST_F(StopOldLauncher, AnyOtherTextStartsNothingAndEndsNothing) {
    for (const char* text : {"", "0", "-1", "1 2", "abc", "+5", " 5", "1\n", "4194304"}) {
        EXPECT_EQ(stop(text), "stop ok\nstarted 0\nchild alive\n") << '"' << text << '"';
    }
}

TEST_F(StopOldLauncher, IdOfNoProcessLetsKillFailOnItsOwn) {
    // The fresh namespace has handed out only the first few ids. `kill` is started, fails by
    // itself, and the stop still succeeds.
    EXPECT_EQ(stop("1000"), "stop ok\nstarted 1\nchild alive\n");
}

}  // namespace
}  // namespace velqa::platform::posix
