// Adds the fixtures that the zip writer makes to the fixture directory that make_fixtures.py
// filled (it reads that script's tree for the file contents).
#include <fstream>
#include <iostream>
#include <iterator>

#include "zip_writer.h"

using velqa::zip::testing::write_zip;
using velqa::zip::testing::WriterEntry;
using velqa::zip::testing::Zip64Fields;

namespace {

// Reads the whole file as raw bytes. A file that can't be opened yields an empty string, which
// main takes as a missing tree.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes in binary mode; nothing reports a failed open or write.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_fixtures <fixture directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string hello = read_file(dir + "/tree/hello.txt");
    const std::string big = read_file(dir + "/tree/big.bin");
    if (hello.empty() || big.empty()) {
        std::cerr << "write_fixtures: the tree of make_fixtures.py is missing\n";
        return 1;
    }

    // The "dir/" entry is stored with no data. empty.txt is a zero-byte Zstandard entry, for which
    // zstd_frames still emits one frame.
    write_file(dir + "/zstd.zip", write_zip({{"hello.txt", hello, 93},
                                             {"dir/", "", 0},
                                             {"dir/big.bin", big, 93},
                                             {"empty.txt", "", 93}},
                                            Zip64Fields::No));
    write_file(dir + "/hello_zstd.zip", write_zip({{"hello.txt", hello, 93}}, Zip64Fields::No));
    // big.bin is split into 3 zstd frames and hello.txt into 4, so a reader must continue across
    // frame boundaries inside one entry.
    write_file(dir + "/zstd_frames.zip",
               write_zip({{"big.bin", big, 93, 3}, {"hello.txt", hello, 93, 4}}, Zip64Fields::No));
    // raw_data replaces the compressed bytes, but the CRC and uncompressed size still come from
    // hello. Only decompression should fail.
    write_file(
        dir + "/zstd_corrupt.zip",
        write_zip({{"hello.txt", hello, 93, 1, std::string("not a zstd frame")}}, Zip64Fields::No));
    // Method 99 with the AES extra field, but the entry data is written as is and no encryption
    // flag is set.
    WriterEntry aes{"hello.txt", hello, 99};
    aes.aes_extra = true;
    write_file(dir + "/aes.zip", write_zip({aes}, Zip64Fields::No));
    // hello.txt is stored (method 0). The central records carry 0xFFFFFFFF placeholders with ZIP64
    // extra fields, and ZIP64 end records are added.
    write_file(dir + "/zip64_central.zip",
               write_zip({{"hello.txt", hello, 0}, {"big.bin", big, 93}}, Zip64Fields::Yes));
    return 0;
}
