// Headless: no window, no device input, a fixed frame time.
#pragma once

#include "GameLoop.h"
#include "WindowHost.h"

namespace fortfall::app {

class HeadlessHost : public FrameHost {
public:
    explicit HeadlessHost(const Options& o) : _options(o), _frame(1.0 / o.fps) {}
    bool PumpEvents(ff::InputState&) override { return true; }
    double FrameSeconds() override { return _frame; }
    bool Screenshot(const std::string& path, std::string& error) override { return HeadlessScreenshot(_options, path, error); }

private:
    Options _options;
    double _frame;
};

}  // namespace fortfall::app
