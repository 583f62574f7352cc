// The velqa-reg tool, run as a program against a fixture store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "platform/registry.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace velqa::platform {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::run_program;

// Each test gets its own store: a scratch folder whose "root" subfolder is named by
// VELQA_PLATFORM_ROOT, so tool runs and in-process registry calls in one test read and write the
// same files.
class RegToolTest : public ::testing::Test {
  protected:
    // The root folder is created before any tool run; setenv overwrites, so a value left by an
    // earlier test is replaced.
    void SetUp() override {
        fs::create_directory(root());
        // Readable by the unprivileged user of the access tests.
        fs::permissions(m_scratch.path(), fs::perms(0755));
        ::setenv("VELQA_PLATFORM_ROOT", root().c_str(), 1);
    }
    // Unsetting keeps later tests from finding a root that points into this test's scratch folder
    // after it is gone.
    void TearDown() override { ::unsetenv("VELQA_PLATFORM_ROOT"); }

    fs::path root() const { return m_scratch.path() / "root"; }

    // The input text is fed to the tool's standard input; tests use it to answer the tool's yes/no
    // confirmation prompt.
    Finished reg(const std::vector<std::string>& arguments, const std::string& input = "") {
        return run_program(VELQA_REG_TOOL, arguments, {.input = input});
    }
    // The tool runs from a copy in the fixture, as the build folder may be closed to that user.
    Finished reg_as_nobody(const std::vector<std::string>& arguments) {
        // The copy is made on the first call and reused by later calls in the same test.
        const fs::path tool = m_scratch.path() / "velqa-reg";
        if (!fs::exists(tool))
            fs::copy_file(VELQA_REG_TOOL, tool);
        return testing::run_unprivileged(tool.string(), arguments);
    }
    // Success means exit code 0 and an empty standard error; on failure the error text is printed
    // beside the check.
    void expect_success(const Finished& result) {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }

    testing::ScratchFolder m_scratch;
};

