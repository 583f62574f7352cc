// Build-time search for the asset store's perfect hash (see src/assets/path_hash.h): a key and
// one displacement pair per bucket under which every path lands in its own slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/path_hash.h"

namespace velqa::tools {

struct PerfectHash {
    std::uint64_t key = 0;
    std::vector<assets::Displacement> displacements;
    // For each slot, the index (into the given paths) of the path stored there.
    std::vector<std::size_t> slot_owner;
};

// None when two paths are equal, or no key within the search bound separates them.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string> paths);

}  // namespace velqa::tools
