// The math types the engine and the game share: glm vectors and quaternions, plus a colour.
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ff {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Euler angles in degrees, applied as Z, then X, then Y (yaw last), as scene authors expect.
Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(Quat q);
// The rotation that looks along `forward` with `up` as up (forward is +Z).
Quat QuatLookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

}  // namespace ff
