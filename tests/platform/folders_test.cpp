/*
 * Checks how the per-user data folder and the temporary-files folder are derived from
 * XDG_DATA_HOME, HOME and TMPDIR by setting the variables for each case and comparing the result.
 * EnvironmentCase saves each variable's earlier value when it is built and restores or clears it
 * when destroyed. Because of this, cases do not leak into one another or into later tests.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velqa::platform {
namespace {

// Sets or clears environment variables for one case and puts them back afterwards.
class EnvironmentCase {
  public:
    EnvironmentCase(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            // The old value is copied into a std::string at once, because the pointer from getenv
            // may no longer be valid after the setenv or unsetenv that follows.
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~EnvironmentCase() {
        for (const auto& [name, value] : m_saved)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }

  private:
    // A null value means unset, so the same helper both applies a case and restores a variable
    // that was absent before.
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(Folders, LocalAppDataFromTheVariables) {
    struct Case {
        const char* data_home;
        const char* home;
        std::optional<std::filesystem::path> expected;
    };
    // An absolute XDG_DATA_HOME wins. A relative or empty one falls back to HOME plus
    // .local/share, so "/home/user" gives "/home/user/.local/share". Without an absolute HOME to
    // fall back on, no folder results.
    const Case cases[] = {
        {"/data/home", "/home/user", "/data/home"},
        {"/data/home", nullptr, "/data/home"},
        {"relative/data", "/home/user", "/home/user/.local/share"},
        {"", "/home/user", "/home/user/.local/share"},
        {nullptr, "/home/user", "/home/user/.local/share"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative/home", std::nullopt},
        {"relative/data", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const EnvironmentCase environment{{"XDG_DATA_HOME", c.data_home}, {"HOME", c.home}};
        EXPECT_EQ(local_app_data_folder(), c.expected)
            << (c.data_home ? c.data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(Folders, TemporaryFilesFromTmpdirOrTmp) {
    struct Case {
        const char* tmpdir;
        std::filesystem::path expected;
    };
    // Only an absolute TMPDIR is taken; unset, empty or relative values all give /tmp.
    const Case cases[] = {
        {"/var/scratch", "/var/scratch"},
        {nullptr, "/tmp"},
        {"", "/tmp"},
        {"relative", "/tmp"},
    };
    for (const Case& c : cases) {
        const EnvironmentCase environment{{"TMPDIR", c.tmpdir}};
        EXPECT_EQ(temporary_files_folder(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

}  // namespace
}  // namespace velqa::platform
