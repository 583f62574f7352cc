// Shortcuts written by Windows programs, each judged against the published format: the damaged
// ones fail where the format says they stop making sense, whatever other readers make of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/file.h"
#include "shelllink/shell_link.h"

namespace velqa::shelllink {
namespace {

// Copied into the repository with their origins' licences (samples/README.md).
constexpr const char* kSamplesFolder = VELQA_SOURCE_DIR "/tests/shelllink/samples/";

struct SampleCase {
    const char* file;
    std::optional<ShellLinkErrorKind> failure;
    std::optional<std::string> arguments;
    std::size_t extra_blocks;
};

const SampleCase kSamples[] = {
    {"lnkparse3/broken_link_info.lnk", {}, {}, 2},
    {"lnkparse3/console_properties_block.lnk", {}, {}, 6},
    {"lnkparse3/darwin_block.lnk", {}, {}, 2},
    {"lnkparse3/darwin_block_modified.lnk", {}, {}, 2},
    {"lnkparse3/decoding_error.lnk", {}, {}, 2},
    {"lnkparse3/decoding_error2.lnk", {}, "/C .\\WindowsServices\\movemenoreg.vbs", 5},
    {"lnkparse3/decoding_error3.lnk", {}, {}, 2},
    {"lnkparse3/decoding_error4.lnk", {}, {}, 3},
    // Its terminal block was overwritten with the size of a block that is not there.
    {"lnkparse3/extra_data.lnk", ShellLinkErrorKind::Truncated, {}, 0},
    {"lnkparse3/invalid_date.lnk", {}, {}, 2},
    {"lnkparse3/invalid_date2.lnk",
     {},
     "/c ren cfsdaacdfawd\\*.vbss *.vbs &start \\cfsdaacdfawd\\aiasfacoiaksf.vbs&start explorer "
     ".android_secure&exit",
     3},
    {"lnkparse3/invalid_date3.lnk", {}, {}, 2},
    {"lnkparse3/microsoft_example.lnk", {}, {}, 1},
    {"lnkparse3/network_info.lnk", {}, {}, 2},
    // WORKING_DIR counts 1693 characters, which swallow the arguments; the field read next as
    // COMMAND_LINE_ARGUMENTS then runs past the end of the file.
    {"lnkparse3/padded_cli_arguments.lnk", ShellLinkErrorKind::Truncated, {}, 0},
    {"lnkparse3/sample.lnk", {}, {}, 3},
    {"lnkparse3/sample10.lnk", {}, {}, 4},
    {"lnkparse3/sample11.lnk", {}, "no_ipcheck", 2},
    {"lnkparse3/sample12.lnk", {}, "no_resize", 2},
    {"lnkparse3/sample13.lnk", {}, "/c start _ & _\\DeviceManager.exe & exit", 5},
    {"lnkparse3/sample14.lnk", {}, "no_ipcheck no_resize username=05551112233 password=123456", 2},
    {"lnkparse3/sample15.lnk", {}, "no_resize username=05551112233 password=123456", 2},
    {"lnkparse3/sample16.lnk", {}, {}, 2},
    {"lnkparse3/sample17.lnk", {}, {}, 4},
    {"lnkparse3/sample2.lnk", {}, {}, 2},
    {"lnkparse3/sample3.lnk", {}, {}, 1},
    {"lnkparse3/sample4.lnk", {}, {}, 2},
    {"lnkparse3/sample5.lnk", {}, "/b", 1},
    {"lnkparse3/sample6.lnk", {}, "/vendor:youdao%20/P%20%22C:/Youdao/ShoppingAssistant/ie/4.4", 3},
    {"lnkparse3/sample7.lnk", {}, {}, 1},
    {"lnkparse3/sample8.lnk", {}, "no_ipcheck - username=05551112233 password=123456", 2},
    {"lnkparse3/sample9.lnk", {}, "no_ipcheck no_resize", 2},
    // Signatures 0xA000000E and 0xA000000F belong to no block of the format.
    {"lnkparse3/unknown_block.lnk", ShellLinkErrorKind::UnknownExtraBlock, {}, 0},
    // 67 KB of other data follow the terminal block.
    {"lnkparse3/unknown_target.lnk", {}, {}, 0},
    {"plaso/NeroInfoTool.lnk", {}, "-ScParameter=30002  ", 5},
    {"plaso/example.lnk", {}, {}, 3},
    // RELATIVE_PATH holds a lone U+D800.
    {"plaso/unpaired_surrogate.lnk", ShellLinkErrorKind::UndecodableText, {}, 0},
};

TEST(ShellLinkSamples, ReadsEachAsTheFormatHasIt) {
    for (const SampleCase& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        auto file = platform::File::open_for_reading(std::string(kSamplesFolder) + sample.file);
        ASSERT_TRUE(file) << file.error().text();
        const auto link = read_shell_link(*file);
        if (sample.failure) {
            ASSERT_FALSE(link);
            EXPECT_EQ(link.error().kind(), *sample.failure) << link.error().text();
            continue;
        }
        ASSERT_TRUE(link) << link.error().text();
        EXPECT_EQ(link->arguments, sample.arguments);
        EXPECT_EQ(link->extra_data.size(), sample.extra_blocks);
    }
}

TEST(ShellLinkSamples, ReadsTheExampleOfTheFormatsDescription) {
    auto file = platform::File::open_for_reading(std::string(kSamplesFolder) +
                                                 "lnkparse3/microsoft_example.lnk");
    ASSERT_TRUE(file) << file.error().text();
    const auto link = read_shell_link(*file);
    ASSERT_TRUE(link) << link.error().text();
    EXPECT_EQ(link->header.link_flags, 0x0008009Bu);
    EXPECT_EQ(link->header.file_attributes, 0x20u);
    EXPECT_EQ(link->header.show_command, 1u);
    EXPECT_EQ(link->id_list->size(), 189u);
    EXPECT_EQ(link->link_info->size(), 60u);
    EXPECT_EQ(link->relative_path, ".\\a.txt");
    EXPECT_EQ(link->working_dir, "C:\\test");
    EXPECT_FALSE(link->name);
    EXPECT_FALSE(link->arguments);
    ASSERT_EQ(link->extra_data.size(), 1u);
    EXPECT_EQ(link->extra_data[0].signature, 0xA0000003u);
}

}  // namespace
}  // namespace velqa::shelllink
