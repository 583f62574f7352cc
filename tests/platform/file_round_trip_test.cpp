// A file written, read back whole and in windows, and cut short, on either host.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/file.h"
#include "platform/file_handle_check.h"
#include "support/scratch_folder.h"
#include "text/path_text.h"

namespace velqa::platform {
namespace {

std::string read_all(File& file) {
    std::string out;
    std::array<std::byte, 3> buffer{};  // small, so reads take several rounds
    for (;;) {
        auto got = file.read(buffer);
        EXPECT_TRUE(got);
        if (!got || *got == 0)
            return out;
        out.append(reinterpret_cast<const char*>(buffer.data()), *got);
    }
}

TEST(File, WritesReadsAndTruncates) {
    velqa::testing::ScratchFolder scratch;
    // A name beyond ASCII, which Windows must be given as UTF-16.
    const auto path = scratch / text::path_from_text("data \u00fc.bin");
    {
        auto file = File::create_for_writing(path);
        ASSERT_TRUE(file) << file.error().text();
        EXPECT_TRUE(testing::stays_in_this_process(*file));
        ASSERT_TRUE(file->write_all("hello, world"));
    }
    {
        auto reader = File::open_for_reading(path);
        ASSERT_TRUE(reader) << reader.error().text();
        EXPECT_TRUE(testing::stays_in_this_process(*reader));
        EXPECT_EQ(*reader->size(), 12u);
        EXPECT_EQ(read_all(*reader), "hello, world");

        std::array<std::byte, 5> window{};
        auto got = reader->read_at(7, window);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(window.data()), *got), "world");
        got = reader->read_at(10, window);  // fewer bytes at the end of the file
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, 2u);
        got = reader->read_at(100, window);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, 0u);
    }

    ASSERT_TRUE(File::create_for_writing(path)->write_all("cut"));
    auto again = File::open_for_reading(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again->size(), 3u);
    EXPECT_EQ(read_all(*again), "cut");
    again->close();

    ASSERT_TRUE(File::create_for_writing(path));
    EXPECT_EQ(*File::open_for_reading(path)->size(), 0u);
}

}  // namespace
}  // namespace velqa::platform
