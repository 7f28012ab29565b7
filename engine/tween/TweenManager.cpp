/*
 * Runs the tweens: each lives in a slot of _slots, is listed in _active in creation order and is
 * linked into its target's list in _byTarget. The frame step counts down the delay, lets Begin
 * read the start value, then writes values through Apply or ApplyOffset and runs the callbacks.
 * Ending a tween only marks it Dying; Sweep frees the slot later, when _depth is zero. Since
 * callbacks can re-enter the manager, code that runs them holds a DepthGuard and looks the tween
 * up again afterwards. References to records are held across callbacks that may create tweens, so
 * growing _slots must not move existing records.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ff {

using detail::TweenKind;
using detail::TweenRecord;

namespace {

// The same tolerance as a routine's wait, so a tween and a wait of equal length end on the same frame.
constexpr double kTolerance = 1e-5;
// Ends the per-target links, and has the same value as TargetLists::kNone, so heads and tails can
// be compared with it.
constexpr uint32_t kNone = UINT32_MAX;

// Holds off slot release while callbacks may still be running in, or referring to, a slot.
class DepthGuard {
public:
    // A count and not a flag, because guards nest: a step runs a callback, which may kill other
    // tweens, which run callbacks of their own.
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& _depth;
};

// Exact at the ends, so a finished tween lands on its end value to the last bit.
Vec4 Lerp(Vec4 a, Vec4 b, float e) {
    // The plain formula can miss b by a rounding error at e = 1, since a + (b - a) need not equal
    // b in floating point.
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return a + (b - a) * e;
}
Quat Slerp(Quat a, Quat b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return glm::slerp(a, b, e);
}
Vec3 Xyz(Vec4 v) {
    return Vec3(v.x, v.y, v.z);
}
Vec4 ToVec4(Vec3 v) {
    return Vec4(v, 0.0f);
}
Vec4 ToVec4(Color c) {
    return Vec4(c.r, c.g, c.b, c.a);
}
Color ToColor(Vec4 v) {
    return Color{v.x, v.y, v.z, v.w};
}

// The cast is unchecked, so this may be called only for kinds whose target is a game object, not
// for the getter and setter kinds.
Transform& TransformOf(Object& target) {
    return static_cast<GameObject&>(target).transform();
}

// The end of a position or scale play: absolute or relative, one axis or all.
Vec4 ResolveEnd(Vec4 from, Vec4 given, uint8_t mask, bool relative) {
    // Bits 0, 1 and 2 of the mask stand for x, y and z. From (1, 2, 3) with given (5, 0, 0) and
    // mask 1, a relative end is (6, 2, 3) and an absolute one (5, 2, 3).
    Vec4 end = from;
    for (int i = 0; i < 3; ++i) {
        if (mask & (1u << i)) end[i] = relative ? from[i] + given[i] : given[i];
    }
    return end;
}

void SetMasked(Transform& t, bool world, Vec3 value, uint8_t mask) {
    // With a partial mask the other axes are read afresh at every write, so a MoveX and a MoveY on
    // the same transform do not overwrite each other.
    if (mask != 7) {
        Vec3 current = world ? t.position() : t.localPosition();
        for (int i = 0; i < 3; ++i) {
            if (mask & (1u << i)) current[i] = value[i];
        }
        value = current;
    }
    if (world) {
        t.SetPosition(value);
    } else {
        t.SetLocalPosition(value);
    }
}

// Target of a shake's k-th segment (of n): a random point that shrinks towards the end, then rest.
Vec3 ShakePoint(const TweenRecord& r, int k) {
    const int n = r.vibrato;
    // The last segment heads for zero, so the shake has faded out when it ends. With n = 10,
    // segment 0 has a decay of 0.9, segment 8 has 0.1 and segment 9 returns to rest.
    if (k >= n - 1) return Vec3(0.0f);
    const float decay = 1.0f - static_cast<float>(k + 1) / static_cast<float>(n);
    const Vec3 amplitude = Xyz(r.given);
    return Vec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)) *
           amplitude * decay;
}

}  // namespace

TweenManager& TweenManager::Get() {
    // Never destroyed: components still reach it while the engine's scenes are torn down at exit.
    static TweenManager* manager = new TweenManager();
    return *manager;
}

// ---- slots -------------------------------------------------------------------------------------------

TweenRecord& TweenManager::Create(TweenKind kind, Handle target, TweenHandle& handle) {
    // The slot is either a reused one, which Sweep has reset to defaults, or a new one. One
    // emplace_back is enough only as long as a new index is never beyond the current size.
    const uint32_t slot = _ids.Acquire();
    if (slot >= _slots.size()) _slots.emplace_back();
    TweenRecord& r = _slots[slot];
    r.state = TweenRecord::State::Active;
    r.kind = kind;
    r.target = target;
    // The frame step skips tweens made in the current frame by this number.
    r.createdFrame = Time::frameCount();
    r.ease = _defaultEase;
    // Serials only grow, which lets KillTarget tell tweens that existed before it began from those
    // started by its callbacks.
    r.serial = _nextSerial++;
    Link(slot);
    _active.push_back(slot);
    if (detail::IsOffsetKind(kind)) ++_offsetCount;
    handle = TweenHandle(_ids.IdAt<Id<TweenHandle>>(slot));
    return r;
}

// Gives null for a handle whose slot has been freed or reused, and also for a tween that is Dying
// but still holds its slot.
TweenRecord* TweenManager::Find(TweenHandle handle) {
    if (!_ids.Names(handle._id)) return nullptr;
    TweenRecord& r = _slots[handle._id.index];
    if (r.state != TweenRecord::State::Active) return nullptr;
    return &r;
}

// The generation is compared as well as the state, because the slot could by now hold a different,
// active tween.
bool TweenManager::Alive(uint32_t slot, uint32_t generation) const {
    return _ids.Generation(slot) == generation && _slots[slot].state == TweenRecord::State::Active;
}

// Appends at the tail, so a target's list runs in order of creation; KillTarget relies on that to
// stop early. The list is keyed by handle index alone, so readers must still compare the full
// target handle.
void TweenManager::Link(uint32_t slot) {
    TweenRecord& r = _slots[slot];
    TargetLists::List& list = _byTarget.Get(r.target.index);
    r.prevOfTarget = list.tail;
    r.nextOfTarget = kNone;
    if (list.tail != kNone) {
        _slots[list.tail].nextOfTarget = slot;
    } else {
        list.head = slot;
    }
    list.tail = slot;
}

// The list must exist, which holds for a slot that is still linked. When the last tween leaves,
// the table entry goes too, so _byTarget holds only targets that have tweens.
void TweenManager::Unlink(uint32_t slot) {
    TweenRecord& r = _slots[slot];
    TargetLists::List& list = *_byTarget.Find(r.target.index);
    if (r.prevOfTarget != kNone) {
        _slots[r.prevOfTarget].nextOfTarget = r.nextOfTarget;
    } else {
        list.head = r.nextOfTarget;
    }
    if (r.nextOfTarget != kNone) {
        _slots[r.nextOfTarget].prevOfTarget = r.prevOfTarget;
    } else {
        list.tail = r.prevOfTarget;
    }
    r.prevOfTarget = r.nextOfTarget = kNone;
    if (list.head == kNone) _byTarget.Erase(r.target.index);
}

// Leaves the record, its links and its callbacks in place, so loops over _active or a target's
// list stay valid and onComplete can still be run afterwards. The early return keeps _offsetCount
// from being lowered twice.
void TweenManager::Retire(TweenRecord& r) {
    if (r.state != TweenRecord::State::Active) return;
    // A dying tween is no longer alive to its handles; its slot's generation moves on when it is freed.
    r.state = TweenRecord::State::Dying;
    if (detail::IsOffsetKind(r.kind)) --_offsetCount;
}

// Frees the Dying slots, unless some caller up the stack still holds a guard; then the work waits
// for a later Sweep. Its own guard stops a nested Sweep from touching _releasing while it is being
// walked.
void TweenManager::Sweep() {
    if (_depth > 0) return;
    DepthGuard guard(_depth);
    std::vector<uint32_t>& releasing = _releasing;
    releasing.clear();
    size_t out = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        const uint32_t slot = _active[i];
        if (_slots[slot].state == TweenRecord::State::Active) {
            // Compacts in place and keeps the order; out never passes i, so no unread entry is
            // overwritten.
            _active[out++] = slot;
        } else {
            releasing.push_back(slot);
        }
    }
    _active.resize(out);
    // Releasing destroys the callbacks and whatever they captured, which may start new tweens: those
    // take other slots and join the already compacted list.
    for (uint32_t slot : releasing) {
        // The order matters: Unlink needs the target and links that the reset wipes, and the slot
        // is released last so that a tween started by a destroyed capture cannot be given this
        // slot in the middle of the reset.
        Unlink(slot);
        _slots[slot] = TweenRecord{};
        _ids.Release(slot);
    }
    releasing.clear();
}

void TweenManager::RunCallback(uint32_t slot, std::function<void()> TweenRecord::*member, bool keep) {
    TweenRecord& r = _slots[slot];
    if (!(r.*member)) return;
    // Moved out first, so the callback may replace itself or end its own tween while it runs.
    std::function<void()> callback = std::move(r.*member);
    r.*member = nullptr;
    const uint32_t generation = _ids.Generation(slot);
    {
        DepthGuard guard(_depth);
        callback();
    }
    // A repeating callback goes back only if its tween is still the same active one and the
    // callback has not installed a replacement for itself.
    if (keep && Alive(slot, generation) && !(_slots[slot].*member))
        _slots[slot].*member = std::move(callback);
}

// ---- the frame step ----------------------------------------------------------------------------------

void TweenManager::Step(float dt) {
    // Takes the scaled frame time as dt, while unscaled tweens use the time read from Time. The
    // inner scope ends the guard before Sweep, which would otherwise return without freeing
    // anything.
    if (_active.empty()) return;
    const uint64_t frame = Time::frameCount();
    const double scaled = dt;
    const double unscaled = Time::unscaledDeltaTime();
    {
        DepthGuard guard(_depth);
        // Fixed before any callback runs: tweens started during the step are appended behind it.
        // Entries before it keep their index, since the guard prevents compaction.
        const size_t count = _active.size();
        // Offsets come off first and go back on last, so the other tweens read and write the value
        // without them and every offset lands on top of this frame's value.
        if (_offsetCount > 0) {
            for (size_t i = 0; i < count; ++i) {
                TweenRecord& r = _slots[_active[i]];
                if (r.state != TweenRecord::State::Active || !r.offsetApplied) continue;
                if (Object* target = Object::Resolve(r.target)) RemoveOffset(r, *target);
            }
        }
        // Pass 0 steps the ordinary tweens, pass 1 the shakes and punches. Even with dt = 0 the
        // second pass puts back the offsets that were just taken off.
        for (int pass = 0; pass < 2; ++pass) {
            const bool offsets = pass == 1;
            if (offsets && _offsetCount == 0) break;
            for (size_t i = 0; i < count; ++i) {
                const uint32_t slot = _active[i];
                const TweenRecord& r = _slots[slot];
                if (r.state != TweenRecord::State::Active || r.createdFrame >= frame) continue;
                if (detail::IsOffsetKind(r.kind) != offsets) continue;
                Step(slot, r.unscaled ? unscaled : scaled);
            }
        }
    }
    Sweep();
}

// Returns the target if the tween may go on, or null if it was ended, its slot reused or its
// target destroyed. In the last case it also retires the tween, without callbacks.
Object* TweenManager::Continuing(uint32_t slot, uint32_t generation) {
    if (!Alive(slot, generation)) return nullptr;
    TweenRecord& r = _slots[slot];
    Object* target = Object::Resolve(r.target);
    if (!target) Retire(r);
    return target;
}

void TweenManager::Step(uint32_t slot, double dt) {
    TweenRecord& r = _slots[slot];
    const uint32_t generation = _ids.Generation(slot);
    // Every callback, getter and setter may end the tween or destroy its target: look again after each.
    Object* target = Continuing(slot, generation);
    if (!target) return;
    if (!r.started) {
        // With 0.05 s of delay and steps of 0.02 s, two steps leave 0.01 s. The third ends the
        // delay and passes the other 0.01 s on to the first play, so no time is lost.
        if (r.delayLeft > dt + kTolerance) {
            r.delayLeft -= dt;
            return;
        }
        dt = std::max(0.0, dt - r.delayLeft);
        r.delayLeft = 0.0;
        Begin(r, *target);
        // Begin may have called a game getter, which can end the tween or destroy its target.
        if (!Continuing(slot, generation)) return;
        RunCallback(slot, &TweenRecord::onStart, false);
        target = Continuing(slot, generation);
        if (!target) return;
    }

    r.position += dt;
    bool finished = r.duration <= 0.0;
    if (!finished && r.position + kTolerance >= r.duration) {
        // Counts how many plays this step completed, since a long frame can cover several. With a
        // duration of 0.5, position 1.2 gives crossed = 2; if loops remain, playsDone grows by 2
        // and the position becomes 0.2.
        const auto crossed = static_cast<int64_t>(std::floor((r.position + kTolerance) / r.duration));
        // A negative loop count never finishes here; such a tween runs until it is killed or its
        // target is gone.
        if (r.loops >= 0 && r.playsDone + crossed >= r.loops) {
            finished = true;
        } else {
            r.playsDone += crossed;
            // The tolerance can count a play as done slightly early, which would leave a tiny
            // negative position; max turns that into 0.
            r.position = std::max(0.0, r.position - static_cast<double>(crossed) * r.duration);
            if (r.loopType == LoopType::Incremental) Shift(r, crossed);
            // Makes ApplyOffset begin the next play of a shake from rest with new random points.
            r.shakeSegment = -1;
        }
    }

    if (finished) {
        ApplyFinal(r, *target);
    } else {
        const double progress = std::clamp(r.position / r.duration, 0.0, 1.0);
        if (detail::IsOffsetKind(r.kind)) {
            ApplyOffset(r, *target, progress);
        } else {
            // Odd plays of a yoyo run backward. The progress is mirrored before easing, so the way
            // back retraces the same curve.
            const bool backward = r.loopType == LoopType::Yoyo && r.playsDone % 2 == 1;
            const auto p = static_cast<float>(backward ? 1.0 - progress : progress);
            Apply(r, *target, Evaluate(r.ease, p));
        }
    }
    if (!Continuing(slot, generation)) return;
    RunCallback(slot, &TweenRecord::onUpdate, true);
    if (!finished || !Continuing(slot, generation)) return;
    // Retired before onComplete, so inside that callback the handle is already inactive and
    // killing it does nothing. The caller's guard keeps the slot from being freed meanwhile.
    Retire(r);
    RunCallback(slot, &TweenRecord::onComplete, false);
}

// ---- values ------------------------------------------------------------------------------------------

void TweenManager::Begin(TweenRecord& r, Object& target) {
    // Reads the start value now, when the delay is over, and works out the end from it. The given
    // values stay untouched; loops and Incremental shifts work on from and to.
    r.started = true;
    r.position = 0.0;
    r.playsDone = 0;
    switch (r.kind) {
        case TweenKind::Position:
        case TweenKind::LocalPosition: {
            Transform& t = TransformOf(target);
            r.from = ToVec4(r.kind == TweenKind::Position ? t.position() : t.localPosition());
            r.to = ResolveEnd(r.from, r.given, r.axisMask, r.relative);
            break;
        }
        case TweenKind::Scale:
            r.from = ToVec4(TransformOf(target).localScale());
            r.to = ResolveEnd(r.from, r.given, 7, r.relative);
            break;
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            Transform& t = TransformOf(target);
            r.fromQuat = r.kind == TweenKind::Rotation ? t.rotation() : t.localRotation();
            // A relative euler turn adds the angles and then converts them, while a relative
            // quaternion is multiplied on the right of the start rotation.
            if (r.givenIsEuler) {
                r.toQuat =
                    QuatFromEuler(r.relative ? EulerFromQuat(r.fromQuat) + Xyz(r.given) : Xyz(r.given));
            } else {
                r.toQuat = r.relative ? r.fromQuat * r.givenQuat : r.givenQuat;
            }
            break;
        }
        case TweenKind::EulerRotation:
        case TweenKind::LocalEulerRotation: {
            Transform& t = TransformOf(target);
            // These kinds keep the angles as plain numbers and do not go through a quaternion, so
            // a relative 720 degrees really turns twice.
            r.from = ToVec4(r.kind == TweenKind::EulerRotation ? t.eulerAngles() : t.localEulerAngles());
            r.to = r.relative ? r.from + r.given : r.given;
            break;
        }
        case TweenKind::LocalAxisRotation:
            // Interpolates a single angle, kept in x, from 0 to the given degrees; fromQuat stays
            // as the base rotation it is applied to.
            r.fromQuat = TransformOf(target).localRotation();
            r.from = Vec4(0.0f);
            r.to = Vec4(r.given.x, 0.0f, 0.0f, 0.0f);
            break;
        case TweenKind::Float:
            r.from = Vec4(std::get<detail::Accessors<float>>(r.access).get(), 0.0f, 0.0f, 0.0f);
            r.to = r.relative ? r.from + r.given : r.given;
            break;
        case TweenKind::Vector:
            r.from = ToVec4(std::get<detail::Accessors<Vec3>>(r.access).get());
            r.to = r.relative ? r.from + r.given : r.given;
            break;
        case TweenKind::Color:
            r.from = ToVec4(std::get<detail::Accessors<Color>>(r.access).get());
            r.to = r.relative ? r.from + r.given : r.given;
            break;
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation:
        case TweenKind::ShakeScale:
        case TweenKind::PunchPosition:
        case TweenKind::PunchScale:
            r.shakeSegment = -1;
            break;
    }
}

// Writes the value for an eased progress, which may lie outside 0 to 1 for back and elastic
// curves. It works from the stored from and to, not from the last written value, so errors do not
// build up over frames. The float, vector and color kinds call a game setter, so callers must
// check the tween again afterwards.
void TweenManager::Apply(TweenRecord& r, Object& target, float eased) {
    switch (r.kind) {
        case TweenKind::Position:
        case TweenKind::LocalPosition:
            SetMasked(TransformOf(target), r.kind == TweenKind::Position, Xyz(Lerp(r.from, r.to, eased)),
                      r.axisMask);
            break;
        case TweenKind::Scale:
            TransformOf(target).SetLocalScale(Xyz(Lerp(r.from, r.to, eased)));
            break;
        case TweenKind::Rotation:
            TransformOf(target).SetRotation(Slerp(r.fromQuat, r.toQuat, eased));
            break;
        case TweenKind::LocalRotation:
            TransformOf(target).SetLocalRotation(Slerp(r.fromQuat, r.toQuat, eased));
            break;
        case TweenKind::EulerRotation:
            TransformOf(target).SetEulerAngles(Xyz(Lerp(r.from, r.to, eased)));
            break;
        case TweenKind::LocalEulerRotation:
            TransformOf(target).SetLocalEulerAngles(Xyz(Lerp(r.from, r.to, eased)));
            break;
        case TweenKind::LocalAxisRotation: {
            const float degrees = Lerp(r.from, r.to, eased).x;
            // The turn is multiplied on the left of the start rotation, which makes the axis one
            // of the parent's space.
            TransformOf(target).SetLocalRotation(glm::angleAxis(glm::radians(degrees), r.axis) * r.fromQuat);
            break;
        }
        case TweenKind::Float:
            std::get<detail::Accessors<float>>(r.access).set(Lerp(r.from, r.to, eased).x);
            break;
        case TweenKind::Vector:
            std::get<detail::Accessors<Vec3>>(r.access).set(Xyz(Lerp(r.from, r.to, eased)));
            break;
        case TweenKind::Color:
            std::get<detail::Accessors<Color>>(r.access).set(ToColor(Lerp(r.from, r.to, eased)));
            break;
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation:
        case TweenKind::ShakeScale:
        case TweenKind::PunchPosition:
        case TweenKind::PunchScale:
            break;
    }
}

// Jumps to where the whole tween ends, whether the last play ran out or Kill asked for completion.
// Shakes and punches end at no offset, so theirs is just removed.
void TweenManager::ApplyFinal(TweenRecord& r, Object& target) {
    if (detail::IsOffsetKind(r.kind)) {
        RemoveOffset(r, target);
        return;
    }
    if (r.loops > 0) {
        // Moves an Incremental tween on to its last play. Going from 0 to 10 with 3 loops,
        // completed during the first play, it shifts by 2 plays to 20 and 30 and lands on 30.
        if (r.loopType == LoopType::Incremental && r.loops - 1 > r.playsDone)
            Shift(r, r.loops - 1 - r.playsDone);
        r.playsDone = r.loops;
    }
    // An even number of yoyo plays ends at the start value. An endless yoyo has no last play and
    // takes the end value.
    const bool backAtStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    Apply(r, target, backAtStart ? 0.0f : 1.0f);
}

// Moves both start and end on by the given number of plays, so the next play continues where the
// last one stopped. From 0 to 10, two plays give 20 to 30.
void TweenManager::Shift(TweenRecord& r, int64_t plays) {
    if (plays <= 0) return;
    const auto n = static_cast<float>(plays);
    switch (r.kind) {
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            // The turn that leads from start to end, applied on the left. A step of 90 degrees and
            // n = 2 gives one turn of 180 degrees about the same axis, added to both ends.
            const Quat step = glm::normalize(r.toQuat * glm::inverse(r.fromQuat));
            const Quat steps = glm::angleAxis(glm::angle(step) * n, glm::axis(step));
            r.fromQuat = glm::normalize(steps * r.fromQuat);
            r.toQuat = glm::normalize(steps * r.toQuat);
            break;
        }
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation:
        case TweenKind::ShakeScale:
        case TweenKind::PunchPosition:
        case TweenKind::PunchScale:
            break;
        // Also covers the axis rotation, whose from and to hold degrees in x: 0 to 90 becomes 90
        // to 180 while fromQuat stays the same.
        default: {
            const Vec4 difference = r.to - r.from;
            r.from += difference * n;
            r.to += difference * n;
            break;
        }
    }
}

// Replaces the tween's previous offset, if one is still on, with the one for this progress. The
// offset is recorded so that RemoveOffset can take off exactly what was added.
void TweenManager::ApplyOffset(TweenRecord& r, Object& target, double progress) {
    RemoveOffset(r, target);
    Vec3 offset(0.0f);
    if (r.kind == TweenKind::PunchPosition || r.kind == TweenKind::PunchScale) {
        // A sine with `vibrato` full swings under a linear fade, zero at both ends. With vibrato
        // 10 and progress 0.025 the sine is 1 and the fade 0.975, so a punch of 2 units is at
        // 1.95.
        const double swing = (1.0 - progress) * std::sin(2.0 * std::numbers::pi * r.vibrato * progress);
        offset = Xyz(r.given) * static_cast<float>(swing);
    } else {
        const int n = r.vibrato;
        // Progress 1 would give segment n, one past the last, hence the min. With n = 10, progress
        // 0.25 falls in segment 2 with within = 0.5, halfway between the second and third random
        // points.
        const int segment = std::min(n - 1, static_cast<int>(progress * n));
        if (r.shakeSegment < 0) {
            r.shakeSegment = 0;
            r.shakeFrom = Vec3(0.0f);
            r.shakeTo = ShakePoint(r, 0);
        }
        // Steps through skipped segments one at a time, so a long frame still starts from the
        // target of the segment just before.
        while (r.shakeSegment < segment) {
            ++r.shakeSegment;
            r.shakeFrom = r.shakeTo;
            r.shakeTo = ShakePoint(r, r.shakeSegment);
        }
        const auto within = static_cast<float>(std::clamp(progress * n - segment, 0.0, 1.0));
        offset = r.shakeFrom + (r.shakeTo - r.shakeFrom) * within;
    }
    Transform& t = TransformOf(target);
    switch (r.kind) {
        case TweenKind::ShakePosition:
        case TweenKind::PunchPosition:
            t.SetLocalPosition(t.localPosition() + offset);
            break;
        case TweenKind::ShakeRotation:
            t.SetLocalRotation(t.localRotation() * QuatFromEuler(offset));
            break;
        default:
            t.SetLocalScale(t.localScale() + offset);
            break;
    }
    r.appliedOffset = offset;
    r.offsetApplied = true;
}

// Takes the recorded offset off the current value and does not restore a saved one, so movement
// made by game code in the meantime is kept. Clearing the flag makes a second call harmless.
void TweenManager::RemoveOffset(TweenRecord& r, Object& target) {
    if (!r.offsetApplied) return;
    Transform& t = TransformOf(target);
    switch (r.kind) {
        case TweenKind::ShakePosition:
        case TweenKind::PunchPosition:
            t.SetLocalPosition(t.localPosition() - r.appliedOffset);
            break;
        case TweenKind::ShakeRotation:
            t.SetLocalRotation(t.localRotation() * glm::inverse(QuatFromEuler(r.appliedOffset)));
            break;
        default:
            t.SetLocalScale(t.localScale() - r.appliedOffset);
            break;
    }
    r.appliedOffset = Vec3(0.0f);
    r.offsetApplied = false;
}

// ---- kills -------------------------------------------------------------------------------------------

void TweenManager::Kill(TweenHandle handle, bool complete) {
    if (!Find(handle)) return;
    KillSlot(handle._id.index, complete);
}

// Ends one tween and leaves its slot for a later Sweep. If the target is gone it ends without
// callbacks, even when completion was asked for. Otherwise completing follows the same order as
// the last step: Begin and onStart if still delayed, the final value, Retire, onComplete.
void TweenManager::KillSlot(uint32_t slot, bool complete) {
    TweenRecord& r = _slots[slot];
    if (r.state != TweenRecord::State::Active) return;
    Object* target = Object::Resolve(r.target);
    if (!target) {
        Retire(r);
        return;
    }
    if (!complete) {
        // Must come before Retire, because the frame step only takes offsets off active tweens; a
        // retired one would leave its offset on the transform.
        if (detail::IsOffsetKind(r.kind)) RemoveOffset(r, *target);
        Retire(r);
        return;
    }
    DepthGuard guard(_depth);
    const uint32_t generation = _ids.Generation(slot);
    if (!r.started) {
        r.delayLeft = 0.0;
        Begin(r, *target);
        if (!Continuing(slot, generation)) return;
        RunCallback(slot, &TweenRecord::onStart, false);
        target = Continuing(slot, generation);
        if (!target) return;
    }
    ApplyFinal(r, *target);
    if (!Continuing(slot, generation)) return;
    Retire(r);
    RunCallback(slot, &TweenRecord::onComplete, false);
}

int TweenManager::KillTarget(Handle target, bool complete, bool transformOnly) {
    const TargetLists::List* list = _byTarget.Find(target.index);
    if (!list) return 0;
    // The table itself may move when a callback starts a tween on another target: only the first slot
    // is read from it.
    const uint32_t first = list->head;
    DepthGuard guard(_depth);
    int killed = 0;
    // Only the tweens that exist now: completion callbacks may start new ones on the same target. Nothing
    // leaves the list while the guard holds, so following it is safe while callbacks run.
    const uint64_t newer = _nextSerial;
    for (uint32_t slot = first; slot != kNone; slot = _slots[slot].nextOfTarget) {
        const TweenRecord& r = _slots[slot];
        // The list is in creation order, so everything from here on was started after this call
        // began.
        if (r.serial >= newer) break;
        // A completion callback may already have ended a later tween, which is then neither killed
        // again nor counted.
        if (r.state != TweenRecord::State::Active || r.target != target) continue;
        if (transformOnly && !detail::IsTransformKind(r.kind)) continue;
        ++killed;
        KillSlot(slot, complete);
    }
    return killed;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    DepthGuard guard(_depth);
    int killed = 0;
    // Tweens that completion callbacks start are appended behind this count and survive, even with
    // the same id.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = _active[i];
        const TweenRecord& r = _slots[slot];
        if (r.state != TweenRecord::State::Active || r.id != id) continue;
        ++killed;
        KillSlot(slot, complete);
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    DepthGuard guard(_depth);
    int killed = 0;
    // As in KillById, tweens started by completion callbacks lie behind this count and are left
    // running.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = _active[i];
        if (_slots[slot].state != TweenRecord::State::Active) continue;
        ++killed;
        KillSlot(slot, complete);
    }
    return killed;
}

// The target is resolved too, because tweens of a destroyed object stay Active until a step or
// scene change retires them. The list can also still hold Dying tweens, hence the state check.
bool TweenManager::IsTweening(Handle target) const {
    const TargetLists::List* list = _byTarget.Find(target.index);
    if (!list || !Object::Resolve(target)) return false;
    for (uint32_t slot = list->head; slot != kNone; slot = _slots[slot].nextOfTarget) {
        const TweenRecord& r = _slots[slot];
        if (r.state == TweenRecord::State::Active && r.target == target) return true;
    }
    return false;
}

// Walks the list because _active.size() would also count Dying tweens and those whose target is
// gone.
int TweenManager::activeCount() const {
    int live = 0;
    for (uint32_t slot : _active) {
        const TweenRecord& r = _slots[slot];
        if (r.state == TweenRecord::State::Active && Object::Resolve(r.target)) ++live;
    }
    return live;
}

void TweenManager::OnSceneChanged(Scene& scene) {
    (void)scene;
    // The old scene's objects are gone: free their tweens now rather than at the next step.
    for (uint32_t slot : _active) {
        // Retire only changes the state, so _active can be walked directly. If the scene changes
        // inside a callback, Sweep returns at once and the slots are freed later.
        TweenRecord& r = _slots[slot];
        if (r.state == TweenRecord::State::Active && !Object::Resolve(r.target)) Retire(r);
    }
    Sweep();
}

}  // namespace ff
