/*
 * Answers whether a signature and size name an extra-data block of the shell-link format. It looks
 * the signature up in a fixed table and checks the size against that entry's rule: equal for
 * fixed-size kinds, no smaller for variable ones.
 */
#include "shelllink/extra_data.h"

#include <algorithm>
#include <iterator>

namespace velqa::shelllink {
namespace {

enum class Size { Exact, AtLeast };

struct BlockKind {
    std::uint32_t signature;
    std::uint32_t size;
    Size rule;
};

// Sizes count the whole block, its 4-byte size and 4-byte signature fields included, so 0x0C for
// ConsoleFEDataBlock leaves 4 bytes of data.
constexpr BlockKind kBlockKinds[] = {
    {0xA0000001, 0x314, Size::Exact},   // EnvironmentVariableDataBlock
    {0xA0000002, 0xCC, Size::Exact},    // ConsoleDataBlock
    {0xA0000003, 0x60, Size::Exact},    // TrackerDataBlock
    {0xA0000004, 0x0C, Size::Exact},    // ConsoleFEDataBlock
    {0xA0000005, 0x10, Size::Exact},    // SpecialFolderDataBlock
    {0xA0000006, 0x314, Size::Exact},   // DarwinDataBlock
    {0xA0000007, 0x314, Size::Exact},   // IconEnvironmentDataBlock
    {0xA0000008, 0x88, Size::AtLeast},  // ShimDataBlock
    {0xA0000009, 0x0C, Size::AtLeast},  // PropertyStoreDataBlock
    {0xA000000B, 0x1C, Size::Exact},    // KnownFolderDataBlock
    {0xA000000C, 0x0A, Size::AtLeast},  // VistaAndAboveIDListDataBlock
};

}  // namespace

bool is_known_extra_data_block(std::uint32_t signature, std::uint32_t size) {
    const auto kind = std::find_if(std::begin(kBlockKinds), std::end(kBlockKinds),
                                   [&](const BlockKind& k) { return k.signature == signature; });
    if (kind == std::end(kBlockKinds))
        return false;
    // For example, signature 0xA0000009 with size 0x40 passes the AtLeast rule (0x40 >= 0x0C),
    // while an unknown signature fails before any size is compared.
    return kind->rule == Size::Exact ? size == kind->size : size >= kind->size;
}

}  // namespace velqa::shelllink
