/*
 * Turns what each frame shows into a list of distinct layout problems, with repeated sightings
 * merged under one text key. Open comes first, since it loads the font that texts are measured
 * with. AfterFrame then fills _boxes and _hidden, and Note and Snapshot read those same members,
 * so they describe the frame being checked. TakeNewLines hands out new problems while the run goes
 * on, and Write puts all of them in the file.
 */
#include "LayoutReport.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "OutputFiles.h"
#include "engine/core/RegularFile.h"
#include "engine/ui/Canvas.h"

namespace fortfall::app {
namespace {

// A box by kind and object, without the text it shows now.
std::string NameOf(const ff::LayoutBox& box) {
    // The kind goes in as its enum number, so an image and a text on one object get different
    // keys.
    return std::to_string(static_cast<int>(box.kind)) + " " + box.name;
}

nlohmann::json Box(ff::ScreenBox b) { return {b.x, b.y, b.width, b.height}; }

// Rounds to a tenth of a pixel: 12.34 is taken to 12.3 and 12.36 to 12.4.
nlohmann::json Rect(const ff::PixelRect& r) {
    auto round1 = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    return {round1(r.x), round1(r.y), round1(r.width), round1(r.height)};
}

}  // namespace

bool LayoutReport::Open(const std::string& fontPath, std::vector<int> frames, std::string& error) {
    if (!_font.Load(fontPath)) {
        error = "--layout-report: texts cannot be measured without the font " + fontPath;
        return false;
    }
    _frames = std::set<int>(frames.begin(), frames.end());
    return true;
}

bool LayoutReport::Note(const std::string& key, const std::string& line, long long frame, double gameSeconds, int scene,
                        const ff::LayoutProblem* problem) {
    // try_emplace adds an empty entry only when the key is absent, so one lookup serves both the
    // first sighting and the later ones.
    auto [it, added] = _problems.try_emplace(key);
    Seen& seen = it->second;
    if (added) {
        seen.line = line;
        if (problem) {
            // Indexes _boxes as it stands now, so Note has to run before the next frame's
            // rectangles are collected.
            auto rect = [this](int i) {
                const ff::PixelRect& r = _boxes[static_cast<size_t>(i)].rect;
                char text[80];
                std::snprintf(text, sizeof text, "%.0f,%.0f %.0fx%.0f", static_cast<double>(r.x), static_cast<double>(r.y),
                              static_cast<double>(r.width), static_cast<double>(r.height));
                return std::string(text);
            };
            // A negative b means the problem concerns a single rectangle, and then one is written
            // instead of a pair.
            seen.where = rect(problem->a) + (problem->b >= 0 ? " and " + rect(problem->b) : std::string());
        }
        seen.firstFrame = frame;
        seen.firstAt = gameSeconds;
        seen.scene = scene;
        // The map sorts by key; _order keeps the sequence of discovery that TakeNewLines and Write
        // follow.
        _order.push_back(key);
    }
    seen.lastFrame = frame;
    seen.lastAt = gameSeconds;
    // Gaps are not counted: a problem seen once in each of frames 10, 11 and 50 has frames 3,
    // firstFrame 10 and lastFrame 50.
    ++seen.frames;
    return added;
}

bool LayoutReport::Lasted(Streak& s, long long frame, double gameSeconds, double seconds) {
    // A skipped frame breaks the streak, and its time starts again from now.
    if (s.lastFrame != frame - 1) s.since = gameSeconds;
    s.lastFrame = frame;
    // The small tolerance lets a sum of frame times that lands just under the limit, such as
    // 0.29999999999, count as 0.3.
    return gameSeconds - s.since >= seconds - 1e-9;
}

void LayoutReport::AfterFrame(long long frame, double gameSeconds, int scene) {
    ++_checked;
    ff::CollectLayout(&_font, _boxes, &_hidden);
    const ff::ScreenBox screen{0, 0, ff::Canvas::ScreenWidth(), ff::Canvas::ScreenHeight()};
    bool fresh = false;
    // Streaks that ended long ago are dropped, so a run of hours keeps only what is going on.
    if (frame % 600 == 0) {
        for (auto* streaks : {&_hiding, &_passing}) {
            // This runs before the current frame's Lasted calls, so a streak last seen at frame -
            // 1 may still continue and is kept. Older ones would restart in Lasted anyway, so
            // dropping them loses nothing.
            std::erase_if(*streaks, [frame](const auto& entry) { return entry.second.lastFrame < frame - 1; });
        }
    }
    for (const ff::LayoutProblem& p : ff::CheckLayout(_boxes, screen, ff::Canvas::SafeArea())) {
        std::string line = ff::Describe(p, _boxes, screen);
        // One entry per pair of rectangles (or per rectangle off screen), whatever their texts and places
        // say from frame to frame (a counter counting, a bar moving).
        std::string key = NameOf(_boxes[static_cast<size_t>(p.a)]);
        if (p.b >= 0) key += " and " + NameOf(_boxes[static_cast<size_t>(p.b)]);
        if (p.passing) {
            const ff::LayoutBox& a = _boxes[static_cast<size_t>(p.a)];
            const ff::LayoutBox& b = _boxes[static_cast<size_t>(p.b)];
            const ff::LayoutBox& icon = a.flight ? a : b;
            const ff::LayoutBox& under = a.flight ? b : a;
            // The icon goes in by id, so icons that share a name are timed apart. Until the streak
            // is long enough, the problem is neither counted nor reported.
            if (!Lasted(_passing[std::to_string(icon.id) + " " + NameOf(under)], frame, gameSeconds, kLingerSeconds)) continue;
            line += " (0.3 s or more)";
        }
        // Note stands left of the || so that it runs for each problem; the other way round, one
        // new problem would stop the rest from being counted.
        fresh = Note(key, line, frame, gameSeconds, scene, &p) || fresh;
    }
    for (const ff::HiddenLabel& h : _hidden) {
        if (Lasted(_hiding[h.name], frame, gameSeconds, kHiddenSeconds)) {
            std::string line = "hidden: " + h.label + " makes way for " + h.by + " for 2 s or more";
            // The "hidden " prefix keeps these keys apart from rectangle keys, which begin with a
            // number.
            fresh = Note("hidden " + h.name, line, frame, gameSeconds, scene) || fresh;
        }
    }
    // Frames asked for are stored even past kMaxSnapshots, though they also use up room under that
    // limit.
    if ((fresh && _snapshots.size() < kMaxSnapshots) || _frames.count(static_cast<int>(frame))) {
        _snapshots.push_back(Snapshot(frame, gameSeconds, scene));
    }
}

nlohmann::json LayoutReport::Snapshot(long long frame, double gameSeconds, int scene) const {
    nlohmann::json boxes = nlohmann::json::array();
    for (const ff::LayoutBox& b : _boxes) {
        nlohmann::json j = {{"kind", b.kind == ff::LayoutBox::Kind::Image ? "image" : b.kind == ff::LayoutBox::Kind::Text ? "text" : "label"},
                            {"name", b.name},
                            {"rect", Rect(b.rect)}};
        // Text, cover and layer are written only when set; a reader takes a missing one as empty,
        // false or 0.
        if (!b.text.empty()) j["text"] = b.text;
        if (b.cover) j["cover"] = true;
        if (b.layer != 0) j["layer"] = b.layer;
        boxes.push_back(std::move(j));
    }
    nlohmann::json hidden = nlohmann::json::array();
    for (const ff::HiddenLabel& h : _hidden) hidden.push_back({{"label", h.label}, {"by", h.by}});
    return {{"frame", frame}, {"gameSeconds", gameSeconds}, {"scene", scene}, {"boxes", boxes}, {"hidden", hidden}};
}

std::vector<std::string> LayoutReport::TakeNewLines() {
    std::vector<std::string> lines;
    for (; _told < _order.size(); ++_told) {
        // at() cannot miss here: Note adds each key to _problems before _order, and neither is
        // erased from.
        const Seen& s = _problems.at(_order[_told]);
        lines.push_back(s.where.empty() ? s.line : s.line + " [" + s.where + "]");
    }
    return lines;
}

bool LayoutReport::Write(const std::string& path, std::string& error) const {
    const ff::ScreenShape& shape = ff::Canvas::Screen();
    nlohmann::json j;
    j["drawable"] = {shape.drawable.x, shape.drawable.y};
    j["screen"] = Box(shape.game);
    j["safeArea"] = Box(shape.safe);
    j["framesChecked"] = _checked;
    nlohmann::json problems = nlohmann::json::array();
    for (const std::string& key : _order) {
        const Seen& s = _problems.at(key);
        problems.push_back({{"line", s.line}, {"where", s.where}, {"scene", s.scene}, {"frames", s.frames},
                            {"firstFrame", s.firstFrame}, {"firstAt", s.firstAt},
                            {"lastFrame", s.lastFrame}, {"lastAt", s.lastAt}});
    }
    j["problems"] = problems;
    j["snapshots"] = _snapshots;
    std::string whyNot;
    if (!ff::WriteRegularFile(OutputPath(path), j.dump(1) + "\n", false, whyNot)) {
        error = "--layout-report: cannot write " + path + " (" + whyNot + ")";
        return false;
    }
    return true;
}

}  // namespace fortfall::app
