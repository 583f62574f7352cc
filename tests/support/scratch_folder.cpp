#include "support/scratch_folder.h"

#include <stdexcept>

#include "platform/folders.h"
#include "platform/random.h"

namespace velqa::testing {

namespace fs = std::filesystem;

namespace {

// Read and enter for everyone, so that tests which drop to another user can reach inside.
constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;

}  // namespace

ScratchFolder::ScratchFolder() {
    const fs::path base = platform::temporary_files_folder();
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = base / ("velqa-test-" + platform::random_alphanumeric(10));
        if (fs::create_directory(candidate)) {
            m_path = std::move(candidate);
            fs::permissions(m_path, kOpen);
            return;
        }
    }
    throw std::runtime_error("no free name for a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    // Tests leave read-only entries behind on purpose; open them up before clearing away.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), kOpen, ignored);
    }
    fs::remove_all(m_path, ignored);
}

}  // namespace velqa::testing
