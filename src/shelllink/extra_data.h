// The extra-data blocks the shell-link format defines, by signature: each has a fixed size, or for
// the variable ones a least size.
#pragma once

#include <cstdint>

namespace velqa::shelllink {

bool is_known_extra_data_block(std::uint32_t signature, std::uint32_t size);

}  // namespace velqa::shelllink
