// velqa-reg: adds, queries and deletes keys and values of the registry store, through the same
// registry code the updater uses. Exit code 0 on success, 1 when the operation fails or is
// cancelled, 2 on a command line that cannot be used.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <cerrno>

#include "platform/console.h"
#include "platform/posix/registry_name.h"
#include "platform/posix/tools/reg_command_line.h"
#include "platform/posix/tools/reg_data.h"
#include "platform/registry.h"

namespace velqa::platform::reg_tool {
namespace {

// Exit codes beside success: kFailed when an operation fails or is declined, kBadCommandLine when
// the arguments or the data text cannot be used.
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// Prints "ERROR: <what>: <system text>" to standard error and returns kFailed, so that each caller
// can return its result directly.
int fail(const std::string& what, const OsError& error) {
    write_stderr("ERROR: " + what + ": " + error.text() + "\n");
    return kFailed;
}

// Forced confirmation skips the question. Otherwise one line is read and ASCII letters are
// lowercased, so "YES" becomes "yes" and is accepted, while "Yes please" is refused. At end of
// input or on a read error the answer is empty, which counts as No.
bool confirmed(const RegCommand& command, const std::string& question) {
    if (command.confirmation == Confirmation::Forced)
        return true;
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        answer.clear();
    for (char& c : answer)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return answer == "y" || answer == "yes";
}

int cancelled() {
    write_stdout("The operation was cancelled.\n");
    return kFailed;
}

// The unnamed value is shown as "(Default)" in both output and messages.
std::string shown_name(const std::string& name) {
    return name.empty() ? "(Default)" : name;
}

void print_value(const RegistryValue& value) {
    write_stdout("    " + shown_name(value.name) + "    " + type_name(value.type) + "    " +
                 display_data(value.type, value.data) + "\n");
}

// Queried with an empty buffer: a present value answers with its size or with "more data", and
// both succeed. Any error, not-found included, counts as absent.
bool value_exists(const RegistryKey& key, std::string_view name) {
    return static_cast<bool>(key.query_value(name, {}));
}

// The data is parsed before the key is touched, so bad data returns 2 and creates nothing. Missing
// data is parsed as empty text. Without a value name, only the key is created or opened.
int add(const RegCommand& command) {
    std::vector<std::byte> data;
    if (command.value_name) {
        auto parsed = parse_data(command.type, command.data.value_or(""));
        if (!parsed) {
            write_stderr("ERROR: " + parsed.error() + "\n");
            return kBadCommandLine;
        }
        data = std::move(*parsed);
    }
    auto created = create_key_with_full_access(command.root, command.key_path);
    if (!created)
        return fail("cannot open or create " + command.key_display, created.error());
    if (command.value_name) {
        // The question is asked only when a value of that name already exists.
        if (value_exists(created->key, *command.value_name) &&
            !confirmed(command,
                       "Value " + shown_name(*command.value_name) + " exists, overwrite")) {
            return cancelled();
        }
        if (auto set = created->key.set_value(*command.value_name, command.type, data); !set) {
            return fail("cannot write " + shown_name(*command.value_name), set.error());
        }
    }
    write_stdout("The operation completed successfully.\n");
    return 0;
}

// Lists the values of the key, or only the one whose name matches, then the key's subkeys. Subkeys
// are listed only when no value was named.
int query(const RegCommand& command) {
    auto key = open_key_for_reading(command.root, command.key_path);
    if (!key)
        return fail("cannot open " + command.key_display, key.error());
    auto values = key->values();
    if (!values)
        return fail("cannot read " + command.key_display, values.error());
    if (command.value_name) {
        // Names compare through same_name, so a value created as "Path" matches a request for
        // "PATH".
        std::erase_if(*values, [&](const RegistryValue& value) {
            return !registry_name::same_name(value.name, *command.value_name);
        });
        // No matching value is reported as not-found, the same as a missing value.
        if (values->empty()) {
            return fail("cannot read " + shown_name(*command.value_name),
                        OsError::from_code(ENOENT));
        }
    }
    std::vector<std::string> subkeys;
    if (!command.value_name) {
        auto names = key->subkey_names();
        if (!names)
            return fail("cannot list " + command.key_display, names.error());
        subkeys = std::move(*names);
    }
    // Layout: a blank line, the key, one indented line per value, a blank line, then each subkey
    // as its full path.
    write_stdout("\n" + command.key_display + "\n");
    for (const RegistryValue& value : *values)
        print_value(value);
    write_stdout("\n");
    for (const std::string& subkey : subkeys)
        write_stdout(command.key_display + "\\" + subkey + "\n");
    return 0;
}

// Deletes the whole key tree when no value is named. Otherwise it deletes the one value.
int delete_entry(const RegCommand& command) {
    if (!command.value_name) {
        // An empty key path names the root itself.
        if (command.key_path.empty()) {
            write_stderr("ERROR: a root key cannot be deleted\n");
            return kBadCommandLine;
        }
        // Only an existing key is worth a question.
        if (auto key = open_key_for_reading(command.root, command.key_path);
            !key && key.error().code() == ENOENT) {
            return fail("cannot delete " + command.key_display, key.error());
        }
        if (!confirmed(command, "Permanently delete the registry key " + command.key_display)) {
            return cancelled();
        }
        if (auto deleted = delete_key_tree(command.root, command.key_path); !deleted) {
            return fail("cannot delete " + command.key_display, deleted.error());
        }
        write_stdout("The operation completed successfully.\n");
        return 0;
    }
    // Opened for reading first, so that a missing key is not created by the full-access open.
    auto existing = open_key_for_reading(command.root, command.key_path);
    if (!existing)
        return fail("cannot open " + command.key_display, existing.error());
    // A missing value fails before any question is asked.
    if (!value_exists(*existing, *command.value_name)) {
        return fail("cannot delete " + shown_name(*command.value_name), OsError::from_code(ENOENT));
    }
    if (!confirmed(command, "Delete the registry value " + shown_name(*command.value_name))) {
        return cancelled();
    }
    // The value is deleted through a second handle opened with full access. This open happens only
    // after the value was seen and the user confirmed.
    auto key = create_key_with_full_access(command.root, command.key_path);
    if (!key)
        return fail("cannot open " + command.key_display, key.error());
    if (auto deleted = key->key.delete_value(*command.value_name); !deleted) {
        return fail("cannot delete " + shown_name(*command.value_name), deleted.error());
    }
    write_stdout("The operation completed successfully.\n");
    return 0;
}

int run(std::span<const std::string_view> arguments) {
    // A command line that cannot be used prints the error followed by the usage text.
    auto command = parse_command_line(arguments);
    if (!command) {
        write_stderr("ERROR: " + command.error() + "\n" + kUsage);
        return kBadCommandLine;
    }
    switch (command->action) {
        case Action::Add:
            return add(*command);
        case Action::Query:
            return query(*command);
        case Action::Delete:
            return delete_entry(*command);
    }
    // Reached only for an action value outside the three enumerators.
    return kFailed;
}

}  // namespace
}  // namespace velqa::platform::reg_tool

int main(int argc, char** argv) {
    // Skips the program's own name; argc of 0 gives an empty list.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return velqa::platform::reg_tool::run(arguments);
}
