// Shared pieces of the navigation tests: the battlefield box, footprint distances and log counting.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

namespace ff::navtest {

inline constexpr float kDt = 1.0f / 60.0f;

// The 12 m x 62 m battlefield, its top at `top`.
inline NavBox Field(float top = 0.0f) {
    return NavBox{{0, top - 0.5f, 0}, {6, 0.5f, 31}, 0};
}

// Horizontal distance from `p` to the footprint of `box` (0 inside it).
inline float FootprintDistance(const NavBox& box, glm::vec3 p) {
    const float c = std::cos(box.yawRadians);
    const float s = std::sin(box.yawRadians);
    const float dx = p.x - box.center.x;
    const float dz = p.z - box.center.z;
    const glm::vec2 local(c * dx - s * dz, s * dx + c * dz);
    const glm::vec2 outside =
        glm::max(glm::abs(local) - glm::vec2(box.halfExtents.x, box.halfExtents.z), 0.0f);
    return glm::length(outside);
}

inline float Horizontal(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Lines of either level that contain `text`.
inline int CountLines(const LogCapture& log, std::string_view text) {
    auto count = [&](const std::vector<std::string>& lines) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    };
    return count(log.Lines()) + count(log.Errors());
}

}  // namespace ff::navtest
