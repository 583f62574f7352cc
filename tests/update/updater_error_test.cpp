/*
 * Checks UpdaterError: it moves without throwing, cannot be built from plain text, takes its text
 * from the wrapped OS or HTTP error, and display_error_kind writes that text to a stream,
 * returning false when the stream is already bad.
 */
#include "update/updater_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <type_traits>

namespace velqa::update {
namespace {

static_assert(std::is_nothrow_move_constructible_v<UpdaterError>);
static_assert(!std::is_constructible_v<UpdaterError, std::string>);
static_assert(!std::is_constructible_v<UpdaterError, const char*>);

TEST(UpdaterError, TextIsTheWrappedErrorsOwnText) {
    const auto os = platform::OsError::from_code(ENOENT);
    EXPECT_EQ(error_from_io(os).text(), os.text());

    const http::HttpError http(http::HttpStage::Request, "http://a.test/", "refused");
    const UpdaterError error(http);
    EXPECT_EQ(error.text(), http.text());
    EXPECT_TRUE(std::holds_alternative<HttpKind>(error.kind()));
}

TEST(UpdaterError, DisplayWritesIntoTheSinkAndReportsItsState) {
    const UpdaterError error = error_from_io(platform::OsError::from_description("no text"));
    std::ostringstream sink;
    EXPECT_TRUE(display_error_kind(error.kind(), sink));
    EXPECT_EQ(sink.str(), "no text");

    std::ostringstream failed;
    // A stream with badbit already set makes display_error_kind return false.
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(display_error_kind(error.kind(), failed));
}

}  // namespace
}  // namespace velqa::update
