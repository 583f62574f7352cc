/*
 * Registers the shell's address scheme on a WebKit context and answers each request through an
 * AssetServer that the context owns and deletes when it drops the scheme. A found asset is
 * streamed from memory with status 200, its content type and its extra headers. A missing one
 * finishes the request with a not-found error.
 */
#include "shell/gtk/asset_scheme.h"

#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace velqa::shell::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const auto& assets = *static_cast<AssetServer*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // A null URI is passed to the server as an empty address.
    auto found = assets(uri ? uri : "");
    if (!found) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no file for %s", uri);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The body moves to the heap so the GBytes can borrow its buffer without copying. The free
    // function deletes the string once the last reference to the bytes drops.
    auto* body = new std::string(std::move(found->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The size is read before our reference is dropped; the memory stream keeps its own reference
    // to the bytes.
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), found->content_type.c_str());
    // Headers of our own replace every header of the response, the content type's too: it goes
    // in among them, or scripts of the page see none.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_set_content_type(headers, found->content_type.c_str(), nullptr);
    for (const auto& [name, value] : found->headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void serve_asset_scheme(WebKitWebContext* context, AssetServer assets) {
    const std::string scheme(asset_scheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), answer, new AssetServer(std::move(assets)),
        [](gpointer data) { delete static_cast<AssetServer*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velqa::shell::gtk
