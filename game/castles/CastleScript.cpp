/*
 * Restores a castle's saved progress when a scene starts and lets the home screen slide and zoom
 * its castles. The castle reads its current part in Awake; Start then hides taken parts, moves on
 * to the first one standing, loads that part's damage and puts painters and ground back as saved.
 * Progress is stored under object names, so renaming a castle, part, painter or ground piece loses
 * its saved state.
 */
#include "game/castles/CastleScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Paintable.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"
#include "game/ui/UiManager.h"

namespace fortfall {

void CastleScript::Awake() { currentPart = ff::Prefs::GetInt(gameObject().name, 0); }

void CastleScript::Start() {
    CheckAllParts();
    if (ff::SceneManager::ActiveBuildIndex() != kHomeScene) {
        // A part taken in an earlier battle is hidden and is never stormed again: the storm goes on at the
        // first part still standing (the home castle's count of built parts may lag behind the battles).
        while (!IsTaken() && static_cast<size_t>(currentPart) < allParts.size() && allParts[static_cast<size_t>(currentPart)] &&
               ff::Prefs::GetInt(allParts[static_cast<size_t>(currentPart)]->name, 0) == 1) {
            // With a saved index of 0 and parts 0 and 1 already taken, this stops at 2. The home
            // scene skips the loop and keeps the saved index.
            ++currentPart;
        }
    }
    takenAtStart = IsTaken();
    // A taken castle has no current part, so no damage is read for it.
    if (!IsTaken()) {
        int stored = ff::Prefs::GetInt(SaveKeys::PartDamage(gameObject().name, currentPart), SaveKeys::DefaultPartDamage);
        if (stored < 0) {
            ff::Log::Error("stored damage " + std::to_string(stored) + " of " + gameObject().name + " part " +
                           std::to_string(currentPart) + " is below 0; using 0");
            stored = 0;
        }
        damage[static_cast<size_t>(currentPart)] = stored;
    }
    MovePainter();
    CheckGroundParts();
}

// Counts by active state in the hierarchy, so parts of a castle that is itself inactive do not
// count.
int CastleScript::StandingParts() const {
    int standing = 0;
    for (const auto& part : allParts) {
        if (part && part->activeInHierarchy()) ++standing;
    }
    return standing;
}

void CastleScript::CheckAllParts() {
    if (ff::SceneManager::ActiveBuildIndex() == kHomeScene) return;
    for (auto& part : allParts) {
        if (part && ff::Prefs::GetInt(part->name, 0) == 1) part->SetActive(false);
    }
}

void CastleScript::MovePainter() {
    for (auto& p : painter) {
        if (!p) continue;
        float local = p->transform().localPosition().y;
        // With nothing saved, the painter's present local height is the default. moveValue ends up
        // with the height of the last painter in the list.
        float stored = ff::Prefs::GetFloat(SaveKeys::PainterHeight(p->name), local);
        moveValue = stored;
        ff::Tweens::MoveY(p->transform(), stored, 0.5f);
    }
}

void CastleScript::CheckGroundParts() {
    for (auto& g : groundParts) {
        if (!g || ff::Prefs::GetInt(g->name, 0) != 1) continue;
        // A finished ground piece loses its Paintable and gets the final material instead.
        if (auto* paintable = g->GetComponent<ff::Paintable>()) ff::Engine::Get().Destroy(paintable);
        ff::Log::Info("Changing Mat");
        if (auto* renderer = g->GetComponent<ff::MeshRenderer>()) renderer->material = groundMat;
    }
}

void CastleScript::SavePainterValue(float value) {
    moveValue = value;
    // moveValue is updated even when the current part has no painter; only the saving is skipped.
    if (currentPart < 0 || static_cast<size_t>(currentPart) >= painter.size() || !painter[static_cast<size_t>(currentPart)]) return;
    ff::Prefs::SetFloat(SaveKeys::PainterHeight(painter[static_cast<size_t>(currentPart)]->name), value);
}

void CastleManager::Start() {
    currentCastle = ff::Prefs::GetInt(SaveKeys::CurrentCastle, 0);
    SetCurrentCastle();
}

void CastleManager::SetCurrentCastle() {
    UiManager* ui = UiManager::instance;
    if (ui && ui->bgObject) ff::Tweens::Rotate(ui->bgObject->transform(), ff::Vec3(0.0f), 0.1f);
    if (ui) {
        ui->currentSelectedCastle = 0;
        ui->CheckSwipeArrows();
    }
    // An index outside movePoints leaves the row where it is.
    if (scrollCastle && currentCastle >= 0 && static_cast<size_t>(currentCastle) < movePoints.size()) {
        // The selection view may still be sliding the same row: the way back replaces that slide.
        ff::Tweens::KillTransformTweens(scrollCastle->transform());
        ff::Tweens::MoveX(scrollCastle->transform(), movePoints[static_cast<size_t>(currentCastle)], 1.0f);
    }
}

void CastleManager::ZoomBase() {
    if (fillCastle) ff::TweenComponent::RestartById(*fillCastle, "ZoomIn");
}

void CastleManager::ZoomOutBase() {
    if (fillCastle) ff::TweenComponent::RestartById(*fillCastle, "ZoomOut");
}

}  // namespace fortfall
