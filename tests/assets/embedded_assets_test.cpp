/*
 * Tests the embedded page assets and the parts they depend on. They check that the built store
 * holds exactly the expected page files and returns their bytes, that lookup matches only exact
 * paths, and that the perfect-hash builder gives every key its own slot and refuses duplicates.
 * They also check that Brotli decoding accepts only one complete stream. TestStore builds a store
 * from given entries, so the hash is also tried on key sets other than the pages.
 */
#include "assets/embedded_assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/brotli_decode.h"
#include "perfect_hash.h"
#include "test_store.h"

namespace velqa::assets {
namespace {

using testing::bytes_of;
using testing::compressed;
using testing::dist_file;
using testing::TestEntry;
using testing::TestStore;

// The paths the build is expected to embed. The first test requires the store to hold these and no
// others.
const std::vector<std::string> kPagePaths{
    "/index.html",
    "/assets/index.56284449.js",
    "/assets/index.44e5dd7f.css",
    "/assets/velqa_logo_text.c16ed58c.svg",
    "/vite.svg",
    "/kiosk.svg",
};

TEST(EmbeddedAssets, HoldsExactlyThePageFilesAsBuilt) {
    const EmbeddedAssets& store = embedded_assets();
    EXPECT_EQ(store.files().size(), kPagePaths.size());
    for (const std::string& path : kPagePaths) {
        const StoredFile* file = store.find(path);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(file->path, path);
        // read() must give back the same bytes as the built file, which dist_file looks up without
        // the leading slash.
        EXPECT_EQ(store.read(path), dist_file(path.substr(1))) << path;
    }
}

TEST(EmbeddedAssets, FindsOnlyExactPaths) {
    const EmbeddedAssets& store = embedded_assets();
    // Near misses must all fail: a missing or doubled slash, other case, a shorter suffix, a
    // trailing slash, a directory prefix, empty text and the root.
    for (const char* miss : {"index.html", "/Index.html", "/index.htm", "/index.html/",
                             "//index.html", "/assets", "/assets/", "", "/"}) {
        EXPECT_EQ(store.find(miss), nullptr) << miss;
        EXPECT_EQ(store.read(miss), std::nullopt) << miss;
    }
    // The length of 10 keeps the trailing NUL, so a match must compare the whole length and not
    // stop at the NUL.
    EXPECT_EQ(store.find(std::string_view("/vite.svg\0", 10)), nullptr);
}

// Key sets that stress the search: one path, paths a byte apart, many paths, empty texts.
TEST(PerfectHash, GivesEveryPathItsOwnSlot) {
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("/file/" + std::to_string(i));
    const std::vector<std::vector<std::string>> key_sets{
        {"/index.html"}, kPagePaths, many, {"/a", "/b", "/ab", "/ba", "/aa"}, {"", "/"},
    };
    for (const auto& paths : key_sets) {
        std::vector<TestEntry> entries;
        for (const auto& path : paths)
            entries.push_back({path, bytes_of(path)});
        const TestStore test_store(entries);
        const EmbeddedAssets& store = test_store.store();
        ASSERT_EQ(store.files().size(), paths.size());
        for (const auto& path : paths) {
            const StoredFile* file = store.find(path);
            ASSERT_NE(file, nullptr) << path;
            EXPECT_EQ(file->path, path);
            // TestStore keeps each entry's bytes as given, so the brotli field is compared with
            // the raw path bytes.
            EXPECT_EQ(std::vector<std::uint8_t>(file->brotli.begin(), file->brotli.end()),
                      bytes_of(path));
        }
        // Misses include the key one past the 300 generated ones and a path with a trailing space,
        // so a slot's stored path must still be compared with the key.
        for (const char* miss : {"/c", "/file/300", "/index.html ", "x"}) {
            EXPECT_EQ(store.find(miss), nullptr) << miss;
        }
    }
}

TEST(PerfectHash, RefusesAPathNamedTwice) {
    const std::vector<std::string> twice{"/a", "/b", "/a"};
    // A repeated path makes building return nothing.
    EXPECT_EQ(tools::build_perfect_hash(twice), std::nullopt);
}

TEST(EmbeddedAssets, AnEmptyStoreFindsNothing) {
    const TestStore test_store({});
    EXPECT_EQ(test_store.store().find("/index.html"), nullptr);
}

TEST(BrotliDecompress, TakesOnlyOneWholeStream) {
    const std::string text(100000, 'x');
    const std::vector<std::uint8_t> good = compressed(text + "end");
    EXPECT_EQ(brotli_decompress(good), bytes_of(text + "end"));
    // An empty text must decode to an empty vector, which differs from the nullopt returned on
    // failure.
    EXPECT_EQ(brotli_decompress(compressed("")), std::vector<std::uint8_t>{});

    // Both a stream cut by one byte and a stream with one stray byte appended must fail, so
    // decoding has to end exactly at the end of the input.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    const std::vector<std::vector<std::uint8_t>> damaged{
        {}, cut, trailing, bytes_of("not a brotli stream at all"), {0xff, 0xff, 0xff, 0xff},
    };
    for (const auto& bytes : damaged) {
        EXPECT_EQ(brotli_decompress(bytes), std::nullopt) << bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace velqa::assets
