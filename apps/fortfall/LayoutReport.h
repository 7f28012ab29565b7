// The --layout-report of a run: every frame's canvas rectangles and world labels checked against each
// other and the screen (engine/render/LayoutCheck.h), the problems found, and the rectangles of the
// frames that first showed each problem and of the frames asked for, written as JSON at the end.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/FontAtlas.h"
#include "engine/render/LayoutCheck.h"

namespace fortfall::app {

class LayoutReport {
public:
    // `fontPath`: the font the renderer draws with, which texts are measured with. False with `error`
    // set when it cannot be opened.
    bool Open(const std::string& fontPath, std::vector<int> frames, std::string& error);
    // Checks what the frame just run shows.
    void AfterFrame(long long frame, double gameSeconds, int scene);
    bool Write(const std::string& path, std::string& error) const;
    // The problems first seen since the last call, one line each.
    std::vector<std::string> TakeNewLines();

    size_t problemCount() const { return _problems.size(); }

private:
    struct Seen {
        std::string line;
        std::string where;  // the rectangles when first seen, pixels
        long long firstFrame = 0, lastFrame = 0;
        double firstAt = 0, lastAt = 0;
        int scene = -1;
        long long frames = 0;
    };
    nlohmann::json Snapshot(long long frame, double gameSeconds, int scene) const;
    // Counts a problem this frame; true when it is new.
    bool Note(const std::string& key, const std::string& line, long long frame, double gameSeconds, int scene,
              const ff::LayoutProblem* problem = nullptr);
    // A world label that makes way is not a fault for a moment (the HUD passing over the field as the
    // camera moves); hidden this long in a row, the layout hides it.
    static constexpr double kHiddenSeconds = 2.0;
    // A flying icon may pass over the HUD on its way; staying over one thing this long is covering it.
    static constexpr double kLingerSeconds = 0.3;
    struct Streak {
        double since = 0;
        long long lastFrame = 0;
    };
    // Whether `s` has lasted `seconds` over consecutive frames, counting this one.
    static bool Lasted(Streak& s, long long frame, double gameSeconds, double seconds);
    std::map<std::string, Streak> _hiding;   // by label
    std::map<std::string, Streak> _passing;  // by flying icon and what it is over
    std::vector<ff::HiddenLabel> _hidden;

    // Snapshots of frames that showed a new problem: enough to see each, not a run's worth.
    static constexpr size_t kMaxSnapshots = 40;

    ff::FontAtlas _font;
    std::set<int> _frames;
    std::vector<ff::LayoutBox> _boxes;
    std::map<std::string, Seen> _problems;  // by line
    std::vector<std::string> _order;        // keys, in the order first seen
    size_t _told = 0;                       // of _order, handed out by TakeNewLines
    std::vector<nlohmann::json> _snapshots;
    long long _checked = 0;
};

}  // namespace fortfall::app
