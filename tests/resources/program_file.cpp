/*
 * Loads the program file as a data file, without running it, so tests can read its embedded
 * resources. m_module owns the handle and DataModuleTraits releases it with FreeLibrary; a failed
 * load keeps GetLastError for load_error. resource returns a span into the loaded module, which
 * stays valid only while the ProgramFile lives. resource_numbers lists the numeric names of one
 * resource type.
 */
#include "program_file.h"

#include <windows.h>

namespace velqa::resources::testing {
namespace {

LPCWSTR type_name(ResourceType type) {
    // Resource types are numbers, passed where a name is expected through MAKEINTRESOURCEW.
    return MAKEINTRESOURCEW(static_cast<std::uint16_t>(type));
}

// Keeps only numeric names, dropping string-named resources, and returns TRUE so the enumeration
// goes on.
BOOL CALLBACK collect_number(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR numbers) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<std::uint16_t>*>(numbers)->push_back(
            static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

}  // namespace

void DataModuleTraits::close(Handle handle) {
    ::FreeLibrary(static_cast<HMODULE>(handle));
}

ProgramFile::ProgramFile()
    : m_module(::LoadLibraryExW(kProgramPath, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    if (!m_module) {
        m_load_error = ::GetLastError();
    }
}

std::span<const std::uint8_t> ProgramFile::resource(ResourceType type, std::uint16_t id) const {
    const auto module = static_cast<HMODULE>(m_module.get());
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type_name(type));
    // Each failed step gives an empty span, which callers treat as a missing resource.
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(bytes), ::SizeofResource(module, found)};
}

std::vector<std::uint16_t> ProgramFile::resource_numbers(ResourceType type) const {
    std::vector<std::uint16_t> numbers;
    ::EnumResourceNamesW(static_cast<HMODULE>(m_module.get()), type_name(type), collect_number,
                         reinterpret_cast<LONG_PTR>(&numbers));
    return numbers;
}

}  // namespace velqa::resources::testing
