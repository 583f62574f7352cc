// The shell's application as its start-up hook sees it, and the builder that collects the hook
// before the shell runs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "shell/application_config.h"
#include "shell/close_gate.h"

namespace velqa::shell {

// What the start-up hook reaches: the configuration and the process's command line as handed
// to the program (the first element is the program's path).
class Application {
  public:
    Application(const ApplicationConfig& config, std::vector<std::string> command_line)
        : m_config(config), m_command_line(std::move(command_line)) {}

    const ApplicationConfig& config() const { return m_config; }
    const std::vector<std::string>& command_line() const { return m_command_line; }

  private:
    const ApplicationConfig& m_config;
    std::vector<std::string> m_command_line;
};

// Success, or a failure text that makes running the shell fail.
using SetupResult = Expected<void, std::string>;
using SetupHook = std::function<SetupResult(Application&)>;

class ApplicationBuilder {
  public:
    // Defaults: a hook that does nothing and reports success, an empty command line, a close
    // gate that lets the window close at once.
    ApplicationBuilder();

    ApplicationBuilder& setup(SetupHook hook);
    ApplicationBuilder& command_line(std::vector<std::string> arguments);
    ApplicationBuilder& close_gate(CloseGate gate);

    SetupHook& hook() { return m_hook; }
    std::vector<std::string>& arguments() { return m_command_line; }
    CloseGate& gate() { return m_close_gate; }

  private:
    SetupHook m_hook;
    std::vector<std::string> m_command_line;
    CloseGate m_close_gate;
};

}  // namespace velqa::shell
