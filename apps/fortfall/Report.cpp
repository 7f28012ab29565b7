/*
 * Gathers frame times and writes the figures of a run as JSON. Add puts each frame of play into a
 * histogram of fixed size and keeps the worst and the slowest few exactly. Summarise reads the
 * percentiles off that histogram, and WriteReport takes such a summary inside RunReport along with
 * the run's other figures.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "OutputFiles.h"
#include "engine/core/RegularFile.h"

namespace fortfall::app {

void FrameTimes::Add(double ms, bool loading, long long frame, double gameSeconds) {
    // The negated test also catches NaN, which fails every comparison and could not be turned into
    // an index below.
    if (!(ms >= 0.0)) ms = 0.0;
    if (loading) {
        ++_s.loadingFrames;
        _s.worstLoading = std::max(_s.worstLoading, ms);
        return;
    }
    ++_s.frames;
    const double step = ms / kStepMs;
    // 16.675 ms is 1667.5 steps and counts in slot 1667. The limit is tested before the cast, so a
    // huge time lands in the last slot and never overflows the index.
    ++_counts[step >= kSteps - 1 ? kSteps - 1 : static_cast<size_t>(step)];
    if (ms > _s.worst) {
        _s.worst = ms;
        _s.worstFrame = frame;
        _s.worstAt = gameSeconds;
    }
    std::vector<Frame>& slowest = _s.slowest;
    // The list stays sorted, slowest first, and a tie goes behind the frames already there. With
    // 40, 30, 30, 20 and 18 ms held, a new 30 goes in fourth and the 18 drops out; a new 18 would
    // not get in.
    if (slowest.size() < kSlowest || ms > slowest.back().ms) {
        auto at = std::find_if(slowest.begin(), slowest.end(), [ms](const Frame& f) { return ms > f.ms; });
        slowest.insert(at, Frame{ms, frame, gameSeconds});
        if (slowest.size() > kSlowest) slowest.pop_back();
    }
}

// The middle of the step that holds the frame of rank ceil(p * frames); the top step holds everything
// from 200 ms up, and reads as the worst frame.
double FrameTimes::Percentile(double p) const {
    if (_s.frames == 0) return 0.0;
    // For 250 frames, p = 0.99 gives 247.5, so the 248th fastest frame is looked for.
    const auto rank = static_cast<long long>(std::ceil(p * static_cast<double>(_s.frames)));
    long long seen = 0;
    for (int i = 0; i < kSteps; ++i) {
        seen += _counts[static_cast<size_t>(i)];
        // The middle of a step can lie above every frame in it: a lone frame of 16.671 ms has the
        // middle 16.675, so the worst frame caps the result. A rank below 1 counts as 1, or empty
        // slots at the start would match.
        if (seen >= std::max(1LL, rank)) return i == kSteps - 1 ? _s.worst : std::min(_s.worst, (i + 0.5) * kStepMs);
    }
    return _s.worst;
}

FrameTimes::Summary FrameTimes::Summarise() const {
    // The percentiles are set on a copy, so the running totals stay as they are and Add can go on
    // afterwards.
    Summary s = _s;
    s.median = Percentile(0.5);
    s.p90 = Percentile(0.9);
    s.p99 = Percentile(0.99);
    return s;
}

bool WriteReport(const RunReport& r, const std::string& path, std::string& error) {
    nlohmann::json j;
    j["scene"] = r.scene;
    j["frames"] = r.frames;
    j["steps"] = r.steps;
    j["gameSeconds"] = r.gameSeconds;
    j["pausedSeconds"] = r.pausedSeconds;
    j["droppedSeconds"] = r.droppedSeconds;
    j["wallSeconds"] = r.wallSeconds;
    j["crowdSeconds"] = r.crowdSeconds;
    const FrameTimes::Summary& f = r.frameWallMs;
    j["frameWallMs"] = {{"frames", f.frames},         {"loadingFrames", f.loadingFrames},
                        {"median", f.median},         {"p90", f.p90},
                        {"p99", f.p99},               {"worst", f.worst},
                        {"worstFrame", f.worstFrame}, {"worstAt", f.worstAt},
                        {"worstLoading", f.worstLoading}};
    // Made an array from the start, so a run without frames of play writes [] and not null. The
    // shop, multiplier and wins lists below do the same.
    nlohmann::json slowest = nlohmann::json::array();
    for (const FrameTimes::Frame& s : f.slowest) slowest.push_back({{"ms", s.ms}, {"frame", s.number}, {"at", s.at}});
    j["frameWallMs"]["slowest"] = slowest;
    j["startupMs"] = r.startupMs;
    j["outcome"] = r.outcome;
    j["coins"] = r.coins;
    j["diamonds"] = r.diamonds;
    j["totalCoins"] = r.totalCoins;
    j["totalDiamonds"] = r.totalDiamonds;
    j["agentsFired"] = r.agentsFired;
    j["peakAgents"] = r.peakAgents;
    j["fortsFallen"] = r.fortsFallen;
    j["castlePartsCaptured"] = r.castlePartsCaptured;
    nlohmann::json shop = nlohmann::json::array();
    for (const auto& p : r.shop) shop.push_back({{"item", p.item}, {"level", p.level}, {"price", p.price}});
    j["shop"] = shop;
    nlohmann::json multipliers = nlohmann::json::array();
    for (const auto& m : r.multipliers) multipliers.push_back({{"factor", m.factor}, {"coinsAdded", m.coinsAdded}});
    j["multiplier"] = multipliers;
    nlohmann::json wins = nlohmann::json::array();
    for (const auto& w : r.wins) wins.push_back({{"coins", w.coins}, {"diamonds", w.diamonds}});
    j["wins"] = wins;
    j["cannonShots"] = r.cannonShots;
    j["sounds"] = r.sounds;
    j["haptics"] = r.haptics;
    j["adverts"] = {{"shown", r.adverts.shown},       {"failed", r.adverts.failed}, {"rewarded", r.adverts.rewarded},
                    {"banners", r.adverts.banners}, {"shownAt", r.adverts.shownAt}};
    j["log"] = r.log;
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& e : r.prefs) {
        // Written as a JSON integer, since a double would show as 3.0 instead of 3.
        if (e.kind == "int") prefs[e.key] = static_cast<long long>(std::llround(e.value));
        else prefs[e.key] = e.value;
    }
    j["prefs"] = prefs;
    std::string text = j.dump(2) + "\n";
    if (path == "-") {
        std::cout << text << std::flush;
        return true;
    }
    std::string whyNot;
    if (!ff::WriteRegularFile(OutputPath(path), text, false, whyNot)) {
        // The message gives the path as the player typed it, not the resolved one.
        error = "cannot write the report to " + path + " (" + whyNot + ")";
        return false;
    }
    return true;
}

}  // namespace fortfall::app
