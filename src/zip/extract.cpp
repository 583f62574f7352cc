// Extraction: one entry at a time, its data read through a fixed input buffer, decompressed into
// a fixed output buffer and written from there, so memory stays flat whatever the entry's size.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "zip/archive.h"
#include "zip/byte_reader.h"
#include "zip/central_directory.h"
#include "zip/decompressor.h"
#include "zip/entry_name.h"

namespace velqa::zip {

namespace {

constexpr std::size_t buffer_size = 256 * 1024;
// Local headers may carry more extra data than the central directory's copy; reading a little
// beyond the expected header usually saves a second read for a small entry.
constexpr std::size_t header_slack = 256;

ZipError data_outside_file() {
    return ZipError::invalid("Entry data lies outside the file");
}

class Extractor {
  public:
    Extractor(const platform::File& file, std::uint64_t file_size,
              const std::filesystem::path& directory)
        : m_file(file),
          m_file_size(file_size),
          m_directory(directory),
          m_input(buffer_size),
          m_output(buffer_size) {}

    Expected<void, ZipError> extract(const ZipEntry& entry);

  private:
    Expected<void, ZipError> read_local_header(const ZipEntry& entry);
    Expected<void, ZipError> ensure_parent(const std::filesystem::path& target);
    Expected<void, ZipError> write_data(const ZipEntry& entry, Decompressor& decompressor,
                                        platform::File& target);
    Decompressor* decompressor_for(std::uint16_t method);

    const platform::File& m_file;
    std::uint64_t m_file_size;
    const std::filesystem::path& m_directory;
    std::vector<std::byte> m_input;
    std::vector<std::byte> m_output;
    // The entry's first data bytes, read together with its local header.
    std::span<const std::byte> m_pending;
    std::uint64_t m_data_offset = 0;
    std::array<std::pair<std::uint16_t, std::unique_ptr<Decompressor>>, 4> m_decompressors{};
    std::size_t m_decompressor_count = 0;
    // The directory that the last entry made sure of; entries usually come grouped by folder.
    std::filesystem::path m_known_directory;
};

Expected<void, ZipError> Extractor::extract(const ZipEntry& entry) {
    if (entry.is_encrypted()) {
        return unexpected(ZipError::unsupported("Password required to decrypt file"));
    }
    if (auto header = read_local_header(entry); !header)
        return header;
    Decompressor* decompressor = decompressor_for(entry.method);
    if (decompressor == nullptr) {
        return unexpected(ZipError::unsupported("Compression method not supported"));
    }
    const std::optional<std::string> relative = enclosed_relative_path(entry.name);
    if (!relative)
        return unexpected(ZipError::invalid("Invalid file path"));
    const std::filesystem::path target = relative->empty() ? m_directory : m_directory / *relative;

    if (entry.is_directory()) {
        if (auto made = platform::create_directory_with_parents(target); !made) {
            return unexpected(ZipError::io(made.error()));
        }
        m_known_directory = target;
        return {};
    }
    if (auto parent = ensure_parent(target); !parent)
        return parent;
    auto file = platform::File::create_for_writing(target);
    if (!file)
        return unexpected(ZipError::io(file.error()));
    return write_data(entry, *decompressor, *file);
}

Expected<void, ZipError> Extractor::read_local_header(const ZipEntry& entry) {
    const std::uint64_t wanted =
        std::min<std::uint64_t>({buffer_size,
                                 local_header_size + entry.central_name_and_extra_size +
                                     entry.compressed_size + header_slack,
                                 m_file_size - entry.local_header_offset});
    auto got = m_file.read_at(entry.local_header_offset, std::span(m_input).first(wanted));
    if (!got)
        return unexpected(ZipError::io(got.error()));

    ByteReader header{std::span(m_input).first(*got)};
    const std::uint32_t signature = header.u32();
    header.skip(22);
    const std::uint16_t name_size = header.u16();
    const std::uint16_t extra_size = header.u16();
    if (!header.ok() || signature != local_header_signature) {
        return unexpected(ZipError::invalid("Invalid local file header"));
    }

    // The sizes in the local header are not used: the central directory's are the checked ones.
    const std::uint64_t header_end = local_header_size + name_size + extra_size;
    m_data_offset = entry.local_header_offset + header_end;
    if (m_data_offset > m_file_size || entry.compressed_size > m_file_size - m_data_offset) {
        return unexpected(data_outside_file());
    }
    const std::size_t buffered = *got > header_end ? *got - header_end : 0;
    m_pending = std::span(m_input).subspan(
        header_end < *got ? header_end : 0,
        static_cast<std::size_t>(std::min<std::uint64_t>(buffered, entry.compressed_size)));
    return {};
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

Expected<void, ZipError> Extractor::write_data(const ZipEntry& entry, Decompressor& decompressor,
                                               platform::File& target) {
    if (auto begun = decompressor.begin(); !begun)
        return begun;
    std::span<const std::byte> input = m_pending;
    std::uint64_t next_offset = m_data_offset + input.size();
    std::uint64_t unread = entry.compressed_size - input.size();
    std::size_t output_used = 0;
    uLong crc = crc32_z(0, nullptr, 0);

    for (;;) {
        if (input.empty() && unread > 0) {
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(unread, buffer_size));
            auto got = m_file.read_at(next_offset, std::span(m_input).first(chunk));
            if (!got)
                return unexpected(ZipError::io(got.error()));
            if (*got != chunk)
                return unexpected(data_outside_file());
            input = std::span(m_input).first(chunk);
            next_offset += chunk;
            unread -= chunk;
        }
        const InputEnd end = unread == 0 ? InputEnd::Reached : InputEnd::NotReached;
        auto step = decompressor.run(input, std::span(m_output).subspan(output_used), end);
        if (!step)
            return unexpected(step.error());
        input = input.subspan(step->consumed);
        output_used += step->produced;

        if (step->finished || output_used == m_output.size()) {
            const auto chunk = std::span(m_output).first(output_used);
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size());
            if (auto written = target.write_all(chunk); !written) {
                return unexpected(ZipError::io(written.error()));
            }
            output_used = 0;
        }
        if (step->finished)
            break;
        if (step->consumed == 0 && step->produced == 0) {
            return unexpected(ZipError::decompressor("unexpected end of compressed data"));
        }
    }
    if (crc != entry.crc32) {
        return unexpected(ZipError::io(platform::OsError::from_description("Invalid checksum")));
    }
    return {};
}

Decompressor* Extractor::decompressor_for(std::uint16_t method) {
    for (std::size_t i = 0; i < m_decompressor_count; ++i) {
        if (m_decompressors[i].first == method)
            return m_decompressors[i].second.get();
    }
    auto made = make_decompressor(method);
    if (!made)
        return nullptr;
    m_decompressors[m_decompressor_count] = {method, std::move(made)};
    return m_decompressors[m_decompressor_count++].second.get();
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
