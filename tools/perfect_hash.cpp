/*
 * Searches for a minimal perfect hash over the paths. Under a candidate key, each path's hash is
 * split into parts, and paths are grouped into buckets of about five. Buckets are then placed
 * fullest first, each receiving the first displacement pair that sends all its paths to free
 * slots. If any bucket can't be placed, the next key is tried, up to 4096 keys. The result records
 * the key, each bucket's pair and which path owns each slot.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace velqa::tools {
namespace {

// Average bucket size: 12 paths give (12 + 4) / 5 = 3 buckets.
constexpr std::size_t kPathsPerBucket = 5;
constexpr std::uint64_t kKeysToTry = 4096;

using assets::Displacement;
using assets::HashParts;

// Places one bucket's paths with the first displacement pair that puts them all on free slots.
bool place_bucket(const std::vector<std::size_t>& members, const std::vector<HashParts>& parts,
                  std::vector<std::optional<std::size_t>>& owner, Displacement& chosen) {
    const std::size_t slots = owner.size();
    std::vector<std::size_t> taken;
    // Pairs are tried in row order over slots × slots, so the cost grows with the square of the
    // path count. Taking the first fit keeps the result deterministic.
    for (std::uint32_t d1 = 0; d1 < slots; ++d1) {
        for (std::uint32_t d2 = 0; d2 < slots; ++d2) {
            const Displacement trial{d1, d2};
            taken.clear();
            const bool fits = std::all_of(members.begin(), members.end(), [&](std::size_t m) {
                const std::size_t slot = assets::slot_in(parts[m], trial, slots);
                // A slot fails if an earlier bucket owns it or if another member of this bucket
                // already took it.
                if (owner[slot] || std::find(taken.begin(), taken.end(), slot) != taken.end()) {
                    return false;
                }
                taken.push_back(slot);
                return true;
            });
            if (!fits)
                continue;
            // all_of reached the end, so taken holds one slot per member, in member order.
            for (std::size_t i = 0; i < members.size(); ++i)
                owner[taken[i]] = members[i];
            chosen = trial;
            return true;
        }
    }
    return false;
}

std::optional<PerfectHash> try_key(std::uint64_t key, std::span<const std::string> paths) {
    // There are as many slots as paths, so a successful search fills every slot exactly once.
    const std::size_t slots = paths.size();
    std::vector<HashParts> parts;
    parts.reserve(slots);
    for (const std::string& path : paths) {
        parts.push_back(assets::split_hash(assets::path_hash(key, path)));
    }

    PerfectHash result;
    result.key = key;
    result.displacements.assign((slots + kPathsPerBucket - 1) / kPathsPerBucket, {0, 0});
    std::vector<std::vector<std::size_t>> buckets(result.displacements.size());
    for (std::size_t i = 0; i < slots; ++i) {
        buckets[parts[i].bucket % buckets.size()].push_back(i);
    }
    // The fullest buckets first, while most slots are still free.
    std::vector<std::size_t> order(buckets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    std::vector<std::optional<std::size_t>> owner(slots);
    for (const std::size_t bucket : order) {
        if (buckets[bucket].empty())
            continue;
        if (!place_bucket(buckets[bucket], parts, owner, result.displacements[bucket])) {
            return std::nullopt;
        }
    }
    // Every bucket was placed, each path holds a distinct slot, and the counts match, so each
    // optional holds a value here.
    for (const auto& slot_owner : owner)
        result.slot_owner.push_back(*slot_owner);
    return result;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string> paths) {
    // No paths gives an empty table with key 0.
    if (paths.empty())
        return PerfectHash{};
    // Equal paths hash alike and could never get separate slots.
    if (std::set<std::string>(paths.begin(), paths.end()).size() != paths.size()) {
        return std::nullopt;
    }
    for (std::uint64_t attempt = 1; attempt <= kKeysToTry; ++attempt) {
        // Keys are mix64 of 1, 2, …, so the same paths always yield the same hash.
        if (auto found = try_key(assets::mix64(attempt), paths))
            return found;
    }
    return std::nullopt;
}

}  // namespace velqa::tools
