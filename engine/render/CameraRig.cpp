/*
 * Drives real cameras from virtual ones. The system's step first advances the noise clocks of the
 * listed virtual cameras, then steps the brains, so a brain reads this frame's shake. A brain asks
 * VirtualCamera::Current for the winner, takes its State, mixes in the pose it is leaving while a
 * blend runs, and applies the result to its own object. Components enter the two shared lists in
 * OnEnable and leave them in OnDisable or the destructor; the lists own nothing.
 */
#include "engine/render/CameraRig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace ff {
namespace {

// Live (switched-on) virtual cameras and brains; the components keep these lists themselves.
std::vector<VirtualCamera*>& LiveCameras() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}
std::vector<CameraBrain*>& Brains() {
    static std::vector<CameraBrain*> brains;
    return brains;
}
// Shared by all virtual cameras and only ever raised, so a larger _activation means switched on or
// prioritized later.
uint64_t g_activationCounter = 0;

template <class T>
void Remove(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

class CameraRigSystem final : public EngineSystem {
public:
    void Step(float dt) override {
        auto& cameras = LiveCameras();
        // An index survives the list growing during the loop, where iterators could be left
        // dangling.
        for (size_t i = 0; i < cameras.size(); ++i) cameras[i]->AdvanceNoise(dt);
        auto& brains = Brains();
        for (size_t i = 0; i < brains.size(); ++i) brains[i]->Step(dt);
    }
};

// Smooth noise: per channel a sum of three sines whose frequency ratios are irrational, so the pattern never
// visibly repeats. The weights add up to 1, so a channel stays within [-1, 1]. Each of the six channels
// (position x, y, z, rotation x, y, z) is detuned and phase-shifted so the axes do not move together.
constexpr std::array<double, 3> kRatios = {1.0, 1.7320508075688772, 2.6457513110645907};  // 1, sqrt 3, sqrt 7
constexpr std::array<double, 3> kWeights = {0.6, 0.28, 0.12};
constexpr std::array<double, 6> kDetune = {1.0, 0.9135, 1.0873, 0.9547, 1.0419, 0.8871};

double NoiseChannel(int channel, double t) {
    constexpr double kTau = 2.0 * std::numbers::pi;
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        // The index 3 * channel + k + 1 runs from 1 to 18, and the fraction of its multiple of
        // 0.618 gives each sine its own starting phase: index 1 starts 0.618 of a turn in, index 2
        // at 0.236.
        double golden = (3 * channel + k + 1) * 0.6180339887498949;
        double phase = kTau * (golden - std::floor(golden));
        sum += kWeights[k] * std::sin(kTau * kRatios[k] * kDetune[channel] * t + phase);
    }
    return sum;
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float EaseInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The slope is zero at both ends, so a blend starts and stops gently: 0.25 gives 0.156, 0.5
    // gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

EngineSystem& CameraRigSystemInstance() {
    static CameraRigSystem system;
    return system;
}

void RegisterCameraRigComponents() {
    ComponentRegistry::Get().Register<VirtualCamera>();
    ComponentRegistry::Get().Register<CameraBrain>();
}

// ---- CameraPose -----------------------------------------------------------------------------------

CameraPose CameraPose::Lerp(const CameraPose& a, const CameraPose& b, float t) {
    CameraPose out;
    out.position = glm::mix(a.position, b.position, t);
    Quat to = b.rotation;
    // q and -q are the same rotation, so the flip changes only the path taken, not the pose
    // reached.
    if (glm::dot(a.rotation, to) < 0.0f) to = -to;
    out.rotation = glm::normalize(glm::slerp(a.rotation, to, t));
    out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return out;
}

// ---- VirtualCamera --------------------------------------------------------------------------------

VirtualCamera::Offsets VirtualCamera::NoiseOffsets() const {
    Offsets out;
    // Leaves before the check for finite numbers, so a broken profile is not reported while the
    // gain is 0.
    if (amplitudeGain == 0.0f) return out;
    // The frequency multiplies the whole clock, unlike frequencyGain, which only scales later
    // steps. Changing it while the noise runs makes the shake jump: at clock 100, going from 1 to
    // 1.1 moves t from 100 to 110.
    const double t = _noiseTime * static_cast<double>(noise.frequency);
    for (int axis = 0; axis < 3; ++axis) {
        out.position[axis] =
            static_cast<float>(noise.positionAmplitude[axis] * amplitudeGain * NoiseChannel(axis, t));
        out.rotation[axis] =
            static_cast<float>(noise.rotationAmplitude[axis] * amplitudeGain * NoiseChannel(3 + axis, t));
    }
    if (Finite(out.position) && Finite(out.rotation)) {
        _reportedBadNoise = false;
        return out;
    }
    if (!_reportedBadNoise) {
        _reportedBadNoise = true;
        Log::Error("virtual camera \"" + gameObject().name +
                   "\": noise gains or profile are not finite numbers; the camera holds still");
    }
    // One broken number drops both offsets, so no NaN reaches the transform through the other.
    return Offsets{};
}

CameraPose VirtualCamera::State() const {
    CameraPose pose;
    pose.position = transform().position();
    pose.rotation = transform().rotation();
    pose.fieldOfView = fieldOfView;
    Offsets offsets = NoiseOffsets();
    // Must come before the rotation is shaken, because the offset is measured along the camera's
    // unshaken axes.
    if (offsets.position != Vec3(0.0f)) pose.position += pose.rotation * offsets.position;
    if (offsets.rotation != Vec3(0.0f))
        pose.rotation = glm::normalize(pose.rotation * QuatFromEuler(offsets.rotation));
    return pose;
}

void VirtualCamera::AdvanceNoise(float seconds) {
    double step = static_cast<double>(seconds) * static_cast<double>(frequencyGain);
    // A broken gain must not poison the clock for good; NoiseOffsets reports broken numbers.
    if (std::isfinite(step)) _noiseTime += step;
}

void VirtualCamera::Prioritize() {
    // A camera that is off needs no number here, since OnEnable gives it a fresh one.
    if (_listed) _activation = ++g_activationCounter;
}

VirtualCamera* VirtualCamera::Current() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* cam : LiveCameras()) {
        if (!cam->isActiveAndEnabled()) continue;
        // With priorities 10, 20, 20 and activations 3, 1, 2 the third camera wins: activation
        // counts only between equal priorities.
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->_activation > best->_activation)) {
            best = cam;
        }
    }
    return best;
}

