// The camera rig: virtual cameras are placements the game switches on and off; the brain on the main camera
// moves the real camera to the live one, blending when the view changes, with optional hand-held noise.
//
// Which virtual camera is live: among those that are active and enabled, the highest priority wins; on equal
// priority, the one switched on most recently (or last asked to Prioritize) wins.
//
// The brain works in its own late step, at the end of the frame (after tweens, delayed calls and end-of-frame
// destroys, just before drawing), so whatever moved a virtual camera this frame is seen in this frame's view.
// A blend that starts in frame N shows the previous view in frame N and lands on the new one in the first
// frame at least blendTime later (at 60 frames a second and blendTime 1: frame N+60).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ff {

class EngineSystem;

// Where a camera stands, where it looks and how wide it sees.
struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation = QuatIdentity();
    float fieldOfView = 60.0f;  // vertical, degrees

    // t in [0, 1]: position and field of view straight, rotation along the shorter arc.
    static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t);
};

// A hand-held shake: smooth noise on position and rotation. The amplitudes are reached at amplitude gain 1
// (the noise stays within them); the frequency is the slowest wobble at frequency gain 1.
struct NoiseProfile {
    Vec3 positionAmplitude{0.0f};  // world units along the camera's own right, up and forward
    Vec3 rotationAmplitude{0.0f};  // degrees of pitch, yaw and roll
    float frequency = 1.0f;        // Hz

    template <class V>
    void Fields(V& v) {
        v("positionAmplitude", positionAmplitude);
        v("rotationAmplitude", rotationAmplitude);
        v("frequency", frequency);
    }
};

class VirtualCamera : public Component {
    FF_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    float fieldOfView = 60.0f;
    // Game code turns the shake up and down with these. amplitudeGain 0 means no offset at all. The noise
    // clock runs at frequencyGain, so changing it speeds the wobble up without a jump; at 0 the noise holds
    // its current offset.
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    NoiseProfile noise;

    template <class V>
    void Fields(V& v) {
        v("priority", priority);
        v("fieldOfView", fieldOfView);
        v("amplitudeGain", amplitudeGain);
        v("frequencyGain", frequencyGain);
        v("noise", noise);
    }
    static void Methods(MethodTable<VirtualCamera>& m) { m("Prioritize", &VirtualCamera::Prioritize); }

    // The pose this camera asks for now: its transform's world position and rotation, its field of view and
    // the noise.
    CameraPose State() const;
    // What the noise adds now: position in the camera's own frame, rotation as degrees of pitch, yaw, roll.
    // Exactly zero when amplitudeGain is 0. Broken numbers (NaN, infinity) give one error line and no noise.
    Vec3 NoisePositionOffset() const { return NoiseOffsets().position; }
    Vec3 NoiseRotationOffset() const { return NoiseOffsets().rotation; }

    // Takes the view from the other live cameras of the same priority, as if switched on again.
    void Prioritize();
    // Moves the noise clock on by `seconds` of game time (the rig does this every frame).
    void AdvanceNoise(float seconds);

    // The live virtual camera, or null when none is switched on.
    static VirtualCamera* Current();

    void OnEnable() override;
    void OnDisable() override;
    ~VirtualCamera() override;

private:
    struct Offsets {
        Vec3 position{0.0f};
        Vec3 rotation{0.0f};
    };
    Offsets NoiseOffsets() const;
    void Unlist();

    double _noiseTime = 0.0;
    uint64_t _activation = 0;
    bool _listed = false;
    mutable bool _reportedBadNoise = false;
};

// On the main camera's object: drives its transform and its Camera's field of view from the live virtual
// camera. The first live camera it sees is cut to; every later change blends over blendTime with an ease in
// and out. A change in mid-blend starts from wherever the camera is, so the view never jumps; while no
// virtual camera is live the camera stays where it is.
class CameraBrain : public Component {
    FF_COMPONENT(CameraBrain)
public:
    float blendTime = 1.0f;  // seconds; 0 cuts
    // Blends in unscaled time, e.g. to keep moving while the game is paused.
    bool ignoreTimeScale = false;

    template <class V>
    void Fields(V& v) {
        v("blendTime", blendTime);
        v("ignoreTimeScale", ignoreTimeScale);
    }

    // The virtual camera the brain is showing or blending towards.
    VirtualCamera* liveCamera() const { return _live.Get(); }
    bool isBlending() const { return _blending; }
    // The pose the brain last gave the camera.
    const CameraPose& output() const { return _output; }

    // One evaluation: the rig calls it once a frame with the frame's scaled delta time.
    void Step(float scaledDeltaTime);

    void OnEnable() override;
    void OnDisable() override;
    ~CameraBrain() override;

private:
    CameraPose CurrentPose() const;
    void Apply(const CameraPose& pose);
    void Unlist();

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _blendFrom;  // null: blend from _fromPose
    CameraPose _fromPose;
    CameraPose _output;
    double _elapsed = 0.0;
    double _duration = 0.0;
    bool _blending = false;
    bool _hasDriven = false;
    bool _listed = false;
    bool _reportedNoCamera = false;
};

// The rig's step (noise, then brains blending), for the Camera phase of the frame.
EngineSystem& CameraRigSystemInstance();

// Registers VirtualCamera and CameraBrain with the component registry so scene files can create them.
void RegisterCameraRigComponents();

}  // namespace ff
