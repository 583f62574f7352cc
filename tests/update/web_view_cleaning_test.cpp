#include "update/web_view_cleaning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "text/quoted.h"
#include "update/recording_lines.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIdentifier = "velqa.launcher.production";

// A fresh local application-data folder for each test, named through XDG_DATA_HOME.
class WebViewCleaning : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velqa-cleaning-XXXXXX";
        m_root = ::mkdtemp(pattern);
        m_app_data = m_root / "it's data";
        fs::create_directories(m_app_data);
        ::setenv("XDG_DATA_HOME", m_app_data.c_str(), 1);
    }
    void TearDown() override {
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }

    fs::path data_folder() const { return m_app_data / kIdentifier / "EBWebView"; }

    void make_file(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    struct Run {
        TaskResult<CleaningOutcome> result;
        std::vector<std::string> lines;
    };

    Run run() {
        testing::RecordingLines lines;
        auto result = remove_web_view_directory(kIdentifier, lines);
        return {std::move(result), lines.lines()};
    }

    fs::path m_root, m_app_data;
};

TEST_F(WebViewCleaning, MissingDataFolderGivesTwoLinesAndANotFoundError) {
    Run r = run();
    ASSERT_TRUE(r.result);
    ASSERT_FALSE(*r.result);
    EXPECT_TRUE(r.result->error().text().ends_with("(os error 2)")) << r.result->error().text();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0],
              "Running remove web view directory for dir name: \"velqa.launcher.production\"");
    // The single quote of the folder shows with a backslash in front.
    EXPECT_EQ(r.lines[1], "app_data_dir: " + text::quoted_path_form(data_folder()));
    EXPECT_NE(r.lines[1].find("it\\'s data"), std::string::npos);
}

TEST_F(WebViewCleaning, EmptyDataFolderSucceeds) {
    fs::create_directories(data_folder());
    Run r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(fs::is_directory(data_folder()));
}

TEST_F(WebViewCleaning, KeepsOnlyPageStorageInsideTheProfile) {
    const fs::path data = data_folder();
    make_file(data / "Default" / "Local Storage" / "leveldb" / "000003.log");
    make_file(data / "Default" / "Cookies");
    make_file(data / "Default" / "local storage" / "x");  // another letter case: removed
    make_file(data / "Default" / "Cache" / "data_0");
    make_file(data / "default" / "y");  // not the profile folder
    make_file(data / "DEFAULT" / "y");
    make_file(data / "Local Storage" / "z");  // page storage outside the profile
    make_file(data / "Local State");
    fs::create_directories(data / "GrShaderCache" / "deep" / "er");

    Run r = run();
    ASSERT_TRUE(r.result && *r.result);

    std::set<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        left.insert(entry.path());
    EXPECT_EQ(left,
              (std::set<fs::path>{data / "Default", data / "Default" / "Local Storage",
                                  data / "Default" / "Local Storage" / "leveldb",
                                  data / "Default" / "Local Storage" / "leveldb" / "000003.log"}));

    // The contents of the page storage are never listed.
    for (const auto& line : r.lines)
        EXPECT_EQ(line.find("leveldb"), std::string::npos) << line;
    const std::set<std::string> lines(r.lines.begin(), r.lines.end());
    EXPECT_TRUE(lines.count("entry: \"Local Storage\""));
    EXPECT_TRUE(
        lines.count("Remove file: " + text::quoted_path_form(data / "Default" / "Cookies")));
    EXPECT_TRUE(lines.count("Remove dir: " + text::quoted_path_form(data / "Default" / "Cache")));
    EXPECT_TRUE(lines.count("Remove dir: " + text::quoted_path_form(data / "Local Storage")));
    EXPECT_TRUE(lines.count("Removed directory successfully!"));
}

TEST_F(WebViewCleaning, OnlyTheProfileWithOnlyPageStorageRemovesNothing) {
    fs::create_directories(data_folder() / "Default" / "Local Storage");
    Run r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_EQ(r.lines, (std::vector<std::string>{r.lines[0], r.lines[1], "entry: \"Default\"",
                                                 "entry: \"Local Storage\""}));
}

TEST_F(WebViewCleaning, ProfileThatIsAFileAndAFileNamedLikeThePageStorageAreDeleted) {
    make_file(data_folder() / "Default");
    Run r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_FALSE(fs::exists(data_folder() / "Default"));

    fs::remove_all(data_folder());
    make_file(data_folder() / "Default" / "Local Storage");
    r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_FALSE(fs::exists(data_folder() / "Default" / "Local Storage"));
    EXPECT_TRUE(fs::is_directory(data_folder() / "Default"));
}

TEST_F(WebViewCleaning, LinksAreDeletedAsFilesAndTheirTargetsStay) {
    const fs::path outside = m_root / "outside";
    make_file(outside / "keep");
    fs::create_directories(data_folder() / "Default");
    fs::create_directory_symlink(outside, data_folder() / "link");
    fs::create_directory_symlink(outside, data_folder() / "Default" / "Local Storage");

    Run r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_FALSE(fs::exists(fs::symlink_status(data_folder() / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data_folder() / "Default" / "Local Storage")));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    const std::set<std::string> lines(r.lines.begin(), r.lines.end());
    EXPECT_TRUE(lines.count("Remove file: " + text::quoted_path_form(data_folder() / "link")));
}

TEST_F(WebViewCleaning, FolderNameThatIsNoTextEndsTheTaskAndFileNameIsDeleted) {
    const std::string bad_name("bad\xff", 4);
    make_file(data_folder() / bad_name);
    Run r = run();
    ASSERT_TRUE(r.result && *r.result);
    EXPECT_EQ(r.lines.back(), "Remove file: " + text::quoted_path_form(data_folder() / bad_name));
    EXPECT_NE(r.lines.back().find("bad\\xFF"), std::string::npos);

    fs::create_directories(data_folder() / "Default" / bad_name);
    r = run();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.lines.back(), "entry: \"bad\\xFF\"");
    EXPECT_TRUE(fs::exists(data_folder() / "Default" / bad_name));
}

TEST_F(WebViewCleaning, NoLocalApplicationDataFolderEndsTheTask) {
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "relative/home", 1);
    Run r = run();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.lines.size(), 1u);
}

}  // namespace
}  // namespace velqa::update
