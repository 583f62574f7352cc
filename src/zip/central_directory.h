// Finds the end-of-central-directory record (and the ZIP64 one it points to) in the last 65,557
// bytes of an archive file and reads every central-directory record into plain structs. Anything
// that points outside the file, lacks its signature or spans several disks is refused here, so the
// extraction can rely on the records.
#pragma once

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "platform/file.h"
#include "zip/zip_entry.h"
#include "zip/zip_error.h"

namespace velqa::zip {

inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::size_t local_header_size = 30;

Expected<std::vector<ZipEntry>, ZipError> read_central_directory(const platform::File& file,
                                                                 std::uint64_t file_size);

}  // namespace velqa::zip
