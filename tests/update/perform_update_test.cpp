#include "update/perform_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "shelllink/link_builder.h"
#include "support/child_process.h"
#include "support/file_contents.h"
#include "support/run.h"
#include "support/scratch_folder.h"
#include "text/failure_line.h"
#include "text/quoted.h"
#include "text/utf16.h"
#include "update/recording_lines.h"
#include "update/registry_text.h"
#include "update/system_stand_in.h"
#include "update/uninstall_entry.h"
#include "zip/zip_writer.h"

namespace velqa::update {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// This is the argument in the uninstall shortcut, and it also names the registry entry.
const std::string kGuid = "{6C2B8E1A-0F6B-4D3E-9A55-0E3C7C8B2F41}";
// Derived from the GUID; the seeded entry and the expected "registry path" line both use it.
const std::string kKeyPath = uninstall_key_path(kGuid);
const std::string kLauncher = "Velqa Launcher.exe";
// Package content for the launcher, distinct from the installed "old launcher" so replacement is
// visible.
const std::string kNewLauncher = "new launcher";

// Concatenates the step pieces in the order given.
Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Serves a folder on loopback with Python's own file server.
class FolderServer {
  public:
    // Port 0 lets the server choose a free port, and -u keeps its banner unbuffered so it can be
    // waited for. SIGTERM is the end signal handed to ChildProcess.
    explicit FolderServer(const fs::path& folder)
        : m_process("python3",
                    {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                     folder.string()},
                    {.end_signal = SIGTERM}) {
        // "Serving HTTP on 127.0.0.1 port <port> (http://127.0.0.1:<port>/) ..."
        if (!m_process.wait_for_output(") ...\n"))
            throw std::runtime_error("the file server did not start: " + m_process.output());
        const std::string banner = m_process.output();
        // Reads the number after " port " in the banner; stoi stops at the next blank, so "port
        // 8123 (http..." gives 8123.
        m_port = std::stoi(banner.substr(banner.find(" port ") + 6));
    }

    // path is taken relative to the served folder and must not begin with a slash.
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

  private:
    velqa::testing::ChildProcess m_process;
    int m_port = 0;
};

// One run's world: an installation with its uninstall shortcut and entry, the package on the
// server, and the system stand-in, whose temporary directory lies in the scratch folder.
struct Sample {
    // Builds the old installation: an _up_ resource, the old launcher and an unrelated file
    // "kept". It adds the uninstall shortcut with arguments "/x " plus the GUID, the registry
    // entry at 1.0.0, and a package under served/name. Each run passes its own name, so runs never
    // share a package.
    Sample(const FolderServer& server, const fs::path& served, const std::string& name)
        : install(scratch / "install"), temp(scratch / "temp") {
        fs::create_directories(install / "_up_");
        velqa::testing::write_file(install / "_up_" / "old resource", "old");
        velqa::testing::write_file(install / kLauncher, "old launcher");
        velqa::testing::write_file(install / "kept", "kept");
        shelllink::testing::LinkBuilder link;
        link.text(shelllink::kHasArguments, "/x " + kGuid).terminal();
        const auto bytes = link.bytes();
        velqa::testing::write_file(
            install / kUninstallShortcutName,
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

        ::setenv("VELQA_PLATFORM_ROOT", (scratch / "platform").c_str(), 1);
        // The key is created only after the platform root points into the scratch folder, so the
        // entry is stored there; a failed seed aborts the run.
        auto key =
            platform::create_key_with_full_access(platform::RegistryRoot::LocalMachine, kKeyPath);
        if (!key || !write_text_value(key->key, kDisplayVersionName, "1.0.0"))
            throw std::runtime_error("cannot seed the uninstall entry");

        fs::create_directories(served / name);
        package_file = served / name / "pkg.zip";
        address = server.url(name + "/pkg.zip");
        // The default package holds the new launcher and a new _up_ resource; roads may overwrite
        // it.
        write_package({{"Velqa Launcher.exe", kNewLauncher}, {"_up_/new resource", "new"}});
        system.temporary_directory = temp;
    }
    // Clears the variable the constructor set.
    ~Sample() { ::unsetenv("VELQA_PLATFORM_ROOT"); }

    // Writes a ZIP without Zip64 fields over the served file; Python's server reads files per
    // request, so a rewrite during arrange is what the run downloads.
    void write_package(const std::vector<zip::testing::WriterEntry>& entries) const {
        velqa::testing::write_file(package_file,
                                   zip::testing::write_zip(entries, zip::testing::Zip64Fields::No));
    }

    const fs::path& root() const { return scratch.path(); }

    // The registry store's folder of the uninstall entry.
    fs::path entry_folder() const {
        // Used by the road that puts a directory named .values.tmp into the entry's folder to make
        // the version write fail.
        fs::path folder = scratch / "platform" / "registry" / "HKLM";
        for (const char* part : {"SOFTWARE", "MICROSOFT", "WINDOWS", "CURRENTVERSION", "UNINSTALL"})
            folder /= part;
        return folder / kGuid;
    }

    // Returns the stored version, or "unreadable: " with the OS error, so a failed read shows up
    // as a mismatch in the final check.
    std::string display_version() const {
        auto key = platform::open_key_for_reading(platform::RegistryRoot::LocalMachine, kKeyPath);
        // An open failure is folded into the same Expected, so one branch reports both kinds of
        // failure.
        auto text = key ? read_text_value(*key, kDisplayVersionName)
                        : Expected<std::string, platform::OsError>(unexpected(key.error()));
        return text ? *text : "unreadable: " + text.error().text();
    }

    // Every file below the installation with its content.
    std::map<std::string, std::string> installation() const {
        // Keys are relative paths such as "_up_/new resource", and directories map to "<dir>" so
        // that an added or removed empty directory still shows.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(install)) {
            files[entry.path().lexically_relative(install).string()] =
                entry.is_regular_file() ? velqa::testing::read_file(entry.path()) : "<dir>";
        }
        return files;
    }

