// Turns SDL events into the game's input: the left mouse button or the first touch is the finger, keys go
// down, the window's size is tracked. Positions are flipped to the game's bottom-left origin.
#pragma once

union SDL_Event;

namespace ff {

class InputState;

struct SdlInputResult {
    bool quit = false;
    bool resized = false;
};

class SdlInput {
public:
    // Feeds one event; `windowWidth`/`windowHeight` are the window's size in points.
    SdlInputResult Feed(const SDL_Event& event, InputState& input, int windowWidth, int windowHeight);

private:
    long long _finger = -1;  // the touch that is the finger, while it is down
};

}  // namespace ff
