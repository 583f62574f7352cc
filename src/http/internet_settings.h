// The proxy values of the current user's Internet settings (key
// "Software\Microsoft\Windows\CurrentVersion\Internet Settings" under the current user's root,
// opened for reading): ProxyEnable as a number and ProxyServer as text. A value that is missing,
// of another type or unreadable counts as absent.
#pragma once

#include "http/proxy_settings.h"

namespace velqa::http {

InternetSettings read_internet_settings();

}  // namespace velqa::http
