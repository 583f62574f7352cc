// The program's shell and window with a page that shows what the file-drop event tells it: grey
// until a drop, green when the event lists exactly the expected path, red for any other event.
// Usage: kiosk_drop_page_fixture <expected path>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <string>

#include "main/application_config.h"
#include "platform/console.h"
#include "shell/page_scripts.h"
#include "shell/run.h"

namespace {

std::string js_string(std::string_view text) {
    return boost::json::serialize(boost::json::string(text));
}

std::string page(const std::string& expected_path) {
    return "<!doctype html><html><body style=\"margin:0;height:100vh;background:#808080\">"
           "<script>addEventListener(" +
           js_string(velqa::shell::file_drop_event) +
           ",e=>{const ok=JSON.stringify(e.detail.paths)===JSON.stringify([" +
           js_string(expected_path) +
           "]);document.body.style.background=ok?\"#00ff00\":\"#ff0000\";});"
           "</script></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        velqa::platform::write_stderr("usage: kiosk_drop_page_fixture <expected path>\n");
        return 2;
    }
    const std::string document = page(argv[1]);
    velqa::shell::AssetServer serve = [document](std::string_view) {
        return velqa::shell::AssetResponse{document, "text/html", {}};
    };
    const velqa::shell::ShellError error = velqa::shell::run(
        velqa::shell::ApplicationBuilder(), velqa::app::application_config(), std::move(serve));
    velqa::platform::write_stderr(error.debug_form() + "\n");
    return 101;
}
