// Tweens as gameplay starts them: `Tweens::Move(t, end, 0.4f).SetEase(Ease::OutBack).OnComplete(...)`.
// Each call returns a small handle that stays safe to keep and call after the tween has ended.
//
// Timing. Tweens advance in the Tweens phase of the frame (after routines), in scaled time unless SetUnscaled.
// A tween created in frame N first advances in frame N+1, so, like a routine's wait, a tween of d seconds
// started in frame N ends in the first later frame whose game time has reached time(N) + d (10 µs
// tolerance): at a fixed 1/60 s frame a 1 s tween created in frame N lands on its end value in frame N+60.
// The delay runs first; the start value is read when the delay is over (not at creation), then OnStart runs.
//
// Loops. SetLoops(n) plays the tween n times in all (0 counts as 1, any negative count loops forever):
// - Restart: every play runs from the start value to the end value.
// - Yoyo: plays alternate forward and back, so an odd count ends at the end value and an even count back
//   at the start value; an endless yoyo completed by Kill(true) lands on the end value.
// - Incremental: every play continues from where the last one ended, by the same difference.
// A zero-length tween lands on its final value at its first step, whatever its loops.
//
// Easing. A tween that names no easing uses the project default (SetDefaultEase, Ease::OutQuad unless
// changed), read when the tween is created.
//
// Lifetime. Every tween is bound to a target: the game object of a transform tween, or the object passed to
// To(). A tween whose target is gone dies quietly (no callbacks). Tweens keep running on inactive objects.
// Callbacks may start, kill or complete any tween (their own too) and may destroy objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Id.h"
#include "engine/core/Math.h"
#include "engine/tween/Easing.h"

namespace ff {

class Object;
class Transform;

enum class LoopType { Restart, Yoyo, Incremental };

// How a rotation to euler angles travels: Fast takes the short way to the end orientation; FastBeyond360
// interpolates the euler angles literally, so a relative 90 or 720 degree turn turns exactly that much.
enum class RotateMode { Fast, FastBeyond360 };

class TweenHandle {
public:
    TweenHandle() = default;

    // Settings that decide the start (delay, relative) take effect only before the tween has started.
    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetDelay(float seconds) const;  // negative counts as 0
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    // The end value is the start value plus the given value (for quaternions: start * given).
    TweenHandle SetRelative(bool relative = true) const;
    TweenHandle SetUnscaled(bool unscaled = true) const;
    TweenHandle SetId(std::string id) const;
    TweenHandle OnStart(std::function<void()> callback) const;     // once, when the delay is over
    TweenHandle OnUpdate(std::function<void()> callback) const;    // after every step, the last one too
    TweenHandle OnComplete(std::function<void()> callback) const;  // after the final value is applied

    // Ends the tween. With `complete` it first jumps to the final value (running OnStart if it had not
    // started) and then runs OnComplete; without, no callback runs. Shakes and punches remove their offset.
    void Kill(bool complete = false) const;
    // Not yet finished or killed, and its target still exists.
    bool IsActive() const;
    // Active and past its delay.
    bool IsPlaying() const;

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
    friend class TweenManager;
    explicit TweenHandle(Id<TweenHandle> id) : _id(id) {}
    Id<TweenHandle> _id;  // index: the tween's slot
};

namespace Tweens {

// World position, one axis or all.
TweenHandle Move(Transform& t, Vec3 end, float duration);
TweenHandle MoveX(Transform& t, float end, float duration);
TweenHandle MoveY(Transform& t, float end, float duration);
TweenHandle MoveZ(Transform& t, float end, float duration);
// Local position, one axis or all.
TweenHandle LocalMove(Transform& t, Vec3 end, float duration);
TweenHandle LocalMoveX(Transform& t, float end, float duration);
TweenHandle LocalMoveY(Transform& t, float end, float duration);
TweenHandle LocalMoveZ(Transform& t, float end, float duration);

// World or local rotation to euler angles (degrees), or to a quaternion (always the short way).
TweenHandle Rotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle Rotate(Transform& t, Quat end, float duration);
TweenHandle LocalRotate(Transform& t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Transform& t, Quat end, float duration);
// A turn of `degrees` (any amount, more than 360 too) about `axis`, given in the parent's space (the space
// of the local rotation), on top of the local rotation the tween starts from. Always relative.
TweenHandle LocalRotateAxis(Transform& t, Vec3 axis, float degrees, float duration);

// Local scale.
TweenHandle Scale(Transform& t, Vec3 end, float duration);
TweenHandle Scale(Transform& t, float end, float duration);

// Offsets on top of whatever else moves the transform, removed at their end, so they compose with other
// tweens and with game code: a sinking fort can shake. Ease does not apply: they fade out on their own.
// `vibrato` is the number of vibrations over the whole tween (at least 1).
// Shakes jitter randomly (ff::Random) by up to `strength` on each axis (position: parent-space units,
// rotation: degrees of local euler angles, scale: scale units), fading to nothing.
TweenHandle ShakePosition(Transform& t, Vec3 strength, float duration, int vibrato = 10);
TweenHandle ShakeRotation(Transform& t, Vec3 strengthDegrees, float duration, int vibrato = 10);
TweenHandle ShakeScale(Transform& t, Vec3 strength, float duration, int vibrato = 10);
// Punches swing along `punch` and back, a damped oscillation that starts and ends at no offset.
TweenHandle PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10);
TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10);

// Plain values through a getter and a setter, bound to `target` (a component or a game object): the tween
// dies with it.
TweenHandle To(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end,
               float duration);
TweenHandle To(Object& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
               float duration);
TweenHandle To(Object& target, std::function<Color()> getter, std::function<void(Color)> setter, Color end,
               float duration);

// Kill every tween bound to `target` (for a game object: its transform tweens and its To() tweens, not
// those of its components). Returns how many were killed.
int Kill(const Object& target, bool complete = false);
// Kill the tweens of this transform's position, rotation and scale (shakes and punches included) only.
int KillTransformTweens(Transform& t, bool complete = false);
int KillById(std::string_view id, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object& target);
int ActiveCount();

void SetDefaultEase(Ease ease);
Ease DefaultEase();

}  // namespace Tweens

}  // namespace ff
