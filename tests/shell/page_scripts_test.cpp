#include "shell/page_scripts.h"

#include <gtest/gtest.h>

namespace velqa::shell {
namespace {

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

TEST(PageScripts, DragSupportChecksTheMarkerOnTheTargetItself) {
    const std::string script = drag_region_script();
    for (const char* part :
         {"e.button!==0", "e.buttons!==1", "t.hasAttribute(\"data-kiosk-drag-region\")",
          "e.preventDefault()", "e.detail===2?'toggleMaximize':'startDragging'",
          "window.__KIOSK_IPC__("}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace velqa::shell
