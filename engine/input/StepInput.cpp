/*
 * Shares one frame of device input among its simulation steps. Begin copies the device's state,
 * and Feed reads only that copy, so each step of the frame works from the same input.
 */
#include "engine/input/StepInput.h"

namespace ff {

void StepInput::Begin(const InputState& device, int steps) {
    _device = device;
    _device.SetRecorder(nullptr);
    _steps = steps > 0 ? steps : 1;
}

glm::vec2 StepInput::PositionAfter(int index) const {
    const glm::vec2 end = _device.PointerPosition();
    // The last step returns the end itself, free of rounding. A 30 pixel motion from 100 in three
    // steps gives 110, 120, 130.
    if (index + 1 >= _steps) return end;
    const glm::vec2 motion = _device.PointerDelta();
    return end - motion + motion * (static_cast<float>(index + 1) / static_cast<float>(_steps));
}

void StepInput::Feed(int index, InputState& game) const {
    game.SetWindowSize(_device.WindowWidth(), _device.WindowHeight());
    const glm::vec2 motion = _device.PointerDelta();
    const bool moved = motion != glm::vec2(0.0f);
    const glm::vec2 at = PositionAfter(index);
    if (index > 0) {
        if (moved) game.PointerMoved(at.x, at.y);
        return;
    }
    const glm::vec2 start = _device.PointerPosition() - motion;
    const bool down = _device.PointerDown();
    const bool up = _device.PointerUp();
    if (down && up && _device.PointerHeld()) {
        // Lifted and touched again within the frame: the old touch ends where the game last saw it.
        game.PointerReleased(game.PointerPosition().x, game.PointerPosition().y);
    }
    if (down) game.PointerPressed(start.x, start.y);
    if (moved) game.PointerMoved(at.x, at.y);
    // A tap within one frame is released here, after its press. If the pointer is held again, the
    // release already went out before the press.
    if (up && !(down && _device.PointerHeld())) game.PointerReleased(at.x, at.y);
    for (Key key : _device.KeysDown()) game.KeyPressed(key);
}

}  // namespace ff
