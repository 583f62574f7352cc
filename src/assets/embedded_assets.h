// `EmbeddedAssets`: the page's built files, kept in the program's read-only data as one Brotli
// stream each and found through a perfect hash fixed when the program was built. A path is the
// key as stored: a leading "/" and "/" between its parts, compared exactly. Nothing is set up at
// start and nothing is cached: each read decompresses the whole file into a fresh buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/path_hash.h"

namespace velqa::assets {

struct StoredFile {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
};

class EmbeddedAssets {
  public:
    // `files` in the slots the perfect hash gives them under `hash_key` and `displacements`.
    constexpr EmbeddedAssets(std::uint64_t hash_key, std::span<const Displacement> displacements,
                             std::span<const StoredFile> files)
        : m_hash_key(hash_key), m_displacements(displacements), m_files(files) {}

    // The stored file at exactly `path`, or none.
    const StoredFile* find(std::string_view path) const;

    // The decompressed bytes of the file at `path`; none when it is not stored or its bytes do
    // not decompress (no partial file is ever handed out).
    std::optional<std::vector<std::uint8_t>> read(std::string_view path) const;

    std::span<const StoredFile> files() const { return m_files; }

  private:
    std::uint64_t m_hash_key;
    std::span<const Displacement> m_displacements;
    std::span<const StoredFile> m_files;
};

// The page this program shows, generated from the page's built folder when the program is built.
const EmbeddedAssets& embedded_assets();

}  // namespace velqa::assets
