/*
 * Runs the uninstall-entry step as a child program against a scratch folder that holds an install
 * folder with the uninstall shortcut and a platform root with the registry store. Each test writes
 * a shortcut, seeds DisplayVersion under the key named by the shortcut's GUID, runs the step
 * through run_step, then compares exit code, standard output and standard error, and reads the
 * value back with stored_value. Values are compared by type and exact bytes, terminators included.
 * The cases cover old values of each type, arbitrary new versions, absent entries, a store the
 * step may only read, a failing write, unusable shortcuts and GUIDs that try to leave the
 * Uninstall key.
 */
#include "update/uninstall_entry.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/registry.h"
#include "shelllink/link_builder.h"
#include "support/file_contents.h"
#include "text/failure_line.h"
#include "text/quoted.h"
#include "text/utf16.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

using velqa::testing::Finished;

// Unprivileged goes through run_unprivileged, which the one test using it only attempts when
// running as root.
enum class User { Same, Unprivileged };

// file_size is handed on as ChildOptions::file_size_limit; a default StepLimits runs as the same
// user and passes std::nullopt.
struct StepLimits {
    User user = User::Same;
    std::optional<rlim_t> file_size;  // largest file the step may write
};

// UTF-16LE text followed by one two-byte NUL, the terminated form a string value is stored in.
std::vector<std::byte> utf16z(std::string_view text) {
    auto data = text::utf8_to_utf16le(text);
    data.insert(data.end(), 2, std::byte{0});
    return data;
}

// Each value is cast to std::byte, so only its low eight bits are kept.
std::vector<std::byte> raw(std::initializer_list<unsigned> values) {
    std::vector<std::byte> out;
    for (unsigned v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}

// Takes the first part by value and appends to that copy, so neither argument changes.
std::vector<std::byte> concat(std::vector<std::byte> a, const std::vector<std::byte>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every file below `root` with its content, to see what a run changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    // The iterator throws if root cannot be read; std::map orders entries by path, so two
    // snapshots can be matched key by key.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files[entry.path().string()] =
            entry.is_regular_file() ? velqa::testing::read_file(entry.path()) : "<dir>";
    }
    return files;
}

class UninstallEntryTest : public ::testing::Test {
  protected:
    // The install folder is created inside the scratch folder, and VELQA_PLATFORM_ROOT is set
    // before any value is seeded so the registry helpers work on the store below m_root /
    // "platform".
    void SetUp() override {
        m_install = m_root / "install";
        fs::create_directory(m_install);
        ::setenv("VELQA_PLATFORM_ROOT", (m_root / "platform").c_str(), 1);
    }
    // Unset so the variable does not keep naming this test's scratch folder after it is gone.
    void TearDown() override { ::unsetenv("VELQA_PLATFORM_ROOT"); }

