#include "shell/application.h"

namespace velqa::shell {

ApplicationBuilder::ApplicationBuilder() : m_hook([](Application&) { return SetupResult(); }) {}

ApplicationBuilder& ApplicationBuilder::setup(SetupHook hook) {
    m_hook = std::move(hook);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::command_line(std::vector<std::string> arguments) {
    m_command_line = std::move(arguments);
    return *this;
}

}  // namespace velqa::shell
