// The home castle's fill panel and selection view, the screen manager's part at home.
//
// The fill spends diamonds three a frame on the current part of the castle under construction: the part
// shakes, a diamond flies into it and its painter rises by what was paid, the part's own look showing up
// to it; when the part is paid in full it takes its biome's material, celebrates and the next part begins.
// The fifth part completes the castle and moves the road on to the next biome. Each step's spend and the
// progress it pays for are stored together, so a fill cut short (a quit, a kill) keeps what it paid for;
// a tap skips the fill to its end, spending what the whole fill would have. Only one fill runs at a time.
#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/castles/CastleProgress.h"
#include "game/castles/CastleScript.h"
#include "game/economy/SaveKeys.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/UiManager.h"
#include "game/ui/Widgets.h"

namespace fortfall {
namespace {

ff::GameObject* PartOf(CastleScript& castle, int index) {
    if (index < 0 || static_cast<size_t>(index) >= castle.allParts.size()) return nullptr;
    return castle.allParts[static_cast<size_t>(index)].Get();
}

void RestartShake(CastleScript& castle, int index) {
    if (ff::GameObject* part = PartOf(castle, index)) ff::TweenComponent::RestartById(*part, "Shake");
}

void KillShake(CastleScript& castle, int index) {
    if (ff::GameObject* part = PartOf(castle, index)) ff::TweenComponent::KillAll(*part);
}

// Where a part stands when it does not shake: the fill stores its painter's height through it, as the
// shake's offset is on the part while it runs.
ff::Mat4 RestFrame(CastleScript& castle, int index) {
    ff::GameObject* part = PartOf(castle, index);
    return part ? part->transform().LocalToWorldMatrix() : ff::Mat4(1.0f);
}

// The world height of a painter at local height `localRest` under its part standing at `partFrame`.
float WorldRest(ff::GameObject& painter, float localRest, const ff::Mat4& partFrame) {
    ff::Vec3 local = painter.transform().localPosition();
    return (partFrame * ff::Vec4(local.x, localRest, local.z, 1.0f)).y;
}

void Paint(ff::GameObject& object, const std::string& material) {
    if (auto* renderer = object.GetComponent<ff::MeshRenderer>()) renderer->material = material;
    ff::Prefs::SetInt(object.name, 1);
}

}  // namespace

int UiManager::ValidBiome(int stored) {
    if (stored >= 0 && stored < BiomeCount) return stored;
    int valid = std::clamp(stored, 0, BiomeCount - 1);
    ff::Log::Error("stored Biome " + std::to_string(stored) + " names no biome; playing biome " + std::to_string(valid));
    return valid;
}

int UiManager::RoadIndex() {
    int count = castles.empty() ? BiomeCount : static_cast<int>(castles.size());
    int stored = ff::Prefs::GetInt(SaveKeys::CurrentCastle, 0);
    int index = std::clamp(stored, 0, count - 1);
    if (index != stored) {
        ff::Log::Error("stored CurrentCastle " + std::to_string(stored) + " names no castle; building castle " + std::to_string(index));
        ff::Prefs::SetInt(SaveKeys::CurrentCastle, index);
    }
    // The castle under construction and the biome played are one road: a save that has them apart plays
    // the biome of the castle being built.
    int biome = ff::Prefs::GetInt(SaveKeys::Biome, 0);
    if (biome != index) {
        ff::Log::Error("stored Biome " + std::to_string(biome) + " is not the castle under construction (" +
                       std::to_string(index) + "); playing biome " + std::to_string(index));
        ff::Prefs::SetInt(SaveKeys::Biome, index);
    }
    return index;
}

void UiManager::FillBase() {
    canFillBase = ff::Prefs::GetInt(SaveKeys::FillBase, 0);
    ShowFillProgress();
    if (canFillBase != 1) return;
    // "FillBase" stays set while the panel is up: it goes once the fill ends or the player leaves the
    // panel, so a fill cut short by a quit opens the panel again next time.
    Show(fillBase, true);
    if (castleTweens) ff::TweenComponent::RestartById(castleTweens->gameObject(), "ZoomIn");
    canFillBase = 0;
}

void UiManager::FillCastle() {
    // A tap during a fill skips it to its end; a second fill would spend twice per frame.
    if (_filling) {
        _skipFill = true;
        return;
    }
    _filling = true;
    _skipFill = false;
    StartRoutine("FillRoutine", FillRoutine());
}

void UiManager::CloseFillPanel() {
    Show(fillBase, false);
    if (castleTweens) ff::TweenComponent::RestartById(castleTweens->gameObject(), "ZoomOut");
    // Leaving during a fill finishes it (what a tap does); the fill's end clears the flag then.
    if (_filling) {
        _skipFill = true;
        return;
    }
    ff::Prefs::SetInt(SaveKeys::FillBase, 0);
}

namespace {

CastleScript* CastleAt(const std::vector<ff::Ref<CastleScript>>& castles, int index) {
    return index >= 0 && static_cast<size_t>(index) < castles.size() ? castles[static_cast<size_t>(index)].Get() : nullptr;
}

// Part k is paid in full: its overlay and the overlay's children take the biome's material and are stored
// painted, and the castle's count of built parts goes up. Runs inside the step's transaction.
void FinishPart(CastleScript& castle, int k, const std::string& material) {
    if (static_cast<size_t>(k) < castle.blackTextures.size()) {
        if (ff::GameObject* overlay = castle.blackTextures[static_cast<size_t>(k)].Get()) {
            Paint(*overlay, material);
            for (ff::Transform* child : overlay->transform().children()) Paint(child->gameObject(), material);
        }
    }
    if (CoinAnimation* flight = CoinAnimation::instance) flight->isPlaying = false;
    KillShake(castle, k);
    if (ff::GameObject* painter = castle.PainterAt(k)) ff::Log::Info(std::to_string(painter->transform().localPosition().y));
    castle.currentPart = k + 1;
    ff::Prefs::SetInt(castle.gameObject().name, castle.currentPart);
}

// A built part: its burst, the completion sound and a haptic.
void Celebrate(CastleScript& castle, int k) {
    if (static_cast<size_t>(k) < castle.builtBursts.size()) {
        if (ff::GameObject* burst = castle.builtBursts[static_cast<size_t>(k)].Get()) {
            if (auto* effect = burst->GetComponent<ff::ParticleBurst>()) effect->Play();
        }
    }
    if (AudioManager::instance) AudioManager::instance->Play("PartBuilt", 0.0f);
    ff::Haptics().Play(ff::HapticPattern::Success);
}

}  // namespace

void UiManager::ShowFillProgress() {
    int count = castles.empty() ? BiomeCount : static_cast<int>(castles.size());
    int index = std::clamp(ff::Prefs::GetInt(SaveKeys::CurrentCastle, 0), 0, count - 1);
    CastleScript* castle = CastleAt(castles, index);
    ShowFillProgress(castle, castle && !castle->IsTaken() ? castle->PaidInto(castle->currentPart) : 0);
}

void UiManager::ShowFillProgress(CastleScript* castle, int paid) {
    SetText(diamondsForFill, std::to_string(totalDiamonds));
    bool open = castle && !castle->IsTaken() && static_cast<size_t>(castle->currentPart) < castle->allParts.size();
    float share = 1.0f;
    if (open) {
        int k = castle->currentPart;
        int cost = castle->PartCost(k);
        int percent = CastleProgress::Percent(paid, cost);
        share = cost > 0 ? static_cast<float>(std::min(paid, cost)) / static_cast<float>(cost) : 1.0f;
        SetText(fillPartText, "PART " + std::to_string(k + 1) + " / " + std::to_string(castle->allParts.size()) + " - " +
                                  std::to_string(percent) + " %");
        SetText(fillNeedText, std::to_string(std::max(0, cost - paid)) + " MORE TO FINISH IT");
    } else {
        SetText(fillPartText, "CASTLE BUILT");
        SetText(fillNeedText, "");
    }
    if (fillProgressBar) fillProgressBar->SetFill(share);
    // BUILD takes a tap only when there is something to spend and something to build; during a fill it is
    // the SKIP button.
    bool live = _filling || (open && totalDiamonds > 0);
    SetText(buildLabel, _filling ? "SKIP" : "BUILD");
    if (buildButton) {
        buildButton->SetInteractable(live);
        if (auto* image = buildButton->gameObject().GetComponent<ff::Image>()) {
            if (!_buildColorKept) {
                _buildOnColor = image->color;
                _buildColorKept = true;
            }
            image->color = live ? _buildOnColor : buildOffColor;
        }
    }
}

ff::Routine UiManager::FillRoutine() {
    int index = RoadIndex();
    CastleScript* castle = CastleAt(castles, index);
    if (!castle || castle->IsTaken()) {
        ff::Log::Info("Every part of this castle is built");
        castle = nullptr;
    }
    const std::string material = static_cast<size_t>(index) < castleMaterials.size() ? castleMaterials[static_cast<size_t>(index)] : "";
    _fillSteps = 0;
    int paid = castle ? castle->PaidInto(castle->currentPart) : 0;
    ff::Mat4 partFrame = castle ? RestFrame(*castle, castle->currentPart) : ff::Mat4(1.0f);
    if (castle) RestartShake(*castle, castle->currentPart);
    ShowFillProgress(castle, paid);
    CastleScript* nextCastle = nullptr;
    bool complete = false;
    while (castle) {
        if (totalDiamonds <= 0 || !PartOf(*castle, castle->currentPart)) break;
        const bool skip = _skipFill;
        int built = -1;
        ff::GameObject* painter = nullptr;
        float rest = 0.0f;
        {
            // One step is one event: the diamonds it spends, where the painter comes to rest, a finished
            // part's overlays and count, a completed castle's road and the end of the fill land together.
            ff::PrefsTransaction step;
            do {
                int k = castle->currentPart;
                if (!PartOf(*castle, k) || totalDiamonds <= 0) break;
                painter = castle->PainterAt(k);
                int cost = castle->PartCost(k);
                int want = std::max(0, cost - paid);
                int spend = skip ? std::min(totalDiamonds, want) : std::min({DiamondsPerStep, totalDiamonds, want});
                totalDiamonds -= spend;
                paid += spend;
                rest = CastleProgress::RestHeight(castle->FillStart(k), castle->FillValue(k), paid);
                ff::Prefs::SetInt(SaveKeys::TotalDiamond, totalDiamonds);
                if (painter) {
                    castle->SavePainterValue(WorldRest(*painter, rest, partFrame));
                    castle->RaisePainterTo(k, rest);
                }
                if (paid < cost) continue;
                FinishPart(*castle, k, material);
                built = k;
                if (castle->currentPart >= static_cast<int>(castle->allParts.size())) {
                    nextCastle = CompleteCastle(index, *castle);
                    complete = true;
                    break;
                }
                paid = castle->PaidInto(castle->currentPart);
                partFrame = RestFrame(*castle, castle->currentPart);  // not shaking yet
            } while (skip);
            if (complete || totalDiamonds <= 0) ff::Prefs::SetInt(SaveKeys::FillBase, 0);
        }
        ++_fillSteps;
        if (!skip) {
            AudioManager* audio = AudioManager::instance;
            if (audio && audio->diamondClip && !audio->diamondClip->isPlaying()) audio->diamondClip->Play();
            if (CoinAnimation* flight = CoinAnimation::instance; flight && diamondPos && painter) {
                // Into the part's painter, the marker that climbs as the part fills.
                ff::Camera* cam = ff::Camera::main();
                ff::Vec3 at = painter->transform().parent() ? painter->transform().parent()->TransformPoint(
                                                                  ff::Vec3(painter->transform().localPosition().x, rest,
                                                                           painter->transform().localPosition().z))
                                                            : painter->transform().position();
                ff::Vec3 target = cam ? cam->WorldToScreenPoint(at) : at;
                StartRoutine(flight->AnimatrForCastle(diamondPos, ff::Vec3(target.x, target.y, 0.0f), 1, false));
            }
        }
        if (totalDiamondText) totalDiamondText->SetText(FormatN0(totalDiamonds));
        ShowFillProgress(complete ? nullptr : castle, paid);
        if (built >= 0) {
            Celebrate(*castle, built);
            if (!complete && !skip) {
                SetText(fillPartText, "PART " + std::to_string(built + 1) + " BUILT!");
                SetText(fillNeedText, "NEXT: PART " + std::to_string(castle->currentPart + 1) + " / " +
                                          std::to_string(castle->allParts.size()));
                if (fillProgressBar) fillProgressBar->SetFill(1.0f);
                RestartShake(*castle, castle->currentPart);
                // A second before the next part; a tap cuts it short as it does the fill.
                double until = ff::Time::time() + 1.0;
                while (ff::Time::time() + 1e-5 < until && !_skipFill) co_await ff::NextFrame();
                ShowFillProgress(castle, paid);
            }
        }
        if (complete || skip) break;
        co_await ff::NextFrame();
    }
    if (castle && !complete) KillShake(*castle, castle->currentPart);
    if (ff::Prefs::GetInt(SaveKeys::FillBase, 0) != 0) ff::Prefs::SetInt(SaveKeys::FillBase, 0);
    // Every ending closes the panel the same way.
    co_await ff::WaitSeconds(0.7f);
    if (castleTweens) ff::TweenComponent::RestartById(castleTweens->gameObject(), "ZoomOut");
    co_await ff::WaitSeconds(0.4f);
    if (nextCastle) KillShake(*nextCastle, nextCastle->currentPart);
    Show(fillBase, false);
    _filling = false;
    _skipFill = false;
    ShowFillProgress();
}

CastleScript* UiManager::CompleteCastle(int index, CastleScript& castle) {
    // The road moves on to the next biome and its castle, or, after the last castle, stays on the last
    // biome for good.
    CastleManager* carousel = CastleManager::instance;
    int next = index + 1;
    if (next >= static_cast<int>(castles.size())) {
        next = index;
        ff::Log::Info("Every castle is built");
    } else {
        castle.currentPart = 0;
    }
    if (carousel) carousel->currentCastle = next;
    ff::Prefs::SetInt(SaveKeys::LevelCount, 0);
    ff::Prefs::SetInt(SaveKeys::LoadNextBiome, 1);
    ff::Prefs::SetInt(SaveKeys::Biome, next);
    ff::Prefs::SetInt(SaveKeys::CurrentCastle, next);
    if (carousel) carousel->SetCurrentCastle();
    UpdateBiomeName();
    CheckCompletedLevels();
    return static_cast<size_t>(next) < castles.size() ? castles[static_cast<size_t>(next)].Get() : nullptr;
}

void UiManager::SwipeCastles(bool swipeRight) {
    int next = currentSelectedCastle + (swipeRight ? 1 : -1);
    // The arrows hide at both ends; a stray call there does nothing.
    if (next < 0 || static_cast<size_t>(next) >= allScrollCastles.size()) return;
    float s = swipeRight ? -1.0f : 1.0f;
    if (AudioManager::instance) AudioManager::instance->Play("Arrow", 0.0f);
    ff::Ref<ff::GameObject> row = castleParent;
    float step = s * moveValue;
    ff::Ref<UiManager> me(this);
    auto second = [row, step, me] {
        if (!row) return;
        ff::Tweens::LocalMoveX(row->transform(), step, 0.6f).SetRelative().OnComplete([me] {
            if (!me) return;
            Show(me->closeBtn, true);
            Show(me->leftArrow, true);
            Show(me->rightArrow, true);
            me->CheckSwipeArrows();
        });
    };
    auto first = [row, step, me] {
        if (row) ff::Tweens::LocalMoveX(row->transform(), step, 0.6f).SetRelative();
        if (!me) return;
        Show(me->closeBtn, false);
        Show(me->leftArrow, false);
        Show(me->rightArrow, false);
    };
    if (bgObject) {
        ff::Tweens::LocalRotateAxis(bgObject->transform(), ff::Vec3(0, 0, 1), s * 90.0f, 1.0f).OnStart(first).OnComplete(second);
    } else {
        first();
        second();
    }
    currentSelectedCastle = next;
    if (levelName && static_cast<size_t>(next) < levelNames.size()) levelName->SetText(levelNames[static_cast<size_t>(next)]);
}

void UiManager::CheckSwipeArrows() {
    Show(leftArrow, currentSelectedCastle != 0);
    Show(rightArrow, static_cast<size_t>(currentSelectedCastle + 1) != allScrollCastles.size());
}

void UiManager::ResetCastleSelection() {
    currentSelectedCastle = 0;
    CheckSwipeArrows();
    if (bgObject) {
        ff::Tweens::KillTransformTweens(bgObject->transform());
        bgObject->transform().SetRotation(ff::QuatIdentity());
    }
    if (levelName && !levelNames.empty()) levelName->SetText(levelNames[0]);
    if (castleParent) {
        ff::Tweens::KillTransformTweens(castleParent->transform());
        ff::Ref<UiManager> me(this);
        ff::Tweens::MoveX(castleParent->transform(), 0.0f, 0.5f).SetEase(ff::Ease::Linear).OnComplete([me] {
            if (me) me->currentSelectedCastle = 0;
        });
    }
}

}  // namespace fortfall
