/*
 * Holds posted callbacks in one shared queue and runs those that are due from Step. Both Post
 * overloads funnel into Add, which stamps each entry with its due time and the current frame.
 */
#include "engine/core/MainLoopCallbacks.h"

#include <utility>

namespace ff {

MainLoopCallbacks& MainLoopCallbacks::Get() {
    static MainLoopCallbacks queue;
    return queue;
}

void MainLoopCallbacks::Post(double delaySeconds, std::function<void()> callback) {
    Get().Add(false, {}, delaySeconds, std::move(callback));
}

void MainLoopCallbacks::Post(std::weak_ptr<const void> owner, double delaySeconds,
                             std::function<void()> callback) {
    Get().Add(true, std::move(owner), delaySeconds, std::move(callback));
}

void MainLoopCallbacks::Add(bool owned, std::weak_ptr<const void> owner, double delaySeconds,
                            std::function<void()> callback) {
    // A negative delay counts as zero.
    double due = Time::unscaledTime() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
    _entries.push_back({due, Time::frameCount(), owned, std::move(owner), std::move(callback)});
}

size_t MainLoopCallbacks::Pending() {
    return Get()._entries.size();
}

void MainLoopCallbacks::Step(float dt) {
    (void)dt;
    double now = Time::unscaledTime();
    uint64_t frame = Time::frameCount();
    std::vector<Entry> due;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // With zero delay, a callback posted in frame 10 fails 10 < 10 and runs in frame 11 at the
        // earliest. The small tolerance absorbs rounding in the summed times.
        if (it->postedFrame < frame && it->due <= now + 1e-6) {
            due.push_back(std::move(*it));
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    // A callback may post more; those wait for a later frame.
    for (Entry& e : due) {
        // An empty weak_ptr also reports expired, so `owned` keeps ownerless callbacks running.
        // Checking here catches an owner released by an earlier callback.
        if (e.owned && e.owner.expired()) continue;
        e.callback();
    }
}

}  // namespace ff
