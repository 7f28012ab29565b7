// The autoplay bot: plays as a person would. It holds the finger, slides the cannon toward the best
// multiplier gate ahead (else toward the nearest standing fort), lifts the finger for a frame when the
// champion charge is full, presses play on the home screen, the way home on the win panel and retry on
// the fail panel.
#pragma once

#include "engine/input/Input.h"

namespace fortfall::app {

class Autoplay {
public:
    // Feeds this frame's pointer events; call after InputState::BeginFrame and before the engine ticks.
    void Step(ff::InputState& input);
    int buttonsPressed() const { return _buttonsPressed; }

private:
    bool PressButton(const char* method, int intArg, bool anyArg);
    float _pointerX = 540.0f;
    float _pointerY = 480.0f;
    bool _lifted = false;
    int _waitFrames = 0;
    int _buttonsPressed = 0;
    double _winSeenAt = -1.0;
    double _failSeenAt = -1.0;
};

}  // namespace fortfall::app