    // Writes the bytes unchanged under the file name the step's failure messages show; the
    // ofstream truncates any earlier shortcut.
    void write_shortcut(const std::vector<std::byte>& bytes) {
        std::ofstream out(m_install / "Uninstall Velqa Launcher.lnk", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The step takes the GUID from the arguments starting at their fourth byte, so "/x " + kGuid
    // yields kGuid; the working directory and the extra block are fixed.
    void write_shortcut_with_arguments(std::string_view arguments) {
        shelllink::testing::LinkBuilder builder;
        builder.text(shelllink::kHasWorkingDir, "C:\\Apps\\Velqa")
            .text(shelllink::kHasArguments, arguments)
            .block(0xA0000003, 0x60)
            .terminal();
        write_shortcut(builder.bytes());
    }

    // ASSERT_TRUE inside a void helper returns from the helper only, so a failed seed is reported
    // but the test body carries on.
    static void seed_value(std::string_view key_path, std::uint32_t type,
                           const std::vector<std::byte>& data) {
        auto created = platform::create_key_with_full_access(RegistryRoot::LocalMachine, key_path);
        ASSERT_TRUE(created) << created.error().text();
        const auto set = created->key.set_value("DisplayVersion", type, data);
        ASSERT_TRUE(set) << set.error().text();
    }
    // Creates the key without a DisplayVersion value, so the entry exists but its value does not.
    static void seed_key(std::string_view key_path) {
        auto created = platform::create_key_with_full_access(RegistryRoot::LocalMachine, key_path);
        ASSERT_TRUE(created) << created.error().text();
    }

    // The defaulted == compares the type and every byte, trailing NULs included.
    struct Stored {
        std::uint32_t type;
        std::vector<std::byte> data;
        friend bool operator==(const Stored&, const Stored&) = default;
    };
    // Returns std::nullopt both when the key cannot be opened and when the value cannot be
    // queried, so EXPECT_FALSE on it covers either.
    static std::optional<Stored> stored_value(std::string_view key_path) {
        auto key = platform::open_key_for_reading(RegistryRoot::LocalMachine, key_path);
        if (!key)
            return std::nullopt;
        // One 1 MiB buffer, larger than any value these tests store; it is cut back to the size
        // the query reports.
        std::vector<std::byte> buffer(1 << 20);
        const auto answer = key->query_value("DisplayVersion", buffer);
        if (!answer)
            return std::nullopt;
        // Any other alternative in the answer makes std::get throw, which fails the test.
        const auto& data = std::get<platform::ValueData>(*answer);
        buffer.resize(data.size);
        return Stored{data.type, buffer};
    }

    // The step gets the install folder and the new version as its two arguments; Finished carries
    // back its exit code, output and error text.
    Finished run_step(std::string_view new_version, StepLimits limits = {}) const {
        const std::vector<std::string> arguments = {m_install.string(), std::string(new_version)};
        const velqa::testing::ChildOptions options{.file_size_limit = limits.file_size};
        return limits.user == User::Unprivileged
                   ? velqa::testing::run_unprivileged(VELQA_UNINSTALL_ENTRY_STEP, arguments,
                                                      options)
                   : velqa::testing::run_program(VELQA_UNINSTALL_ENTRY_STEP, arguments, options);
    }

    platform::testing::ScratchFolder m_root;
    fs::path m_install;
};

// The braces are part of the GUID, so they appear inside the printed quotes and at the end of the
// key path.
const std::string kGuid = "{6C2B8E1A-0F6B-4D3E-9A55-0E3C7C8B2F41}";
const std::string kKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kGuid;

// The three lines printed before the key is opened for writing; the GUID is passed already quoted
// because the quoting test needs an escaped form.
std::string lines_before_write(std::string_view guid_quoted, std::string_view key_path,
                               std::string_view old_version) {
    return "launcher GUID: " + std::string(guid_quoted) +
           "\nregistry path: " + std::string(key_path) +
           "\nold_version: " + std::string(old_version) + "\n";
}

TEST_F(UninstallEntryTest, ARegularRunPrintsItsFiveLinesAndRewritesTheVersion) {
    write_shortcut_with_arguments("/x " + kGuid);
    seed_value(kKeyPath, platform::kRegSz, utf16z("1.4.2"));
    const Finished run = run_step("2.0.0");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, lines_before_write("\"" + kGuid + "\"", kKeyPath, "1.4.2") +
                           "An existing key has been opened\n"
                           "Updated registry successfully! New Version: 2.0.0\n");
    EXPECT_EQ(run.err, "");
    const auto stored = stored_value(kKeyPath);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::kRegSz);
    // "2.0.0" is five UTF-16 units, 10 bytes, plus the two-byte NUL gives 12.
    EXPECT_EQ(stored->data.size(), 12u);
    EXPECT_EQ(stored->data, utf16z("2.0.0"));
}

// A value for old_version is the exact text expected after "old_version: "; nullopt expects exit 1
// with the bad-file-type error and the value left as seeded.
struct OldValueCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::byte> data;
    std::optional<std::string> old_version;  // empty: the task ends after the path line
};

