// What a directory listing gives, read to its end: each name (in the host's own form) with its
// kind. A failure to open or to read, or a name given twice, fails the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/directory.h"

namespace velqa::platform::testing {

inline std::map<std::filesystem::path::string_type, EntryKind> listed_entries(
    const std::filesystem::path& folder) {
    std::map<std::filesystem::path::string_type, EntryKind> entries;
    auto listing = DirectoryListing::open(folder);
    EXPECT_TRUE(listing) << listing.error().text();
    if (!listing)
        return entries;
    for (;;) {
        auto entry = listing->next();
        EXPECT_TRUE(entry);
        if (!entry || !*entry)
            return entries;
        EXPECT_TRUE(entries.emplace((*entry)->name.native(), (*entry)->kind).second);
    }
}

}  // namespace velqa::platform::testing
