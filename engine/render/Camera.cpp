/*
 * Turns a camera's transform and lens fields into view and projection matrices, and converts
 * between world points and screen pixels. The projection, the pixel ray and the reported field of
 * view all take their lens from UsableLens, which repairs bad fields and then widens the angle for
 * narrow screens, so drawing and picking agree. All cameras share one screen size. Awake enters a
 * camera in a shared list that main() searches, and OnDestroy or the destructor takes it out
 * again, because the list holds plain pointers.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

int g_screenWidth = 1080;
int g_screenHeight = 1920;

// Every camera that woke, in waking order, so main() needs no scene walk and also sees cameras that were
// moved to the scene that survives loads.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

constexpr float kMinFovDegrees = 0.01f;
constexpr float kMaxFovDegrees = 179.0f;
constexpr float kMinNear = 1e-4f;

std::string Num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void Camera::SetScreenSize(int width, int height) {
    // Aspect() divides by the height and ScreenPointToRay by both sides, so a zero must not reach
    // the globals.
    if (width <= 0 || height <= 0) {
        Log::Error("camera: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused (both sides must be positive); keeping " + std::to_string(g_screenWidth) + "x" +
                   std::to_string(g_screenHeight));
        return;
    }
    g_screenWidth = width;
    g_screenHeight = height;
}

int Camera::ScreenWidth() {
    return g_screenWidth;
}
int Camera::ScreenHeight() {
    return g_screenHeight;
}

Camera::Lens Camera::UsableLens() const {
    bool fovOk = std::isfinite(fieldOfView) && fieldOfView >= kMinFovDegrees && fieldOfView <= kMaxFovDegrees;
    bool nearOk = std::isfinite(nearClip) && nearClip >= kMinNear;
    bool farOk = std::isfinite(farClip) && farClip > nearClip;
    if (fovOk && nearOk && farOk) {
        // Rearms the report, so a lens that is mended and breaks again is logged again.
        _reportedBadLens = false;
        return Widened({glm::radians(fieldOfView), nearClip, farClip});
    }
    if (!_reportedBadLens) {
        _reportedBadLens = true;
        Log::Error("camera on \"" + gameObject().name + "\": unusable lens (fieldOfView " + Num(fieldOfView) +
                   ", nearClip " + Num(nearClip) + ", farClip " + Num(farClip) +
                   "); using the nearest usable values");
    }
    // Clamping would let NaN through, so non-finite fields get a fixed value first; a finite 200
    // degrees becomes 179.
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, kMinFovDegrees, kMaxFovDegrees) : 60.0f;
    float nearPlane = std::isfinite(nearClip) ? std::max(nearClip, kMinNear) : 0.3f;
    // Compared with the repaired near plane, so far stays beyond it: near 5 with far 2 gives far
    // 5000.
    float farPlane = std::isfinite(farClip) && farClip > nearPlane ? farClip : nearPlane * 1000.0f;
    return Widened({glm::radians(fov), nearPlane, farPlane});
}

Camera::Lens Camera::Widened(Lens lens) const {
    const float aspect = Aspect();
    // The negated comparisons are also true for NaN, so a broken fitWidthAspect leaves the lens as
    // it is.
    if (!(fitWidthAspect > 0.0f) || !(fitWidthAspect <= 4.0f) || !(aspect < fitWidthAspect)) return lens;
    // Half the view's width is tanHalf times the aspect, so scaling by fitWidthAspect / aspect
    // keeps that product constant. With 60 degrees, fitWidthAspect 0.75 and a 1080x1920 screen
    // (0.5625), the tangent grows from 0.577 to 0.770 and the angle to about 75 degrees.
    const float tanHalf = std::tan(lens.fovRadians * 0.5f) * fitWidthAspect / aspect;
    lens.fovRadians = std::min(2.0f * std::atan(tanHalf), glm::radians(kMaxFovDegrees));
    return lens;
}

float Camera::ViewFieldOfView() const {
    return glm::degrees(UsableLens().fovRadians);
}

Mat4 Camera::ViewMatrix() const {
    Vec3 position = transform().position();
    Quat rotation = transform().rotation();
    // The inverse of the camera's placement: move the world by -position first, then undo the
    // rotation, whose conjugate is its inverse at unit length.
    Mat4 view = glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(Mat4(1.0f), -position);
    // Our forward is +Z; OpenGL's view space looks down -Z.
    for (int column = 0; column < 4; ++column) view[column][2] = -view[column][2];
    return view;
}

Mat4 Camera::ProjectionMatrix() const {
    Lens lens = UsableLens();
    return glm::perspective(lens.fovRadians, Aspect(), lens.nearClip, lens.farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec4 clip = ProjectionMatrix() * ViewMatrix() * Vec4(world, 1.0f);
    float depth = clip.w;  // a perspective projection's w is the depth along the view direction
    // A point in the camera's own plane has no projection; nudging w keeps the pixel finite.
    float w = std::fabs(depth) < 1e-6f ? (depth < 0.0f ? -1e-6f : 1e-6f) : depth;
    Vec2 ndc(clip.x / w, clip.y / w);
    Vec2 pixel =
        (ndc * 0.5f + 0.5f) * Vec2(static_cast<float>(g_screenWidth), static_cast<float>(g_screenHeight));
    return {pixel.x, pixel.y, depth};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    Lens lens = UsableLens();
    // Undoes the mapping in WorldToScreenPoint: on a 1080 wide screen, pixel 540 gives 0 and pixel
    // 1080 gives 1.
    Vec2 ndc =
        pixel / Vec2(static_cast<float>(g_screenWidth), static_cast<float>(g_screenHeight)) * 2.0f - 1.0f;
    float tanHalf = std::tan(lens.fovRadians * 0.5f);
    // In the camera's own frame the pixel lies on the plane one unit ahead.
    Vec3 local(ndc.x * tanHalf * Aspect(), ndc.y * tanHalf, 1.0f);
    Quat rotation = transform().rotation();
    Ray ray;
    // Uses local before it is normalised: its z is 1, so the scaled point lies exactly on the near
    // plane, also for pixels off the centre.
    ray.origin = transform().position() + rotation * (local * lens.nearClip);
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Camera* Camera::main() {
    Camera* firstActive = nullptr;
    for (Camera* camera : Cameras()) {
        if (!camera->isActiveAndEnabled()) continue;
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
        if (!firstActive) firstActive = camera;
    }
    return firstActive;
}

void Camera::Awake() {
    if (_listed) return;
    Cameras().push_back(this);
    _listed = true;
}

void Camera::OnDestroy() {
    Unlist();
}

Camera::~Camera() {
    Unlist();
}

void Camera::Unlist() {
    if (!_listed) return;
    auto& cameras = Cameras();
    // std::remove keeps the remaining cameras in order, which main() relies on for its fallback.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    _listed = false;
}

void RegisterCameraComponents() {
    ComponentRegistry::Get().Register<Camera>();
}

}  // namespace ff
