// The game's main loop, the same with a window and headless: sample input (device, script, bot), run one
// engine frame, draw it, and stop on the player's quit or the run's limits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Options.h"
#include "engine/input/Input.h"

namespace fortfall::app {

// What the loop needs from where it runs.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Feeds device events into `input`; false once the player has closed the game.
    virtual bool PumpEvents(ff::InputState& input) = 0;
    // Seconds this frame covers: the fixed frame time headless, the real time elapsed in a window (the
    // loop's step clock cuts it into steps and caps what one frame may hold).
    virtual double FrameSeconds() = 0;
    virtual void Present() {}
    // Frame lengths a replay is to run at, in order; hosts with a clock of their own ignore them.
    virtual void UseFrameSeconds(std::vector<double> seconds) { (void)seconds; }
    // Runs `frame` once per frame until it returns false, then `finish` (the quit, the report), whose
    // status it returns. A browser calls `frame` once per animation frame instead, `finish` when it has
    // returned false, and never returns here (the page's script owns the loop).
    virtual int RunFrames(const std::function<bool()>& frame, const std::function<int()>& finish) {
        while (frame()) {
        }
        return finish();
    }
    virtual bool Screenshot(const std::string& path, std::string& error) {
        (void)path;
        error = "screenshots need a window (or an offscreen renderer)";
        return false;
    }
};

// Runs the game; returns the process exit status.
int RunGame(const Options& options, FrameHost& host);
// Asks a running game to end as a player's quit does (from a signal handler: only sets a flag).
void RequestStop();
int CheckScenes(const Options& options);

}  // namespace fortfall::app
