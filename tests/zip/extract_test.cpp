#include "zip/archive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/os_error.h"
#include "support/scratch_folder.h"

namespace velqa::zip {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = VELQA_ZIP_FIXTURES;

// What a path of an expected listing holds: the given bytes, or one of these marks.
const char* const from_tree = nullptr;           // the file of that path in the fixture tree
const char* const tree_big_bin = "\x01big.bin";  // the fixture tree's big.bin
const char* const dir_mark = "\x01dir";          // a directory
const char* const any_mark = "\x01any";          // a file with any content
const char* const link_mark = "\x01link";        // a symbolic link, which must never appear

enum class Outcome { Extracted, OpenFails, ExtractFails };

struct ExtractCase {
    std::string label;
    std::string archive;
    Outcome outcome;
    std::string error_text;
    // Exactly what the target directory holds afterwards (files made beforehand included).
    std::vector<std::pair<std::string, const char*>> expected;
    std::vector<std::pair<std::string, const char*>> existing = {};
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExtractCase& c, std::ostream* out) {
    *out << c.label;
}

const std::vector<std::pair<std::string, const char*>> full_tree = {
    {"hello.txt", from_tree},      {"sub/", dir_mark},     {"sub/deep/", dir_mark},
    {"sub/deep/a.txt", from_tree}, {"big.bin", from_tree}, {"empty.txt", from_tree},
    {"emptydir/", dir_mark},
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the system reports when a file stands where a folder must be made, and when a folder
// stands where a file must be created (Windows opens no folder as a file: access denied).
#ifdef _WIN32
const std::string exists_text = platform::OsError::from_code(183).text();
const std::string is_directory_text = platform::OsError::from_code(5).text();
#else
const std::string exists_text = platform::OsError::from_code(EEXIST).text();
const std::string is_directory_text = platform::OsError::from_code(EISDIR).text();
#endif

const std::string invalid_path = "invalid Zip archive: Invalid file path";
const std::string no_end = "invalid Zip archive: Could not find central directory end";

std::vector<ExtractCase> cases() {
    auto with = [](std::vector<std::pair<std::string, const char*>> base,
                   std::vector<std::pair<std::string, const char*>> more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    return {
        // Real tools' archives, every accepted method.
        {"stored", "stored.zip", Outcome::Extracted, "", full_tree},
        {"deflate", "deflate.zip", Outcome::Extracted, "", full_tree},
        {"bzip2", "bzip2.zip", Outcome::Extracted, "", full_tree},
        {"zip64", "zip64.zip", Outcome::Extracted, "", full_tree},
        {"zstd",
         "zstd.zip",
         Outcome::Extracted,
         "",
         {{"hello.txt", from_tree},
          {"dir/", dir_mark},
          {"dir/big.bin", tree_big_bin},
          {"empty.txt", ""}}},
        {"hello_deflate", "hello.zip", Outcome::Extracted, "", {{"hello.txt", from_tree}}},
        {"hello_bzip2", "hello_bzip2.zip", Outcome::Extracted, "", {{"hello.txt", from_tree}}},
        {"hello_zstd", "hello_zstd.zip", Outcome::Extracted, "", {{"hello.txt", from_tree}}},
        {"zstd_frames",
         "zstd_frames.zip",
         Outcome::Extracted,
         "",
         {{"big.bin", from_tree}, {"hello.txt", from_tree}}},
        {"zip64_central",
         "zip64_central.zip",
         Outcome::Extracted,
         "",
         {{"hello.txt", from_tree}, {"big.bin", from_tree}}},
        {"data_descriptors",
         "streamed.zip",
         Outcome::Extracted,
         "",
         {{"hello.txt", from_tree}, {"big.bin", from_tree}}},
        {"wrong_local_sizes",
         "wrong_local_sizes.zip",
         Outcome::Extracted,
         "",
         {{"hello.txt", from_tree}}},
        {"symlink_as_file",
         "symlink.zip",
         Outcome::Extracted,
         "",
         {{"hello.txt", from_tree}, {"link", "hello.txt"}}},
        {"overwrites_and_keeps",
         "deflate.zip",
         Outcome::Extracted,
         "",
         with(full_tree, {{"keep.txt", "old file"}}),
         {{"hello.txt", "old content"}, {"keep.txt", "old file"}}},
        // Names.
        {"inner_dotdot", "name_inner_dotdot.zip", Outcome::Extracted, "", {{"x", "x"}}},
        {"backslash",
         "name_backslash.zip",
         Outcome::Extracted,
         "",
         {{"dir/", dir_mark}, {"dir/file.txt", "x"}}},
        {"utf8_name",
         "name_utf8.zip",
         Outcome::Extracted,
         "",
         {{"gr\u00fc\u00dfe/", dir_mark}, {"gr\u00fc\u00dfe/\u00fcn\u00ef.txt", "utf8"}}},
        {"bad_utf8_name",
         "name_bad_utf8.zip",
         Outcome::Extracted,
         "",
         {{"\u00fc_bad\ufffd.txt", "bad"}}},
        {"cp437_name", "name_cp437.zip", Outcome::Extracted, "", {{"caf\u00e9.txt", "cp437"}}},
        {"dotdot", "name_dotdot.zip", Outcome::ExtractFails, invalid_path, {}},
        {"climb", "name_climb.zip", Outcome::ExtractFails, invalid_path, {}},
        {"backslash_climb", "name_backslash_climb.zip", Outcome::ExtractFails, invalid_path, {}},
        {"absolute", "name_absolute.zip", Outcome::ExtractFails, invalid_path, {}},
        {"drive", "name_drive.zip", Outcome::ExtractFails, invalid_path, {}},
        {"unc", "name_unc.zip", Outcome::ExtractFails, invalid_path, {}},
        {"nul", "name_nul.zip", Outcome::ExtractFails, invalid_path, {}},
        {"stops_at_first_error",
         "stops_at_first_error.zip",
         Outcome::ExtractFails,
         invalid_path,
         {{"first.txt", "first"}}},
        // Entries that cannot be extracted.
        {"encrypted",
         "encrypted.zip",
         Outcome::ExtractFails,
         "unsupported Zip archive: Password required to decrypt file",
         {}},
        {"aes_encrypted",
         "aes.zip",
         Outcome::ExtractFails,
         "unsupported Zip archive: Password required to decrypt file",
         {}},
        {"method_14",
         "method_14.zip",
         Outcome::ExtractFails,
         "unsupported Zip archive: Compression method not supported",
         {}},
        {"bad_local_signature",
         "bad_local_signature.zip",
         Outcome::ExtractFails,
         "invalid Zip archive: Invalid local file header",
         {}},
        {"bad_crc_keeps_file",
         "bad_crc.zip",
         Outcome::ExtractFails,
         "Invalid checksum",
         {{"hello.txt", from_tree}}},
        {"bad_deflate_data",
         "bad_deflate_data.zip",
         Outcome::ExtractFails,
         "invalid block type",
         {{"hello.txt", ""}}},
        {"short_compressed_size",
         "short_compressed_size.zip",
         Outcome::ExtractFails,
         "unexpected end of compressed data",
         {{"hello.txt", any_mark}}},
        {"zstd_corrupt",
         "zstd_corrupt.zip",
         Outcome::ExtractFails,
         "Unknown frame descriptor",
         {{"hello.txt", ""}}},
        {"file_blocks_directory",
         "deflate.zip",
         Outcome::ExtractFails,
         exists_text,
         {{"hello.txt", from_tree}, {"sub", "blocker"}},
         {{"sub", "blocker"}}},
        {"directory_blocks_file",
         "hello.zip",
         Outcome::ExtractFails,
         is_directory_text,
         {{"hello.txt/", dir_mark}},
         {{"hello.txt/", dir_mark}}},
        // Packages that are no readable archive.
        {"split",
         "split.zip",
         Outcome::OpenFails,
         "unsupported Zip archive: Archive spans several disks",
         {}},
        {"truncated_half", "truncated_half.zip", Outcome::OpenFails, no_end, {}},
        {"truncated_tail", "truncated_tail.zip", Outcome::OpenFails, no_end, {}},
        {"error_page", "error_page.zip", Outcome::OpenFails, no_end, {}},
        {"empty_file", "empty.zip", Outcome::OpenFails, no_end, {}},
        {"bad_central_signature",
         "bad_central_signature.zip",
         Outcome::OpenFails,
         "invalid Zip archive: Invalid central directory file header",
         {}},
        {"directory_outside",
         "directory_outside.zip",
         Outcome::OpenFails,
         "invalid Zip archive: Central directory lies outside the file",
         {}},
        {"entry_outside",
         "entry_outside.zip",
         Outcome::OpenFails,
         "invalid Zip archive: Entry data lies outside the file",
         {}},
    };
}

// Every path below `root`, '/'-separated, directories with a trailing '/'.
std::map<std::string, std::string> listing(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::u8string name = fs::relative(item.path(), root).generic_u8string();
        const std::string relative(name.begin(), name.end());
        if (item.is_symlink()) {
            found[relative] = link_mark;
        } else if (item.is_directory()) {
            found[relative + "/"] = dir_mark;
        } else {
            found[relative] = read_file(item.path());
        }
    }
    return found;
}

class Extract : public ::testing::TestWithParam<ExtractCase> {
  protected:
    void SetUp() override {
        // Two levels above the target stay inside the sandbox, so a climbing name that slipped
        // through would show there.
        m_target = m_sandbox / "outer" / "target";
        fs::create_directories(m_target);
    }

    velqa::testing::ScratchFolder m_sandbox;
    fs::path m_target;
};

TEST_P(Extract, Case) {
    const ExtractCase& c = GetParam();
    const bool abs_existed = fs::exists("/abs");
    for (const auto& [path, content] : c.existing) {
        if (std::string(content) == dir_mark) {
            fs::create_directories(m_target / path);
        } else {
            write_file(m_target / path, content);
        }
    }

    auto file = platform::File::open_for_reading(fixtures / c.archive);
    ASSERT_TRUE(file) << file.error().text();
    auto archive = ZipArchive::open(std::move(*file));
    if (c.outcome == Outcome::OpenFails) {
        ASSERT_FALSE(archive) << "opened";
        EXPECT_EQ(archive.error().text(), c.error_text);
    } else {
        ASSERT_TRUE(archive) << archive.error().text();
        auto extracted = archive->extract(m_target);
        if (c.outcome == Outcome::Extracted) {
            EXPECT_TRUE(extracted) << extracted.error().text();
        } else {
            ASSERT_FALSE(extracted) << "extracted";
            EXPECT_EQ(extracted.error().text(), c.error_text);
        }
    }

    std::map<std::string, std::string> expected;
    for (const auto& [path, content] : c.expected) {
        if (content == from_tree) {
            expected[path] = read_file(fixtures / "tree" / path);
        } else if (std::string(content) == tree_big_bin) {
            expected[path] = read_file(fixtures / "tree" / "big.bin");
        } else {
            expected[path] = content;
        }
    }
    std::map<std::string, std::string> found = listing(m_target);
    for (auto& [path, content] : expected) {
        if (content == any_mark && found.contains(path))
            found[path] = any_mark;
    }
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [path, content] : expected) {
        ASSERT_TRUE(found.contains(path)) << "missing " << path;
        EXPECT_TRUE(found[path] == content) << "content of " << path << " differs";
    }
    for (const auto& [path, content] : found) {
        EXPECT_TRUE(expected.contains(path)) << "unexpected " << path;
    }

    // Nothing lands beside the target, nor at an absolute name.
    const auto around = listing(m_sandbox.path());
    for (const auto& [path, content] : around) {
        EXPECT_TRUE(path == "outer/" || path.starts_with("outer/target/"))
            << "written outside the target: " << path;
    }
    EXPECT_EQ(fs::exists("/abs"), abs_existed);
}

INSTANTIATE_TEST_SUITE_P(Table, Extract, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.label; });

