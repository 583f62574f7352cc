// velqa-zstd-zip <directory> <package>: writes the directory's tree, in name order, as a ZIP
// package whose file entries are all Zstandard (method 93).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "zip_writer.h"

namespace fs = std::filesystem;
using velqa::zip::testing::WriterEntry;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velqa-zstd-zip <directory> <package>\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> paths;
    // The iterator yields directories as well as files, in no set order.
    for (const auto& item : fs::recursive_directory_iterator(root))
        paths.push_back(item.path());
    // Sorting whole paths puts each directory before its contents, because a path sorts before any
    // longer path that starts with it.
    std::sort(paths.begin(), paths.end());

    std::vector<WriterEntry> entries;
    for (const fs::path& path : paths) {
        // Relative names with forward slashes, as ZIP names use.
        const std::string name = fs::relative(path, root).generic_string();
        if (fs::is_directory(path)) {
            // A directory becomes a name ending in "/" with no data and method 0.
            entries.push_back({name + "/", "", 0});
        } else {
            // Reads the whole file into memory.
            std::ifstream in(path, std::ios::binary);
            entries.push_back(
                {name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, 93});
        }
    }
    // The package is written without Zip64 fields.
    std::ofstream(argv[2], std::ios::binary)
        << velqa::zip::testing::write_zip(entries, velqa::zip::testing::Zip64Fields::No);
    return 0;
}
