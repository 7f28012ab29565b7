// The phases of a frame, in the order they run; the same with a window and headless. The platform samples
// input before Engine::Tick and draws after it; Tick runs everything in between.
#pragma once

#include <cstdint>

namespace ff {

enum class FramePhase : uint8_t {
    Input,         // the platform samples the pointer and keys (before Tick)
    Contacts,      // fixed steps for the scaled time accumulated: overlaps found, beginnings dispatched
    Starts,        // Start of components enabled since the last frame
    Updates,       // Update of every active component, in creation order (canvases handle taps here)
    PathAgents,    // the crowd moves path agents; transforms follow
    Animators,     // clips advance, their events call methods
    Routines,      // routines whose wait has ended resume
    Tweens,        // tweens advance; completion callbacks run
    Callbacks,     // platform services answer on the main loop
    DelayedCalls,  // Invoke calls and Destroy(object, seconds) fall due
    Destroys,      // end-of-frame destroys, then a pending scene load
    Audio,         // the sound backend advances (unscaled time)
    Camera,        // virtual cameras blend and shake
    Saves,         // the save store lands and tidies what the frame wrote
    Draw,          // the platform draws the frame (after Tick)
    Count
};

constexpr int kFramePhaseCount = static_cast<int>(FramePhase::Count);

// "path_agents" and so on: names for profiles and logs.
const char* FramePhaseName(FramePhase phase);

}  // namespace ff
