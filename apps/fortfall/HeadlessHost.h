// Headless: no window, no device input, a fixed frame time.
#pragma once

#include "GameLoop.h"

namespace fortfall::app {

class HeadlessHost : public FrameHost {
public:
    explicit HeadlessHost(const Options& o) : _frame(1.0 / o.fps) {}
    bool PumpEvents(ff::InputState&) override { return true; }
    double FrameSeconds() override { return _frame; }

private:
    double _frame;
};

}  // namespace fortfall::app
