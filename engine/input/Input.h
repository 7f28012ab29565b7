// What the player did this frame: the primary pointer (left mouse button or first touch), the
// horizontal pointer axis and the keys that went down. Fed once per frame by SDL or by a script.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace ff {

enum class Key {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Space, Enter, Tab, Backspace, Left, Right, Up, Down,
};

// "A".."Z", "0".."9", "Escape", "Space", "Enter", "Tab", "Backspace", "Left", "Right", "Up", "Down";
// letters and names match in any case. Anything else gives Key::Unknown.
Key KeyFromName(std::string_view name);
// The canonical name KeyFromName accepts ("B", "7", "Escape"); "Unknown" for Key::Unknown.
std::string_view KeyName(Key key);

class InputState {
public:
    // The reference canvas the game's layout and axis tuning are made for.
    static constexpr float ReferenceWidth = 1080.0f;
    static constexpr float ReferenceHeight = 1920.0f;
    // "Mouse X" = pointer dx converted to reference-canvas pixels (dx * 1080 / game width), times this.
    // So a deliberate drag of 2 window pixels per frame in a 540 px wide window reads 0.2, clearing the
    // game's 0.1 dead zone, and the same physical swipe reads the same on any window width.
    static constexpr float AxisScale = 0.05f;

    // Starts a frame: clears the went-down/went-up edges, the keys of the last frame and the axis delta.
    // Held state and position carry over.
    void BeginFrame();

    // Events, in window pixels with the origin at the bottom-left (the backend flips SDL's y).
    // A press teleports the pointer (a new touch is not a swipe); moves and the release point add to
    // this frame's movement. A press while already held and a release while not held are ignored, so
    // a stray event never makes a second edge.
    void PointerPressed(float x, float y);
    void PointerMoved(float x, float y);
    void PointerReleased(float x, float y);
    void KeyPressed(Key key);
    // Window size in pixels; defaults to the reference canvas. Non-positive sizes are rejected with an
    // error line and the previous size is kept.
    void SetWindowSize(int width, int height);
    // How wide the game's screen is in window pixels, when it is not the whole window (a portrait game
    // between bars); "Mouse X" is measured against it. Zero or less: the window's width.
    void SetGameWidth(float windowPixels) { _gameWidth = windowPixels; }

    bool PointerHeld() const { return _held; }
    // Went down / went up this frame. A tap that starts and ends within one frame shows both.
    bool PointerDown() const { return _down; }
    bool PointerUp() const { return _up; }
    glm::vec2 PointerPosition() const { return _position; }
    // Pointer movement this frame in window pixels (unscaled).
    glm::vec2 PointerDelta() const { return _delta; }

    // "Mouse X" (see AxisScale). Any other name reads 0 and logs one error line per unknown name.
    float Axis(std::string_view name) const;

    bool KeyDown(Key key) const { return _keysDown.count(key) != 0; }
    const std::set<Key>& KeysDown() const { return _keysDown; }

    int WindowWidth() const { return _windowWidth; }
    // Every event taken from now on is also noted there (null: none). Not owned.
    void SetRecorder(class InputRecorder* recorder) { _recorder = recorder; }
    int WindowHeight() const { return _windowHeight; }

private:
    void AddMovement(float x, float y);

    bool _held = false;
    bool _down = false;
    bool _up = false;
    glm::vec2 _position{0.0f, 0.0f};
    glm::vec2 _delta{0.0f, 0.0f};
    std::set<Key> _keysDown;
    int _windowWidth = static_cast<int>(ReferenceWidth);
    int _windowHeight = static_cast<int>(ReferenceHeight);
    float _gameWidth = 0.0f;
    mutable std::set<std::string, std::less<>> _reportedAxes;
    class InputRecorder* _recorder = nullptr;
};

}  // namespace ff
