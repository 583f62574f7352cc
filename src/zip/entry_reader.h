// Reads one entry's data through fixed buffers: checks its local header, then decompresses the
// data chunk by chunk into a sink and compares their CRC-32 with the recorded one at the end.
// The local header's sizes are never used; the central directory's were checked at opening.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "base/expected.h"
#include "platform/file.h"
#include "zip/decompressor.h"
#include "zip/zip_entry.h"
#include "zip/zip_error.h"

namespace velqa::zip {

// Takes each decompressed chunk as it is produced.
using DataSink = std::function<Expected<void, ZipError>(std::span<const std::byte>)>;

class EntryReader {
  public:
    EntryReader(const platform::File& file, std::uint64_t file_size);

    // Checks the entry's local header and finds where its data begin; precedes read_data.
    Expected<void, ZipError> read_local_header(const ZipEntry& entry);
    // Fails with "Invalid checksum" (an I/O error) after the last chunk when the CRC-32 differs.
    Expected<void, ZipError> read_data(const ZipEntry& entry, Decompressor& decompressor,
                                       const DataSink& sink);

    // The decompressor for a method, kept for the next entry of that method; nothing for an
    // unsupported method.
    Decompressor* decompressor_for(std::uint16_t method);

  private:
    const platform::File& m_file;
    std::uint64_t m_file_size;
    std::vector<std::byte> m_input;
    std::vector<std::byte> m_output;
    // The entry's first data bytes, read together with its local header.
    std::span<const std::byte> m_pending;
    std::uint64_t m_data_offset = 0;
    std::array<std::pair<std::uint16_t, std::unique_ptr<Decompressor>>, 4> m_decompressors{};
    std::size_t m_decompressor_count = 0;
};

}  // namespace velqa::zip
