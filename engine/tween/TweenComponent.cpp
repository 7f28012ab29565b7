/*
 * Plays one tween on its game object's transform from the component's settings. Play picks the
 * creation call by type, applies the settings and keeps the handle; when that tween first starts,
 * a callback records the transform value it begins from. Restart kills the tween, puts the
 * recorded value back and plays again. The static functions apply the same steps to the tween
 * components of one game object.
 */
#include "engine/tween/TweenComponent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace ff {
namespace {

// Relies on the enum's order: every type from ShakePosition on counts as an offset. A new type
// that travels to an end value must be declared before it.
bool IsOffsetType(TweenType type) {
    return type >= TweenType::ShakePosition;
}

// Calls f while walking the object's component list, so f must not add or remove components there.
// Several components may share an id, and f runs for each.
template <class F>
void ForEachWithId(GameObject& object, std::string_view id, F&& f) {
    for (const auto& c : object.components()) {
        if (auto* t = dynamic_cast<TweenComponent*>(c.get()); t && t->id == id) f(*t);
    }
}

}  // namespace

void TweenComponent::Start() {
    if (autoPlay) Play();
}

void TweenComponent::OnDestroy() {
    // The tween is bound to the game object, which can outlive this component; without this it
    // would keep moving the transform after the component is removed.
    Kill();
}

void TweenComponent::Play() {
    // Does nothing while a tween runs or waits out its delay. After it has ended, Play starts a
    // new one from wherever the transform is now.
    if (_tween.IsActive()) return;
    Transform& t = transform();
    // Used by shakes and punches only; the other types take endValue as it stands.
    const Vec3 size = endValue * strength;
    TweenHandle h;
    switch (type) {
        case TweenType::Move:
            h = Tweens::Move(t, endValue, duration);
            break;
        case TweenType::LocalMove:
            h = Tweens::LocalMove(t, endValue, duration);
            break;
        case TweenType::Rotate:
            h = Tweens::Rotate(t, endValue, duration, rotateMode);
            break;
        case TweenType::LocalRotate:
            h = Tweens::LocalRotate(t, endValue, duration, rotateMode);
            break;
        case TweenType::Scale:
            h = Tweens::Scale(t, endValue, duration);
            break;
        case TweenType::ShakePosition:
            h = Tweens::ShakePosition(t, size, duration, vibrato);
            break;
        case TweenType::ShakeRotation:
            h = Tweens::ShakeRotation(t, size, duration, vibrato);
            break;
        case TweenType::ShakeScale:
            h = Tweens::ShakeScale(t, size, duration, vibrato);
            break;
        case TweenType::PunchScale:
            h = Tweens::PunchScale(t, size, duration, vibrato);
            break;
        case TweenType::PunchPosition:
            h = Tweens::PunchPosition(t, size, duration, vibrato);
            break;
    }
    // A new tween first advances in a later frame, so the delay and relative settings, which are
    // ignored after the start, still arrive in time here.
    h.SetEase(ease)
        .SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(relative)
        .SetUnscaled(unscaled)
        .SetId(id);
    // Only the first start is recorded. With a relative LocalMove of 2 from x = 1, the tween ends
    // at 3; Restart returns to 1 and ends at 3 again, while a plain Play would go on to 5. Offset
    // types remove their own offset and need no record.
    if (!_hasStart && !IsOffsetType(type)) {
        // The start is read when the tween starts, after its delay: capture it at the same moment.
        Ref<TweenComponent> self(this);
        // Holds a Ref instead of `this`, because the component may be gone by the time the delay
        // is over.
        h.OnStart([self] {
            if (TweenComponent* c = self.Get()) c->CaptureStart();
        });
    }
    _tween = h;
}

void TweenComponent::Restart() {
    // Must come first: an active tween would make Play return at once. If no start was recorded,
    // the transform stays where the kill left it.
    Kill();
    if (_hasStart) RestoreStart();
    Play();
}

void TweenComponent::Kill() {
    // Ends without completing, so a moving transform stops where it is and no callback runs. The
    // recorded start is kept for a later Restart.
    _tween.Kill(false);
    _tween = TweenHandle{};
}

void TweenComponent::CaptureStart() {
    if (_hasStart) return;
    const Transform& t = transform();
    switch (type) {
        case TweenType::Move:
            _startVector = t.position();
            break;
        case TweenType::LocalMove:
            _startVector = t.localPosition();
            break;
        case TweenType::Rotate:
            _startRotation = t.rotation();
            break;
        case TweenType::LocalRotate:
            _startRotation = t.localRotation();
            break;
        case TweenType::Scale:
            _startVector = t.localScale();
            break;
        default:
            // Leaves _hasStart false, so Restart has nothing to put back for offset types.
            return;
    }
    _hasStart = true;
}

// Reads the field that CaptureStart filled for the same type, so the type must not change between
// capture and restore.
void TweenComponent::RestoreStart() {
    Transform& t = transform();
    switch (type) {
        case TweenType::Move:
            t.SetPosition(_startVector);
            break;
        case TweenType::LocalMove:
            t.SetLocalPosition(_startVector);
            break;
        case TweenType::Rotate:
            t.SetRotation(_startRotation);
            break;
        case TweenType::LocalRotate:
            t.SetLocalRotation(_startRotation);
            break;
        case TweenType::Scale:
            t.SetLocalScale(_startVector);
            break;
        default:
            break;
    }
}

bool TweenComponent::RestartById(GameObject& object, std::string_view id) {
    bool found = false;
    ForEachWithId(object, id, [&](TweenComponent& t) {
        t.Restart();
        found = true;
    });
    return found;
}

// The result tells whether a component has this id, not whether its tween was running.
bool TweenComponent::KillById(GameObject& object, std::string_view id) {
    bool found = false;
    ForEachWithId(object, id, [&](TweenComponent& t) {
        t.Kill();
        found = true;
    });
    return found;
}

int TweenComponent::KillAll(GameObject& object) {
    int running = 0;
    for (const auto& c : object.components()) {
        auto* t = dynamic_cast<TweenComponent*>(c.get());
        if (!t) continue;
        // Counted before Kill, which clears the handle. Components that are not playing are killed
        // too but left out of the result.
        if (t->isPlaying()) ++running;
        t->Kill();
    }
    return running;
}

void RegisterTweenComponents() {
    ComponentRegistry::Get().Register<TweenComponent>();
}

}  // namespace ff
