/*
 * Locates an archive's central directory from the end of the file and turns each of its records
 * into a ZipEntry. The end record is searched for backwards through the file's tail, and a ZIP64
 * locator just before it swaps in 64-bit fields. The single-disk and bounds checks run before the
 * directory is read in one piece. Each central header is then parsed in order: its ZIP64 extra
 * field fills in saturated sizes and offsets, and its data range is checked against the file size.
 */
#include "zip/central_directory.h"

#include <algorithm>
#include <array>

#include "base/byte_reader.h"
#include "zip/entry_name.h"

namespace velqa::zip {

namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t central_header_signature = 0x02014b50;

// Fixed parts of the records; the end record plus the longest comment gives the 65,557-byte tail
// that is searched.
constexpr std::size_t end_record_size = 22;
constexpr std::size_t max_comment_size = 65535;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_record_size = 56;
constexpr std::size_t central_header_size = 46;

// Extra-field ids and the general-purpose flag bit compared below; an entry carrying the AES id is
// only marked.
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint16_t aes_extra_id = 0x9901;
constexpr std::uint16_t utf8_name_flag = 0x0800;

// The fields of the end records that the reader needs, widened to the ZIP64 sizes.
struct DirectoryEnd {
    std::uint32_t disk = 0;
    std::uint32_t directory_disk = 0;
    std::uint64_t entries_on_disk = 0;
    std::uint64_t entries = 0;
    std::uint64_t directory_size = 0;
    std::uint64_t directory_offset = 0;
    // Where the end records begin: the directory must lie before this.
    std::uint64_t records_offset = 0;
};

ZipError multi_disk() {
    return ZipError::unsupported("Archive spans several disks");
}

// A read that returns fewer bytes than asked for is reported as a damaged archive rather than an
// I/O error. The whole buffer is allocated before reading.
Expected<std::vector<std::byte>, ZipError> read_exactly(const platform::File& file,
                                                        std::uint64_t offset, std::uint64_t size) {
    std::vector<std::byte> bytes(size);
    auto got = file.read_at(offset, bytes);
    if (!got)
        return unexpected(ZipError::io(got.error()));
    if (*got != size)
        return unexpected(ZipError::invalid("Unexpected end of file"));
    return bytes;
}

Expected<DirectoryEnd, ZipError> find_end_record(const platform::File& file,
                                                 std::uint64_t file_size) {
    const ZipError not_found = ZipError::invalid("Could not find central directory end");
    if (file_size < end_record_size)
        return unexpected(not_found);
    const std::uint64_t tail_size =
        std::min<std::uint64_t>(file_size, end_record_size + max_comment_size);
    const std::uint64_t tail_offset = file_size - tail_size;
    auto tail = read_exactly(file, tail_offset, tail_size);
    if (!tail)
        return unexpected(tail.error());

    // Scans backwards from the last offset that can hold a whole record, so the record nearest the
    // end is tried first. With a 100-byte file, position starts at 79, the first test is at 78 and
    // the last at 0.
    for (std::size_t position = tail_size - end_record_size + 1; position-- > 0;) {
        ByteReader record{std::span(*tail).subspan(position)};
        if (record.u32() != end_signature)
            continue;
        DirectoryEnd end;
        end.disk = record.u16();
        end.directory_disk = record.u16();
        end.entries_on_disk = record.u16();
        end.entries = record.u16();
        end.directory_size = record.u32();
        end.directory_offset = record.u32();
        const std::uint16_t comment_size = record.u16();
        if (comment_size > record.remaining())
            continue;  // a signature inside the comment
        // Offset of the end record in the file, the upper bound the directory is checked against
        // later.
        end.records_offset = tail_offset + position;
        return end;
    }
    return unexpected(not_found);
}

// Replaces the end record's fields by the ZIP64 record's when a locator precedes the end record.
Expected<void, ZipError> apply_zip64_end(const platform::File& file, DirectoryEnd& end) {
    // If there is no room for a locator before the end record, or no locator signature at that
    // place, the classic end record's values stand.
    if (end.records_offset < zip64_locator_size)
        return {};
    const std::uint64_t locator_offset = end.records_offset - zip64_locator_size;
    auto locator_bytes = read_exactly(file, locator_offset, zip64_locator_size);
    if (!locator_bytes)
        return unexpected(locator_bytes.error());
    ByteReader locator(*locator_bytes);
    if (locator.u32() != zip64_locator_signature)
        return {};
    const std::uint32_t record_disk = locator.u32();
    const std::uint64_t record_offset = locator.u64();
    const std::uint32_t disks = locator.u32();
    if (record_disk != 0 || disks > 1)
        return unexpected(multi_disk());
    // The ZIP64 record must end at or before the locator: with the locator at 1000, the record's
    // offset may be at most 944.
    if (record_offset > locator_offset || locator_offset - record_offset < zip64_end_record_size) {
        return unexpected(ZipError::invalid("Invalid ZIP64 end of central directory locator"));
    }

    auto record_bytes = read_exactly(file, record_offset, zip64_end_record_size);
    if (!record_bytes)
        return unexpected(record_bytes.error());
    ByteReader record(*record_bytes);
    if (record.u32() != zip64_end_signature) {
        return unexpected(ZipError::invalid("Invalid ZIP64 end of central directory record"));
    }
    record.skip(8 + 2 + 2);  // record size, versions
    end.disk = record.u32();
    end.directory_disk = record.u32();
    end.entries_on_disk = record.u64();
    end.entries = record.u64();
    end.directory_size = record.u64();
    end.directory_offset = record.u64();
    // From here on the directory must lie before the ZIP64 record rather than before the classic
    // one.
    end.records_offset = record_offset;
    return {};
}

// Takes the 64-bit values of a ZIP64 extra field for the fields that are saturated, in the
// field's fixed order.
bool apply_zip64_extra(std::span<const std::byte> data, ZipEntry& entry, std::uint16_t disk) {
    // Only the saturated fields have values in the extra field, so which reads happen depends on
    // which fields are 0xFFFFFFFF: if only the compressed size is, the first eight bytes are that
    // size. The result is the reader's state after these reads.
    ByteReader field(data);
    if (entry.uncompressed_size == 0xFFFFFFFF)
        entry.uncompressed_size = field.u64();
    if (entry.compressed_size == 0xFFFFFFFF)
        entry.compressed_size = field.u64();
    if (entry.local_header_offset == 0xFFFFFFFF)
        entry.local_header_offset = field.u64();
    if (disk == 0xFFFF)
        field.u32();
    return field.ok();
}

Expected<void, ZipError> parse_extra_fields(std::span<const std::byte> extra, ZipEntry& entry,
                                            std::uint16_t disk) {
    ByteReader fields(extra);
    // Trailing bytes too short for a field header are padding some writers leave; they are ignored.
    while (fields.remaining() >= 4) {
        const std::uint16_t id = fields.u16();
        const std::uint16_t size = fields.u16();
        // A field whose declared size runs past the extra data ends the scan without an error;
        // fields with other ids are skipped.
        if (size > fields.remaining())
            break;
        const auto data = fields.bytes(size);
        if (id == zip64_extra_id && !apply_zip64_extra(data, entry, disk)) {
            return unexpected(ZipError::invalid("Invalid ZIP64 extra field"));
        }
        if (id == aes_extra_id)
            entry.has_aes_extra = true;
    }
    return {};
}

Expected<ZipEntry, ZipError> parse_central_header(ByteReader& directory, std::uint64_t file_size) {
    // Reads the 46 fixed bytes, then the name, extra data and comment. The reader's state is
    // checked once after all of them, so a record cut short by the directory's end fails as a
    // whole.
    if (directory.u32() != central_header_signature) {
        return unexpected(ZipError::invalid("Invalid central directory file header"));
    }
    ZipEntry entry;
    directory.skip(2 + 2);  // versions
    entry.flags = directory.u16();
    entry.method = directory.u16();
    directory.skip(2 + 2);  // time and date, which are not applied
    entry.crc32 = directory.u32();
    entry.compressed_size = directory.u32();
    entry.uncompressed_size = directory.u32();
    const std::uint16_t name_size = directory.u16();
    const std::uint16_t extra_size = directory.u16();
    const std::uint16_t comment_size = directory.u16();
    const std::uint16_t disk = directory.u16();
    directory.skip(2 + 4);  // attributes, which are not applied
    entry.local_header_offset = directory.u32();
    const std::string_view raw_name = directory.text(name_size);
    const auto extra = directory.bytes(extra_size);
    directory.skip(comment_size);
    if (!directory.ok()) {
        return unexpected(ZipError::invalid("Central directory entry extends past the directory"));
    }
    if (auto parsed = parse_extra_fields(extra, entry, disk); !parsed) {
        return unexpected(parsed.error());
    }

    // The data must fit in the file size less one local header. Both checks use subtraction so
    // large offsets cannot overflow: in a 1000-byte file with offset 900, a compressed size above
    // 70 is refused.
    const std::uint64_t data_room =
        file_size < local_header_size ? 0 : file_size - local_header_size;
    if (entry.local_header_offset > data_room ||
        entry.compressed_size > data_room - entry.local_header_offset) {
        return unexpected(ZipError::invalid("Entry data lies outside the file"));
    }
    entry.name = (entry.flags & utf8_name_flag) != 0 ? decode_utf8_name(raw_name)
                                                     : decode_cp437_name(raw_name);
    // Name and extra sizes are each 16-bit, so their sum fits in 32 bits.
    entry.central_name_and_extra_size = std::uint32_t{name_size} + extra_size;
    return entry;
}

}  // namespace

