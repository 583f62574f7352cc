// The stretch in which the installation is being replaced (from the deletion of the old files to
// the end of the extraction). Closing the window then would leave the launcher deleted and the
// new build half written, so a close that comes meanwhile is held back until the stretch ends.
#pragma once

#include <functional>

namespace velqa::update {

// Marks the stretch for as long as it lives.
class ReplacementStretch {
  public:
    ReplacementStretch();
    ~ReplacementStretch();
    ReplacementStretch(const ReplacementStretch&) = delete;
    ReplacementStretch& operator=(const ReplacementStretch&) = delete;
};

bool replacement_in_progress();

// Runs `action` at once when no replacement is in progress, otherwise on the thread that ends
// the stretch, right after it ends.
void when_replacement_ends(std::function<void()> action);

}  // namespace velqa::update
