#include "game/castles/CastleStorm.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/castles/CastleScript.h"
#include "game/economy/SaveKeys.h"

namespace fortfall {
namespace {

template <class T>
T* At(const std::vector<ff::Ref<T>>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].Get() : nullptr;
}

void Spawn(const ff::Ref<ff::GameObject>& templ, ff::Vec3 at) {
    if (templ) ff::Instantiate(*templ, at, templ->transform().rotation());
}

}  // namespace

CastleStorm* CastleStorm::Of(CastleScript* castle) { return castle ? castle->GetComponent<CastleStorm>() : nullptr; }

int CastleStorm::CrackStages(int damage, int full, const std::vector<float>& at) {
    if (full <= 0) return 0;
    float taken = 1.0f - static_cast<float>(std::clamp(damage, 0, full)) / static_cast<float>(full);
    return static_cast<int>(std::count_if(at.begin(), at.end(), [taken](float a) { return taken >= a; }));
}

void CastleStorm::Start() {
    _castle = GetComponent<CastleScript>();
    // Every part starts whole; the stormed part shows its stored damage from the first frame on (Update).
    for (size_t p = 0; p < cracks.size(); ++p) ShowCracks(static_cast<int>(p), 0);
}

void CastleStorm::Update() {
    if (!_castle) return;
    int p = _castle->currentPart;
    if (p < 0 || static_cast<size_t>(p) >= _castle->damage.size()) return;
    int stages = CrackStages(_castle->damage[static_cast<size_t>(p)], SaveKeys::DefaultPartDamage, crackAt);
    if (p == _shownPart && stages == _shownStages) return;
    // A part that fell keeps its cracks on its way down; the next one starts from what it has taken.
    ShowCracks(p, stages);
    _shownPart = p;
    _shownStages = stages;
}

void CastleStorm::ShowCracks(int part, int stages) {
    ff::GameObject* set = At(cracks, part);
    if (!set) return;
    int k = 0;
    for (ff::Transform* stage : set->transform().children()) {
        bool on = k++ < stages;
        if (stage->gameObject().activeSelf() != on) stage->gameObject().SetActive(on);
    }
}

int CastleStorm::CracksShown(int part) const {
    ff::GameObject* set = At(cracks, part);
    if (!set) return 0;
    int shown = 0;
    for (ff::Transform* stage : set->transform().children()) shown += stage->gameObject().activeSelf() ? 1 : 0;
    return shown;
}

ff::Vec3 CastleStorm::BlowPoint(int part) const {
    ff::GameObject* point = At(blowPoints, part);
    ff::Vec3 at = point ? point->transform().position() : transform().position();
    float spread = part >= 0 && static_cast<size_t>(part) < blowSpreads.size() ? blowSpreads[static_cast<size_t>(part)] : 0.0f;
    // Blows land across the face in a spread-out, repeatable order: the golden ratio's steps never bunch.
    float step = std::fmod(static_cast<float>(_blows) * 0.618034f, 1.0f);
    float rise = std::fmod(static_cast<float>(_blows) * 0.381966f + 0.25f, 1.0f);
    return at + ff::Vec3(spread * (2.0f * step - 1.0f), 1.2f * (rise - 0.5f), 0.0f);
}

void CastleStorm::Blow(int part) {
    ++_blows;
    Spawn(debris, BlowPoint(part));
    ff::GameObject* look = At(looks, part);
    // One tremble at a time: a volley of blows keeps the part trembling instead of piling shakes up.
    if (!look || _falling > 0 || ff::Time::time() < _shakeUntil) return;
    const float seconds = 0.18f;
    _shakeUntil = ff::Time::time() + seconds;
    ff::Tweens::ShakePosition(look->transform(), ff::Vec3(shakeStrength, shakeStrength * 0.5f, shakeStrength * 0.3f), seconds, 14);
}

void CastleStorm::PartFalling(int part, float seconds) {
    ++_falling;
    ff::GameObject* look = At(looks, part);
    ff::GameObject* point = At(blowPoints, part);
    ff::Vec3 at = point ? point->transform().position() : transform().position();
    Spawn(rubble, at);
    Spawn(fallDust, ff::Vec3(at.x, transform().position().y, at.z));
    ShowCracks(part, static_cast<int>(crackAt.size()));
    if (look) {
        ff::Tweens::KillTransformTweens(look->transform(), true);
        // It tips back, away from the field, as it goes down: the top first, so the fall reads from afar.
        ff::Tweens::LocalRotate(look->transform(), ff::Vec3(-tipDegrees, 0.0f, 0.0f), seconds * 0.6f).SetEase(ff::Ease::InQuad);
    }
}

void CastleStorm::PartFallen(int /*part*/) { _falling = std::max(0, _falling - 1); }

}  // namespace fortfall
