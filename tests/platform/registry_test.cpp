/*
 * Exercises the registry store library in the test process, with keys created, opened, listed and
 * deleted under a root named by VELQA_PLATFORM_ROOT. The RegistryTest fixture points that root at
 * a fresh scratch folder for each test, so hive() names the current-user data on disk. Values are
 * written with set_value and read back with query_value, which fills the caller's buffer and
 * returns ValueData, or returns MoreData with the size it needs; read_value wraps that retry. The
 * tests check exact round trips, names that ignore case but keep their first spelling, names that
 * cannot leave the hive, the folder-plus-.values layout, and the refusal of damaged, oversized or
 * non-file records. One standalone test checks where the user hive goes when XDG_CONFIG_HOME or
 * HOME is set or missing.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "support/file_contents.h"
#include "support/scratch_folder.h"

namespace velqa::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// The bytes of text are copied as they are, with no terminator added; this serves both for data to
// write and for the expected data read back.
std::vector<std::byte> bytes_of(std::string_view text) {
    const auto view = std::as_bytes(std::span(text.data(), text.size()));
    return {view.begin(), view.end()};
}

// Reads a value the way the updater does: a small buffer, grown to the size the store reports.
Expected<RegistryValue, OsError> read_value(const RegistryKey& key, std::string_view name) {
    // The buffer starts at 4 bytes, so most values need a second call. For a 10-byte value, the
    // first call gives MoreData with size_needed 10, the buffer grows to 10, and the next call
    // gives ValueData of size 10. If the value grows between the two calls, the loop simply goes
    // round again.
    std::vector<std::byte> buffer(4);
    for (;;) {
        auto answer = key.query_value(name, buffer);
        if (!answer)
            return unexpected(answer.error());
        if (const auto* more = std::get_if<MoreData>(&*answer)) {
            buffer.resize(more->size_needed);
            continue;
        }
        const auto data = std::get<ValueData>(*answer);
        // The buffer is cut to the reported size so the returned data holds just the value's
        // bytes; a value of size 0 comes back empty.
        buffer.resize(data.size);
        return RegistryValue{std::string(name), data.type, buffer};
    }
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("VELQA_PLATFORM_ROOT", root().c_str(), 1);
        fs::create_directory(root());
    }
    void TearDown() override { ::unsetenv("VELQA_PLATFORM_ROOT"); }

    fs::path root() const { return m_scratch.path() / "root"; }
    // Current-user keys are stored below root/registry/HKCU; tests look inside it or plant files
    // there.
    fs::path hive() const { return root() / "registry" / "HKCU"; }

    // Creates the key or opens it if it exists; a failure is recorded with the store's own error
    // text.
    RegistryKey create(std::string_view path) {
        auto created = create_key_with_full_access(RegistryRoot::CurrentUser, path);
        EXPECT_TRUE(created) << (created ? "" : created.error().text());
        return std::move(created->key);
    }

    ScratchFolder m_scratch;
};

// The Sz data keeps two NULs at its end to show nothing trims them, 0x1234 checks that an unknown
// type number is kept, and the empty name is the key's default value.
TEST_F(RegistryTest, EveryTypeComesBackExactlyAsWritten) {
    const struct {
        const char* name;
        std::uint32_t type;
        std::string data;
    } cases[] = {
        {"Sz", kRegSz,
         std::string("1\0.\0"
                     "0\0\0\0\0\0",
                     10)},  // two trailing NULs
        {"MultiSz", kRegMultiSz, std::string("A\0\0\0B\0\0\0\0\0", 10)},
        {"ExpandSz", kRegExpandSz, std::string("%\0X\0%\0\0\0", 8)},
        {"Dword", kRegDword, std::string("\x2A\0\0\x80", 4)},
        {"Binary", kRegBinary, std::string("\0\xFF\x10\0", 4)},
        {"Empty", kRegBinary, ""},
        {"Qword", kRegQword, std::string(8, '\x7F')},
        {"Unnamed type", 0x1234, "x"},
        {"", kRegSz, std::string("d\0\0\0", 4)},  // the key's default value
    };
    {
        // The block ends before the key is reopened for reading, so the writing handle is already
        // closed and the values must come from the store itself.
        RegistryKey key = create("Software\\RoundTrip");
        for (const auto& c : cases)
            ASSERT_TRUE(key.set_value(c.name, c.type, bytes_of(c.data)));
    }
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, "Software\\RoundTrip");
    ASSERT_TRUE(key);
    for (const auto& c : cases) {
        auto value = read_value(*key, c.name);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, bytes_of(c.data)) << c.name;
    }
    auto listed = key->values();
    ASSERT_TRUE(listed);
    // The count matching the cases shows the default value is listed too and no name appears
    // twice.
    EXPECT_EQ(listed->size(), std::size(cases));
}

// 3000 bytes do not fit into 2048, so the first query only reports the size needed.
TEST_F(RegistryTest, SmallBufferGetsTheSizeNeeded) {
    RegistryKey key = create("Sizes");
    const auto data = bytes_of(std::string(3000, 'v'));
    ASSERT_TRUE(key.set_value("Big", kRegBinary, data));
    std::vector<std::byte> buffer(2048);
    auto answer = key.query_value("Big", buffer);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<MoreData>(*answer));
    EXPECT_EQ(std::get<MoreData>(*answer).size_needed, 3000u);

    buffer.resize(3000);
    answer = key.query_value("Big", buffer);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<ValueData>(*answer));
    EXPECT_EQ(std::get<ValueData>(*answer).size, 3000u);
    EXPECT_EQ(buffer, data);

    // An empty buffer also gets MoreData, which gives a way to ask for the size alone.
    answer = key.query_value("Big", {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<MoreData>(*answer).size_needed, 3000u);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
    auto missing = open_key_for_reading(RegistryRoot::CurrentUser, "No\\Such\\Key");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), ENOENT);
    RegistryKey key = create("Present");
    auto value = key.query_value("Absent", {});
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().code(), ENOENT);
    EXPECT_EQ(key.delete_value("Absent").error().code(), ENOENT);
}

// A\B\C is created on its own, so its missing parents A and A\B must be made along the way.
TEST_F(RegistryTest, CreatingTellsNewFromExistingAndMakesParents) {
    auto first = create_key_with_full_access(RegistryRoot::CurrentUser, "A\\B\\C");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->disposition, KeyDisposition::CreatedNew);
    // The same path in another case is the key that already exists, not a new one.
    auto second = create_key_with_full_access(RegistryRoot::CurrentUser, "a\\b\\c");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->disposition, KeyDisposition::OpenedExisting);
    EXPECT_TRUE(open_key_for_reading(RegistryRoot::CurrentUser, "A\\B"));
    // One trailing backslash names the same key.
    auto trailing = create_key_with_full_access(RegistryRoot::CurrentUser, "A\\B\\C\\");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->disposition, KeyDisposition::OpenedExisting);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirOwn) {
    // The non-ASCII letter also matches in the other case: "Ärger" and "äRGER" are the same key.
    RegistryKey key = create("Software\\Velqa\\Ärger");
    ASSERT_TRUE(key.set_value("DisplayVersion", kRegSz, bytes_of("1")));
    auto reopened = create("SOFTWARE\\velqa\\äRGER");
    ASSERT_TRUE(reopened.set_value("DISPLAYVERSION", kRegSz, bytes_of("2")));

    // A read through the first handle sees the data written through the second one.
    auto value = read_value(key, "displayversion");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, bytes_of("2"));
    auto listed = key.values();
    ASSERT_TRUE(listed);
    // One value is left, and it keeps the spelling used when it was first written.
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "DisplayVersion");

    auto parent = open_key_for_reading(RegistryRoot::CurrentUser, "software\\VELQA");
    ASSERT_TRUE(parent);
    auto names = parent->subkey_names();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"Ärger"});
}

// Names that look like file-system syntax must stay plain key names: each one gets its own key and
// data.
TEST_F(RegistryTest, EveryNameStaysInsideItsHive) {
    const std::vector<std::string> names = {"/", ".", "..", "a/../b", "%2E", "../..", ".values"};
    for (const std::string& name : names) {
        RegistryKey key = create("Names\\" + name);
        ASSERT_TRUE(key.set_value("Which", kRegBinary, bytes_of(name)));
    }
    for (const std::string& name : names) {
        auto key = open_key_for_reading(RegistryRoot::CurrentUser, "Names\\" + name);
        ASSERT_TRUE(key) << name;
        auto value = read_value(*key, "Which");
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->data, bytes_of(name)) << name;
    }
    auto parent = open_key_for_reading(RegistryRoot::CurrentUser, "Names");
    ASSERT_TRUE(parent);
    const auto listed = parent->subkey_names();
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()),
              std::set<std::string>(names.begin(), names.end()));
    // "a/../b" was not resolved to "b", and "Names\a" does not exist, so no name was taken as a
    // path.
    EXPECT_FALSE(open_key_for_reading(RegistryRoot::CurrentUser, "b"));
    EXPECT_FALSE(open_key_for_reading(RegistryRoot::CurrentUser, "Names\\a"));

    // Nothing beside the fixture's root, and below the hive only key folders and records.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_scratch.path()), fs::directory_iterator()), 1);
    // Each entry below the root must be the registry folder, the hive, or lie inside the hive;
    // every folder holds a regular .values record and every file is one, so a key named ".values"
    // did not turn into a record file.
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        const fs::path relative = fs::relative(entry.path(), hive());
        if (entry.path() == root() / "registry" || entry.path() == hive())
            continue;
        EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << entry.path();
        if (entry.is_directory()) {
            EXPECT_TRUE(fs::is_regular_file(entry.path() / ".values")) << entry.path();
        } else {
            EXPECT_EQ(entry.path().filename(), ".values") << entry.path();
        }
    }
}

TEST_F(RegistryTest, UnusableKeyPathsAreInvalid) {
    // A leading separator, an empty part between separators, a separator alone, and a name that is
    // not valid UTF-8 are all refused with EINVAL, both when creating and when opening.
    for (const std::string& path : std::vector<std::string>{"\\A", "A\\\\B", "\\", "bad\xFF"}) {
        auto created = create_key_with_full_access(RegistryRoot::CurrentUser, path);
        ASSERT_FALSE(created) << path;
        EXPECT_EQ(created.error().code(), EINVAL) << path;
        EXPECT_EQ(open_key_for_reading(RegistryRoot::CurrentUser, path).error().code(), EINVAL);
    }
}

// A key opened for reading refuses writes with EACCES, even though the calling user owns the
// files.
TEST_F(RegistryTest, AKeyOpenedForReadingCannotBeWritten) {
    create("ReadOnly");
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, "ReadOnly");
    ASSERT_TRUE(key);
    auto set = key->set_value("X", kRegSz, bytes_of("x"));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().code(), EACCES);
}

TEST_F(RegistryTest, AStaleTemporaryFileLeavesTheValuesIntact) {
    RegistryKey key = create("Crashed");
    ASSERT_TRUE(key.set_value("Kept", kRegSz, bytes_of("old")));
    const fs::path stale = hive() / "CRASHED" / ".values.tmp";
    // A half-written temporary file must not be taken for the record.
    testing::write_file(stale, "VELQAREG\x01\0\0");  // a write cut short

    auto reopened = open_key_for_reading(RegistryRoot::CurrentUser, "Crashed");
    ASSERT_TRUE(reopened);
    auto value = read_value(*reopened, "Kept");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, bytes_of("old"));

    ASSERT_TRUE(key.set_value("New", kRegSz, bytes_of("new")));
    // The next write removes the stale file, and the handle opened earlier sees both the old and
    // the new value.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(read_value(*reopened, "Kept")->data, bytes_of("old"));
    EXPECT_EQ(read_value(*reopened, "New")->data, bytes_of("new"));
}

TEST_F(RegistryTest, ADamagedRecordIsReported) {
    create("Damaged");
    // The record here is cut off just after its header, so reading it reports damage rather than
    // returning values.
    testing::write_file(hive() / "DAMAGED" / ".values", "VELQAREG\x01");
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, "Damaged");
    ASSERT_TRUE(key);
    auto value = key->query_value("X", {});
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().text(), "the registry store's record of this key is damaged");
}

TEST_F(RegistryTest, ARecordThatIsNoFileOrTooLargeIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string text;
    };
    // For each case the record is removed and replaced with something else, and reading must fail
    // with the given text. The FIFO is refused without waiting for a writer, and the large file is
    // checked by size before it is read.
    const Case cases[] = {
        // Would hold every reader until someone writes to it.
        {"FIFO", [](const fs::path& record) { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); },
         "Invalid argument (os error 22)"},
        {"FOLDER", [](const fs::path& record) { fs::create_directory(record); },
         "Is a directory (os error 21)"},
        // Refused unread, not allocated at its size.
        {"LARGE",
         [](const fs::path& record) {
             testing::write_file(record, "VELQAREG");
             // The file is 16 MiB plus one byte, 16777217 bytes, one past the limit.
             fs::resize_file(record, 16 * 1024 * 1024 + 1);
         },
         "the registry store's record of this key is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create(c.name);
        // Upper-case names are their own folder names.
        const fs::path record = hive() / c.name / ".values";
        fs::remove(record);
        c.plant(record);
        auto key = open_key_for_reading(RegistryRoot::CurrentUser, c.name);
        ASSERT_TRUE(key);
        auto value = key->query_value("X", {});
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error().text(), c.text);
    }
}

// 16 MiB of data plus the existing record would pass the limit, so the write fails; Kept survives
// and Huge is never added.
TEST_F(RegistryTest, AValueThatWouldOutgrowTheRecordIsRefused) {
    RegistryKey key = create("Full");
    ASSERT_TRUE(key.set_value("Kept", kRegSz, bytes_of("old")));
    const std::vector<std::byte> huge(16 * 1024 * 1024);
    auto set = key.set_value("Huge", kRegBinary, huge);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().text(), "the registry store's record of this key is larger than 16 MiB");
    EXPECT_EQ(read_value(key, "Kept")->data, bytes_of("old"));
    EXPECT_FALSE(read_value(key, "Huge"));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
    create("Shared");
    std::vector<std::thread> writers;
    // Four threads each open their own handle and write 20 values, so 80 are expected if no write
    // overwrote another's record.
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([writer] {
            auto key = create_key_with_full_access(RegistryRoot::CurrentUser, "Shared");
            for (int i = 0; i < 20; ++i) {
                const std::string name = std::to_string(writer) + "-" + std::to_string(i);
                EXPECT_TRUE(key->key.set_value(name, kRegSz, bytes_of(name)));
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    auto key = open_key_for_reading(RegistryRoot::CurrentUser, "Shared");
    EXPECT_EQ(key->values()->size(), 80u);
}

TEST_F(RegistryTest, DeletingValuesAndKeyTrees) {
    RegistryKey key = create("Tree\\Branch\\Leaf");
    ASSERT_TRUE(key.set_value("V", kRegSz, bytes_of("v")));
    ASSERT_TRUE(key.set_value("W", kRegSz, bytes_of("w")));
    // Values are deleted by name whatever its case: "v" removes V.
    ASSERT_TRUE(key.delete_value("v"));
    EXPECT_EQ(key.values()->size(), 1u);

    // Deleting the tree, named here in another case, removes Branch together with Leaf while Tree
    // stays.
    ASSERT_TRUE(delete_key_tree(RegistryRoot::CurrentUser, "TREE\\branch"));
    EXPECT_EQ(open_key_for_reading(RegistryRoot::CurrentUser, "Tree\\Branch").error().code(),
              ENOENT);
    EXPECT_TRUE(open_key_for_reading(RegistryRoot::CurrentUser, "Tree"));
    EXPECT_EQ(delete_key_tree(RegistryRoot::CurrentUser, "Tree\\Branch").error().code(), ENOENT);
    // An empty path names the hive root, which cannot be deleted.
    EXPECT_EQ(delete_key_tree(RegistryRoot::CurrentUser, "").error().code(), EINVAL);
    // Only the remaining key's folder and record are left.
    EXPECT_EQ(
        std::distance(fs::recursive_directory_iterator(hive()), fs::recursive_directory_iterator()),
        2);
}

TEST_F(RegistryTest, BadFileTypeErrorCarriesACode) {
    // This is the same code that the FIFO case reports as "Invalid argument".
    EXPECT_EQ(bad_file_type_error().code(), EINVAL);
}

// The user's hive follows XDG_CONFIG_HOME, then HOME; the fixture's variable overrides both.
TEST(RegistryHive, UserHiveFollowsTheConfigurationFolder) {
    // This test uses no fixture, so it clears the root override itself so that the hive location
    // comes from the user's folders.
    ScratchFolder scratch;
    ::unsetenv("VELQA_PLATFORM_ROOT");
    // HOME is saved so it can be restored after the test changes it.
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    ASSERT_TRUE(create_key_with_full_access(RegistryRoot::CurrentUser, "X"));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "config/velqa-platform/registry/HKCU/X"));

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (scratch.path() / "home").c_str(), 1);
    ASSERT_TRUE(create_key_with_full_access(RegistryRoot::CurrentUser, "Y"));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "home/.config/velqa-platform/registry/HKCU/Y"));

    ::unsetenv("HOME");
    // With neither variable set, the hive cannot be found, and the error carries no OS code.
    auto unknown = open_key_for_reading(RegistryRoot::CurrentUser, "Y");
    ASSERT_FALSE(unknown);
    EXPECT_FALSE(unknown.error().code().has_value());
    ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
}  // namespace velqa::platform