// The add calls below cover each type the tool accepts, a lower-case type name, a hex DWORD, hex
// binary data and a subkey with no values; the query output then shows how each one is printed.
TEST_F(RegToolTest, AddsAndQueriesEveryType) {
    const std::string key = "HKLM\\SOFTWARE\\Velqa";
    expect_success(reg({"add", key, "/v", "DisplayVersion", "/d", "1.0.0"}));
    expect_success(reg({"add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x"}));
    expect_success(reg({"add", key, "/v", "List", "/t", "reg_multi_sz", "/d", "A\\0B"}));
    expect_success(reg({"add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "0x1F"}));
    expect_success(reg({"add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10"}));
    expect_success(reg({"add", key + "\\Sub"}));

    // The key is queried in a different case and still found; the header keeps the path as typed
    // after the root, which is shown in full. Values come in name order, the DWORD as lower-case
    // hex, the binary data as upper-case hex, and the subkey follows after a blank line.
    const Finished query = reg({"query", "hklm\\software\\velqa"});
    expect_success(query);
    EXPECT_EQ(query.out,
              "\nHKEY_LOCAL_MACHINE\\software\\velqa\n"
              "    Blob    REG_BINARY    00FF10\n"
              "    Count    REG_DWORD    0x1f\n"
              "    DisplayVersion    REG_SZ    1.0.0\n"
              "    List    REG_MULTI_SZ    A\\0B\n"
              "    Path    REG_EXPAND_SZ    %TEMP%\\x\n"
              "\n"
              "HKEY_LOCAL_MACHINE\\software\\velqa\\Sub\n");

    // /v matches the value whatever its case, and the line shows the spelling it was stored with;
    // a one-value query ends with a blank line and lists no subkeys.
    const Finished one = reg({"query", key, "/v", "displayversion"});
    expect_success(one);
    EXPECT_EQ(one.out,
              "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Velqa\n"
              "    DisplayVersion    REG_SZ    1.0.0\n\n");
}

// What the tool writes is what the updater's registry code reads.
TEST_F(RegToolTest, StoresDataAsTheSystemToolDoes) {
    // Each case pairs the tool's type and data text with the type number and exact bytes the
    // library must read back. For example, "4294967295" (2^32 - 1) becomes four 0xFF bytes and
    // "0x10" puts 16 in the first byte; empty REG_SZ and REG_MULTI_SZ still store two NUL bytes,
    // while empty REG_BINARY stores none.
    const struct {
        const char* type;
        const char* data;
        std::uint32_t type_number;
        std::string bytes;
    } cases[] = {
        {"REG_SZ", "2.0", kRegSz,
         std::string("2\0.\0"
                     "0\0\0\0",
                     8)},
        {"REG_SZ", "", kRegSz, std::string(2, '\0')},
        {"REG_SZ", "\xC3\xA4\xF0\x9F\x98\x80", kRegSz,
         std::string("\xE4\0\x3D\xD8\x00\xDE\0\0", 8)},
        {"REG_EXPAND_SZ", "%A%", kRegExpandSz, std::string("%\0A\0%\0\0\0", 8)},
        {"REG_MULTI_SZ", "A\\0B", kRegMultiSz, std::string("A\0\0\0B\0\0\0\0\0", 10)},
        {"REG_MULTI_SZ", "", kRegMultiSz, std::string(2, '\0')},
        {"REG_DWORD", "4294967295", kRegDword, std::string(4, '\xFF')},
        {"REG_DWORD", "0x10", kRegDword, std::string("\x10\0\0\0", 4)},
        {"REG_DWORD", "7", kRegDword, std::string("\x07\0\0\0", 4)},
        {"REG_BINARY", "", kRegBinary, ""},
        {"REG_BINARY", "DEADbeef00", kRegBinary, std::string("\xDE\xAD\xBE\xEF\0", 5)},
    };
    for (const auto& c : cases) {
        // /f overwrites the one value V on each round without a prompt, so the cases need no names
        // of their own.
        expect_success(reg({"add", "HKCU\\Data", "/v", "V", "/t", c.type, "/d", c.data, "/f"}));
        auto key = open_key_for_reading(RegistryRoot::CurrentUser, "Data");
        ASSERT_TRUE(key);
        // 64 bytes is more than any expected data (at most 10), so query_value returns ValueData
        // and std::get cannot throw.
        std::vector<std::byte> buffer(64);
        auto answer = key->query_value("V", buffer);
        ASSERT_TRUE(answer);
        const auto data = std::get<ValueData>(*answer);
        EXPECT_EQ(data.type, c.type_number) << c.type << " " << c.data;
        // Only the first data.size bytes count; the rest of the buffer stays unchecked.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), data.size), c.bytes)
            << c.type << " " << c.data;
    }
}

TEST_F(RegToolTest, DeletesValuesAndKeysAfterConfirmation) {
    const std::string key = "HKCU\\Software\\Gone";
    expect_success(reg({"add", key + "\\Deeper", "/v", "X", "/d", "x"}));
    expect_success(reg({"add", key, "/v", "A", "/d", "a"}));
    expect_success(reg({"add", key, "/v", "B", "/d", "b"}));

    // Without /f the tool asks; anything but yes keeps the entry.
    Finished kept = reg({"delete", key, "/v", "A"}, "no\n");
    // A refusal exits with 1 and reports the cancellation on standard output, not as an error.
    EXPECT_EQ(kept.exit_code, 1);
    EXPECT_NE(kept.out.find("The operation was cancelled."), std::string::npos);
    expect_success(reg({"query", key, "/v", "A"}));
    // Adding over an existing value also asks first; the name differs only in case, so it hits A,
    // and empty input is not a yes, so A keeps "a".
    kept = reg({"add", key, "/v", "a", "/d", "changed"}, "");
    EXPECT_EQ(kept.exit_code, 1);
    EXPECT_NE(reg({"query", key, "/v", "A"}).out.find("REG_SZ    a\n"), std::string::npos);

    // /f skips the question, and the lower-case name still removes A.
    expect_success(reg({"delete", key, "/v", "a", "/f"}));
    EXPECT_EQ(reg({"query", key, "/v", "A"}).exit_code, 1);
    // "Yes" with a capital letter counts as agreement.
    expect_success(reg({"delete", key, "/v", "B"}, "Yes\n"));

    // Deleting the key removes its subkey Deeper as well, but its parent Software stays.
    expect_success(reg({"delete", key, "/f"}));
    EXPECT_EQ(reg({"query", key + "\\Deeper"}).exit_code, 1);
    expect_success(reg({"query", "HKCU\\Software"}));
}

// Every bad call must exit with the listed code, start standard error with "ERROR: " and contain
// the listed text. Usage mistakes give 2; errors that carry an OS error text give 1. "4294967296"
// is 2^32, one past the DWORD range.
TEST_F(RegToolTest, BadInputGetsAClearErrorAndChangesNothing) {
    expect_success(reg({"add", "HKCU\\Present", "/v", "Kept", "/d", "k"}));
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        const char* error;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"list", "HKCU"}, 2, "unknown command \"list\""},
        {{"add"}, 2, "no key given"},
        {{"add", "HKXX\\A"}, 2, "does not begin with HKLM or HKCU"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_QWORD"}, 2, "unknown value type \"REG_QWORD\""},
        {{"add", "HKCU\\A", "/v"}, 2, "the option /v needs a value"},
        {{"add", "HKCU\\A", "/v", "a", "/v", "b"}, 2, "the option /v is given twice"},
        {{"add", "HKCU\\A", "/d", "x"}, 2, "/t and /d need a value name given with /v"},
        {{"add", "HKCU\\A", "/x"}, 2, "the option \"/x\" is not known here"},
        {{"query", "HKCU\\A", "/f"}, 2, "the option \"/f\" is not known here"},
        {{"delete", "HKCU\\A", "/d", "x"}, 2, "the option \"/d\" is not known here"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "12x"}, 2, "REG_DWORD data must"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "4294967296"}, 2, "REG_DWORD"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "-1"}, 2, "REG_DWORD"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "0x"}, 2, "REG_DWORD"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD"}, 2, "REG_DWORD"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_BINARY", "/d", "ABC"}, 2, "pairs of hex"},
        {{"add", "HKCU\\A", "/v", "x", "/t", "REG_BINARY", "/d", "zz"}, 2, "pairs of hex"},
        {{"add", "HKCU\\A", "/v", "x", "/d", "bad\xFF"}, 2, "the data is not UTF-8 text"},
        {{"add", "HKCU\\\\A"}, 1, "Invalid argument (os error 22)"},
        {{"delete", "HKCU", "/f"}, 2, "a root key cannot be deleted"},
        {{"query", "HKCU\\Missing"}, 1, "No such file or directory (os error 2)"},
        {{"query", "HKCU\\Present", "/v", "Missing"}, 1, "No such file or directory (os error 2)"},
        {{"delete", "HKCU\\Missing", "/f"}, 1, "No such file or directory (os error 2)"},
        {{"delete", "HKCU\\Present", "/v", "Missing", "/f"}, 1, "No such file or directory"},
    };
    for (const auto& c : cases) {
        const Finished result = reg(c.arguments);
        // The arguments are joined so a failing check names its case.
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.exit_code, c.exit_code) << shown << result.err;
        EXPECT_TRUE(result.err.starts_with("ERROR: ")) << shown << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << shown << result.err;
    }
    // Querying the root lists only Present, so none of the failed calls created HKCU\A or any
    // other key.
    const Finished query = reg({"query", "HKCU"});
    EXPECT_EQ(query.out, "\nHKEY_CURRENT_USER\n\nHKEY_CURRENT_USER\\Present\n");
    EXPECT_NE(reg({"query", "HKCU\\Present"}).out.find("Kept    REG_SZ    k"), std::string::npos);
}