    // Declared first so it is built before install and temp are formed from it, and destroyed
    // after every other member.
    velqa::testing::ScratchFolder scratch;
    fs::path install;
    fs::path temp;
    fs::path package_file;
    std::string address;
    // Its calls list records each request as text, such as "stop 42", and its failure fields let a
    // road make one request fail.
    velqa::testing::SystemStandIn system;
};

// The lines of the run, step by step.
Lines values(const Sample& s) {
    // The inputs echoed at the start: install path and address through quoted_form, then the
    // version and PID passed to perform_update.
    return {"Local Path: " + text::quoted_form(s.install.string()) + "\n",
            "Download Path: " + text::quoted_form(s.address) + "\n", "New Version: \"2.0.0\"\n",
            "Old launcher PID: \"42\"\n"};
}
// The temporary directory appears in plain form, without quotes.
Lines temporary(const Sample& s) {
    return {"Temporary directory: " + text::plain_form(s.temp) + "\n"};
}
// The location line uses the path-quoting form inside single quotes.
Lines fetched(const Sample& s, const std::string& name = "pkg.zip") {
    return {"Download file: '" + name + "'\n",
            "Download location: '" + text::quoted_path_form(s.temp / name) + "'\n"};
}
Lines downloaded(const Sample& s, const std::string& name = "pkg.zip") {
    return {"Download successful: " + text::plain_form(s.temp / name) + "\n"};
}
// A reported failure; depending on the road, the run carries on after it or stops.
Lines failed(std::string_view description, std::string_view error) {
    return {text::failure_line(description, error)};
}
// The four lines of a full replacement: both removals, then extraction start and end.
const Lines kReplaced = {"Removed old _up_ directory successfully!\n",
                         "Removed old directory successfully!\n", "Start extraction\n",
                         "Extraction successfully!\n"};
const Lines kTemporaryRemoved = {"Removed temp directory successfully!\n"};
// Reading the uninstall entry prints the GUID, the key path, the old version and the opening of
// the existing key.
const Lines kEntryRead = {"launcher GUID: \"" + kGuid + "\"\n", "registry path: " + kKeyPath + "\n",
                          "old_version: 1.0.0\n", "An existing key has been opened\n"};
const Lines kVersionWritten = {"Updated registry successfully! New Version: 2.0.0\n"};
Lines launched(const Sample& s) {
    return {"Start new launcher: " + text::plain_form(s.install / kLauncher) + "\n"};
}
const Lines kExited = {"Exit Updater successfully!\n"};

// Builds the text through OsError so the expectations match the wording the run itself produces.
std::string not_found() {
    return platform::OsError::from_code(ENOENT).text();
}
std::string exists() {
    return platform::OsError::from_code(EEXIST).text();
}

// The last thing the run asks of the system.
enum class Reached { Stop, Start, Exit };
// What the run leaves of the old installation.
enum class OnDisk { Untouched, Replaced, Partly };

// One scenario: arrange changes the Sample before the run, lines gives the whole expected output,
// and reached and on_disk say how far the system calls and disk changes got.
struct Road {
    const char* name;
    std::function<void(Sample&)> arrange;
    std::function<Lines(const Sample&)> lines;
    std::string ending;  // part of the message that ends the task; empty: the run goes to the exit
    Reached reached;
    OnDisk on_disk;
};

class PerformUpdate : public ::testing::Test {
  protected:
    // Clears these variables so the HTTP client goes straight to loopback. One served folder and
    // one server are then made and shared by every road.
    static void SetUpTestSuite() {
        for (const char* name :
             {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy",
              "REQUEST_METHOD", "ALL_PROXY", "all_proxy"}) {
            ::unsetenv(name);
        }
        s_served = new velqa::testing::ScratchFolder;
        s_server = new FolderServer(s_served->path());
    }
    // The server goes first, because it serves from the folder.
    static void TearDownTestSuite() {
        delete s_server;
        delete s_served;
    }