// Only trailing NULs are dropped, so "1.0", NUL, "x", NUL reads as "1.0\0x"; an odd last byte is
// dropped, a lone surrogate becomes U+FFFD, multi-string parts are joined by newlines and
// %VERSION% stays unexpanded. The 3000-character case stores 6002 bytes.
const std::vector<OldValueCase> kOldValueCases = {
    {"sz", platform::kRegSz, utf16z("1.0.0"), "1.0.0"},
    {"sz with two trailing nuls", platform::kRegSz, concat(utf16z("1.0.0"), raw({0, 0})), "1.0.0"},
    {"sz without terminator", platform::kRegSz, text::utf8_to_utf16le("1.0.0"), "1.0.0"},
    {"sz with inner nul", platform::kRegSz, concat(utf16z("1.0"), utf16z("x")),
     std::string("1.0\0x", 5)},
    {"sz empty", platform::kRegSz, {}, ""},
    {"sz only nuls", platform::kRegSz, raw({0, 0, 0, 0}), ""},
    {"sz with odd last byte", platform::kRegSz, concat(utf16z("1.0"), raw({'9'})), "1.0"},
    {"sz with lone surrogate", platform::kRegSz, raw({'1', 0, 0x00, 0xD8, 0, 0}), "1\uFFFD"},
    {"sz beyond latin", platform::kRegSz, utf16z("1.0-béta\U0001F600"), "1.0-béta\U0001F600"},
    {"multi sz", platform::kRegMultiSz, concat(utf16z("A"), utf16z("B")), "A\nB"},
    {"multi sz list end", platform::kRegMultiSz,
     concat(concat(utf16z("A"), utf16z("B")), raw({0, 0})), "A\nB"},
    {"expand sz not expanded", platform::kRegExpandSz, utf16z("%VERSION%-1"), "%VERSION%-1"},
    {"larger than the first buffer", platform::kRegSz, utf16z(std::string(3000, '7')),
     std::string(3000, '7')},
    {"none", platform::kRegNone, utf16z("1.0"), std::nullopt},
    {"binary", platform::kRegBinary, utf16z("1.0"), std::nullopt},
    {"dword", platform::kRegDword, raw({1, 0, 0, 0}), std::nullopt},
    {"qword", platform::kRegQword, raw({1, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
    {"above qword", 12, utf16z("1.0"), std::nullopt},
};

// One shortcut serves every case; seed_value overwrites the value each round, so each case starts
// from its own type and bytes.
TEST_F(UninstallEntryTest, ReadsTheOldVersionAsText) {
    write_shortcut_with_arguments("/x " + kGuid);
    for (const OldValueCase& c : kOldValueCases) {
        SCOPED_TRACE(c.name);
        seed_value(kKeyPath, c.type, c.data);
        const Finished run = run_step("2.0.0");
        const std::string head =
            "launcher GUID: \"" + kGuid + "\"\nregistry path: " + kKeyPath + "\n";
        if (!c.old_version) {
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_EQ(run.out, head);
            EXPECT_EQ(run.err, "Failed reading DisplayVersion of the uninstall entry " +
                                   text::quoted_form(kKeyPath) + ": " +
                                   platform::bad_file_type_error().text() + "\n");
            // A refused old value is left with its original type and data.
            EXPECT_EQ(stored_value(kKeyPath), (Stored{c.type, c.data}));
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, head + "old_version: " + *c.old_version +
                               "\nAn existing key has been opened\n"
                               "Updated registry successfully! New Version: 2.0.0\n");
        EXPECT_EQ(stored_value(kKeyPath), (Stored{platform::kRegSz, utf16z("2.0.0")}));
    }
}

// Each version, the empty one too, is stored as a string value with a two-byte terminator.
TEST_F(UninstallEntryTest, WritesTheNewVersionWhateverItIs) {
    write_shortcut_with_arguments("/x " + kGuid);
    for (const std::string new_version : {"", "1.4.2", "3.0.0-rc.1 béta"}) {
        SCOPED_TRACE(new_version);
        seed_value(kKeyPath, platform::kRegSz, utf16z("1.4.2"));
        const Finished run = run_step(new_version);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, lines_before_write("\"" + kGuid + "\"", kKeyPath, "1.4.2") +
                               "An existing key has been opened\n"
                               "Updated registry successfully! New Version: " +
                               new_version + "\n");
        const auto stored = stored_value(kKeyPath);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, (Stored{platform::kRegSz, utf16z(new_version)}));
        // "3.0.0-rc.1 béta" is 15 UTF-16 units, since é is one unit, so 30 bytes plus 2 gives 32;
        // the empty version stores 2 bytes.
        EXPECT_EQ(stored->data.size(), text::utf8_to_utf16le(new_version).size() + 2);
    }
}

// Both failures come before the old_version line, so the output stops after the path line.
TEST_F(UninstallEntryTest, EndsTheTaskWhenTheEntryIsMissing) {
    write_shortcut_with_arguments("/x " + kGuid);
    const std::string head = "launcher GUID: \"" + kGuid + "\"\nregistry path: " + kKeyPath + "\n";
    {
        // No key at all: opening it for reading fails with ENOENT.
        const Finished run = run_step("2.0.0");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, head);
        EXPECT_EQ(run.err, "Failed opening the uninstall entry " + text::quoted_form(kKeyPath) +
                               " for reading: " + platform::OsError::from_code(ENOENT).text() +
                               "\n");
    }
    // The key now exists but has no DisplayVersion, so reading the value fails with ENOENT instead
    // and nothing gets written.
    seed_key(kKeyPath);
    {
        const Finished run = run_step("2.0.0");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, head);
        EXPECT_EQ(run.err, "Failed reading DisplayVersion of the uninstall entry " +
                               text::quoted_form(kKeyPath) + ": " +
                               platform::OsError::from_code(ENOENT).text() + "\n");
        EXPECT_FALSE(stored_value(kKeyPath));
    }
}

