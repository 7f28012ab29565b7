// Small helpers of the navigation world's files (engine/nav only): the log's wording and the tolerances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <glm/glm.hpp>
#include <string>

namespace ff::nav_detail {

// Closer than this, a new destination or teleport target is the one the agent already has.
constexpr float kSameSpot = 0.01f;

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float DistanceSquared(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

inline std::string Text(glm::vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

inline std::string AgentName(std::uint32_t index) { return "nav: agent " + std::to_string(index); }

}  // namespace ff::nav_detail