    static inline velqa::testing::ScratchFolder* s_served = nullptr;
    static inline FolderServer* s_server = nullptr;
};

TEST_F(PerformUpdate, EachRoadWritesItsLinesAndEndsWhereItShould) {
    // The expected output when nothing goes wrong; the other roads cut this sequence short or
    // splice failures into it.
    const auto full_run = [](const Sample& s) {
        return joined({values(s), temporary(s), fetched(s), downloaded(s), kReplaced,
                       kTemporaryRemoved, kEntryRead, kVersionWritten, launched(s), kExited});
    };
    // Each road lists its name, arrangement, expected lines, an expected error fragment, the last
    // system call reached and the disk outcome. An empty fragment means the run must succeed.
    const Road roads[] = {
        {"a complete update", [](Sample&) {}, full_run, "", Reached::Exit, OnDisk::Replaced},
        {"the old launcher cannot be asked to end",
         [](Sample& s) { s.system.stop_failure = platform::OsError::from_code(ENOENT); }, values,
         "failed to execute process: " + not_found(), Reached::Stop, OnDisk::Untouched},
        {"a temporary directory whose path is no text",
         [](Sample& s) {
             // The byte 0xFF makes the path invalid UTF-8; the run prints it and stops before any
             // download.
             s.temp = s.root() / "temp\xff";
             s.system.temporary_directory = s.temp;
         },
         [](const Sample& s) {
             return joined({values(s), temporary(s)});
         },
         "the temporary directory's path is not valid Unicode text: ", Reached::Stop,
         OnDisk::Untouched},
        {"a temporary directory that exists already",
         [](Sample& s) { fs::create_directory(s.temp); },
         [](const Sample& s) {
             // An existing directory is reported but is not fatal, and the run goes on to use it.
             return joined({values(s), temporary(s), failed("Failed creating dir", exists()),
                            fetched(s), downloaded(s), kReplaced, kTemporaryRemoved, kEntryRead,
                            kVersionWritten, launched(s), kExited});
         },
         "", Reached::Exit, OnDisk::Replaced},
        {"a temporary directory that cannot be made",
         [](Sample& s) {
             // The parent is missing, so creation fails with ENOENT; the download is still tried
             // and fails with the same error.
             s.temp = s.root() / "missing" / "temp";
             s.system.temporary_directory = s.temp;
         },
         [](const Sample& s) {
             return joined({values(s), temporary(s), failed("Failed creating dir", not_found()),
                            fetched(s), failed("Failed executing download", not_found())});
         },
         "the package was not downloaded", Reached::Stop, OnDisk::Untouched},
        {"a package that cannot be fetched",
         [](Sample& s) { s.address = "ftp://127.0.0.1/pkg.zip"; },
         [](const Sample& s) {
             // The scheme is refused before any request, so no download lines follow the failure.
             return joined(
                 {values(s), temporary(s),
                  failed("Failed executing download", "builder error: URL scheme is not allowed")});
         },
         "the package was not downloaded", Reached::Stop, OnDisk::Untouched},
        {"a package that cannot be written",
         [](Sample& s) {
             // The package name links to /dev/full, so the write fails, yet the download reports
             // success with the saved path.
             fs::create_directory(s.temp);
             fs::create_symlink("/dev/full", s.temp / "pkg.zip");
         },
         [](const Sample& s) {
             return joined({values(s), temporary(s), failed("Failed creating dir", exists()),
                            fetched(s),
                            failed("Failed writing file", "No space left on device (os error 28)"),
                            downloaded(s)});
         },
         // The saved "package" is a device, which is never opened for reading.
         "failed to open the package ", Reached::Stop, OnDisk::Untouched},
        {"an error page in place of the package", [](Sample& s) { fs::remove(s.package_file); },
         [](const Sample& s) {
             // With the package removed, Python's server answers with an error page; that page is
             // saved and then fails as a ZIP.
             return joined({values(s), temporary(s), fetched(s), downloaded(s)});
         },
         " is no readable ZIP archive: ", Reached::Stop, OnDisk::Untouched},
        {"no old resource directory and no old launcher",
         [](Sample& s) {
             // Both removals fail with ENOENT and are only reported, and extraction still runs.
             fs::remove_all(s.install / "_up_");
             fs::remove(s.install / kLauncher);
         },
         [](const Sample& s) {
             return joined({values(s),
                            temporary(s),
                            fetched(s),
                            downloaded(s),
                            failed("Failed removing old _up_ dir", not_found()),
                            failed("Failed removing old dir", not_found()),
                            {"Start extraction\n", "Extraction successfully!\n"},
                            kTemporaryRemoved,
                            kEntryRead,
                            kVersionWritten,
                            launched(s),
                            kExited});
         },
         "", Reached::Exit, OnDisk::Replaced},
        {"an entry that leads outside the installation",
         [](Sample& s) {
             // The ".." entry stops extraction after the removals, but the run carries on to the
             // exit. The check after the run confirms nothing landed outside the installation.
             s.write_package({{"../escaped", "x"}, {"Velqa Launcher.exe", kNewLauncher}});
         },
         [](const Sample& s) {
             return joined(
                 {values(s),
                  temporary(s),
                  fetched(s),
                  downloaded(s),
                  {"Removed old _up_ directory successfully!\n",
                   "Removed old directory successfully!\n", "Start extraction\n"},
                  failed("Failed extracting files", "invalid Zip archive: Invalid file path"),
                  kTemporaryRemoved,
                  kEntryRead,
                  kVersionWritten,
                  launched(s),
                  kExited});
         },
         "", Reached::Exit, OnDisk::Partly},
        {"a temporary directory that cannot be removed",
         [](Sample& s) {
             // A link in its place: the download saves through it, the removal never follows it.
             fs::create_directory(s.root() / "elsewhere");
             // Temp is a directory link, so creation reports EEXIST, the download writes through
             // it, and the removal fails with ENOTDIR.
             fs::create_directory_symlink(s.root() / "elsewhere", s.temp);
         },
         [](const Sample& s) {
             return joined(
                 {values(s), temporary(s), failed("Failed creating dir", exists()), fetched(s),
                  downloaded(s), kReplaced,
                  failed("Failed removing temp dir", platform::OsError::from_code(ENOTDIR).text()),
                  kEntryRead, kVersionWritten, launched(s), kExited});
         },
         "", Reached::Exit, OnDisk::Replaced},
        {"no uninstall shortcut", [](Sample& s) { fs::remove(s.install / kUninstallShortcutName); },
         [](const Sample& s) {
             // Without the shortcut the GUID is never read, so the run stops after replacing files
             // and removing temp, and the version stays 1.0.0.
             return joined({values(s), temporary(s), fetched(s), downloaded(s), kReplaced,
                            kTemporaryRemoved});
         },
         "Failed opening the uninstall shortcut ", Reached::Stop, OnDisk::Replaced},
        {"a version that cannot be written",
         [](Sample& s) { fs::create_directory(s.entry_folder() / ".values.tmp"); },
         [](const Sample& s) {
             // The write fails with EISDIR, yet the run still launches and exits, and the version
             // stays 1.0.0.
             return joined({values(s), temporary(s), fetched(s), downloaded(s), kReplaced,
                            kTemporaryRemoved, kEntryRead,
                            failed("Failed updating registry entry",
                                   platform::OsError::from_code(EISDIR).text()),
                            launched(s), kExited});
         },
         "", Reached::Exit, OnDisk::Replaced},
        {"a launcher that fails the signature check",
         [](Sample& s) {
             s.system.launch_failure = {LaunchStep::SignatureCheck,
                                        platform::OsError::from_description("not signed")};
         },
         [](const Sample& s) {
             return joined({values(s), temporary(s), fetched(s), downloaded(s), kReplaced,
                            kTemporaryRemoved, kEntryRead, kVersionWritten, launched(s)});
         },
         "the new launcher ", Reached::Start, OnDisk::Replaced},
        {"a launcher that cannot be started",
         [](Sample& s) {
             // Starting fails with EACCES, and the error names the launcher file.
             s.system.launch_failure = {LaunchStep::Start, platform::OsError::from_code(EACCES)};
         },
         [](const Sample& s) {
             return joined({values(s), temporary(s), fetched(s), downloaded(s), kReplaced,
                            kTemporaryRemoved, kEntryRead, kVersionWritten, launched(s)});
         },
         "failed to execute Velqa Launcher.exe: " + platform::OsError::from_code(EACCES).text(),
         Reached::Start, OnDisk::Replaced},
    };

    // The counter names each Sample's served subfolder, giving every road its own package address.
    int index = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Sample sample(*s_server, s_served->path(), std::to_string(index++));
        road.arrange(sample);
        // The snapshot is taken after arrange, so the arrangement's own changes count as the
        // starting state.
        const auto before = sample.installation();

        velqa::testing::RecordingLines lines;
        // Arguments in order: installation, package address, new version and old launcher PID.
        const TaskResult<void> result = velqa::testing::run(perform_update(
            sample.install.string(), sample.address, "2.0.0", "42", sample.system, lines));

        const Lines expected = road.lines(sample);
        EXPECT_EQ(lines.messages(), expected);
        // Only a fragment is matched, because several messages include OS text or paths.
        if (road.ending.empty()) {
            EXPECT_TRUE(result) << result.error().message();
        } else {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().message().find(road.ending), std::string::npos)
                << result.error().message();
        }

