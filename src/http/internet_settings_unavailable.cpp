// Stand-in while this host's registry layer is not built: no stored proxy settings.
#include "http/internet_settings.h"

namespace velqa::http {

InternetSettings read_internet_settings() {
    return {};
}

}  // namespace velqa::http
