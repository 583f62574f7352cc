/*
 * Runs download_package against a local test server, driving each task to its end, collecting what
 * it printed and checking the saved file in a fresh folder. Request failures come back as HTTP
 * errors, and a missing target directory comes back as an IO error. A body whose write fails still
 * counts as a downloaded package, and its written field carries the error. The expected output has
 * the name and location lines only once a response has arrived: they are absent for request errors
 * but present when the directory or the body fails.
 */
#include "update/download_package.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_server.h"
#include "update/recording_lines.h"

// Refused allocations are part of what is tested: the sanitizer must report them as null.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer reads this string at start-up, so the option applies without setting it in
    // the environment.
    return "allocator_may_return_null=1";
}

namespace velqa::update {
namespace {

namespace fs = std::filesystem;
using testing::TestServer;
using testing::Tls;

// Holds the result together with every printed message, concatenated in order.
struct Outcome {
    Expected<DownloadedPackage, UpdaterError> result;
    std::string printed;
};

// testing::run drives the returned task to completion, and lines records each message the download
// printed.
Outcome download(const std::string& address, const std::string& directory) {
    testing::RecordingLines lines;
    auto result = testing::run(download_package(address, directory, lines));
    std::string printed;
    for (const std::string& message : lines.messages())
        printed += message;
    return Outcome{std::move(result), printed};
}

// These are the two lines a download prints once it knows the file name. Name pkg.zip in /d gives
// "Download file: 'pkg.zip'" and a location line with "/d/pkg.zip" in double quotes inside single
// quotes.
std::string lines_for(const std::string& name, const std::string& path) {
    return "Download file: '" + name + "'\nDownload location: '\"" + path + "\"'\n";
}

// HTTP failures carry HttpKind; other failures, such as the missing-directory IO error, do not.
bool is_http(const UpdaterError& error) {
    return std::holds_alternative<HttpKind>(error.kind());
}

class DownloadPackageTest : public ::testing::Test {
  protected:
    // Runs once for the suite, before the first test object and its server are made.
    static void SetUpTestSuite() { testing::use_test_environment(); }

    std::string directory() const { return m_directory.string(); }
    // Lists what the folder holds, for checks that a failure left no file behind.
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_directory))
            found.push_back(entry.path());
        return found;
    }

    TestServer m_server;
    // Each test object gets a new folder, so files() sees only this test's downloads.
    fs::path m_directory = testing::fresh_folder();
};

// The name comes from the last path segment of the final address after redirects, so the /chain
// case is named after its last hop. "/dir/" and a bare address fall back to tmp.bin, the query is
// ignored, and percent escapes stay as they are. A body sent with an error status is still saved,
// as /missing shows. The last case redirects to "C:pkg.zip", which the naming rules turn into
// tmp.bin.
TEST_F(DownloadPackageTest, SavesTheBodyUnderTheFinalAddressName) {
    const struct {
        const char* path;
        const char* name;
        std::string body;
    } cases[] = {
        {"/files/pkg.zip", "pkg.zip", testing::kPackage},
        {"/dir/", "tmp.bin", testing::kPackage},
        {"", "tmp.bin", testing::kPackage},
        {"/get?file=pkg.zip", "get", testing::kPackage},
        {"/Setup%20v2.zip", "Setup%20v2.zip", testing::kPackage},
        {"/relative", "pkg-1.2.zip", testing::kPackage},
        {"/chain/9", "0", "end of chain"},
        {"/no-location", "no-location", "redirect page"},
        {"/missing", "missing", "<html><body>not found</body></html>"},
        {"/empty", "empty", ""},
        {"/chunked", "chunked", "first second third"},
        {"/redirect?to=%2Ffiles%2FC%3Apkg.zip", "tmp.bin", "<html><body>not found</body></html>"},
    };
    for (const auto& c : cases) {
        const std::string path = directory() + "/" + c.name;
        const auto outcome = download(m_server.url(c.path), directory());
        ASSERT_TRUE(outcome.result) << c.path << ": " << outcome.result.error().text();
        EXPECT_EQ(outcome.result->path, path);
        EXPECT_TRUE(outcome.result->written) << c.path;
        EXPECT_EQ(outcome.printed, lines_for(c.name, path)) << c.path;
        EXPECT_EQ(testing::read_file(path), c.body) << c.path;
        // Removes the file so that a later case with the same name starts from an empty folder.
        fs::remove(path);
    }
}