        // Every road starts with the stop request. Reached::Start adds the start of the installed
        // launcher, and Exit further adds exit with status 0.
        Lines calls = {"stop 42"};
        if (road.reached != Reached::Stop)
            calls.push_back("start " + (sample.install / kLauncher).string());
        if (road.reached == Reached::Exit)
            calls.push_back("exit 0");
        EXPECT_EQ(sample.system.calls, calls);

        const auto after = sample.installation();
        // Partly runs get no comparison here, only the escape check below.
        if (road.on_disk == OnDisk::Untouched) {
            EXPECT_EQ(after, before);
        } else if (road.on_disk == OnDisk::Replaced) {
            EXPECT_EQ(after.at(kLauncher), kNewLauncher);
            EXPECT_EQ(after.at("_up_/new resource"), "new");
            EXPECT_FALSE(after.contains("_up_/old resource"));
            EXPECT_EQ(after.at("kept"), "kept");
        }
        // A "../escaped" entry would land next to install in the scratch root; no road may create
        // it.
        EXPECT_FALSE(fs::exists(sample.root() / "escaped"));
        // The version must be 2.0.0 exactly when the registry success line is among the expected
        // lines.
        const bool written =
            std::find(expected.begin(), expected.end(), kVersionWritten[0]) != expected.end();
        EXPECT_EQ(sample.display_version(), written ? "2.0.0" : "1.0.0");
    }
}

}  // namespace
}  // namespace velqa::update
