/*
 * Serves one fixed HTML waiting page for every address. The returned server ignores its argument,
 * and each call copies the page into a new text/html response whose Access-Control-Allow-Origin
 * header is the shell's asset origin.
 */
#include "main/built_in_page.h"

namespace velqa::app {
namespace {

// The page's script asks once to centre the window and catches a rejected request, so a refusal
// leaves the page unchanged.
constexpr std::string_view page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<title>Kiosk</title>
<style>
html, body { margin: 0; height: 100%; background: transparent; user-select: none; }
#app { height: 100%; box-sizing: border-box; border-radius: 10px; background: #181920;
  color: #b3b4b5; font-family: sans-serif; display: flex; flex-direction: column;
  align-items: center; justify-content: center; }
h3, h4 { margin: 0; font-weight: normal; }
</style>
</head>
<body oncontextmenu="return false">
<div id="app" data-kiosk-drag-region><h3>Bitte warten</h3><br><h4>Der Launcher wird aktualisiert...</h4></div>
<script>
window.__KIOSK_IPC__({cmd: 'window', label: window.__KIOSK_METADATA__.currentWindow.label,
  action: 'center'}).catch(() => {});
</script>
</body>
</html>
)";

}  // namespace

shell::AssetServer built_in_page_server() {
    return [](std::string_view) -> std::optional<shell::AssetResponse> {
        return shell::AssetResponse{
            std::string(page),
            "text/html",
            {{"Access-Control-Allow-Origin", std::string(shell::asset_origin)}}};
    };
}

}  // namespace velqa::app
