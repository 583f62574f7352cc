// Extraction: the entries one at a time, each checked in a fixed order (encryption, local
// header, method, name) before anything of it is written, its data then streamed into its file.
#include <string>

#include "text/path_text.h"
#include "zip/archive.h"
#include "zip/entry_name.h"
#include "zip/entry_reader.h"

namespace velqa::zip {

namespace {

class Extractor {
  public:
    Extractor(const platform::File& file, std::uint64_t file_size,
              const std::filesystem::path& directory)
        : m_reader(file, file_size), m_directory(directory) {}

    Expected<void, ZipError> extract(const ZipEntry& entry);

  private:
    Expected<void, ZipError> ensure_parent(const std::filesystem::path& target);

    EntryReader m_reader;
    const std::filesystem::path& m_directory;
    // The directory that the last entry made sure of; entries usually come grouped by folder.
    std::filesystem::path m_known_directory;
};

Expected<void, ZipError> Extractor::extract(const ZipEntry& entry) {
    if (entry.is_encrypted()) {
        return unexpected(ZipError::unsupported("Password required to decrypt file"));
    }
    if (auto header = m_reader.read_local_header(entry); !header)
        return header;
    Decompressor* decompressor = m_reader.decompressor_for(entry.method);
    if (decompressor == nullptr) {
        return unexpected(ZipError::unsupported("Compression method not supported"));
    }
    const std::optional<std::string> relative = enclosed_relative_path(entry.name);
    if (!relative)
        return unexpected(ZipError::invalid("Invalid file path"));
    const std::filesystem::path target =
        relative->empty() ? m_directory : m_directory / text::path_from_text(*relative);

    if (entry.is_directory()) {
        if (auto made = platform::create_directory_with_parents(target); !made) {
            return unexpected(ZipError::io(made.error()));
        }
        m_known_directory = target;
        return {};
    }
    if (auto parent = ensure_parent(target); !parent)
        return parent;
    // Opening truncates an existing file; a link already in the installation is followed, since
    // no entry makes links and the installation's own are not the archive's to judge.
    auto file = platform::File::create_for_writing(target, platform::NewFileUse::Program);
    if (!file)
        return unexpected(ZipError::io(file.error()));
    return m_reader.read_data(
        entry, *decompressor,
        [&file](std::span<const std::byte> chunk) -> Expected<void, ZipError> {
            if (auto written = file->write_all(chunk); !written) {
                return unexpected(ZipError::io(written.error()));
            }
            return {};
        });
}

Expected<void, ZipError> Extractor::ensure_parent(const std::filesystem::path& target) {
    const std::filesystem::path parent = target.parent_path();
    if (parent.empty() || parent == m_known_directory)
        return {};
    if (auto made = platform::create_directory_with_parents(parent); !made) {
        return unexpected(ZipError::io(made.error()));
    }
    m_known_directory = parent;
    return {};
}

}  // namespace

Expected<void, ZipError> ZipArchive::extract(const std::filesystem::path& directory) const {
    Extractor extractor(m_file, m_file_size, directory);
    for (const ZipEntry& entry : m_entries) {
        if (auto extracted = extractor.extract(entry); !extracted)
            return extracted;
    }
    return {};
}

}  // namespace velqa::zip