void VirtualCamera::OnEnable() {
    if (!_listed) {
        LiveCameras().push_back(this);
        _listed = true;
    }
    _activation = ++g_activationCounter;
}

void VirtualCamera::OnDisable() {
    Unlist();
}

VirtualCamera::~VirtualCamera() {
    Unlist();
}

void VirtualCamera::Unlist() {
    if (!_listed) return;
    Remove(LiveCameras(), this);
    _listed = false;
}

// ---- CameraBrain ----------------------------------------------------------------------------------

CameraPose CameraBrain::CurrentPose() const {
    CameraPose pose;
    pose.position = transform().position();
    pose.rotation = transform().rotation();
    Camera* camera = GetComponent<Camera>();
    // Without a Camera the last pose applied supplies the field of view, or 60 before there was
    // one.
    pose.fieldOfView = camera ? camera->fieldOfView : _output.fieldOfView;
    return pose;
}

void CameraBrain::Apply(const CameraPose& pose) {
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
    if (Camera* camera = GetComponent<Camera>()) {
        camera->fieldOfView = pose.fieldOfView;
    } else if (!_reportedNoCamera) {
        _reportedNoCamera = true;
        Log::Error("camera brain on \"" + gameObject().name +
                   "\": the object has no Camera, so only its transform is driven");
    }
    // Kept for a blend that is interrupted later, which starts from this pose.
    _output = pose;
    _hasDriven = true;
}

// Finds the winner, starts a cut or a blend if it changed, then applies one pose. _live still
// holds the camera chosen in the previous step, and that is how a change is noticed.
void CameraBrain::Step(float scaledDeltaTime) {
    if (!isActiveAndEnabled()) return;
    const double dt = ignoreTimeScale ? Time::unscaledDeltaTime() : scaledDeltaTime;
    VirtualCamera* winner = VirtualCamera::Current();
    VirtualCamera* previous = _live.Get();

    if (winner != previous) {
        // Cuts on the first drive, when no camera is live, and when blendTime is zero, negative,
        // NaN or infinite; a blend therefore has a positive, finite _duration to divide by.
        const bool cut = !_hasDriven || !winner || !(blendTime > 0.0f) || !std::isfinite(blendTime);
        if (!cut) {
            if (_blending) {
                // Interrupted: start from what is on screen, frozen, so the view does not jump.
                _blendFrom = nullptr;
                _fromPose = _output;
            } else if (previous) {
                _blendFrom = previous;
                _fromPose = previous->State();
            } else {
                _blendFrom = nullptr;
                // No earlier virtual camera is left to follow, so the blend starts from where the
                // object really stands, even if other code moved it meanwhile.
                _fromPose = CurrentPose();
            }
            _elapsed = 0.0;
            // A copy, so changing blendTime during a blend affects only the next one.
            _duration = blendTime;
        }
        _blending = !cut;
        if (cut) _blendFrom = nullptr;
        // Also stores null when no camera is live, so the next one to appear counts as a change.
        _live = winner;
    } else if (_blending) {
        // Skipped in the step that starts the blend, which therefore shows the starting pose; a
        // negative delta cannot run the blend backwards.
        _elapsed += std::max(0.0, dt);
    }
    if (!winner) return;

    CameraPose pose = winner->State();
    // The tolerance absorbs rounding: sixty steps of 1/60 may add up to slightly less than 1, and
    // the blend would otherwise last one frame more.
    if (_blending && _elapsed + 1e-5 >= _duration) {
        _blending = false;
        _blendFrom = nullptr;
    }
    if (_blending) {
        // Follow the previous camera while it exists (it may still move or shake); once it is gone, blend
        // from where it last was.
        if (VirtualCamera* from = _blendFrom.Get()) _fromPose = from->State();
        pose = CameraPose::Lerp(_fromPose, pose, EaseInOut(static_cast<float>(_elapsed / _duration)));
    }
    Apply(pose);
}

void CameraBrain::OnEnable() {
    if (!_listed) {
        Brains().push_back(this);
        _listed = true;
    }
}

void CameraBrain::OnDisable() {
    Unlist();
}

CameraBrain::~CameraBrain() {
    Unlist();
}

void CameraBrain::Unlist() {
    // OnDisable and the destructor may both get here, so a second call must do nothing.
    if (!_listed) return;
    Remove(Brains(), this);
    _listed = false;
}

}  // namespace ff
