// Hands one frame of the device's input to the simulation steps that frame holds (see StepClock): its
// presses, releases and keys go to the first step, and the pointer's movement is shared evenly among the
// steps, each moving the pointer a further part of the way. So a drag reads the same axis at every step
// and moves the cannon as far at 15 frames a second as at 60. A frame that holds no step hands nothing
// on: the device keeps its events for the next frame that does.
#pragma once

#include "engine/input/Input.h"

namespace ff {

class StepInput {
public:
    // What the device did since the last step was fed, for a frame of `steps` steps (at least 1).
    void Begin(const InputState& device, int steps);
    // Feeds step `index` (0 to steps - 1) into `game`, which has had its BeginFrame for the step. The
    // calls go through `game`'s own Pointer... and KeyPressed, so a recorder on it notes each step's part.
    void Feed(int index, InputState& game) const;

private:
    // Where the pointer stands after step `index`'s part of the movement.
    glm::vec2 PositionAfter(int index) const;

    InputState _device;
    int _steps = 1;
};

}  // namespace ff
