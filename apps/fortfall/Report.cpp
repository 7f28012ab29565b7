#include "Report.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

namespace fortfall::app {

bool WriteReport(const RunReport& r, const std::string& path, std::string& error) {
    nlohmann::json j;
    j["scene"] = r.scene;
    j["frames"] = r.frames;
    j["gameSeconds"] = r.gameSeconds;
    j["wallSeconds"] = r.wallSeconds;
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
    j["cannonShots"] = r.cannonShots;
    j["sounds"] = r.sounds;
    j["haptics"] = r.haptics;
    j["adverts"] = {{"shown", r.adverts.shown}, {"failed", r.adverts.failed}, {"rewarded", r.adverts.rewarded},
                    {"banners", r.adverts.banners}};
    j["log"] = r.log;
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& e : r.prefs) {
        if (e.kind == "int") prefs[e.key] = static_cast<long long>(std::llround(e.value));
        else prefs[e.key] = e.value;
    }
    j["prefs"] = prefs;
    std::string text = j.dump(2) + "\n";
    if (path == "-") {
        std::cout << text << std::flush;
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
        error = "cannot write the report to " + path;
        return false;
    }
    return true;
}

}  // namespace fortfall::app
