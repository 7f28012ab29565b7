// A recorded or hand-written run of pointer and key events at game times, fed into an InputState so
// headless runs and tests play the game without a player.
//
// One event per line; '#' starts a comment (whole line or after an event), blank lines are skipped:
//   <gameSeconds> down <x> <y>     press the primary pointer at (x, y)
//   <gameSeconds> move <x> <y>     move it to (x, y)
//   <gameSeconds> up               release it where it is
//   <gameSeconds> key <Name>       a key goes down (names as KeyFromName)
//   <gameSeconds> frame <seconds>  a recorded frame starting then lasted this long (a headless replay runs
//                                  its frames at these lengths, so a window session replays exactly)
// x and y are window pixels with the origin at the bottom-left. Times are seconds of game time, never
// negative, in non-decreasing order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace ff {

class InputScript {
public:
    enum class Kind { Down, Move, Up, KeyPress, Frame };
    // The longest frame a script may hold, in seconds.
    static constexpr double kLongestFrame = 1.0;

    struct Event {
        double time = 0.0;
        Kind kind = Kind::Move;
        float x = 0.0f;
        float y = 0.0f;
        Key key = Key::Unknown;
        double seconds = 0.0;  // Frame: the frame's length
        int line = 0;
    };

    // On failure returns nullopt and sets error to "line N: ..." saying what was expected there.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);

    // Feeds, in order, every event with time <= gameTimeNow that has not been fed yet. Call it after
    // InputState::BeginFrame so the events land in the frame they are due in.
    void Feed(double gameTimeNow, InputState& input);

    const std::vector<Event>& Events() const { return _events; }
    // The recorded frame lengths, in order (empty for a hand-written script).
    std::vector<double> FrameSeconds() const;
    // True once every event has been fed.
    bool Finished() const { return _next >= _events.size(); }

private:
    std::vector<Event> _events;
    std::size_t _next = 0;
};

}  // namespace ff
