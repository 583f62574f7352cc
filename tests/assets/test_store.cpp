#include "test_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "brotli_encode.h"
#include "perfect_hash.h"

namespace velqa::assets::testing {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> compressed(std::string_view text) {
    auto brotli = tools::brotli_compress(bytes_of(text));
    EXPECT_TRUE(brotli.has_value());
    return brotli.value_or(std::vector<std::uint8_t>{});
}

std::vector<std::uint8_t> dist_file(std::string_view path) {
    const std::string name = std::string(VELQA_SOURCE_DIR) + "/dist/" + std::string(path);
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TestStore::TestStore(std::vector<TestEntry> entries)
    : m_entries(std::move(entries)), m_store(0, {}, {}) {
    std::vector<std::string> paths;
    for (const auto& entry : m_entries)
        paths.push_back(entry.path);
    const auto hash = tools::build_perfect_hash(paths);
    EXPECT_TRUE(hash.has_value());
    if (!hash)
        return;
    for (const std::size_t owner : hash->slot_owner) {
        m_slots.push_back({m_entries[owner].path, m_entries[owner].stored});
    }
    m_displacements = hash->displacements;
    m_store = EmbeddedAssets(hash->key, m_displacements, m_slots);
}

}  // namespace velqa::assets::testing
