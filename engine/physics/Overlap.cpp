/*
 * Decides whether two spheres or boxes meet and computes their axis-aligned bounds, keeping no
 * state between calls. A box first goes through PrepareBox, which turns its quaternion into three
 * axes; the box tests and bounds work from those. The Shape overload unpacks its arguments,
 * prepares boxes on each call and forwards to the matching test.
 */
#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace ff {

namespace {

// Added to the absolute rotation terms so that nearly parallel edges, whose cross product is
// almost null, cannot report a separation made of rounding noise.
constexpr float kParallelSlack = 1e-6f;

bool Finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace

OrientedBox PrepareBox(const Box& box) {
    OrientedBox out;
    out.center = box.center;
    out.halfExtents = box.halfExtents;
    glm::quat q = box.rotation;
    const float lengthSq = glm::dot(q, q);
    // The negated comparison also catches a NaN length. Such a rotation leaves the axes at their
    // OrientedBox defaults.
    if (!Finite(q) || !(lengthSq > 1e-12f)) {
        return out;
    }
    q = q * (1.0f / std::sqrt(lengthSq));
    const glm::mat3 m = glm::mat3_cast(q);
    out.axes[0] = m[0];
    out.axes[1] = m[1];
    out.axes[2] = m[2];
    return out;
}

// Compares squares to avoid a root; radii 1 and 2 with centers 3 apart give 9 <= 9, so touching
// counts.
bool Overlaps(const Sphere& a, const Sphere& b) {
    const glm::vec3 d = b.center - a.center;
    const float reach = a.radius + b.radius;
    return glm::dot(d, d) <= reach * reach;
}

bool Overlaps(const Sphere& sphere, const OrientedBox& box) {
    const glm::vec3 d = sphere.center - box.center;
    float distSq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Distance beyond the box's faces along this axis, zero when between them. Half extents of
        // 1 and a center at (2, 2, 0) in box axes give a squared distance of 2, which a radius of
        // 1.5 (2.25) reaches.
        const float outside = std::max(std::fabs(glm::dot(d, box.axes[i])) - box.halfExtents[i], 0.0f);
        distSq += outside * outside;
    }
    return distSq <= sphere.radius * sphere.radius;
}

// Separating axis test over 15 directions: a's three axes, b's three, then their nine cross
// products. The first gap found ends it.
bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
    // r[i][j] expresses b's axis j in a's frame.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelSlack;
        }
    }
    const glm::vec3 offset = b.center - a.center;
    const float t[3] = {glm::dot(offset, a.axes[0]), glm::dot(offset, a.axes[1]),
                        glm::dot(offset, a.axes[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        // t is in a's frame, so column j of r projects it onto b's axis j.
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) {
            return false;
        }
    }
    // Axis a_i x b_j, with (i, i1, i2) and (j, j1, j2) cyclic.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The cross product is perpendicular to a_i and b_j, so ea[i] and eb[j] drop out. It
            // is left unnormalised because its length scales both sides of the comparison equally.
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(dist) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

bool Overlaps(const Shape& a, const Shape& b) {
    if (const auto* sa = std::get_if<Sphere>(&a)) {
        if (const auto* sb = std::get_if<Sphere>(&b)) {
            return Overlaps(*sa, *sb);
        }
        return Overlaps(*sa, PrepareBox(std::get<Box>(b)));
    }
    const OrientedBox ba = PrepareBox(std::get<Box>(a));
    if (const auto* sb = std::get_if<Sphere>(&b)) {
        // Arguments swap to fit the sphere-first overload; overlap is symmetric.
        return Overlaps(*sb, ba);
    }
    return Overlaps(ba, PrepareBox(std::get<Box>(b)));
}

Aabb BoundsOf(const Sphere& sphere) {
    const glm::vec3 r(sphere.radius);
    return {sphere.center - r, sphere.center + r};
}

Aabb BoundsOf(const OrientedBox& box) {
    glm::vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i) {
        // Absolute values add up each axis's furthest extent: a unit half-extent box turned 45
        // degrees about z reaches about 1.414 in x and y.
        reach += glm::abs(box.axes[i]) * box.halfExtents[i];
    }
    return {box.center - reach, box.center + reach};
}

}  // namespace ff
