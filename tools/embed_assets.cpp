// velqa_embed_assets <output.cpp> <page folder> <file>...
// Compresses each named file of the page's built folder with Brotli and writes the C++ source of
// the program's asset store, keyed by "/" + the file's path below the folder. The output depends
// only on the files' paths and bytes, never on their order on the command line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "asset_source.h"
#include "brotli_encode.h"
#include "perfect_hash.h"

namespace {

namespace fs = std::filesystem;
using velqa::tools::CompressedFile;

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

int fail(const std::string& message) {
    std::cerr << "velqa_embed_assets: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return fail("usage: velqa_embed_assets <output.cpp> <page folder> <file>...");
    const fs::path output = argv[1];
    const fs::path root = fs::absolute(argv[2]).lexically_normal();

    std::vector<CompressedFile> files;
    for (int i = 3; i < argc; ++i) {
        const fs::path file = fs::absolute(argv[i]).lexically_normal();
        const fs::path below = file.lexically_relative(root);
        if (below.empty() || *below.begin() == "..") {
            return fail("not inside the page folder: " + file.string());
        }
        const auto bytes = read_file(file);
        if (!bytes)
            return fail("cannot read " + file.string());
        auto brotli = velqa::tools::brotli_compress(*bytes);
        if (!brotli)
            return fail("cannot compress " + file.string());
        files.push_back({"/" + below.generic_string(), std::move(*brotli)});
    }
    std::sort(files.begin(), files.end(),
              [](const CompressedFile& a, const CompressedFile& b) { return a.path < b.path; });

    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.path);
    const auto hash = velqa::tools::build_perfect_hash(paths);
    if (!hash)
        return fail("no perfect hash separates the paths (is one named twice?)");

    const std::string source = velqa::tools::asset_store_source(files, *hash);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out)
        return fail("cannot write " + output.string());
    return 0;
}
