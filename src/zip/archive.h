// A ZIP archive over an open file, which it owns and keeps open until it is destroyed. Opening
// reads and checks the whole central directory; extraction then writes the entries below a
// directory, one at a time, streaming each through its decompressor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/expected.h"
#include "platform/file.h"
#include "zip/zip_entry.h"
#include "zip/zip_error.h"

namespace velqa::zip {

class ZipArchive {
  public:
    static Expected<ZipArchive, ZipError> open(platform::File file);

    const std::vector<ZipEntry>& entries() const { return m_entries; }
    // The archive's file, for reading single entries (see entry_reader.h).
    const platform::File& file() const { return m_file; }
    std::uint64_t file_size() const { return m_file_size; }

    // Writes every entry below `directory` in central-directory order: directory entries as
    // directories, every other entry as a plain file (missing parents created, an existing file
    // overwritten), its CRC-32 checked once its data are written. Times and attributes are not
    // applied and no link is ever made. The first failure ends the extraction; what was written
    // before it stays.
    Expected<void, ZipError> extract(const std::filesystem::path& directory) const;

  private:
    ZipArchive(platform::File file, std::uint64_t file_size, std::vector<ZipEntry> entries)
        : m_file(std::move(file)), m_file_size(file_size), m_entries(std::move(entries)) {}

    platform::File m_file;
    std::uint64_t m_file_size;
    std::vector<ZipEntry> m_entries;
};

}  // namespace velqa::zip
