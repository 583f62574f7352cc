// The layout of a signature appended to a program file, as Linux signs kernel modules: the
// file's own bytes, a DER CMS SignedData over exactly those bytes (detached content), a 12-byte
// record (algorithm 0, hash 0, id type 2 = PKCS#7, signer length 0, key-id length 0, three zero
// bytes, the signature's length as a big-endian 32-bit number), then the marker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velqa::platform::appended_signature {

inline constexpr std::string_view kMarker = "~Module signature appended~\n";
inline constexpr std::size_t kRecordSize = 12;
inline constexpr std::size_t kTrailerSize = kRecordSize + kMarker.size();
// Far above any real signature, so that a damaged record never makes the check read a file whole.
inline constexpr std::uint32_t kMaximumSignatureSize = 1 << 20;

std::array<std::byte, kRecordSize> record_for(std::uint32_t signature_size);
// The signature's size from a sound record; absent for any other record.
std::optional<std::uint32_t> signature_size(std::span<const std::byte, kRecordSize> record);

}  // namespace velqa::platform::appended_signature
