/*
 * Turns input-script text into a list of timed events and plays that list into an InputState.
 * Parse cuts the text into lines, drops comments, splits each line into tokens and hands them to
 * ParseEvent, which fills one event or says what was wrong. The first bad line ends the parse
 * without a partial script. Feed relies on the time order Parse enforces: it moves a cursor
 * forward through the events and does not go back, so a script object plays once.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Chars.h"

namespace ff {
namespace {

// The tokens are views into the line, so they hold only as long as the text given to Parse does.
// Only spaces and tabs separate them.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave i at start, and no empty token is added for them.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Whole-token, finite numbers only: "1.5x", "nan" and "inf" are not positions or times.
std::optional<double> Number(std::string_view token) {
    double value = 0.0;
    auto [end, ec] = FromChars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A token as an error line shows it: a script may hold a token of megabytes, and the line stays short.
std::string Quoted(std::string_view token) {
    constexpr std::size_t kShown = 40;
    if (token.size() <= kShown) return "'" + std::string(token) + "'";
    return "'" + std::string(token.substr(0, kShown)) + "...' (" + std::to_string(token.size()) + " bytes)";
}

// The range is checked before the cast because converting a double too large for a float is
// undefined: 1e39 is a finite double, yet it is refused here.
std::optional<float> Position(std::string_view token) {
    auto value = Number(token);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

// Formats a time the way it was most likely written, for messages.
std::string Seconds(double value) {
    char buffer[32];
    auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// Parses one line that holds an event; returns an error message without the line prefix.
std::string ParseEvent(const std::vector<std::string_view>& tokens, InputScript::Event& event) {
    // Parse skips lines without tokens, so there is a first token to read here.
    auto time = Number(tokens[0]);
    if (!time) return "expected a time in seconds, got " + Quoted(tokens[0]);
    if (*time < 0.0) return "expected a time of 0 seconds or later, got " + Quoted(tokens[0]);
    event.time = *time;
    if (tokens.size() < 2) return "expected an event (down, move, up or key) after the time";

    std::string_view verb = tokens[1];
    // Cannot wrap below zero, since fewer than two tokens has already returned. Each verb checks
    // this count before it reads tokens[2] or tokens[3].
    size_t arguments = tokens.size() - 2;
    if (verb == "down" || verb == "move") {
        event.kind = verb == "down" ? InputScript::Kind::Down : InputScript::Kind::Move;
        if (arguments != 2) {
            return "expected '" + std::string(verb) + " <x> <y>' with two numbers, got " +
                   std::to_string(arguments) + " argument" + (arguments == 1 ? "" : "s");
        }
        auto x = Position(tokens[2]);
        if (!x) return "expected an x position in pixels, got " + Quoted(tokens[2]);
        auto y = Position(tokens[3]);
        if (!y) return "expected a y position in pixels, got " + Quoted(tokens[3]);
        event.x = *x;
        event.y = *y;
        return {};
    }
    if (verb == "up") {
        event.kind = InputScript::Kind::Up;
        if (arguments != 0) return "expected nothing after 'up', got " + Quoted(tokens[2]);
        return {};
    }
    if (verb == "frame") {
        event.kind = InputScript::Kind::Frame;
        if (arguments != 1) return "expected 'frame <seconds>' with one frame length";
        auto seconds = Number(tokens[2]);
        // A length of 0.016 or exactly 1 passes; 0 and 1.5 are refused.
        if (!seconds || *seconds <= 0.0 || *seconds > InputScript::kLongestFrame)
            return "expected a frame length from 0 to 1 s, got " + Quoted(tokens[2]);
        event.seconds = *seconds;
        return {};
    }
    if (verb == "key") {
        event.kind = InputScript::Kind::KeyPress;
        if (arguments != 1) return "expected 'key <Name>' with one key name";
        event.key = KeyFromName(tokens[2]);
        // Key::Unknown is how a failed name lookup shows, so no script line can yield that key.
        if (event.key == Key::Unknown) {
            return "expected a key name (A-Z, 0-9, Escape, Space, Enter, Tab, Backspace, Left, Right, Up, "
                   "Down), got " + Quoted(tokens[2]);
        }
        return {};
    }
    return "expected an event (down, move, up or key), got " + Quoted(verb);
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int lineNumber = 0;
    size_t pos = 0;
    // With <= a text ending in a newline gets one last empty line, which is skipped. For "a\n" pos
    // goes 0, 2, 3 and the loop ends at 3; an empty text makes one pass and gives a script without
    // events.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Tokens does not count a carriage return as a blank, so with Windows line ends "up\r"
        // would not match its verb. When the line has a comment, the cut above has taken it off
        // already.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tokens = Tokens(line);
        if (tokens.empty()) continue;

        Event event;
        event.line = lineNumber;
        if (std::string message = ParseEvent(tokens, event); !message.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return std::nullopt;
        }
        // Equal times are allowed and keep their line order. Comparing with the last event is
        // enough, as that one was checked against those before it.
        if (!script._events.empty() && event.time < script._events.back().time) {
            const Event& previous = script._events.back();
            error = "line " + std::to_string(lineNumber) + ": expected a time of " + Seconds(previous.time) +
                    " or later (events must be in time order), got " + Quoted(tokens[0]);
            return std::nullopt;
        }
        script._events.push_back(event);
    }
    error.clear();
    return script;
}

// Reads the whole list and not the cursor, so the result is the same before, during and after
// feeding.
std::vector<double> InputScript::FrameSeconds() const {
    std::vector<double> out;
    for (const Event& e : _events) {
        if (e.kind == Kind::Frame) out.push_back(e.seconds);
    }
    return out;
}

void InputScript::Feed(double gameTimeNow, InputState& input) {
    while (_next < _events.size() && _events[_next].time <= gameTimeNow) {
        const Event& event = _events[_next++];
        switch (event.kind) {
        case Kind::Down: input.PointerPressed(event.x, event.y); break;
        case Kind::Move: input.PointerMoved(event.x, event.y); break;
        case Kind::Up: {
            // An up line has no position of its own, so the release takes the pointer's current
            // one, including moves fed earlier in this same call.
            auto at = input.PointerPosition();
            input.PointerReleased(at.x, at.y);
            break;
        }
        case Kind::KeyPress: input.KeyPressed(event.key); break;
        // Nothing to feed, but the cursor must still pass it for Finished to become true.
        case Kind::Frame: break;
        }
    }
}

}  // namespace ff