// The old version is still read and printed; only opening the key with full access fails, with
// EACCES, and the value stays "1.4.2".
TEST_F(UninstallEntryTest, EndsTheTaskAfterTheOldVersionWithoutWriteAccess) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the step as another user";
    write_shortcut_with_arguments("/x " + kGuid);
    seed_value(kKeyPath, platform::kRegSz, utf16z("1.4.2"));
    // Everyone may read the store, as on a machine where only administrators may write the entry.
    for (const auto& entry : fs::recursive_directory_iterator(m_root / "platform")) {
        fs::permissions(entry.path(), entry.is_directory()
                                          ? fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec
                                          : fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read);
    }
    // The iterator does not visit its own root, so the platform folder is given the same directory
    // mode separately.
    fs::permissions(m_root / "platform", fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
    const Finished run = run_step("2.0.0", {User::Unprivileged, std::nullopt});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, lines_before_write("\"" + kGuid + "\"", kKeyPath, "1.4.2"));
    EXPECT_EQ(run.err, "Failed opening the uninstall entry " + text::quoted_form(kKeyPath) +
                           " with full access: " + platform::OsError::from_code(EACCES).text() +
                           "\n");
    EXPECT_EQ(stored_value(kKeyPath), (Stored{platform::kRegSz, utf16z("1.4.2")}));
}