TEST(ZipArchive, ReadsTheCentralDirectoryIntoEntries) {
    auto file = platform::File::open_for_reading(fixtures / "zip64_central.zip");
    ASSERT_TRUE(file);
    auto archive = ZipArchive::open(std::move(*file));
    ASSERT_TRUE(archive) << archive.error().text();
    ASSERT_EQ(archive->entries().size(), 2u);
    const ZipEntry& big = archive->entries()[1];
    EXPECT_EQ(big.name, "big.bin");
    EXPECT_EQ(big.method, method::zstd);
    EXPECT_EQ(big.uncompressed_size, fs::file_size(fixtures / "tree" / "big.bin"));
    EXPECT_GT(big.local_header_offset, 0u);
    EXPECT_FALSE(big.is_encrypted());
}

TEST(ZipArchive, ExtractsTwiceFromTheSameOpenFile) {
    auto file = platform::File::open_for_reading(fixtures / "hello.zip");
    ASSERT_TRUE(file);
    auto archive = ZipArchive::open(std::move(*file));
    ASSERT_TRUE(archive);
    const velqa::testing::ScratchFolder target;
    EXPECT_TRUE(archive->extract(target / "one"));
    EXPECT_TRUE(archive->extract(target / "two"));
    EXPECT_EQ(read_file(target / "two" / "hello.txt"), read_file(fixtures / "tree" / "hello.txt"));
}

TEST(ZipArchive, ExtractsAfterThePackageFileIsDeleted) {
    // The update removes the temporary directory, package and all, while the archive is open.
    // The folder outlives the archive: Windows frees the name of a file deleted while open only
    // once its last handle is closed.
    const velqa::testing::ScratchFolder dir;
    fs::copy_file(fixtures / "deflate.zip", dir / "package.zip");
    auto file = platform::File::open_for_reading(dir / "package.zip");
    ASSERT_TRUE(file);
    auto archive = ZipArchive::open(std::move(*file));
    ASSERT_TRUE(archive);
    fs::remove(dir / "package.zip");
    EXPECT_TRUE(archive->extract(dir / "out"));
    EXPECT_EQ(read_file(dir / "out" / "big.bin"), read_file(fixtures / "tree" / "big.bin"));
}

}  // namespace
}  // namespace velqa::zip
