// The tween service: owns every tween in a pool of reusable slots and advances them in the Tweens phase
// of the frame. Gameplay uses the Tweens functions in Tween.h; this is the machinery behind them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TargetLists.h"
#include "engine/tween/Tween.h"

namespace ff {

namespace detail {

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    Rotation,            // world, short way (slerp)
    LocalRotation,       // local, short way
    EulerRotation,       // world, literal euler angles
    LocalEulerRotation,  // local, literal euler angles
    LocalAxisRotation,
    Scale,
    Float,
    Vector,
    Color,
    // Offsets on top of the current value.
    ShakePosition,
    ShakeRotation,
    ShakeScale,
    PunchPosition,
    PunchScale,
};

inline bool IsOffsetKind(TweenKind k) {
    return k >= TweenKind::ShakePosition;
}
inline bool IsTransformKind(TweenKind k) {
    return k != TweenKind::Float && k != TweenKind::Vector && k != TweenKind::Color;
}

template <class T>
struct Accessors {
    std::function<T()> get;
    std::function<void(T)> set;
};

// One tween's slot. Slots are reused; the manager's slot table tells a handle whether the slot still holds
// its tween.
struct TweenRecord {
    enum class State : uint8_t { Free, Active, Dying };

    State state = State::Free;
    TweenKind kind = TweenKind::Position;
    uint8_t axisMask = 7;       // position tweens of one axis write only that axis
    bool givenIsEuler = false;  // Rotation/LocalRotation: the end was given as euler angles
    bool relative = false;
    bool unscaled = false;
    bool started = false;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // < 0: forever
    int vibrato = 10;
    Handle target;
    uint64_t createdFrame = 0;
    uint64_t serial = 0;  // creation order
    // The target's tweens form a list in creation order, so killing by target needs no search.
    uint32_t prevOfTarget = UINT32_MAX;
    uint32_t nextOfTarget = UINT32_MAX;

    double duration = 0.0;
    double delayLeft = 0.0;
    double position = 0.0;  // time into the current play
    int64_t playsDone = 0;

    // What the caller gave, and the resolved start and end of the current play.
    Vec4 given{0.0f};
    Quat givenQuat = QuatIdentity();
    Vec4 from{0.0f};
    Vec4 to{0.0f};
    Quat fromQuat = QuatIdentity();
    Quat toQuat = QuatIdentity();
    Vec3 axis{0.0f, 1.0f, 0.0f};

    // Offsets: the one currently applied to the transform, and the shake's current segment.
    Vec3 appliedOffset{0.0f};
    bool offsetApplied = false;
    int shakeSegment = -1;
    Vec3 shakeFrom{0.0f};
    Vec3 shakeTo{0.0f};

    std::variant<std::monostate, Accessors<float>, Accessors<Vec3>, Accessors<ff::Color>> access;
    std::string id;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
};

}  // namespace detail

class TweenManager final : public EngineSystem {
public:
    // The one manager; attaches itself to the engine again after Engine::Shutdown.
    static TweenManager& Get();

    void Step(float dt) override;
    void OnSceneChanged(Scene& scene) override;

    void SetDefaultEase(Ease ease) { _defaultEase = ease; }
    Ease defaultEase() const { return _defaultEase; }

    // A fresh active slot bound to `target`, with the default settings; the caller fills in the values.
    detail::TweenRecord& Create(detail::TweenKind kind, Handle target, TweenHandle& handle);
    // The live tween behind a handle, or null.
    detail::TweenRecord* Find(TweenHandle handle);

    void Kill(TweenHandle handle, bool complete);
    int KillTarget(Handle target, bool complete, bool transformOnly);
    int KillById(std::string_view id, bool complete);
    int KillAll(bool complete);
    bool IsTweening(Handle target) const;

    // Tweens that are running or waiting out their delay, with their target still there.
    int activeCount() const;
    // Slots allocated so far (live and reusable).
    size_t poolSize() const { return _slots.size(); }

private:
    TweenManager() = default;

    void Step(uint32_t slot, double dt);
    // Reads the start value and resolves the end value.
    void Begin(detail::TweenRecord& r, Object& target);
    void Apply(detail::TweenRecord& r, Object& target, float eased);
    void ApplyOffset(detail::TweenRecord& r, Object& target, double progress);
    void RemoveOffset(detail::TweenRecord& r, Object& target);
    void Shift(detail::TweenRecord& r, int64_t plays);
    void ApplyFinal(detail::TweenRecord& r, Object& target);
    void KillSlot(uint32_t slot, bool complete);
    void Retire(detail::TweenRecord& r);
    bool Alive(uint32_t slot, uint32_t generation) const;
    // The target of a tween that is still running, or null (retiring it quietly if its target is gone).
    Object* Continuing(uint32_t slot, uint32_t generation);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);
    void RunCallback(uint32_t slot, std::function<void()> detail::TweenRecord::*member, bool keep);
    void Sweep();

    // A deque keeps slots in place while callbacks create tweens, so a slot reference survives them.
    std::deque<detail::TweenRecord> _slots;
    IdSlots _ids;                   // the slots' generations and the free ones
    std::vector<uint32_t> _active;  // slots in creation order
    std::vector<uint32_t> _releasing;
    TargetLists _byTarget;  // by the target's handle index
    uint64_t _nextSerial = 1;
    int _offsetCount = 0;
    int _depth = 0;  // > 0 while stepping or running callbacks: slots are released later
    Ease _defaultEase = Ease::OutQuad;
};

}  // namespace ff
