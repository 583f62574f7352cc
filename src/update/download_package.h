// Fetches the update package with one GET and saves its body unchanged as one file in the
// temporary directory, named after the final address (after redirects). Prints the
// "Download file" and "Download location" lines once the answer's head is in, creates the file,
// then reads the whole body into memory and writes it in one go. A failed write is printed and
// passed over (the path is still returned); a failed request, file creation or body read is
// returned. The status code is not looked at: an error page is saved like any other body.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/expected.h"
#include "update/updater_error.h"

namespace velqa::update {

boost::asio::awaitable<Expected<std::string, UpdaterError>> download_package(
    std::string address, std::string temporary_directory);

}  // namespace velqa::update
