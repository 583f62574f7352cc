/*
 * Reads one entry's compressed bytes from the archive and pushes them through a decompressor into
 * a sink, computing the CRC-32 of what the sink receives. read_local_header must run first. It
 * reads the header together with as much data as fits, and leaves the data start in m_data_offset
 * and the buffered data prefix in m_pending for read_data. Input and output use fixed 256 KiB
 * buffers, so memory does not grow with entry size. Decompressors are cached by method across
 * entries.
 */
#include "zip/entry_reader.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "zip/central_directory.h"
#include "zip/crc32.h"

namespace velqa::zip {

namespace {

constexpr std::size_t buffer_size = 256 * 1024;
// Local headers may carry more extra data than the central directory's copy; reading a little
// beyond the expected header usually saves a second read for a small entry.
constexpr std::size_t header_slack = 256;

ZipError data_outside_file() {
    return ZipError::invalid("Entry data lies outside the file");
}

}  // namespace

EntryReader::EntryReader(const platform::File& file, std::uint64_t file_size)
    : m_file(file), m_file_size(file_size), m_input(buffer_size), m_output(buffer_size) {}

Expected<void, ZipError> EntryReader::read_local_header(const ZipEntry& entry) {
    // The read is capped by one buffer, by the header plus data plus slack, and by the end of the
    // file. Example: a 1000-byte entry with 40 central name and extra bytes reads
    // local_header_size + 40 + 1000 + 256 bytes when the buffer and file allow.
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
    header.skip(22);  // versions, flags, method, time, CRC and sizes: the central copy counts
    const std::uint16_t name_size = header.u16();
    const std::uint16_t extra_size = header.u16();
    if (!header.ok() || signature != local_header_signature) {
        return unexpected(ZipError::invalid("Invalid local file header"));
    }

    // The data start uses the local header's own name and extra lengths, which may differ from the
    // central copy. The bounds test subtracts from the file size instead of adding, so the sum
    // cannot overflow, and the first test keeps that subtraction from wrapping.
    const std::uint64_t header_end = local_header_size + name_size + extra_size;
    m_data_offset = entry.local_header_offset + header_end;
    if (m_data_offset > m_file_size || entry.compressed_size > m_file_size - m_data_offset) {
        return unexpected(data_outside_file());
    }
    // Bytes read past the header are the data's first bytes. They are clipped to the compressed
    // size so that slack reaching into the next record is never fed to the decompressor. If the
    // read stopped inside the header, m_pending is empty.
    const std::uint64_t buffered = *got > header_end ? *got - header_end : 0;
    m_pending = std::span(m_input).subspan(
        static_cast<std::size_t>(std::min<std::uint64_t>(header_end, *got)),
        static_cast<std::size_t>(std::min(buffered, entry.compressed_size)));
    return {};
}

Expected<void, ZipError> EntryReader::read_data(const ZipEntry& entry, Decompressor& decompressor,
                                                const DataSink& sink) {
    if (auto begun = decompressor.begin(); !begun)
        return begun;
    // Starts from the bytes already buffered with the header, so a small entry may need no further
    // read.
    std::span<const std::byte> input = m_pending;
    std::uint64_t next_offset = m_data_offset + input.size();
    std::uint64_t unread = entry.compressed_size - input.size();
    std::size_t output_used = 0;
    std::uint32_t crc = 0;

    for (;;) {
        // A refill happens only once all current input is consumed, because it overwrites m_input,
        // which any remaining input still points into.
        if (input.empty() && unread > 0) {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(unread, buffer_size));
            auto got = m_file.read_at(next_offset, std::span(m_input).first(chunk));
            if (!got)
                return unexpected(ZipError::io(got.error()));
            // A short read means the file ended before the recorded compressed size.
            if (*got != chunk)
                return unexpected(data_outside_file());
            input = std::span(m_input).first(chunk);
            next_offset += chunk;
            unread -= chunk;
        }
        // Reached is passed only after the last chunk has been read, and it stays set while that
        // chunk is being consumed.
        const InputEnd end = unread == 0 ? InputEnd::Reached : InputEnd::NotReached;
        auto step = decompressor.run(input, std::span(m_output).subspan(output_used), end);
        if (!step)
            return unexpected(step.error());
        input = input.subspan(step->consumed);
        output_used += step->produced;

        // Output goes to the sink when the buffer is full or the stream ends, so the CRC covers
        // exactly the chunks the sink received.
        if (step->finished || output_used == m_output.size()) {
            const auto chunk = std::span<const std::byte>(m_output).first(output_used);
            crc = crc32_update(crc, chunk);
            if (auto taken = sink(chunk); !taken)
                return taken;
            output_used = 0;
        }
        if (step->finished)
            break;
        // A step that neither finished nor moved any byte means the stream cannot go on. Without
        // this check the loop would repeat forever.
        if (step->consumed == 0 && step->produced == 0) {
            return unexpected(ZipError::decompressor("unexpected end of compressed data"));
        }
    }
    // The CRC is compared only after every chunk has reached the sink.
    if (crc != entry.crc32) {
        return unexpected(ZipError::io(platform::OsError::from_description("Invalid checksum")));
    }
    return {};
}

Decompressor* EntryReader::decompressor_for(std::uint16_t method) {
    // Linear search over the cached pairs. Only four methods yield a decompressor, so each new
    // method takes a free slot among the four.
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

}  // namespace velqa::zip
