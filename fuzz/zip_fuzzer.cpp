// Opens arbitrary bytes as an archive and extracts it into a fresh directory. Fails on a crash,
// a leak or undefined behaviour (through the sanitizers) and on any file written outside the
// target directory.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "zip/archive.h"

namespace fs = std::filesystem;

namespace {

fs::path sandbox;

void fail(const std::string& what) {
    std::fprintf(stderr, "zip_fuzzer: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A small input can inflate to a lot; past this size a write fails (EFBIG) instead of
    // filling the disk, which the reader reports as an I/O error like any other.
    const rlimit limit{64 << 20, 64 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "velqa-zip-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        fail("cannot make the sandbox");
    sandbox = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqa;
    const fs::path package = sandbox / "package.zip";
    const fs::path out = sandbox / "out";
    // Three levels between the sandbox and the target, so a climbing name would land in view.
    const fs::path target = out / "a" / "b" / "target";
    {
        auto file = platform::File::create_for_writing(package);
        if (!file)
            fail("cannot write the package: " + file.error().text());
        if (!file->write_all(std::as_bytes(std::span(data, size))))
            fail("short package write");
    }
    fs::create_directories(target);

    auto file = platform::File::open_for_reading(package);
    if (!file)
        fail("cannot read the package back");
    auto archive = zip::ZipArchive::open(std::move(*file));
    if (archive) {
        auto extracted = archive->extract(target);
        if (!extracted && extracted.error().text().empty())
            fail("an error without text");
    } else if (archive.error().text().empty()) {
        fail("an error without text");
    }

    for (const auto& item : fs::recursive_directory_iterator(sandbox)) {
        const std::string path = fs::relative(item.path(), sandbox).generic_string();
        const bool allowed = path == "package.zip" || path == "out" || path == "out/a" ||
                             path == "out/a/b" || path == "out/a/b/target" ||
                             path.starts_with("out/a/b/target/");
        if (!allowed)
            fail("written outside the target: " + path);
        if (item.is_symlink())
            fail("a link was made: " + path);
    }
    fs::remove_all(out);
    return 0;
}