// The value is written by the test's own user, then read and written through a copy of the tool
// run as the unprivileged user.
TEST_F(RegToolTest, AnUnprivilegedUserReadsButCannotWriteAMachineKey) {
    expect_success(reg({"add", "HKLM\\SOFTWARE\\Locked", "/v", "DisplayVersion", "/d", "1.0"}));

    const Finished read = reg_as_nobody({"query", "HKLM\\SOFTWARE\\Locked"});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_NE(read.out.find("DisplayVersion    REG_SZ    1.0"), std::string::npos);

    // All three writes must fail: overwriting a value, creating a subkey and deleting the key.
    for (const std::vector<std::string>& write : {
             std::vector<std::string>{"add", "HKLM\\SOFTWARE\\Locked", "/v", "DisplayVersion", "/d",
                                      "2.0", "/f"},
             std::vector<std::string>{"add", "HKLM\\SOFTWARE\\Locked\\New"},
             std::vector<std::string>{"delete", "HKLM\\SOFTWARE\\Locked", "/f"},
         }) {
        const Finished denied = reg_as_nobody(write);
        EXPECT_EQ(denied.exit_code, 1) << write[0];
        EXPECT_NE(denied.err.find("Permission denied (os error 13)"), std::string::npos)
            << denied.err;
    }
    // The value still reads back unchanged after the refused writes.
    EXPECT_NE(reg({"query", "HKLM\\SOFTWARE\\Locked"}).out.find("REG_SZ    1.0\n"),
              std::string::npos);

    // A key whose folder the user cannot read cannot be opened for reading either.
    fs::permissions(root() / "registry/HKLM/SOFTWARE/LOCKED", fs::perms(0700));
    // The key's folder on disk carries the upper-case name, as the path used for the permissions
    // change shows.
    const Finished hidden = reg_as_nobody({"query", "HKLM\\SOFTWARE\\Locked"});
    EXPECT_EQ(hidden.exit_code, 1);
    EXPECT_NE(hidden.err.find("Permission denied (os error 13)"), std::string::npos);
}

