// The perfect hash of the asset store, shared by the build-time generator and the lookup: one
// keyed hash of the path picks a bucket, the bucket's displacement pair picks the slot. The
// generator searches for a key and displacements under which every path gets its own slot; the
// lookup then costs one hash, one table step and one exact comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velqa::assets {

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

constexpr std::uint64_t mix64(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

// FNV-1a over the bytes, started from the mixed key and mixed again, so that every bit of the
// result depends on every byte and on the key.
constexpr std::uint64_t path_hash(std::uint64_t key, std::string_view path) {
    std::uint64_t hash = mix64(key ^ 0xcbf29ce484222325ULL);
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return mix64(hash ^ path.size());
}

// Three parts of one hash: the bucket (top bits) and two independent terms for the slot.
struct HashParts {
    std::uint64_t bucket;
    std::uint64_t f1;
    std::uint64_t f2;
};

constexpr HashParts split_hash(std::uint64_t hash) {
    return {hash >> 43, (hash >> 21) & 0x3fffff, hash & 0x1fffff};
}

constexpr std::size_t slot_in(const HashParts& parts, const Displacement& displacement,
                              std::size_t slots) {
    return static_cast<std::size_t>((parts.f2 + parts.f1 * displacement.d1 + displacement.d2) %
                                    slots);
}

// The slot of `path` in a table of `slots` entries (which must not be empty).
constexpr std::size_t slot_of(std::uint64_t key, std::span<const Displacement> displacements,
                              std::size_t slots, std::string_view path) {
    const HashParts parts = split_hash(path_hash(key, path));
    return slot_in(parts, displacements[parts.bucket % displacements.size()], slots);
}

}  // namespace velqa::assets
