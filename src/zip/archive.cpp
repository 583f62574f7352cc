/*
 * Opening takes the file's size, reads and checks the central directory against it, and only then
 * builds the archive, handing it the file.
 */
#include "zip/archive.h"

#include "zip/central_directory.h"

namespace velqa::zip {

Expected<ZipArchive, ZipError> ZipArchive::open(platform::File file) {
    auto size = file.size();
    if (!size)
        return unexpected(ZipError::io(size.error()));
    auto entries = read_central_directory(file, *size);
    if (!entries)
        return unexpected(entries.error());
    return ZipArchive(std::move(file), *size, std::move(*entries));
}

}  // namespace velqa::zip
