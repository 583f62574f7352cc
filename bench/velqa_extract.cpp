// velqa-extract <package> <directory>: opens the package and extracts it, as the updater does.
// velqa-extract --decode-only <package>: decompresses every entry and checks its CRC-32 without
// writing anything, which bounds what any extraction can reach on one core.
#include <cstdio>
#include <span>
#include <string_view>

#include "zip/archive.h"
#include "zip/entry_reader.h"

namespace {

using velqa::Expected;
using velqa::zip::ZipError;

// Goes through the entries in archive order and stops at the first error, which it returns
// unchanged.
Expected<void, ZipError> decode_all(const velqa::zip::ZipArchive& archive) {
    velqa::zip::EntryReader reader(archive.file(), archive.file_size());
    // Accepts every decoded chunk and keeps nothing, so the run costs only reading and decoding.
    const auto discard = [](std::span<const std::byte>) -> Expected<void, ZipError> { return {}; };
    for (const auto& entry : archive.entries()) {
        if (entry.is_directory())
            continue;
        // The local header is read before the data.
        if (auto header = reader.read_local_header(entry); !header)
            return header;
        // Returns null for a method the reader has no decompressor for, which is reported as
        // unsupported.
        auto* decompressor = reader.decompressor_for(entry.method);
        if (decompressor == nullptr) {
            return velqa::unexpected(ZipError::unsupported("Compression method not supported"));
        }
        if (auto read = reader.read_data(entry, *decompressor, discard); !read)
            return read;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Computed before the argc check; the argc == 3 test short-circuits, so argv[1] is only read
    // when it exists.
    const bool decode_only = argc == 3 && std::string_view(argv[1]) == "--decode-only";
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: velqa-extract <package> <directory>\n"
                     "       velqa-extract --decode-only <package>\n");
        return 2;
    }
    // In decode-only mode the package is the second argument, otherwise the first.
    auto file = velqa::platform::File::open_for_reading(decode_only ? argv[2] : argv[1]);
    if (!file) {
        std::fprintf(stderr, "%s\n", file.error().text().c_str());
        return 1;
    }
    auto archive = velqa::zip::ZipArchive::open(std::move(*file));
    if (!archive) {
        std::fprintf(stderr, "%s\n", archive.error().text().c_str());
        return 1;
    }
    // The conditional expression requires extract's result to have a type in common with
    // decode_all's.
    auto done = decode_only ? decode_all(*archive) : archive->extract(argv[2]);
    if (!done) {
        std::fprintf(stderr, "%s\n", done.error().text().c_str());
        return 1;
    }
    return 0;
}
