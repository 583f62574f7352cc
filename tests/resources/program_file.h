// The program file whose resources are checked (velqa-update.exe), loaded as a data file so that
// its resources can be read without running it. Unloaded when the owner goes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/unique_handle.h"

namespace velqa::resources::testing {

// Where the build put the program; Wine's current drive maps "/" to the host's root.
inline constexpr wchar_t kProgramPath[] = L"" VELQA_UPDATE_PROGRAM;

// Resource types by their numbers: RT_ICON, RT_GROUP_ICON, RT_MANIFEST.
enum class ResourceType : std::uint16_t { Icon = 3, GroupIcon = 14, Manifest = 24 };

struct DataModuleTraits {
    using Handle = void*;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle);
};

class ProgramFile {
  public:
    ProgramFile();

    bool loaded() const { return static_cast<bool>(m_module); }
    // The system's error code when loading failed.
    unsigned long load_error() const { return m_load_error; }

    // One resource's bytes, valid while this object lives; empty when the program has none of
    // that type and number.
    std::span<const std::uint8_t> resource(ResourceType type, std::uint16_t id) const;

    // The numbers of every resource of that type, in the file's order; names that are texts
    // are left out.
    std::vector<std::uint16_t> resource_numbers(ResourceType type) const;

  private:
    platform::UniqueHandle<DataModuleTraits> m_module;
    unsigned long m_load_error = 0;
};

}  // namespace velqa::resources::testing
