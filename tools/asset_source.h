// Writes the C++ source of the program's asset store: each file's Brotli bytes as a constant
// array, the files in their perfect-hash slots, the displacement table, and `embedded_assets()`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "perfect_hash.h"

namespace velqa::tools {

struct CompressedFile {
    std::string path;  // the store's key: "/" + the path below the page's folder
    std::vector<std::uint8_t> brotli;
};

std::string asset_store_source(std::span<const CompressedFile> files, const PerfectHash& hash);

}  // namespace velqa::tools