// A user who may write a key's folder plants a FIFO as its record: readers are refused at once
// instead of waiting for a writer, and the parent's listing still names the key.
TEST_F(RegToolTest, AFifoPlantedAsTheRecordHoldsNoReader) {
    // Only root can hand the key's folder to the unprivileged user with chown.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant the FIFO as another user";
    expect_success(reg({"add", "HKLM\\SOFTWARE\\Shared", "/v", "DisplayVersion", "/d", "1.0"}));
    const fs::path folder = root() / "registry/HKLM/SOFTWARE/SHARED";
    // Once the unprivileged user owns the folder, that user may replace the record in it.
    ASSERT_EQ(::chown(folder.c_str(), testing::kNobody, testing::kNobody), 0);
    // The script runs as that user and replaces .values with a FIFO; the folder is passed as $0,
    // the first argument after the -c script.
    ASSERT_EQ(testing::run_unprivileged(
                  "sh", {"-c", "cd \"$0\" && rm .values && mkfifo .values", folder.string()})
                  .exit_code,
              0);
    ASSERT_TRUE(fs::is_fifo(folder / ".values"));

    // Reading the key fails at once with EINVAL instead of blocking on the FIFO.
    const Finished query = reg({"query", "HKLM\\SOFTWARE\\Shared"});
    EXPECT_EQ(query.exit_code, 1);
    EXPECT_NE(query.err.find("Invalid argument (os error 22)"), std::string::npos) << query.err;
    // The parent's listing still succeeds and names the key by its folder's upper-case spelling.
    const Finished listing = reg({"query", "HKLM\\SOFTWARE"});
    expect_success(listing);
    EXPECT_NE(listing.out.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\SHARED\n"), std::string::npos)
        << listing.out;
}

// A writer killed halfway (here by the file-size limit) leaves the old values readable.
TEST_F(RegToolTest, AWriteCutShortLeavesTheOldValues) {
    expect_success(reg({"add", "HKCU\\Crash", "/v", "Kept", "/d", "old"}));
    // 60000 hex digits make 30000 bytes of data, far more than the 8192-byte file size limit that
    // prlimit sets, so the write runs past the limit and the tool gets SIGXFSZ.
    const std::string big(60000, 'A');
    const Finished cut =
        run_program("prlimit", {"--fsize=8192", VELQA_REG_TOOL, "add", "HKCU\\Crash", "/v", "Big",
                                "/t", "REG_BINARY", "/d", big});
    EXPECT_EQ(cut.signal, SIGXFSZ) << cut.exit_code << cut.err;
    const fs::path key_folder = root() / "registry/HKCU/CRASH";
    // The cut-off write leaves its temporary record behind, while .values itself is untouched.
    EXPECT_TRUE(fs::exists(key_folder / ".values.tmp"));

    Finished query = reg({"query", "HKCU\\Crash"});
    expect_success(query);
    EXPECT_EQ(query.out, "\nHKEY_CURRENT_USER\\Crash\n    Kept    REG_SZ    old\n\n");

    // The next successful write removes the stale temporary file and keeps the old value next to
    // the new one.
    expect_success(reg({"add", "HKCU\\Crash", "/v", "Next", "/d", "n"}));
    EXPECT_FALSE(fs::exists(key_folder / ".values.tmp"));
    query = reg({"query", "HKCU\\Crash"});
    EXPECT_NE(query.out.find("Kept    REG_SZ    old\n    Next    REG_SZ    n\n"),
              std::string::npos);
}

}  // namespace
}  // namespace velqa::platform
