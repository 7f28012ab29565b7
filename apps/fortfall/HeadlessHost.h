// Headless: no window, no device input, a fixed frame time.
#pragma once

#include <utility>
#include <vector>

#include "GameLoop.h"
#include "WindowHost.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"

namespace fortfall::app {

class HeadlessHost : public FrameHost {
public:
    explicit HeadlessHost(const Options& o) : _options(o), _frame(1.0 / o.fps) {
        // The screen a headless run stands for: --input coordinates are its pixels, and the game's own
        // screen (the canvas and the camera) is shaped inside it as a window's would be.
        ff::Canvas::SetSafeInsets(o.safeInsets);
        ff::UseDrawable({o.width, o.height});
    }
    bool PumpEvents(ff::InputState& input) override {
        input.SetWindowSize(_options.width, _options.height);
        return true;
    }
    double FrameSeconds() override { return _next < _recorded.size() ? _recorded[_next++] : _frame; }
    void UseFrameSeconds(std::vector<double> seconds) override {
        _recorded = std::move(seconds);
        _next = 0;
    }
    bool Screenshot(const std::string& path, std::string& error) override { return HeadlessScreenshot(_options, path, error); }

private:
    Options _options;
    double _frame;
    std::vector<double> _recorded;
    size_t _next = 0;
};

}  // namespace fortfall::app
