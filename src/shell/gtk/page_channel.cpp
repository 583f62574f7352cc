/*
 * Registers a reply-capable script-message handler on the bridge's channel and answers each
 * message on it. A string message is read as a window request, checked against this window's label
 * and its offered commands. An accepted request is carried out through the shared WindowActions
 * and answered with null. A refused one is answered with the reader's error text. The per-window
 * record is created on the heap when the handler is connected and deleted by the connection's
 * destroy notifier.
 */
#include "shell/gtk/page_channel.h"

#include <memory>

#include "shell/page_request.h"
#include "shell/page_scripts.h"

namespace velqa::shell::gtk {
namespace {

// Owned by the signal connection. `actions` is only a reference, so the WindowActions object must
// outlive this handler.
struct Channel {
    std::string label;
    std::vector<WindowCommand> offered;
    WindowActions& actions;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    const auto& channel = *static_cast<Channel*>(data);
    std::string text;
    // A non-string message leaves the text empty, which the reader refuses as not a JSON object,
    // so the page still gets an error reply.
    if (jsc_value_is_string(message)) {
        char* raw = jsc_value_to_string(message);
        text = raw;
        g_free(raw);
    }
    const auto command = read_page_request(text, channel.label, channel.offered);
    if (!command) {
        webkit_script_message_reply_return_error_message(reply, command.error().c_str());
        // Returning TRUE tells WebKit that the reply was given here.
        return TRUE;
    }
    channel.actions.carry_out(*command);
    JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, nothing);
    g_object_unref(nothing);
    return TRUE;
}

}  // namespace

void answer_page_requests(WebKitUserContentManager* content, std::string label,
                          std::vector<WindowCommand> offered, WindowActions& actions) {
    const std::string name(message_channel);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(),
                                                                           nullptr);
    // The detailed signal name limits the handler to messages on this one channel, e.g.
    // "script-message-with-reply-received::kiosk".
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(on_message),
        new Channel{std::move(label), std::move(offered), actions},
        [](gpointer data, GClosure*) { delete static_cast<Channel*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace velqa::shell::gtk
