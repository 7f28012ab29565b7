// One tween described in scene data and addressed by id ("Shake", "ZoomIn"): the game restarts or kills
// it by id. Moves, rotations and scales go to `endValue`; shakes and punches are offsets on top of the
// current value (`endValue` is their size per axis, times `strength`) and leave nothing behind.
// Scene files write the kind of tween as "tweenType" ("type" already names the component there).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEnums.h"

namespace ff {

enum class TweenType {
    Move,
    LocalMove,
    Rotate,
    LocalRotate,
    Scale,
    ShakePosition,
    ShakeRotation,
    ShakeScale,
    PunchScale,
    PunchPosition,
};

}  // namespace ff

FF_ENUM(ff::TweenType, {"Move", 0}, {"LocalMove", 1}, {"Rotate", 2}, {"LocalRotate", 3}, {"Scale", 4},
        {"ShakePosition", 5}, {"ShakeRotation", 6}, {"ShakeScale", 7}, {"PunchScale", 8},
        {"PunchPosition", 9})

namespace ff {

class TweenComponent : public Component {
    FF_COMPONENT(TweenComponent)
public:
    std::string id;
    TweenType type = TweenType::Move;
    Vec3 endValue{0.0f};  // position, euler angles (degrees) or scale; for shakes and punches the size
    float duration = 1.0f;
    float delay = 0.0f;
    // Scene data that names no easing gets the project default in force when the component is created,
    // so set the default before the first scene loads.
    Ease ease = Tweens::DefaultEase();
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool autoPlay = true;  // play when the object starts
    RotateMode rotateMode = RotateMode::Fast;
    bool unscaled = false;
    float strength = 1.0f;
    int vibrato = 10;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("tweenType", type);
        v("endValue", endValue);
        v("duration", duration);
        v("delay", delay);
        v("ease", ease);
        v("loops", loops);
        v("loopType", loopType);
        v("relative", relative);
        v("autoPlay", autoPlay);
        v("rotateMode", rotateMode);
        v("unscaled", unscaled);
        v("strength", strength);
        v("vibrato", vibrato);
    }
    static void Methods(MethodTable<TweenComponent>& m) {
        m("Play", &TweenComponent::Play);
        m("Restart", &TweenComponent::Restart);
        m("Kill", &TweenComponent::Kill);
    }

    void Start() override;
    void OnDestroy() override;

    // Starts the tween unless it is already running.
    void Play();
    // Puts the value back to where the first play started (moves, rotations, scales) and plays again.
    void Restart();
    // Stops without completing; a shake or punch takes its offset away.
    void Kill();
    bool isPlaying() const { return _tween.IsActive(); }
    TweenHandle tween() const { return _tween; }

    // Every tween component on `object` (not its children) with that id. False when there is none.
    static bool RestartById(GameObject& object, std::string_view id);
    static bool KillById(GameObject& object, std::string_view id);
    // Kills the tweens of every tween component on `object`; returns how many were running.
    static int KillAll(GameObject& object);

private:
    void CaptureStart();
    void RestoreStart();

    TweenHandle _tween;
    bool _hasStart = false;
    Vec3 _startVector{0.0f};
    Quat _startRotation = QuatIdentity();
};

// Registers the tween module's components by name for scene files.
void RegisterTweenComponents();

}  // namespace ff