TEST_F(UninstallEntryTest, PrintsAFailedWriteAndGoesOn) {
    write_shortcut_with_arguments("/x " + kGuid);
    seed_value(kKeyPath, platform::kRegSz, utf16z("1.4.2"));
    // The store cannot write a record this large under the file-size limit.
    const std::string new_version(60000, '9');
    // 60000 characters encode to 120002 bytes, far above the 16 KiB limit, so the write fails with
    // EFBIG; the step prints the two-line failure, still exits 0, and the old value survives.
    const Finished run = run_step(new_version, {User::Same, rlim_t{16 * 1024}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, lines_before_write("\"" + kGuid + "\"", kKeyPath, "1.4.2") +
                           "An existing key has been opened\n" +
                           text::failure_line("Failed updating registry entry",
                                              platform::OsError::from_code(EFBIG).text()));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(stored_value(kKeyPath), (Stored{platform::kRegSz, utf16z("1.4.2")}));
}

// failure is the whole standard-error text without its final newline; plant runs after any bytes
// are written.
struct ShortcutCase {
    const char* name;
    std::optional<std::vector<std::byte>> shortcut;  // empty: no shortcut file
    std::string failure;
    // Puts something else than a file of bytes in the shortcut's place.
    std::function<void(const fs::path&)> plant = {};
};

// flags goes to the builder unchanged, so 0 yields a link without IsUnicode; a nullopt arguments
// leaves that field out.
std::vector<std::byte> link_with(std::uint32_t flags, std::optional<std::string> arguments) {
    shelllink::testing::LinkBuilder builder(flags);
    builder.text(shelllink::kHasWorkingDir, "C:\\Apps");
    if (arguments)
        builder.text(shelllink::kHasArguments, *arguments);
    return builder.terminal().bytes();
}

// Every case must end with exit 1 and an empty standard output, before the GUID line.
TEST_F(UninstallEntryTest, EndsTheTaskBeforeAnyLineForAnUnusableShortcut) {
    const std::string path = text::quoted_path_form(m_install / "Uninstall Velqa Launcher.lnk");
    // The arguments end in a lone 0xE9, a UTF-8 lead byte with no continuation bytes after it.
    shelllink::testing::LinkBuilder bad_utf8(0);
    bad_utf8.raw_text(shelllink::kHasArguments, raw({'/', 'x', ' ', 0xE9}), 4).terminal();
    const ShortcutCase cases[] = {
        {"missing", std::nullopt,
         "Failed opening the uninstall shortcut " + path + ": " +
             platform::OsError::from_code(ENOENT).text()},
        {"not a shell link", raw({'M', 'Z', 0x90, 0}),
         "Failed reading the uninstall shortcut " + path +
             ": the shell link is shorter than its 76-byte header (4 bytes)"},
        {"arguments not utf-8", bad_utf8.bytes(),
         "Failed reading the uninstall shortcut " + path +
             ": the COMMAND_LINE_ARGUMENTS text of the shell link, at byte 76, is not valid UTF-8"},
        {"no arguments", link_with(shelllink::kIsUnicode, std::nullopt),
         "Failed taking the launcher GUID from the uninstall shortcut " + path +
             ": it has no command-line arguments"},
        {"two bytes", link_with(shelllink::kIsUnicode, "/x"),
         "Failed taking the launcher GUID from the uninstall shortcut " + path +
             ": its arguments \"/x\" hold none, since they are shorter than three bytes"},
        {"offset 3 inside a character", link_with(shelllink::kIsUnicode, "/x\u00e9"),
         "Failed taking the launcher GUID from the uninstall shortcut " + path +
             ": its arguments \"/x\u00e9\" hold none, since their fourth byte lies inside a "
             "character"},
        // Neither may block the task or fill the memory: both are refused when opened.
        {"a fifo", std::nullopt,
         "Failed opening the uninstall shortcut " + path + ": " +
             platform::OsError::from_code(EINVAL).text(),
         [](const fs::path& shortcut) { ASSERT_EQ(::mkfifo(shortcut.c_str(), 0644), 0); }},
        {"a link to endless zeros", std::nullopt,
         "Failed opening the uninstall shortcut " + path + ": " +
             platform::OsError::from_code(EINVAL).text(),
         [](const fs::path& shortcut) { fs::create_symlink("/dev/zero", shortcut); }},
        {"larger than any shortcut", std::nullopt,
         "Failed reading the uninstall shortcut " + path + ": the shell link is larger than 16 MiB",
         [](const fs::path& shortcut) {
             // One byte is written, then resize_file extends the file with zero bytes to one byte
             // past kMaxShellLinkSize.
             std::ofstream(shortcut).put('L');
             fs::resize_file(shortcut, shelllink::kMaxShellLinkSize + 1);
         }},
    };
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, FIFO or link; fs::remove deletes a symlink itself, not
        // its target, and returns false when nothing is there.
        fs::remove(m_install / "Uninstall Velqa Launcher.lnk");
        if (c.shortcut)
            write_shortcut(*c.shortcut);
        if (c.plant)
            c.plant(m_install / "Uninstall Velqa Launcher.lnk");
        const Finished run = run_step("2.0.0");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.failure + "\n");
    }
}

