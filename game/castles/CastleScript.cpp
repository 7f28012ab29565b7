#include "game/castles/CastleScript.h"

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Paintable.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/castles/CastleProgress.h"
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
        // The stored value is a world height, so a painter with nothing stored stays where it stands
        // (its local height read as a world height would send a painter under a scaled part elsewhere).
        float here = p->transform().position().y;
        float stored = ff::Prefs::GetFloat(SaveKeys::PainterHeight(p->name), here);
        moveValue = stored;
        ff::Tweens::MoveY(p->transform(), stored, 0.5f);
    }
}

ff::GameObject* CastleScript::PainterAt(int k) const {
    if (k < 0 || static_cast<size_t>(k) >= painter.size()) return nullptr;
    return painter[static_cast<size_t>(k)].Get();
}

float CastleScript::FillStart(int k) const {
    return k >= 0 && static_cast<size_t>(k) < fillStarts.size() ? fillStarts[static_cast<size_t>(k)] : 0.0f;
}

float CastleScript::FillValue(int k) const {
    return k >= 0 && static_cast<size_t>(k) < fillValues.size() ? fillValues[static_cast<size_t>(k)] : 0.0f;
}

int CastleScript::PartCost(int k) const { return CastleProgress::Cost(FillStart(k), FillValue(k)); }

float CastleScript::PainterRest(int k) const {
    ff::GameObject* p = PainterAt(k);
    if (!p) return FillStart(k);
    ff::Vec3 world = p->transform().position();
    float stored = ff::Prefs::GetFloat(SaveKeys::PainterHeight(p->name), std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(stored)) return FillStart(k);
    ff::Transform* parent = p->transform().parent();
    world.y = stored;
    return parent ? parent->InverseTransformPoint(world).y : stored;
}

int CastleScript::PaidInto(int k) const { return CastleProgress::Paid(FillStart(k), FillValue(k), PainterRest(k)); }

void CastleScript::RaisePainterTo(int k, float localHeight) {
    ff::GameObject* p = PainterAt(k);
    if (!p) return;
    // The move from the store at the scene's start gives way.
    ff::Tweens::KillTransformTweens(p->transform());
    if (_painterTargets.size() < painter.size()) _painterTargets.resize(painter.size(), std::numeric_limits<float>::quiet_NaN());
    _painterTargets[static_cast<size_t>(k)] = localHeight;
}

void CastleScript::Update() {
    if (painter.empty() || blackTextures.empty()) return;
    // Painters follow their targets, a sixth of the way a frame at 60 frames a second.
    float follow = std::min(1.0f, ff::Time::deltaTime() * 10.0f);
    for (size_t k = 0; k < _painterTargets.size(); ++k) {
        float target = _painterTargets[k];
        ff::GameObject* p = PainterAt(static_cast<int>(k));
        if (!p || !std::isfinite(target)) continue;
        ff::Vec3 at = p->transform().localPosition();
        at.y += (target - at.y) * follow;
        if (std::fabs(target - at.y) < 1e-3f) {
            at.y = target;
            _painterTargets[k] = std::numeric_limits<float>::quiet_NaN();
        }
        p->transform().SetLocalPosition(at);
    }
    for (size_t k = 0; k < blackTextures.size(); ++k) {
        ff::GameObject* overlay = blackTextures[k].Get();
        if (!overlay) continue;
        float cut = std::numeric_limits<float>::lowest();
        ff::GameObject* p = PainterAt(static_cast<int>(k));
        // Only the part being built shows its painter: the line its look has risen to.
        if (auto* marker = p ? p->GetComponent<ff::MeshRenderer>() : nullptr) marker->SetEnabled(static_cast<int>(k) == currentPart);
        // Built parts have lost their overlay's colour already; parts not begun stay dark all over.
        if (p && static_cast<int>(k) == currentPart && p->transform().localPosition().y > FillStart(static_cast<int>(k)) + 1e-4f) {
            cut = p->transform().position().y;
        }
        if (auto* r = overlay->GetComponent<ff::MeshRenderer>()) r->clipBelow = cut;
        for (ff::Transform* child : overlay->transform().children()) {
            if (auto* r = child->gameObject().GetComponent<ff::MeshRenderer>()) r->clipBelow = cut;
        }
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
