/*
 * Looks files up in the perfect-hash table and decompresses them afresh on each read.
 */
#include "assets/embedded_assets.h"

#include "assets/brotli_decode.h"

namespace velqa::assets {

const StoredFile* EmbeddedAssets::find(std::string_view path) const {
    // Guards the modulo by zero inside slot_of.
    if (m_files.empty() || m_displacements.empty())
        return nullptr;
    const StoredFile& candidate =
        m_files[slot_of(m_hash_key, m_displacements, m_files.size(), path)];
    // Every path hashes to some slot, so only this exact comparison tells apart a path that is not
    // stored.
    return candidate.path == path ? &candidate : nullptr;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::read(std::string_view path) const {
    const StoredFile* file = find(path);
    if (file == nullptr)
        return std::nullopt;
    return brotli_decompress(file->brotli);
}

}  // namespace velqa::assets
