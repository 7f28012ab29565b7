// Exact overlap tests between spheres and oriented boxes, and their world-space bounds.
// Shapes are closed: shapes that exactly touch overlap.
#pragma once

#include "engine/physics/Shapes.h"

namespace ff {

// A box with its rotation expanded into unit axes, so that repeated tests skip the quaternion.
struct OrientedBox {
    glm::vec3 center{0.0f};
    glm::vec3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glm::vec3 halfExtents{0.5f};
};

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Normalises the rotation; a zero or non-finite quaternion is taken as no rotation.
OrientedBox PrepareBox(const Box& box);

bool Overlaps(const Sphere& a, const Sphere& b);
bool Overlaps(const Sphere& sphere, const OrientedBox& box);
// Separating-axis test over the 15 candidate axes.
bool Overlaps(const OrientedBox& a, const OrientedBox& b);
bool Overlaps(const Shape& a, const Shape& b);

Aabb BoundsOf(const Sphere& sphere);
Aabb BoundsOf(const OrientedBox& box);

}  // namespace ff
