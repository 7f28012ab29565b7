// The home castle's fill panel and selection view, part of the screen manager.
//
// The fill spends diamonds three a frame on the current part of the castle under construction: the part
// shakes, a diamond flies into it and its painter rises; when the painter reaches the part's fill height
// the part takes its biome's material and the next part begins. The fifth part completes the castle and
// moves the road on to the next biome. Only one fill runs at a time.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/castles/CastleScript.h"
#include "game/economy/SaveKeys.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/UiManager.h"
#include "game/ui/Widgets.h"

namespace fortfall {
namespace {

ff::GameObject* PartOf(CastleScript& castle, int index) {
    if (index < 0 || static_cast<size_t>(index) >= castle.allParts.size()) return nullptr;
    return castle.allParts[static_cast<size_t>(index)].Get();
}

// The painter of a part is its first child.
ff::GameObject* PainterOf(ff::GameObject* part) {
    if (!part || part->transform().children().empty()) return nullptr;
    return &part->transform().children().front()->gameObject();
}

void RestartShake(CastleScript& castle, int index) {
    if (ff::GameObject* part = PartOf(castle, index)) ff::TweenComponent::RestartById(*part, "Shake");
}

void KillShake(CastleScript& castle, int index) {
    if (ff::GameObject* part = PartOf(castle, index)) ff::TweenComponent::KillAll(*part);
}

// The world height a painter comes to rest at once its running raises have ended: its local rest height
// carried through its parents.
float WorldRest(ff::GameObject& painter, float localRest) {
    ff::Vec3 local = painter.transform().localPosition();
    local.y = localRest;
    ff::Transform* parent = painter.transform().parent();
    return parent ? parent->TransformPoint(local).y : localRest;
}

// Raises the painter by `by` over `seconds`, on top of every other raise still running: raises started
// on consecutive frames add up, so the painter speeds up over the first seconds of a fill.
void RaisePainter(ff::GameObject& painter, float by, float seconds) {
    auto applied = std::make_shared<float>(0.0f);
    ff::Ref<ff::GameObject> ref(&painter);
    ff::Tweens::To(painter, [applied] { return *applied; },
                   [applied, ref](float v) {
                       if (!ref) return;
                       ff::Vec3 p = ref->transform().localPosition();
                       p.y += v - *applied;
                       *applied = v;
                       ref->transform().SetLocalPosition(p);
                   },
                   by, seconds);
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
    if (diamondsForFill) diamondsForFill->SetText(std::to_string(totalDiamonds));
    if (canFillBase != 1) return;
    Show(fillBase, true);
    if (castleTweens) ff::TweenComponent::RestartById(castleTweens->gameObject(), "ZoomIn");
    canFillBase = 0;
    ff::Prefs::SetInt(SaveKeys::FillBase, 0);
}

void UiManager::FillCastle() {
    // A second tap while a fill runs would spend twice per frame and skip parts.
    if (_filling) return;
    _filling = true;
    StartRoutine("FillRoutine", FillRoutine());
}

ff::Routine UiManager::FillRoutine() {
    int index = RoadIndex();
    CastleScript* castle = static_cast<size_t>(index) < castles.size() ? castles[static_cast<size_t>(index)].Get() : nullptr;
    bool complete = false;
    if (!castle || castle->IsTaken()) {
        ff::Log::Info("Every part of this castle is built");
        castle = nullptr;
    }
    const std::string material = static_cast<size_t>(index) < castleMaterials.size() ? castleMaterials[static_cast<size_t>(index)] : "";
    if (castle) RestartShake(*castle, castle->currentPart);
    ff::GameObject* painter = castle ? PainterOf(PartOf(*castle, castle->currentPart)) : nullptr;
    // Where the painter's raises started so far will bring it.
    float rest = painter ? painter->transform().localPosition().y : 0.0f;
    while (castle) {
        ff::GameObject* part = PartOf(*castle, castle->currentPart);
        painter = PainterOf(part);
        if (totalDiamonds <= 0 || !part) {
            // The shake is an offset on the part: end it first, so the stored height is the painter's own.
            KillShake(*castle, castle->currentPart);
            if (painter) castle->SavePainterValue(WorldRest(*painter, rest));
            break;
        }
        AudioManager* audio = AudioManager::instance;
        if (audio && audio->diamondClip && !audio->diamondClip->isPlaying()) audio->diamondClip->Play();
        if (CoinAnimation* flight = CoinAnimation::instance; flight && diamondPos) {
            ff::Camera* cam = ff::Camera::main();
            // Into the part's painter, the marker that climbs as the part fills (the part's own origin is
            // the castle's foot, out of sight behind the panel).
            ff::Vec3 at = painter ? painter->transform().position() : part->transform().position();
            ff::Vec3 target = cam ? cam->WorldToScreenPoint(at) : at;
            StartRoutine(flight->AnimatrForCastle(diamondPos, ff::Vec3(target.x, target.y, 0.0f), 1, false));
        }
        if (painter) {
            RaisePainter(*painter, 0.6f, 2.0f);
            rest += 0.6f;
        }
        totalDiamonds = std::max(0, totalDiamonds - DiamondsPerStep);
        if (diamondsForFill) diamondsForFill->SetText(std::to_string(totalDiamonds));
        ff::Prefs::SetInt(SaveKeys::TotalDiamond, totalDiamonds);
        if (totalDiamondText) totalDiamondText->SetText(std::to_string(totalDiamonds));
        int cp = castle->currentPart;
        float fill = static_cast<size_t>(cp) < castle->fillValues.size() ? castle->fillValues[static_cast<size_t>(cp)] : 0.0f;
        if (painter && painter->transform().localPosition().y >= fill) {
            if (static_cast<size_t>(cp) < castle->blackTextures.size()) {
                if (ff::GameObject* overlay = castle->blackTextures[static_cast<size_t>(cp)].Get()) {
                    Paint(*overlay, material);
                    for (ff::Transform* child : overlay->transform().children()) Paint(child->gameObject(), material);
                }
            }
            if (CoinAnimation* flight = CoinAnimation::instance) flight->isPlaying = false;
            KillShake(*castle, cp);
            castle->SavePainterValue(WorldRest(*painter, rest));
            ff::Log::Info(std::to_string(painter->transform().localPosition().y));
            castle->currentPart = cp + 1;
            ff::Prefs::SetInt(castle->gameObject().name, castle->currentPart);
            if (castle->currentPart <= 4) RestartShake(*castle, castle->currentPart);
            if (ff::GameObject* next = PainterOf(PartOf(*castle, castle->currentPart))) rest = next->transform().localPosition().y;
            co_await ff::WaitSeconds(1.0f);
        }
        if (castle->currentPart >= static_cast<int>(castle->allParts.size())) {
            complete = true;
            break;
        }
        co_await ff::NextFrame();
    }
    CastleScript* nextCastle = complete ? CompleteCastle(index, *castle) : nullptr;
    // Every ending closes the panel the same way.
    co_await ff::WaitSeconds(0.7f);
    if (castleTweens) ff::TweenComponent::RestartById(castleTweens->gameObject(), "ZoomOut");
    co_await ff::WaitSeconds(0.4f);
    if (nextCastle) KillShake(*nextCastle, nextCastle->currentPart);
    Show(fillBase, false);
    _filling = false;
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