// The failures are a disallowed scheme, a relative address, too long a redirect chain, a port
// nobody listens on, and a certificate the client does not trust. Only the start of each text is
// compared, because the rest is left open.
TEST_F(DownloadPackageTest, RequestFailuresPrintNothingAndLeaveNothing) {
    TestServer untrusted(Tls::Untrusted);
    const struct {
        std::string address;
        std::string text_begins;
    } cases[] = {
        {"ftp://127.0.0.1/pkg.zip", "builder error: URL scheme is not allowed"},
        {"pkg.zip", "builder error: relative URL without a base"},
        {m_server.url("/chain/10"),
         "error following redirect for url (" + m_server.url("/chain/1") + "): too many redirects"},
        {"http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/pkg.zip",
         "error sending request for url (http://127.0.0.1:"},
        {untrusted.url("/files/pkg.zip", "localhost"),
         "error sending request for url (" + untrusted.url("/files/pkg.zip", "localhost") + "): "},
    };
    for (const auto& c : cases) {
        const auto outcome = download(c.address, directory());
        ASSERT_FALSE(outcome.result) << c.address;
        EXPECT_TRUE(is_http(outcome.result.error()));
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(outcome.result.error().text().rfind(c.text_begins, 0), 0u)
            << outcome.result.error().text();
        EXPECT_EQ(outcome.printed, "");
    }
    EXPECT_TRUE(files().empty());
    // The untrusted server recorded no request at all.
    EXPECT_TRUE(untrusted.requests().empty());
}

// The response arrives and both lines are printed; only creating the file fails, and the server
// then sees its connection closed before the body was read. The server logs two requests, and the
// second one is checked.
TEST_F(DownloadPackageTest, AMissingDirectoryIsAnIoErrorAndTheBodyIsNeverRead) {
    const std::string missing = directory() + "/missing";
    const auto outcome = download(m_server.url("/hold"), missing);
    ASSERT_FALSE(outcome.result);
    EXPECT_FALSE(is_http(outcome.result.error()));
    EXPECT_EQ(outcome.result.error().text(), "No such file or directory (os error 2)");
    EXPECT_EQ(outcome.printed, lines_for("hold", missing + "/hold"));
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].outcome, "closed before the body");
}

// Both server paths end the body early, which is a body error. By then the file was created, and
// it stays behind empty.
TEST_F(DownloadPackageTest, ABodyThatBreaksOffLeavesAnEmptyFile) {
    for (const char* path : {"/cut-short", "/huge-length"}) {
        const auto outcome = download(m_server.url(path), directory());
        ASSERT_FALSE(outcome.result);
        EXPECT_TRUE(is_http(outcome.result.error()));
        EXPECT_EQ(outcome.result.error().text().rfind(
                      "request or response body error for url (" + m_server.url(path) + "): ", 0),
                  0u);
        const std::string file = directory() + path;
        // Adding 1 to the path skips its leading slash, leaving the bare name.
        EXPECT_EQ(outcome.printed, lines_for(path + 1, file));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(fs::file_size(file), 0u);
    }
}

// A write failure does not fail the call: the result holds the path, and written holds the OS
// error.
TEST_F(DownloadPackageTest, AFailedWriteIsHandedBackAndTheDownloadSucceeds) {
    // The file name leads to a device that reports a full disk on every write.
    fs::create_symlink("/dev/full", m_directory / "pkg.zip");
    const auto outcome = download(m_server.url("/files/pkg.zip"), directory());
    ASSERT_TRUE(outcome.result) << outcome.result.error().text();
    EXPECT_EQ(outcome.result->path, directory() + "/pkg.zip");
    ASSERT_FALSE(outcome.result->written);
    EXPECT_EQ(outcome.result->written.error().text(), "No space left on device (os error 28)");
    EXPECT_EQ(outcome.printed, lines_for("pkg.zip", directory() + "/pkg.zip"));
}

TEST_F(DownloadPackageTest, TheLocationLineQuotesThePath) {
    const fs::path odd = m_directory / "it's \"here\"";
    fs::create_directory(odd);
    const auto outcome = download(m_server.url("/files/pkg.zip"), odd.string());
    ASSERT_TRUE(outcome.result);
    // The location line escapes the apostrophe and the double quotes in the folder name, as
    // quoted_path_form does.
    EXPECT_EQ(outcome.printed, lines_for("pkg.zip", directory() + "/it\\'s \\\"here\\\"/pkg.zip"));
    EXPECT_EQ(testing::read_file(odd / "pkg.zip"), testing::kPackage);
}

TEST_F(DownloadPackageTest, CredentialsGoToTheFirstHostOnly) {
    const std::string other = "localhost:" + std::to_string(m_server.port());
    const auto outcome = download("http://u:p@127.0.0.1:" + std::to_string(m_server.port()) +
                                      "/redirect?to=http%3A%2F%2F" + other + "%2Ffiles%2Fpkg.zip",
                                  directory());
    ASSERT_TRUE(outcome.result);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.at(2).first, "Authorization");
    for (const auto& header : requests[1].headers)
        EXPECT_NE(header.first, "Authorization");
}

}  // namespace
}  // namespace velqa::update
