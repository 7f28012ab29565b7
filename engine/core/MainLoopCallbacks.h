// How the local platform services answer: a callback posted here runs on the engine's main loop, in a
// later frame than the one it was posted in and once its delay (unscaled seconds) has passed, so a
// service never calls the game back from inside the game's own call. Callbacks posted with an owner
// are dropped once the owner has gone.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Engine.h"

namespace ff {

class MainLoopCallbacks final : public EngineSystem {
public:
    static MainLoopCallbacks& Get();

    // Runs `callback` in the Callbacks phase of the first frame after this one whose unscaled time has
    // reached now + delaySeconds. Callbacks due in the same frame run in the order they were posted.
    static void Post(double delaySeconds, std::function<void()> callback);
    static void Post(std::weak_ptr<const void> owner, double delaySeconds, std::function<void()> callback);

    // Callbacks still waiting (tests).
    static size_t Pending();

    void Step(float dt) override;
    // What was waiting belonged to the run that ended.
    void OnShutdown() override { _entries.clear(); }

private:
    MainLoopCallbacks() = default;
    void Add(bool owned, std::weak_ptr<const void> owner, double delaySeconds,
             std::function<void()> callback);
    struct Entry {
        double due;
        uint64_t postedFrame;
        bool owned;
        std::weak_ptr<const void> owner;
        std::function<void()> callback;
    };
    std::vector<Entry> _entries;
};

}  // namespace ff
