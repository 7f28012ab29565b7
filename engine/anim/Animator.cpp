#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

std::vector<Animator*>& LiveAnimators() {
    static std::vector<Animator*> animators;
    return animators;
}

class AnimatorSystem final : public EngineSystem {
public:
    void Step(float dt) override {
        // Events may switch animators on or off or destroy them: walk a copy, by handle.
        _batch.clear();
        for (Animator* a : LiveAnimators()) _batch.push_back(a->GetHandle());
        for (Handle h : _batch) {
            auto* animator = dynamic_cast<Animator*>(Object::Resolve(h));
            if (animator && animator->isActiveAndEnabled()) animator->Step(dt);
        }
    }

private:
    std::vector<Handle> _batch;
};

// A clip whose time does not move on more than this many cycles in one step is broken (a loop of almost no
// length); the rest of the step is dropped rather than spinning.
constexpr int kMaxCyclesPerStep = 64;

// Clip time adds up frame times in floats; the same 10 us tolerance as routine waits makes an event at 0.2 s
// fire in frame 12 at 60 frames a second, not sometimes in frame 13.
constexpr float kTimeTolerance = 1e-5f;

Vec3 Sample(const std::vector<VectorKey>& keys, float time) {
    if (keys.empty()) return Vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const VectorKey& b = keys[i];
        if (time > b.time) continue;
        const VectorKey& a = keys[i - 1];
        float span = b.time - a.time;
        if (!(span > 0.0f)) return b.value;
        return glm::mix(a.value, b.value, (time - a.time) / span);
    }
    return keys.back().value;
}

bool InTimeOrder(const std::vector<VectorKey>& keys) {
    return std::is_sorted(keys.begin(), keys.end(),
                          [](const VectorKey& a, const VectorKey& b) { return a.time < b.time; });
}

std::string Seconds(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(value));
    return text;
}

// The clip's usable length: a broken one plays as a single step.
float UsableLength(const AnimationClip& clip) {
    return std::isfinite(clip.length) && clip.length > 0.0f ? clip.length : 0.0f;
}

}  // namespace

EngineSystem& AnimatorSystemInstance() {
    static AnimatorSystem system;
    return system;
}

void RegisterAnimComponents() {
    ComponentRegistry::Get().Register<Animator>();
}

// ---- control --------------------------------------------------------------------------------------

int Animator::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void Animator::SetTrigger(const std::string& trigger) {
    for (const AnimatorTrigger& t : triggers) {
        if (t.name != trigger) continue;
        int index = FindClip(t.clip);
        if (index < 0) {
            ReportOnce("trigger:" + trigger, "animator on \"" + gameObject().name + "\": trigger \"" +
                                                 trigger + "\" names clip \"" + t.clip +
                                                 "\", which it does not have");
            return;
        }
        StartClip(index);
        return;
    }
    ReportOnce("trigger:" + trigger,
               "animator on \"" + gameObject().name + "\": no trigger is called \"" + trigger + "\"");
}

void Animator::Play(const std::string& clip) {
    int index = FindClip(clip);
    if (index < 0) {
        ReportOnce("clip:" + clip,
                   "animator on \"" + gameObject().name + "\": no clip is called \"" + clip + "\"");
        return;
    }
    StartClip(index);
}

void Animator::Stop() {
    RestorePose();
    _playing = false;
    _clip = -1;
    _wantsDefault = false;
    ++_playId;
}

std::string_view Animator::currentClip() const {
    if (!_playing || _clip < 0 || static_cast<size_t>(_clip) >= clips.size()) return {};
    return clips[static_cast<size_t>(_clip)].name;
}

void Animator::StartClip(int index) {
    // A restart puts the pose back first, so the new rest pose is the old one and offsets never pile up.
    RestorePose();
    const AnimationClip& clip = clips[static_cast<size_t>(index)];
    Validate(clip);
    _clip = index;
    _time = 0.0f;
    _playing = true;
    _wantsDefault = false;
    ++_playId;
    _eventOrder.resize(clip.events.size());
    for (size_t i = 0; i < _eventOrder.size(); ++i) _eventOrder[i] = i;
    std::stable_sort(_eventOrder.begin(), _eventOrder.end(),
                     [&clip](size_t a, size_t b) { return clip.events[a].time < clip.events[b].time; });
    _nextEvent = 0;

    // A clip that names a target which is gone moves nothing (rather than the animator's own object).
    Transform* target = clip.target.handle ? clip.target.Get() : &transform();
    _poseTarget = target;
    _position.active = target && !clip.positionKeys.empty();
    _rotation.active = target && !clip.rotationKeys.empty();
    _scale.active = target && !clip.scaleKeys.empty();
    if (!target) return;
    _position.rest = _position.written = target->localPosition();
    _scale.rest = _scale.written = target->localScale();
    _rotation.rest = _rotation.written = target->localRotation();
    _rotation.offset = QuatIdentity();
}

void Animator::FinishClip() {
    std::string finished(currentClip());
    RestorePose();
    _playing = false;
    _clip = -1;
    ++_playId;
    if (!defaultClip.empty() && defaultClip != finished) Play(defaultClip);
}

