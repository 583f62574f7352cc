// Fetches the update package with one GET and saves its body unchanged as one file in the
// temporary directory, named after the final address (after redirects). Writes the
// "Download file" and "Download location" lines once the answer's head is in, creates the file,
// then reads the whole body into memory and writes it in one go. A failed write does not fail the
// download: the path is returned with the write's outcome, which the caller prints. A failed
// request, file creation or body read is returned as the error. The status code is not looked
// at: an error page is saved like any other body.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/expected.h"
#include "platform/os_error.h"
#include "update/line_sink.h"
#include "update/updater_error.h"

namespace velqa::update {

struct DownloadedPackage {
    std::string path;
    // A failed write leaves the file with part of the body, or none of it.
    Expected<void, platform::OsError> written;
};

boost::asio::awaitable<Expected<DownloadedPackage, UpdaterError>> download_package(
    std::string address, std::string temporary_directory, LineSink& lines);

}  // namespace velqa::update
