// The page's committed files, and a store built in the test from paths and stored bytes (a Brotli
// stream, or anything else to stand for a damaged file), through the same perfect-hash search the
// generator uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"

namespace velqa::assets::testing {

struct TestEntry {
    std::string path;
    std::vector<std::uint8_t> stored;
};

std::vector<std::uint8_t> bytes_of(std::string_view text);
std::vector<std::uint8_t> compressed(std::string_view text);

// The bytes of a file of the committed page folder dist/, by its path below it.
std::vector<std::uint8_t> dist_file(std::string_view path);

class TestStore {
  public:
    explicit TestStore(std::vector<TestEntry> entries);
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    const EmbeddedAssets& store() const { return m_store; }

  private:
    std::vector<TestEntry> m_entries;
    std::vector<StoredFile> m_slots;
    std::vector<Displacement> m_displacements;
    EmbeddedAssets m_store;
};

}  // namespace velqa::assets::testing