void Animator::Validate(const AnimationClip& clip) {
    auto where = [&] { return "animator on \"" + gameObject().name + "\", clip \"" + clip.name + "\": "; };
    const float length = UsableLength(clip);
    if (length == 0.0f) {
        ReportOnce("length:" + clip.name, where() + "length " + Seconds(clip.length) +
                                              " is not a positive time; it plays as one step");
    }
    for (const AnimationEvent& e : clip.events) {
        if (std::isfinite(e.time) && e.time <= length) continue;
        ReportOnce("late:" + clip.name + ":" + e.method, where() + "event \"" + e.method + "\" at " +
                                                             Seconds(e.time) + " is past the clip's end (" +
                                                             Seconds(clip.length) + "); it fires at the end");
    }
    if (!InTimeOrder(clip.positionKeys) || !InTimeOrder(clip.rotationKeys) || !InTimeOrder(clip.scaleKeys)) {
        ReportOnce("keys:" + clip.name, where() + "keyframes are not in time order; the offsets will jump");
    }
}

void Animator::ReportOnce(const std::string& key, const std::string& line) {
    if (_reported.insert(key).second) Log::Error(line);
}

// ---- stepping -------------------------------------------------------------------------------------

void Animator::Step(float seconds) {
    if (!_playing && _wantsDefault) {
        _wantsDefault = false;
        if (!defaultClip.empty()) Play(defaultClip);
    }
    if (!_playing) return;
    const Handle self = GetHandle();
    const uint64_t play = _playId;
    // Handlers may add clips or events, so the clip is looked up again after every call.
    auto current = [this]() -> const AnimationClip* {
        return _clip >= 0 && static_cast<size_t>(_clip) < clips.size() ? &clips[static_cast<size_t>(_clip)]
                                                                       : nullptr;
    };
    float time = _time + (std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
    for (int cycle = 0;; ++cycle) {
        const AnimationClip* clip = current();
        if (!clip) {
            Stop();  // game code took the playing clip out of the list
            return;
        }
        const float length = UsableLength(*clip);
        const bool atEnd = time + kTimeTolerance >= length;
        while (_nextEvent < _eventOrder.size()) {
            size_t index = _eventOrder[_nextEvent];
            if (index >= clip->events.size()) break;  // the list shrank in mid-play
            if (!atEnd && !(clip->events[index].time <= time + kTimeTolerance)) break;
            ++_nextEvent;
            FireEvent(*clip, clip->events[index]);
            // The handler may have destroyed us, or started, stopped or restarted a clip: then this play is
            // over and the new state stands.
            if (Object::Resolve(self) != this || _playId != play) return;
            clip = current();
            if (!clip) {
                Stop();
                return;
            }
        }
        if (!atEnd) {
            _time = time;
            ApplyPose(*clip, time);
            return;
        }
        if (!clip->loop || length == 0.0f) {
            FinishClip();
            return;
        }
        time = std::max(0.0f, time - length);
        _nextEvent = 0;
        if (cycle >= kMaxCyclesPerStep) time = std::fmod(time, length);
    }
}

void Animator::FireEvent(const AnimationClip& clip, const AnimationEvent& event) {
    // A copy of the name: the handler may change the clip's event list.
    const std::string method = event.method;
    for (const auto& component : gameObject().components()) {
        if (!component->HasMethod(method)) continue;
        component->CallMethod(method, MethodArg{});
        return;
    }
    ReportOnce("method:" + method, "animator on \"" + gameObject().name + "\", clip \"" + clip.name +
                                       "\": event method \"" + method +
                                       "\" is not a method of any component of the object");
}

void Animator::ApplyPose(const AnimationClip& clip, float time) {
    Transform* target = _poseTarget.Get();
    if (!target) return;
    if (_position.active) {
        Vec3 now = target->localPosition();
        if (now != _position.written) _position.rest += now - _position.written;
        target->SetLocalPosition(_position.rest + Sample(clip.positionKeys, time));
        _position.written = target->localPosition();
    }
    if (_rotation.active) {
        Quat now = target->localRotation();
        if (now != _rotation.written) _rotation.rest = glm::normalize(now * glm::conjugate(_rotation.offset));
        _rotation.offset = QuatFromEuler(Sample(clip.rotationKeys, time));
        target->SetLocalRotation(_rotation.rest * _rotation.offset);
        _rotation.written = target->localRotation();
    }
    if (_scale.active) {
        Vec3 now = target->localScale();
        if (now != _scale.written) _scale.rest += now - _scale.written;
        target->SetLocalScale(_scale.rest + Sample(clip.scaleKeys, time));
        _scale.written = target->localScale();
    }
}

void Animator::RestorePose() {
    Transform* target = _poseTarget.Get();
    if (target) {
        if (_position.active) {
            Vec3 now = target->localPosition();
            if (now != _position.written) _position.rest += now - _position.written;
            target->SetLocalPosition(_position.rest);
        }
        if (_rotation.active) {
            Quat now = target->localRotation();
            if (now != _rotation.written)
                _rotation.rest = glm::normalize(now * glm::conjugate(_rotation.offset));
            target->SetLocalRotation(_rotation.rest);
        }
        if (_scale.active) {
            Vec3 now = target->localScale();
            if (now != _scale.written) _scale.rest += now - _scale.written;
            target->SetLocalScale(_scale.rest);
        }
    }
    _position.active = _rotation.active = _scale.active = false;
    _poseTarget.Reset();
}

// ---- lifecycle ------------------------------------------------------------------------------------

void Animator::OnEnable() {
    if (!_listed) {
        LiveAnimators().push_back(this);
        _listed = true;
    }
    if (!_playing) _wantsDefault = true;
}

void Animator::OnDisable() {
    Unlist();
    // Switched off in mid-clip: nothing may stay offset, and switching on again starts from the idle clip.
    RestorePose();
    _playing = false;
    _clip = -1;
    ++_playId;
}

Animator::~Animator() {
    Unlist();
}

void Animator::Unlist() {
    if (!_listed) return;
    auto& list = LiveAnimators();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    _listed = false;
}

}  // namespace ff
