/*
 * Creates tween records in the TweenManager and changes them through handles. The public creation
 * calls funnel into a few helpers, which have the manager create a record and fill in the handle,
 * then write the end value and options into that record. No start value is read here; the setters
 * chained after creation can therefore still change how the tween begins. All shared state sits in
 * the manager, and the kill and query calls forward to it.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace ff {

using detail::TweenKind;
using detail::TweenRecord;

// ---- handle ------------------------------------------------------------------------------------------

TweenHandle TweenHandle::SetEase(Ease ease) const {
    // As in every setter here, the record is looked up afresh and nothing happens when there is
    // none. The handle is returned either way, so a chain can go on after a failed creation or a
    // finished tween. The easing may be changed while the tween runs.
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    TweenRecord* r = TweenManager::Get().Find(*this);
    // The comparison is also false for NaN, which therefore counts as no delay.
    if (r && !r->started) r->delayLeft = seconds > 0.0f ? seconds : 0.0;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (TweenRecord* r = TweenManager::Get().Find(*this)) {
        // Every negative count is stored as -1, the one mark for endless: -5 becomes -1, 0 becomes
        // 1 and 3 stays 3. Unlike the delay, this may be changed after the start.
        r->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        r->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    TweenRecord* r = TweenManager::Get().Find(*this);
    if (r && !r->started) r->relative = relative;
    return *this;
}

TweenHandle TweenHandle::SetUnscaled(bool unscaled) const {
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->unscaled = unscaled;
    return *this;
}

TweenHandle TweenHandle::SetId(std::string id) const {
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->id = std::move(id);
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> callback) const {
    // Each callback setter replaces the callback stored before; callbacks do not add up.
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->onStart = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> callback) const {
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->onUpdate = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    if (TweenRecord* r = TweenManager::Get().Find(*this)) r->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    TweenManager::Get().Kill(*this, complete);
}

bool TweenHandle::IsActive() const {
    TweenRecord* r = TweenManager::Get().Find(*this);
    // A record can still be found after its target was destroyed, so the target is resolved as
    // well.
    return r && Object::Resolve(r->target);
}

bool TweenHandle::IsPlaying() const {
    TweenRecord* r = TweenManager::Get().Find(*this);
    return r && r->started && Object::Resolve(r->target);
}

// ---- creation ----------------------------------------------------------------------------------------

namespace Tweens {
namespace {

// Also catches NaN, which fails the comparison. The tween is still created, with length 0, so it
// reaches its final value and its callbacks still have a tween to belong to. `what` only names the
// call in the log.
double CheckedDuration(float duration, const char* what) {
    if (duration >= 0.0f) return duration;
    Log::Error(std::string("tween ") + what + ": the duration must be 0 or more seconds, got " +
               std::to_string(duration) + "; it ends at once");
    return 0.0;
}

int CheckedVibrato(int vibrato, const char* what) {
    if (vibrato >= 1) return vibrato;
    Log::Error(std::string("tween ") + what + ": vibrato must be at least 1, got " + std::to_string(vibrato) +
               "; using 1");
    return 1;
}

// Common first step of the creation helpers. Create fills `handle`, which is what callers keep;
// the returned reference is meant for filling in the record straight away, not for storing.
TweenRecord& New(TweenKind kind, Handle target, float duration, const char* what, TweenHandle& handle) {
    TweenRecord& r = TweenManager::Get().Create(kind, target, handle);
    r.duration = CheckedDuration(duration, what);
    return r;
}

// Transform tweens are bound to the game object rather than to the transform. Creation and
// KillTransformTweens must both use this handle, or the kill would miss them.
Handle TargetOf(Transform& t) {
    return t.gameObject().GetHandle();
}

// The mask has one bit per axis: 1 for x, 2 for y, 4 for z, so 7 means all three. MoveY to 3
// passes the end (0, 3, 0) with mask 2; its zeros are fillers for axes it does not drive, not
// targets.
TweenHandle Position(Transform& t, bool world, Vec3 end, uint8_t mask, float duration, const char* what) {
    TweenHandle handle;
    TweenRecord& r =
        New(world ? TweenKind::Position : TweenKind::LocalPosition, TargetOf(t), duration, what, handle);
    r.given = Vec4(end, 0.0f);
    r.axisMask = mask;
    return handle;
}

TweenHandle EulerRotation(Transform& t, bool world, Vec3 euler, float duration, RotateMode mode,
                          const char* what) {
    TweenHandle handle;
    // Fast shares its kinds with the quaternion tweens, which know only orientations. There a 720
    // degree turn equals no turn at all, so FastBeyond360 needs kinds of its own that keep the
    // angles.
    TweenKind kind = mode == RotateMode::Fast
                         ? (world ? TweenKind::Rotation : TweenKind::LocalRotation)
                         : (world ? TweenKind::EulerRotation : TweenKind::LocalEulerRotation);
    TweenRecord& r = New(kind, TargetOf(t), duration, what, handle);
    r.given = Vec4(euler, 0.0f);
    // Marks that the end is in `given` as angles; QuatRotation uses the same kinds but puts its
    // end in `givenQuat` and leaves this flag alone.
    r.givenIsEuler = true;
    return handle;
}

TweenHandle QuatRotation(Transform& t, bool world, Quat end, float duration, const char* what) {
    TweenHandle handle;
    TweenRecord& r =
        New(world ? TweenKind::Rotation : TweenKind::LocalRotation, TargetOf(t), duration, what, handle);
    // Interpolating rotations needs a unit quaternion, so an end of another length is scaled to 1
    // first.
    r.givenQuat = glm::normalize(end);
    return handle;
}

// For shakes and punches `given` holds the size of the swing on each axis, not a value to arrive
// at.
TweenHandle Offset(TweenKind kind, Transform& t, Vec3 amount, float duration, int vibrato, const char* what) {
    TweenHandle handle;
    TweenRecord& r = New(kind, TargetOf(t), duration, what, handle);
    r.given = Vec4(amount, 0.0f);
    r.vibrato = CheckedVibrato(vibrato, what);
    return handle;
}

// One Vec4 carries the end of every value type: a float in x, a vector in xyz, a color in all
// four. `kind` and T must agree, which is not checked here; the To overloads pair them.
template <class T>
TweenHandle Value(TweenKind kind, Object& target, std::function<T()> getter, std::function<void(T)> setter,
                  Vec4 end, float duration) {
    // Tested before New, so a refusal leaves no record behind. Calling an empty std::function
    // would throw once the tween ran.
    if (!getter || !setter) {
        Log::Error("tween To: both a getter and a setter are needed; no tween started");
        return {};
    }
    TweenHandle handle;
    TweenRecord& r = New(kind, target.GetHandle(), duration, "To", handle);
    r.access = detail::Accessors<T>{std::move(getter), std::move(setter)};
    r.given = end;
    return handle;
}

}  // namespace

TweenHandle Move(Transform& t, Vec3 end, float duration) {
    return Position(t, true, end, 7, duration, "Move");
}
TweenHandle MoveX(Transform& t, float end, float duration) {
    return Position(t, true, Vec3(end, 0, 0), 1, duration, "MoveX");
}
TweenHandle MoveY(Transform& t, float end, float duration) {
    return Position(t, true, Vec3(0, end, 0), 2, duration, "MoveY");
}
TweenHandle MoveZ(Transform& t, float end, float duration) {
    return Position(t, true, Vec3(0, 0, end), 4, duration, "MoveZ");
}
TweenHandle LocalMove(Transform& t, Vec3 end, float duration) {
    return Position(t, false, end, 7, duration, "LocalMove");
}
TweenHandle LocalMoveX(Transform& t, float end, float duration) {
    return Position(t, false, Vec3(end, 0, 0), 1, duration, "LocalMoveX");
}
TweenHandle LocalMoveY(Transform& t, float end, float duration) {
    return Position(t, false, Vec3(0, end, 0), 2, duration, "LocalMoveY");
}
TweenHandle LocalMoveZ(Transform& t, float end, float duration) {
    return Position(t, false, Vec3(0, 0, end), 4, duration, "LocalMoveZ");
}

TweenHandle Rotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return EulerRotation(t, true, eulerDegrees, duration, mode, "Rotate");
}
TweenHandle Rotate(Transform& t, Quat end, float duration) {
    return QuatRotation(t, true, end, duration, "Rotate");
}
TweenHandle LocalRotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return EulerRotation(t, false, eulerDegrees, duration, mode, "LocalRotate");
}
TweenHandle LocalRotate(Transform& t, Quat end, float duration) {
    return QuatRotation(t, false, end, duration, "LocalRotate");
}

TweenHandle LocalRotateAxis(Transform& t, Vec3 axis, float degrees, float duration) {
    const float length = glm::length(axis);
    // The negated test rejects NaN together with lengths near zero, and isfinite rejects infinity.
    // Dividing by such a length would give a useless axis.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        Log::Error("tween LocalRotateAxis: the axis must be a non-zero vector; no tween started");
        return {};
    }
    TweenHandle handle;
    TweenRecord& r = New(TweenKind::LocalAxisRotation, TargetOf(t), duration, "LocalRotateAxis", handle);
    // With unit length the axis sets only the direction and `degrees` alone the angle: (0, 2, 0)
    // becomes (0, 1, 0) and does not double the turn.
    r.axis = axis / length;
    r.given = Vec4(degrees, 0.0f, 0.0f, 0.0f);
    return handle;
}

TweenHandle Scale(Transform& t, Vec3 end, float duration) {
    TweenHandle handle;
    TweenRecord& r = New(TweenKind::Scale, TargetOf(t), duration, "Scale", handle);
    r.given = Vec4(end, 0.0f);
    return handle;
}
TweenHandle Scale(Transform& t, float end, float duration) {
    // Uniform scale: 2 becomes the end (2, 2, 2).
    return Scale(t, Vec3(end), duration);
}

TweenHandle ShakePosition(Transform& t, Vec3 strength, float duration, int vibrato) {
    return Offset(TweenKind::ShakePosition, t, strength, duration, vibrato, "ShakePosition");
}
TweenHandle ShakeRotation(Transform& t, Vec3 strengthDegrees, float duration, int vibrato) {
    return Offset(TweenKind::ShakeRotation, t, strengthDegrees, duration, vibrato, "ShakeRotation");
}
TweenHandle ShakeScale(Transform& t, Vec3 strength, float duration, int vibrato) {
    return Offset(TweenKind::ShakeScale, t, strength, duration, vibrato, "ShakeScale");
}
TweenHandle PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato) {
    return Offset(TweenKind::PunchPosition, t, punch, duration, vibrato, "PunchPosition");
}
TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato) {
    return Offset(TweenKind::PunchScale, t, punch, duration, vibrato, "PunchScale");
}

TweenHandle To(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end,
               float duration) {
    return Value<float>(TweenKind::Float, target, std::move(getter), std::move(setter), Vec4(end, 0, 0, 0),
                        duration);
}
TweenHandle To(Object& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
               float duration) {
    return Value<Vec3>(TweenKind::Vector, target, std::move(getter), std::move(setter), Vec4(end, 0.0f),
                       duration);
}
TweenHandle To(Object& target, std::function<Color()> getter, std::function<void(Color)> setter, Color end,
               float duration) {
    return Value<Color>(TweenKind::Color, target, std::move(getter), std::move(setter),
                        Vec4(end.r, end.g, end.b, end.a), duration);
}

// ---- control -----------------------------------------------------------------------------------------

int Kill(const Object& target, bool complete) {
    // The last argument selects the scope: false takes every tween bound to the target, true in
    // KillTransformTweens spares its To() tweens.
    return TweenManager::Get().KillTarget(target.GetHandle(), complete, false);
}
int KillTransformTweens(Transform& t, bool complete) {
    return TweenManager::Get().KillTarget(TargetOf(t), complete, true);
}
int KillById(std::string_view id, bool complete) {
    // No target is passed, so the id is matched across objects. TweenComponent::KillById is the
    // variant confined to one game object.
    return TweenManager::Get().KillById(id, complete);
}
int KillAll(bool complete) {
    return TweenManager::Get().KillAll(complete);
}
bool IsTweening(const Object& target) {
    return TweenManager::Get().IsTweening(target.GetHandle());
}
int ActiveCount() {
    return TweenManager::Get().activeCount();
}

void SetDefaultEase(Ease ease) {
    // Affects tweens created from now on; those already made keep the easing they took at
    // creation.
    TweenManager::Get().SetDefaultEase(ease);
}
Ease DefaultEase() {
    return TweenManager::Get().defaultEase();
}

}  // namespace Tweens

}  // namespace ff
