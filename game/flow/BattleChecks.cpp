/*
 * Turns a loaded scene's level records and cannon lists into lines of text, one for each problem
 * found, and an empty list when there is none. CheckBattle first looks at the manager's own lists,
 * then gathers for each level record the boxes of the surfaces that count as its ground, and holds
 * the record's stages, forts and cannon stops against them. The helpers above it decide which
 * surfaces belong to a level and whether a point lies over one. The scene is only read, and a
 * problem does not end the check, so one run can report several.
 */
#include "game/flow/BattleChecks.h"

#include <cmath>

#include "engine/nav/NavAgent.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/StageManager.h"

namespace fortfall {
namespace {

// Climbs from the object itself through its parents, so the root counts as within itself. A null
// root matches nothing.
bool Within(const ff::GameObject& object, const ff::GameObject* root) {
    for (const ff::Transform* t = &object.transform(); t; t = t->parent()) {
        if (&t->gameObject() == root) return true;
    }
    return false;
}

// Whether the surface is part of the walkable ground while the level plays: switched on, and every
// object from it up to the level's root active (the root itself is switched on when the level starts).
bool WalkableInLevel(const ff::NavSurface& surface, const ff::GameObject* levelRoot) {
    if (!surface.enabled()) return false;
    for (const ff::Transform* t = &surface.transform(); t; t = t->parent()) {
        // The root is compared before its own active flag is read: a layout that is switched off
        // still counts as ground for its level, and objects above it are not looked at.
        if (&t->gameObject() == levelRoot) return true;
        if (!t->gameObject().activeSelf()) return false;
    }
    // The climb ran out of parents. Without a root that means the whole chain is active and the
    // surface counts; with one, the surface does not hang below it.
    return levelRoot == nullptr;
}

// Whether a point lies over the top of a surface box (seen from above).
bool Over(const ff::NavBox& box, ff::Vec3 point) {
    ff::Vec3 d = point - box.center;
    // Turning the offset back by the box's yaw lets it be compared with the half extents directly.
    // For a yaw of 90 degrees, half extents of 5 by 1 and an offset of 4 along z, x becomes -4 and
    // z 0, so the point is over the box; unturned, 4 would exceed 1.
    float c = std::cos(-box.yawRadians), s = std::sin(-box.yawRadians);
    float x = c * d.x + s * d.z;
    float z = -s * d.x + c * d.z;
    // Points exactly on the edge count as over the box, and height is ignored.
    return std::abs(x) <= box.halfExtents.x && std::abs(z) <= box.halfExtents.z;
}

}  // namespace

std::vector<std::string> CheckBattle(const StageManager& stages) {
    std::vector<std::string> out;
    auto say = [&out](const std::string& where, const std::string& what) {
        out.push_back(where + ": " + what);
    };
    if (stages.levelInfo.empty()) say("StageManager", "no level records (levelInfo is empty)");
    if (stages.allLevels.empty()) say("StageManager", "no level layouts (allLevels is empty)");
    if (!stages.levelCastle) say("StageManager", "no level castle to storm (levelCastle)");
    std::vector<ff::NavSurface*> surfaces;
    if (ff::Scene* scene = stages.gameObject().scene())
        surfaces = scene->FindObjectsOfType<ff::NavSurface>(true);
    for (size_t l = 0; l < stages.levelInfo.size(); ++l) {
        const LevelInfo& level = stages.levelInfo[l];
        const std::string at = "level " + std::to_string(l);
        const ff::GameObject* levelRoot = l < stages.allLevels.size() ? stages.allLevels[l].Get() : nullptr;
        std::vector<ff::NavBox> ground;
        for (const ff::NavSurface* surface : surfaces) {
            bool inSomeLevel = false;
            // A surface below any layout serves that layout alone, since play shows one layout at
            // a time. Surfaces outside all of them are ground shared by every level.
            for (const auto& other : stages.allLevels)
                inSomeLevel = inSomeLevel || (other && Within(surface->gameObject(), other.Get()));
            const bool ours = levelRoot && Within(surface->gameObject(), levelRoot);
            if ((ours && WalkableInLevel(*surface, levelRoot)) ||
                (!inSomeLevel && WalkableInLevel(*surface, nullptr))) {
                ground.push_back(surface->WorldBox());
            }
        }
        // Units walk to the forts on the navigation mesh: a fort off every walkable surface is never reached.
        auto offTheGround = [&ground](const ff::Transform& place) {
            // With no ground gathered the loop finds nothing, so every place tested for this level
            // is reported.
            for (const ff::NavBox& box : ground) {
                if (Over(box, place.position())) return false;
            }
            return true;
        };
        if (level.stageInfo.empty()) {
            say(at, "has no stages");
            continue;
        }
        // Stages count from 0: with three of them 0 to 2 pass, and 3 is reported.
        // StageManager::CurrentStage gives null for such a value.
        if (level.currentStage < 0 || static_cast<size_t>(level.currentStage) >= level.stageInfo.size()) {
            say(at, "starts at stage " + std::to_string(level.currentStage) + " of " +
                        std::to_string(level.stageInfo.size()));
        }
        for (size_t k = 0; k < level.stageInfo.size(); ++k) {
            const StageInfo& stage = level.stageInfo[k];
            const std::string here = at + " stage " + std::to_string(k);
            bool last = k + 1 == level.stageInfo.size();
            if (stage.isLast != last)
                say(here,
                    last ? "is the last stage but not marked isLast" : "is marked isLast before the end");
            // The last stage is exempt because no stage follows it. If it does name a cannonPos,
            // the ground test below still applies.
            if (!last && !stage.cannonPos) say(here, "has no cannonPos to move the cannon on to");
            if (stage.cannonPos && offTheGround(*stage.cannonPos)) {
                say(here, "its cannonPos (" + stage.cannonPos->gameObject().name +
                              ") stands off every walkable surface of the level");
            }
            size_t forts = stage.spawnFort.size();
            if (forts == 0) {
                say(here, "has no forts: it can never be cleared");
                // Going on would also report that every fort is already cleared, which is true of
                // an empty list but says nothing new.
                continue;
            }
            // The lists are matched by index, so their lengths must agree. A mismatch does not
            // skip the forts, which is why the loop below checks each index before reading
            // isCleared or enemyAmount.
            if (stage.fortPower.size() != forts || stage.isCleared.size() != forts ||
                stage.enemyAmount.size() != forts) {
                say(here, std::to_string(forts) + " forts but " + std::to_string(stage.fortPower.size()) +
                              " fortPower, " + std::to_string(stage.isCleared.size()) + " isCleared and " +
                              std::to_string(stage.enemyAmount.size()) + " enemyAmount entries");
            }
            bool standing = false;
            for (size_t f = 0; f < forts; ++f) {
                if (!stage.spawnFort[f]) {
                    say(here, "fort " + std::to_string(f) + " names no object");
                } else if (offTheGround(*stage.spawnFort[f])) {
                    say(here, "fort " + std::to_string(f) + " (" + stage.spawnFort[f]->gameObject().name +
                                  ") stands off every walkable surface of the level: no unit can reach it");
                }
                // A fort without an isCleared entry counts as standing, as it does in
                // StageManager::UpdateAllForts.
                if (f >= stage.isCleared.size() || !stage.isCleared[f]) standing = true;
                if (f < stage.enemyAmount.size() &&
                    (stage.enemyAmount[f] < 0 || stage.enemyAmount[f] > kMaxEnemiesPerWave)) {
                    say(here, "fort " + std::to_string(f) + " sends " + std::to_string(stage.enemyAmount[f]) +
                                  " enemies a wave (0 to " + std::to_string(kMaxEnemiesPerWave) + ")");
                }
            }
            // A stage moves on when a fort falls and the rest are down: with none standing, none can fall.
            if (!standing) say(here, "every fort is already cleared: the stage can never move on");
        }
    }
    return out;
}

std::vector<std::string> CheckCannon(const PlayerController& player) {
    std::vector<std::string> out;
    if (player.cannons.empty())
        out.push_back("PlayerController: no cannon models (cannons is empty): nothing can fire");
    for (size_t i = 0; i < player.cannons.size(); ++i) {
        // An empty slot is reported under its index, and the remaining slots are still checked.
        if (!player.cannons[i])
            out.push_back("PlayerController: cannon " + std::to_string(i) + " names no model");
    }
    if (player.mobs.empty()) out.push_back("PlayerController: no units to fire (mobs is empty)");
    return out;
}

}  // namespace fortfall
