/*
 * The page scripts are built as exact JavaScript strings, so each test compares against the full
 * text; labels and paths go into them as JSON strings.
 */
#include "shell/page_scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace velqa::shell {
namespace {

// Defining the property with only a value leaves it non-writable, non-enumerable and
// non-configurable, so page code cannot replace the bridge.
TEST(PageScripts, BridgeIsAValueOnlyProperty) {
    EXPECT_EQ(bridge_script(),
              "Object.defineProperty(window,\"__KIOSK_IPC__\",{value:m=>window.webkit."
              "messageHandlers.kiosk.postMessage(JSON.stringify(m))});");
}

TEST(PageScripts, MetadataNamesTheWindowFrozen) {
    EXPECT_EQ(metadata_script("main"),
              "window.__KIOSK_METADATA__=Object.freeze({currentWindow:Object.freeze({label:"
              "\"main\"})});");
    // A label is written as a JSON string, so no text can break out of it.
    EXPECT_NE(metadata_script("a\"b</script>").find(R"("a\"b</script>")"), std::string::npos);
}

TEST(PageScripts, DragSupportIsTheScriptFileAndUsesTheShellsNames) {
    // The file is opened in binary mode so that line endings are compared byte for byte.
    std::ifstream file(VELQA_SOURCE_DIR "/src/shell/scripts/drag_region.js", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(drag_region_script(), source);
    // Both names must occur in the script text, so renaming either constant without changing the
    // script fails here.
    EXPECT_NE(source.find(drag_region_attribute), std::string::npos);
    EXPECT_NE(source.find(bridge_property), std::string::npos);
}

TEST(PageScripts, FileDropDispatchesOneEventWithThePaths) {
    struct Case {
        std::vector<std::string> paths;
        std::string list;
    };
    // Non-ASCII text such as ü passes through unescaped, and an empty list still yields one event
    // carrying [].
    const Case cases[] = {
        {{}, "[]"},
        {{"/tmp/a.txt"}, R"(["/tmp/a.txt"])"},
        {{"/tmp/a b", "/home/ü/x.zip"}, R"(["/tmp/a b","/home/ü/x.zip"])"},
        // Quotes, backslashes and line breaks in a name cannot end the string early.
        {{"/tmp/\"\\\n"}, R"(["/tmp/\"\\\n"])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_drop_script(c.paths),
                  "window.dispatchEvent(new CustomEvent(\"kiosk://file-drop\",{detail:{paths:" +
                      c.list + "}}));");
    }
}

}  // namespace
}  // namespace velqa::shell
