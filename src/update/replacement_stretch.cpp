/*
 * Keeps a process-wide count of live ReplacementStretch objects and a queue of actions held until
 * that count drops to zero, all guarded by one mutex.
 */
#include "update/replacement_stretch.h"

#include <mutex>
#include <vector>

namespace velqa::update {
namespace {

// Shared by the update task and the window's close handling, the one state both must see.
struct StretchState {
    std::mutex lock;
    int active = 0;
    std::vector<std::function<void()>> waiting;
};

StretchState& state() {
    static StretchState instance;
    return instance;
}

}  // namespace

ReplacementStretch::ReplacementStretch() {
    const std::lock_guard guard(state().lock);
    ++state().active;
}

ReplacementStretch::~ReplacementStretch() {
    std::vector<std::function<void()>> ready;
    {
        const std::lock_guard guard(state().lock);
        // Only the last stretch to end takes the queue, so nested or overlapping stretches release
        // the held actions once.
        if (--state().active == 0)
            ready.swap(state().waiting);
    }
    // The actions run after the lock is released, so an action may call back into these functions
    // without deadlocking on the mutex.
    for (auto& action : ready)
        action();
}

bool replacement_in_progress() {
    const std::lock_guard guard(state().lock);
    return state().active > 0;
}

void when_replacement_ends(std::function<void()> action) {
    {
        const std::lock_guard guard(state().lock);
        if (state().active > 0) {
            state().waiting.push_back(std::move(action));
            return;
        }
    }
    action();
}

}  // namespace velqa::update
