/*
 * Translates one SDL event per call into calls on InputState, and reports quit and resize to the
 * caller through the returned flags. Mouse and touch end in the same three pointer calls, with
 * positions scaled to the window and y growing upwards. The state kept between events is
 * `_finger`, the id of the followed touch; other touches are ignored until it lifts.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace ff {
namespace {

// SDL's letter and digit keycodes are consecutive, so the offset from the first one carries over:
// SDLK_c becomes Key::A + 2. Key must keep its letters and digits consecutive and in the same
// order.
Key KeyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::Unknown;
    }
}

}  // namespace

SdlInputResult SdlInput::Feed(const SDL_Event& e, InputState& input, int w, int h) {
    SdlInputResult r;
    // SDL counts mouse y down from the top: with h = 600, y = 100 becomes 500.
    auto flip = [h](int y) { return static_cast<float>(h - y); };
    switch (e.type) {
        case SDL_QUIT: r.quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) r.resized = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also send a touch as a mouse event marked SDL_TOUCH_MOUSEID; without this
            // test such a touch would press twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                input.PointerPressed(static_cast<float>(e.button.x), flip(e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                input.PointerReleased(static_cast<float>(e.button.x), flip(e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) input.PointerMoved(static_cast<float>(e.motion.x), flip(e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (_finger < 0) {
                _finger = static_cast<long long>(e.tfinger.fingerId);
                // Touch positions are fractions of the window: in 800 x 600, (0.25, 0.25) becomes
                // (200, 450).
                input.PointerPressed(e.tfinger.x * static_cast<float>(w), static_cast<float>(h) * (1.0f - e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) == _finger) {
                input.PointerMoved(e.tfinger.x * static_cast<float>(w), static_cast<float>(h) * (1.0f - e.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(e.tfinger.fingerId) == _finger) {
                input.PointerReleased(e.tfinger.x * static_cast<float>(w), static_cast<float>(h) * (1.0f - e.tfinger.y));
                // The next finger to go down is followed. One already resting on the screen is
                // not, as it sends no new down event.
                _finger = -1;
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat) {
                Key k = KeyOf(e.key.keysym.sym);
                if (k != Key::Unknown) input.KeyPressed(k);
            }
            break;
        default: break;
    }
    return r;
}

}  // namespace ff