Expected<std::vector<ZipEntry>, ZipError> read_central_directory(const platform::File& file,
                                                                 std::uint64_t file_size) {
    auto end = find_end_record(file, file_size);
    if (!end)
        return unexpected(end.error());
    if (auto zip64 = apply_zip64_end(file, *end); !zip64)
        return unexpected(zip64.error());
    // Any disk number other than 0, or an entry count on this disk that differs from the total, is
    // treated as a spanned archive.
    if (end->disk != 0 || end->directory_disk != 0 || end->entries_on_disk != end->entries) {
        return unexpected(multi_disk());
    }
    if (end->directory_offset > end->records_offset ||
        end->directory_size > end->records_offset - end->directory_offset) {
        return unexpected(ZipError::invalid("Central directory lies outside the file"));
    }
    // Each header takes at least 46 bytes, so a 460-byte directory can claim at most 10 entries;
    // this also bounds the reserve below.
    if (end->entries > end->directory_size / central_header_size) {
        return unexpected(ZipError::invalid("Central directory too small for its entries"));
    }

    auto bytes = read_exactly(file, end->directory_offset, end->directory_size);
    if (!bytes)
        return unexpected(bytes.error());
    ByteReader directory(*bytes);
    std::vector<ZipEntry> entries;
    entries.reserve(end->entries);
    // Headers are read back to back in directory order; bytes after the last counted entry are
    // never looked at.
    for (std::uint64_t i = 0; i < end->entries; ++i) {
        auto entry = parse_central_header(directory, file_size);
        if (!entry)
            return unexpected(entry.error());
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace velqa::zip
