// Where a frame's time goes, by step of the frame loop: two probe systems, one first and one last in the
// engine's system list, stamp the clock at each step they are called in; the differences are the steps.
#pragma once

#include <chrono>
#include <cstddef>

#include "engine/core/Engine.h"

namespace fortfall::bench {

class FramePhases {
public:
    using Clock = std::chrono::steady_clock;
    enum Phase {
        Fixed,
        StartsAndUpdates,
        AfterUpdate,
        Routines,
        AfterRoutines,
        DelayedAndDestroys,
        EndFrame,
        kPhases
    };
    static constexpr const char* kNames[kPhases] = {
        "fixed_steps", "starts_updates", "nav_anim", "routines", "tweens", "destroys", "end_of_frame"};

    // Call right after the engine's systems are cleared, before anything adds its own.
    void AttachFirst() { ff::Engine::Get().AddSystem(&_first); }
    // Call once every system the frame uses has added itself.
    void AttachLast() {
        ff::Engine::Get().RemoveSystem(&_last);
        ff::Engine::Get().AddSystem(&_last);
    }
    void Detach() {
        ff::Engine::Get().RemoveSystem(&_first);
        ff::Engine::Get().RemoveSystem(&_last);
    }

    // Frames are measured from just before Tick to just after it.
    void BeginFrame() { _mark = Clock::now(); }
    void EndFrameAt(Clock::time_point end) {
        Add(EndFrame, end - _mark);
        ++_frames;
    }
    double MsPerFrame(int phase) const {
        return _frames ? std::chrono::duration<double, std::milli>(_total[phase]).count() /
                             static_cast<double>(_frames)
                       : 0.0;
    }
    void Reset() {
        for (auto& t : _total) t = {};
        _frames = 0;
    }

private:
    class Probe : public ff::EngineSystem {
    public:
        Probe(FramePhases& owner, bool first) : _owner(owner), _first(first) {}
        void FixedStep(float) override { _owner.Stamp(_first, FramePhases::Fixed); }
        void AfterUpdate(float) override { _owner.Stamp(_first, FramePhases::AfterUpdate); }
        void AfterRoutines(float) override { _owner.Stamp(_first, FramePhases::AfterRoutines); }
        void EndFrame() override { _owner.Stamp(_first, FramePhases::EndFrame); }

    private:
        FramePhases& _owner;
        bool _first;
    };

    void Add(int phase, Clock::duration d) { _total[phase] += d; }

    // The first probe opens a step (the time since the last stamp belongs to the step before it), the last
    // probe closes it.
    void Stamp(bool first, Phase phase) {
        Clock::time_point now = Clock::now();
        if (first) {
            Phase before = phase == Fixed           ? Fixed
                           : phase == AfterUpdate   ? StartsAndUpdates
                           : phase == AfterRoutines ? Routines
                                                    : DelayedAndDestroys;
            // Between two fixed steps nothing else runs; before the first only the clock is advanced.
            if (phase != Fixed) Add(before, now - _mark);
        } else {
            Add(phase, now - _mark);
        }
        _mark = now;
    }

    Probe _first{*this, true};
    Probe _last{*this, false};
    Clock::time_point _mark;
    Clock::duration _total[kPhases] = {};
    long long _frames = 0;
};

}  // namespace fortfall::bench
