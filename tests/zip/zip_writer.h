// A small ZIP writer for test fixtures that no tool at hand makes: Zstandard entries (method 93),
// several zstd frames in one entry, ZIP64 fields in the central directory, an AES extra field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqa::zip::testing {

struct WriterEntry {
    std::string name;
    std::string data;
    std::uint16_t method = 0;  // 0 (stored) or 93 (Zstandard)
    int zstd_frames = 1;
    // Written in place of the compressed data, to make a damaged entry.
    std::optional<std::string> raw_data = std::nullopt;
    // Adds the AES extra field (0x9901) that WinZip's encryption writes, without flag bit 0.
    bool aes_extra = false;
};

enum class Zip64Fields { No, Yes };

std::string write_zip(const std::vector<WriterEntry>& entries, Zip64Fields zip64);

}  // namespace velqa::zip::testing
