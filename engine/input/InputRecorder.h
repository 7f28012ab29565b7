// Keeps every pointer and key event an InputState takes, with the game time of the frame it came in, and
// writes them in the input-script format (InputScript.h): a recorded run, played again with the same seed
// and save, lands every event in the same frame and so plays out the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace ff {

class InputRecorder {
public:
    // The game time events now arriving are stamped with: the unscaled time at the start of the frame,
    // the clock a script is fed by. Call before the frame's events are fed.
    void SetTime(double gameSeconds) { _time = gameSeconds; }

    void Pressed(float x, float y) { Add('d', x, y); }
    void Moved(float x, float y) { Add('m', x, y); }
    void Released() { Add('u', 0.0f, 0.0f); }
    void KeyPressed(Key key);
    // The frame that started at the current time lasted `seconds`.
    void Frame(double seconds) { _events.push_back({_time, 'f', 0.0f, 0.0f, Key::Unknown, seconds}); }

    // The script: `header` lines first (written as comments), then one event a line.
    std::string Script(const std::vector<std::string>& header) const;
    std::size_t size() const { return _events.size(); }

private:
    struct Event {
        double time;
        char kind;  // d(own), m(ove), u(p), k(ey), f(rame)
        float x, y;
        Key key;
        double seconds = 0.0;
    };
    void Add(char kind, float x, float y, Key key = Key::Unknown) { _events.push_back({_time, kind, x, y, key, 0.0}); }

    double _time = 0.0;
    std::vector<Event> _events;
};

}  // namespace ff
