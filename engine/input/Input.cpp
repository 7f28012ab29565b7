/*
 * Gathers pointer and key events into one frame's view of the player's input, and translates keys
 * to and from their names. BeginFrame must come before a frame's events, because it wipes the
 * edges, movement and keys that readers then query until the next call. Events that are accepted
 * also go to the recorder, when one is set, in the same window pixels.
 */
#include "engine/input/Input.h"

#include <array>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"

namespace ff {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array<NamedKey, 9> SpecialKeys = {{
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Enter", Key::Enter},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
}};

// KeyName cuts one-character views out of these strings, so their order must match the enum's:
// Key::Num7 is 7 past Key::Num0 and reads "7".
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view Digits = "0123456789";

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

Key KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Relies on A to Z standing in unbroken order in Key: "b" becomes 'B', 1 past 'A', hence
        // Key::B.
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        return Key::Unknown;
    }
    for (const auto& special : SpecialKeys) {
        if (EqualsIgnoreCase(special.name, name)) return special.key;
    }
    return Key::Unknown;
}

std::string_view KeyName(Key key) {
    auto offset = [key](Key first) {
        return static_cast<size_t>(static_cast<int>(key) - static_cast<int>(first));
    };
    if (key >= Key::A && key <= Key::Z) return Letters.substr(offset(Key::A), 1);
    if (key >= Key::Num0 && key <= Key::Num9) return Digits.substr(offset(Key::Num0), 1);
    for (const auto& special : SpecialKeys) {
        if (special.key == key) return special.name;
    }
    return "Unknown";
}

void InputState::BeginFrame() {
    _down = false;
    _up = false;
    _delta = {0.0f, 0.0f};
    _keysDown.clear();
}

// Each step is measured from the last position, so moves add up: 100 to 110 to 125 in one frame
// gives 25.
void InputState::AddMovement(float x, float y) {
    glm::vec2 to{x, y};
    _delta += to - _position;
    _position = to;
}

void InputState::PointerPressed(float x, float y) {
    if (_held) return;
    if (_recorder) _recorder->Pressed(x, y);
    _held = true;
    _down = true;
    _position = {x, y};
}

// Moves count with no button held too, so "Mouse X" also follows a hovering pointer.
void InputState::PointerMoved(float x, float y) {
    if (_recorder) _recorder->Moved(x, y);
    AddMovement(x, y);
}

void InputState::PointerReleased(float x, float y) {
    if (!_held) return;
    if (_recorder) {
        // A script's release happens where the pointer is: a release elsewhere is a move, then the release.
        if (glm::vec2(x, y) != _position) _recorder->Moved(x, y);
        _recorder->Released();
    }
    AddMovement(x, y);
    _held = false;
    _up = true;
}

void InputState::KeyPressed(Key key) {
    if (key == Key::Unknown) return;
    if (_recorder) _recorder->KeyPressed(key);
    _keysDown.insert(key);
}

void InputState::SetWindowSize(int width, int height) {
    // Positive sizes only, because Axis may divide by the width.
    if (width <= 0 || height <= 0) {
        Log::Error("Input: ignoring window size " + std::to_string(width) + "x" + std::to_string(height) +
                   " (width and height must be positive)");
        return;
    }
    _windowWidth = width;
    _windowHeight = height;
}

float InputState::Axis(std::string_view name) const {
    if (name == "Mouse X") {
        // For 3 pixels across a game 540 pixels wide: 3 * 1080 / 540 * 0.05 = 0.3, whatever the
        // window's width.
        const float width = _gameWidth > 0.0f ? _gameWidth : static_cast<float>(_windowWidth);
        return _delta.x * ReferenceWidth / width * AxisScale;
    }
    // The insert reports true only when the name is new to the set, which limits the log to one
    // line per name.
    if (_reportedAxes.insert(std::string(name)).second)
        Log::Error("Input: unknown axis '" + std::string(name) + "' (known: \"Mouse X\")");
    return 0.0f;
}

}  // namespace ff
