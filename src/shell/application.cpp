/*
 * ApplicationBuilder collects the start-up hook, command line and close gate. Each setter replaces
 * the earlier value and returns the builder so calls chain, and the getters hand back mutable
 * references.
 */
#include "shell/application.h"

namespace velqa::shell {

ApplicationBuilder::ApplicationBuilder()
    : m_hook([](Application&) { return SetupResult(); }),
      m_close_gate([](CloseAction close) { close(); }) {}

ApplicationBuilder& ApplicationBuilder::setup(SetupHook hook) {
    m_hook = std::move(hook);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::command_line(std::vector<std::string> arguments) {
    m_command_line = std::move(arguments);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::close_gate(CloseGate gate) {
    m_close_gate = std::move(gate);
    return *this;
}

}  // namespace velqa::shell