// Flags 0 clear IsUnicode; only the first output line, the GUID, is compared.
TEST_F(UninstallEntryTest, ReadsAShortcutWithoutIsUnicodeLikeAUnicodeOne) {
    write_shortcut(link_with(0, "/x " + kGuid));
    seed_value(kKeyPath, platform::kRegSz, utf16z("1.4.2"));
    const Finished run = run_step("2.0.0");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "launcher GUID: \"" + kGuid + "\"");
}

// The GUID holds a quote, a backslash and a trailing space: the GUID line escapes the first two
// inside quotes, while the path line prints them raw, and the key with that name is still found
// and written.
TEST_F(UninstallEntryTest, ShowsTheGuidQuotedAndThePathPlain) {
    const std::string guid = "{A\"B\\C} ";
    const std::string key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid;
    write_shortcut_with_arguments("/x " + guid);
    seed_value(key_path, platform::kRegSz, utf16z("1.4.2"));
    const Finished run = run_step("2.0.0");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, lines_before_write(R"("{A\"B\\C} ")", key_path, "1.4.2") +
                           "An existing key has been opened\n"
                           "Updated registry successfully! New Version: 2.0.0\n");
    EXPECT_EQ(stored_value(key_path), (Stored{platform::kRegSz, utf16z("2.0.0")}));
}

TEST_F(UninstallEntryTest, PassesAnEmptyGuidOn) {
    write_shortcut_with_arguments("/x ");
    const Finished run = run_step("2.0.0");
    // No value is seeded, so only the first two lines are compared, up to and including the second
    // newline; the path ends in the bare Uninstall separator.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1) + 1),
              "launcher GUID: \"\"\nregistry path: "
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\n");
}

// Whatever the GUID holds, the key lies below Uninstall and nothing outside the hive changes.
TEST_F(UninstallEntryTest, KeepsEveryGuidBelowUninstall) {
    // Each GUID is appended to this prefix unchanged, and the key under that exact name must be
    // the one rewritten.
    const std::string prefix = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    const fs::path hive = m_root / "platform" / "registry" / "HKLM";
    for (const std::string guid : {"..", ".", "..\\..\\..", "a/b", "../../../../x", "/etc"}) {
        SCOPED_TRACE(guid);
        write_shortcut_with_arguments("/x " + guid);
        seed_value(prefix + guid, platform::kRegSz, utf16z("1.4.2"));
        const auto before = snapshot(m_root.path());
        const Finished run = run_step("2.0.0");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(stored_value(prefix + guid), (Stored{platform::kRegSz, utf16z("2.0.0")}));
        for (const std::string& parent :
             {std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
              std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
              std::string("SOFTWARE")}) {
            // None of the parent keys may end up with a DisplayVersion value.
            EXPECT_FALSE(stored_value(parent)) << parent;
        }
        // Only files present after the run are visited, so this loop checks added and changed
        // files; rfind with position 0 is a prefix test.
        for (const auto& [file, content] : snapshot(m_root.path())) {
            const auto old = before.find(file);
            if (old != before.end() && old->second == content)
                continue;
            // Paths in the scratch root starting with "step." are left out of the check.
            if (file.rfind((m_root / "step.").string(), 0) == 0)
                continue;
            EXPECT_EQ(file.rfind(hive.string() + "/", 0), 0u) << file << " changed";
        }
    }
}

}  // namespace
}  // namespace velqa::update
