// The world-space shapes a contact body can have: a sphere or an oriented box. Lengths are metres.
#pragma once

#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <variant>

namespace ff {

struct Sphere {
    glm::vec3 center{0.0f};  // [Units: m]
    float radius = 0.5f;     // [Units: m] [Limit: >= 0]
};

struct Box {
    glm::vec3 center{0.0f};  // [Units: m]
    // Half the edge lengths along the box's own axes [Units: m] [Limit: >= 0 each].
    glm::vec3 halfExtents{0.5f};
    // Need not be normalised: the contact world normalises it when the box is stored.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

using Shape = std::variant<Sphere, Box>;

}  // namespace ff
