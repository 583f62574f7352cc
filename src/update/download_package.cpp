/*
 * Runs the download as a coroutine: the GET's head fixes the file name, the file is then created,
 * and only after that is the body read and written. The response sits in an optional so the
 * client's scope can close while the response goes on.
 */
#include "update/download_package.h"

#include <optional>

#include "http/client.h"
#include "platform/file.h"
#include "text/join_path.h"
#include "text/path_text.h"
#include "text/quoted.h"
#include "update/package_file_name.h"

namespace velqa::update {

boost::asio::awaitable<Expected<DownloadedPackage, UpdaterError>> download_package(
    std::string address, std::string temporary_directory, LineSink& lines) {
    std::optional<http::Response> response;
    {
        // The client lives until the final answer's head is in.
        auto client = http::Client::create();
        if (!client)
            co_return unexpected(UpdaterError(std::move(client).error()));
        auto answer = co_await client->get(std::move(address));
        if (!answer)
            co_return unexpected(UpdaterError(std::move(answer).error()));
        response.emplace(std::move(*answer));
    }

    const std::string name = package_file_name(response->final_url());
    lines.write("Download file: '" + name + "'\n");
    const std::string path = text::join_path(temporary_directory, name);
    lines.write("Download location: '" + text::quoted_path_form(text::path_from_text(path)) +
                "'\n");

    // Created before the body is read: when it cannot be, the body is never fetched.
    auto file = platform::File::create_for_writing(text::path_from_text(path));
    if (!file)
        co_return unexpected(error_from_io(std::move(file).error()));

    // read_body takes the response by move, so the emptied optional is reset at once.
    auto body = co_await http::Response::read_body(std::move(*response));
    response.reset();
    if (!body)
        co_return unexpected(UpdaterError(std::move(body).error()));

    // The whole body is held in memory and handed to one write_all; its result is stored, not
    // checked.
    co_return DownloadedPackage{path, file->write_all(body->view())};
}

}  // namespace velqa::update
