// The program's shell, window and embedded page store, with one page more: it fetches the stored
// files the way the page's own code could (fetch and XMLHttpRequest) and turns green when each
// response carries its content type and the page's origin in Access-Control-Allow-Origin, red
// when one does not, blue when a request fails.
#include <string>

#include "main/application_config.h"
#include "main/embedded_page.h"
#include "platform/console.h"
#include "shell/run.h"

namespace {

constexpr std::string_view probe_path = "headers-probe";

constexpr std::string_view probe_page = R"(<!doctype html>
<html><body style="margin:0;height:100vh;background:#808080"><script>
const expected = {
  "/index.html": "text/html",
  "/assets/index.56284449.js": "text/javascript",
  "/assets/index.44e5dd7f.css": "text/css",
  "/assets/velqa_logo_text.c16ed58c.svg": "image/svg+xml",
  "/vite.svg": "image/svg+xml",
  "/kiosk.svg": "image/svg+xml",
};
const origin = "kiosk://localhost";
function byRequest(path) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("GET", path);
    request.responseType = "blob";
    request.onload = () => resolve(request);
    request.onerror = reject;
    request.send();
  });
}
(async () => {
  let ok = true;
  for (const [path, type] of Object.entries(expected)) {
    const response = await fetch(path);
    const blob = await response.blob();
    ok = ok && blob.type === type && response.headers.get("Content-Type") === type &&
         response.headers.get("Access-Control-Allow-Origin") === origin;
    const request = await byRequest(path);
    ok = ok && request.response.type === type &&
         request.getResponseHeader("Content-Type") === type &&
         request.getResponseHeader("Access-Control-Allow-Origin") === origin;
  }
  document.body.style.background = ok ? "#00ff00" : "#ff0000";
})().catch(() => { document.body.style.background = "#0000ff"; });
</script></body></html>)";

}  // namespace

int main() {
    auto config = velqa::app::application_config();
    config.windows.front().url = std::string(probe_path);
    velqa::shell::AssetServer store = velqa::app::embedded_page_server();
    velqa::shell::AssetServer serve =
        [store](std::string_view address) -> std::optional<velqa::shell::AssetResponse> {
        if (address.ends_with(probe_path))
            return velqa::shell::AssetResponse{std::string(probe_page), "text/html", {}};
        return store(address);
    };
    const velqa::shell::ShellError error =
        velqa::shell::run(velqa::shell::ApplicationBuilder(), std::move(config), std::move(serve));
    velqa::platform::write_stderr(error.debug_form() + "\n");
    return 101;
}
