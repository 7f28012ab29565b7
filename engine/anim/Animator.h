// Animator: named clips of a length that call methods at set times and may move the object a little (a
// recoil, a squash), started by named triggers, with an idle clip to come back to.
//
// Stepping happens in the Animators phase of the frame (after path agents), in scaled game time. A clip
// started during Update takes its first step in the same frame; one started later takes it in the next
// frame.
//
// Events: each event fires once per play of its clip (once per cycle of a looping clip), in the step in
// which the clip's time reaches the event's time; an event at time 0 fires on the clip's first step. It
// calls the named method on the first component of the animator's object that has it. A name no component
// has gives one error line per animator and name, not one per call.
//
// Keyframes: a clip may offset the local position, rotation (degrees) and scale of its target (the
// animator's own object unless the clip names one). Keys are (time, value) pairs in time order, interpolated
// linearly and held before the first and after the last. Offsets are taken from the rest pose captured when
// the clip starts, and the rest pose is put back when the clip ends, is stopped or restarted, or when the
// animator is switched off. If game code moves the target while a clip plays, the move shifts the rest pose,
// so it is kept when the clip ends.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ff {

class EngineSystem;

struct AnimationEvent {
    float time = 0.0f;  // seconds from the clip's start
    std::string method;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("method", method);
    }
};

struct VectorKey {
    float time = 0.0f;
    Vec3 value{0.0f};

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("value", value);
    }
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
    Ref<Transform> target;                // whose pose the keys offset; null: the animator's own object
    std::vector<VectorKey> positionKeys;  // added to the local position
    std::vector<VectorKey> rotationKeys;  // euler degrees, turned after the local rotation
    std::vector<VectorKey> scaleKeys;     // added to the local scale

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("events", events);
        v("target", target);
        v("positionKeys", positionKeys);
        v("rotationKeys", rotationKeys);
        v("scaleKeys", scaleKeys);
    }
};

struct AnimatorTrigger {
    std::string name;
    std::string clip;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("clip", clip);
    }
};

class Animator : public Component {
    FF_COMPONENT(Animator)
public:
    std::vector<AnimationClip> clips;
    std::vector<AnimatorTrigger> triggers;
    // Played when the animator is switched on and whenever a one-shot clip ends; empty: none.
    std::string defaultClip;

    template <class V>
    void Fields(V& v) {
        v("clips", clips);
        v("triggers", triggers);
        v("defaultClip", defaultClip);
    }
    static void Methods(MethodTable<Animator>& m) {
        m("SetTrigger", &Animator::SetTrigger);
        m("Play", &Animator::Play);
        m("Stop", &Animator::Stop);
    }

    // Starts the trigger's clip from its beginning, also when that clip is already playing.
    void SetTrigger(const std::string& trigger);
    // Starts a clip by name from its beginning.
    void Play(const std::string& clip);
    // Ends the current clip (its pose goes back to rest); the default clip does not start.
    void Stop();

    bool isPlaying() const { return _playing; }
    // The playing clip's name, empty when none plays.
    std::string_view currentClip() const;
    // Seconds into the current play (into the current cycle of a looping clip).
    float clipTime() const { return _playing ? _time : 0.0f; }

    // Moves the current clip on by `seconds`: fires the events it passes and applies its keys. The animator
    // system calls it every frame.
    void Step(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

private:
    struct VectorChannel {
        bool active = false;
        Vec3 rest{0.0f};
        Vec3 written{0.0f};
    };
    struct RotationChannel {
        bool active = false;
        Quat rest = QuatIdentity();
        Quat written = QuatIdentity();
        Quat offset = QuatIdentity();
    };

    int FindClip(std::string_view name) const;
    void StartClip(int index);
    void FinishClip();
    void Validate(const AnimationClip& clip);
    void FireEvent(const AnimationClip& clip, const AnimationEvent& event);
    void ApplyPose(const AnimationClip& clip, float time);
    void RestorePose();
    void ReportOnce(const std::string& key, const std::string& line);
    void Unlist();

    int _clip = -1;
    float _time = 0.0f;
    bool _playing = false;
    bool _wantsDefault = false;
    uint64_t _playId = 0;  // changes whenever a play starts or ends, so a step notices events that did so
    std::vector<size_t> _eventOrder;  // the current clip's events by time
    size_t _nextEvent = 0;
    Ref<Transform> _poseTarget;
    VectorChannel _position, _scale;
    RotationChannel _rotation;
    std::set<std::string, std::less<>> _reported;
    bool _listed = false;
};

// The animators' step, for the Animators phase of the frame.
EngineSystem& AnimatorSystemInstance();

// Registers Animator with the component registry so scene files can create it.
void RegisterAnimComponents();

}  // namespace ff
