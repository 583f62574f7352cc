// Resolves arbitrary request addresses against the embedded page. Beyond the sanitizers' checks
// it asserts what the resolution promises: a path that is never empty, a key with a leading "/",
// no empty part and no backslash, and an answer for every address, since the page document is
// always there to fall back on.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/asset_path.h"
#include "assets/embedded_assets.h"
#include "assets/serve_asset.h"

namespace {

int quiet_stderr = -1;

// The fallback line for each unknown path would flood the fuzzer's own output.
velqa::assets::AssetResponse serve_quietly(std::string_view address) {
    const int saved = ::dup(2);
    ::dup2(quiet_stderr, 2);
    auto response = velqa::assets::serve_asset(velqa::assets::embedded_assets(), address);
    ::dup2(saved, 2);
    ::close(saved);
    return response;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quiet_stderr = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return quiet_stderr < 0 ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqa::assets;
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const std::string path = request_path(address);
    if (path.empty())
        __builtin_trap();
    const std::string key = asset_key(path);
    if (!key.starts_with('/') || key.find('\\') != std::string::npos ||
        key.find("//") != std::string::npos || (key.size() > 1 && key.ends_with('/'))) {
        __builtin_trap();
    }
    if (const StoredFile* file = embedded_assets().find(key); file && file->path != key)
        __builtin_trap();
    const AssetResponse response = serve_quietly(address);
    if (response.status != 200 || response.body.empty() || response.mime_type.empty())
        __builtin_trap();
    return 0;
}
